      *> REPORT WRITER on a LINE SEQUENTIAL file: three detail lines
      *> GENERATEd on a page of 6 lines. cobc writes GENERATEd lines past
      *> the external handler, so the bridge leaves such a file to libcob.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. report.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT RPT ASSIGN TO "rw.out"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
       DATA DIVISION.
       FILE SECTION.
       FD RPT REPORT IS R1.
       WORKING-STORAGE SECTION.
       01 FS                  PIC XX.
       01 N                   PIC 99 VALUE 0.
       REPORT SECTION.
       RD R1 PAGE LIMIT 6.
       01 DL TYPE DETAIL LINE PLUS 1.
          05 COLUMN 1         PIC 99 SOURCE N.
       PROCEDURE DIVISION.
           OPEN OUTPUT RPT
           DISPLAY "open " FS
           INITIATE R1
           PERFORM 3 TIMES
               ADD 1 TO N
               GENERATE DL
           END-PERFORM
           TERMINATE R1
           CLOSE RPT
           DISPLAY "close " FS
           STOP RUN.
