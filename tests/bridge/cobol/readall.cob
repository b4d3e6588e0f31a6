      *> Reads the file INPUT to its end into a 10-byte record and
      *> DISPLAYs each record between brackets, then the status that
      *> ended the reading.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. readall.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT IN-F ASSIGN TO "INPUT"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
       DATA DIVISION.
       FILE SECTION.
       FD IN-F.
       01 IN-R                PIC X(10).
       WORKING-STORAGE SECTION.
       01 FS                  PIC XX.
       01 WS-READS            PIC 99 VALUE 0.
       PROCEDURE DIVISION.
           OPEN INPUT IN-F
           PERFORM UNTIL FS NOT = "00" OR WS-READS = 20
               READ IN-F
               ADD 1 TO WS-READS
               IF FS = "00"
                   DISPLAY "[" IN-R "]"
               END-IF
           END-PERFORM
           DISPLAY "end " FS
           CLOSE IN-F
           STOP RUN.
