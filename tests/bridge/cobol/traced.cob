      *> One statement of each kind a trace shows, each followed by a
      *> DISPLAY of its verb and status, so the trace can be set beside
      *> what the program saw.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. traced.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OUT-F ASSIGN TO "traced.txt"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
           SELECT ABSENT-F ASSIGN TO "absent.txt"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
       DATA DIVISION.
       FILE SECTION.
       FD OUT-F.
       01 OUT-R               PIC X(8).
       FD ABSENT-F.
       01 ABSENT-R            PIC X(8).
       WORKING-STORAGE SECTION.
       01 FS                  PIC XX.
       PROCEDURE DIVISION.
           OPEN INPUT ABSENT-F
           DISPLAY "OPEN " FS
           OPEN OUTPUT OUT-F
           DISPLAY "OPEN " FS
           WRITE OUT-R FROM "alpha"
           DISPLAY "WRITE " FS
           WRITE OUT-R FROM "beta" AFTER ADVANCING 2 LINES
           DISPLAY "WRITE " FS
           WRITE OUT-R FROM "gamma" AFTER ADVANCING PAGE
           DISPLAY "WRITE " FS
           WRITE OUT-R FROM "delta"
           DISPLAY "WRITE " FS
           CLOSE OUT-F
           DISPLAY "CLOSE " FS
           OPEN INPUT OUT-F
           DISPLAY "OPEN " FS
           PERFORM 7 TIMES
               READ OUT-F
               DISPLAY "READ " FS
           END-PERFORM
           CLOSE OUT-F
           DISPLAY "CLOSE " FS
           STOP RUN.
