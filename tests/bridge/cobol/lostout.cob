      *> Records written to the DISPLAY file while standard output
      *> cannot take them (a full device, a closed descriptor): every
      *> status goes to standard error, so the program can be seen to
      *> learn that its records were lost.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. lostout.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SCREEN-F ASSIGN TO DISPLAY
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
       DATA DIVISION.
       FILE SECTION.
       FD SCREEN-F.
       01 SCREEN-R            PIC X(20).
       WORKING-STORAGE SECTION.
       01 FS                  PIC XX.
       PROCEDURE DIVISION.
           OPEN OUTPUT SCREEN-F
           DISPLAY "open " FS UPON SYSERR
           WRITE SCREEN-R FROM "plain"
           DISPLAY "write " FS UPON SYSERR
           WRITE SCREEN-R FROM "after" AFTER ADVANCING 2 LINES
           DISPLAY "write after " FS UPON SYSERR
           WRITE SCREEN-R FROM "before" BEFORE ADVANCING PAGE
           DISPLAY "write before " FS UPON SYSERR
           CLOSE SCREEN-F
           DISPLAY "close " FS UPON SYSERR
           STOP RUN.
