      *> Writes a print file as a script says: each script line is a
      *> phrase and a text. N: no phrase; An: AFTER n LINES; AP: AFTER
      *> PAGE; Bn: BEFORE n LINES; BP: BEFORE PAGE. The phrase fills
      *> columns 1-2, the text starts in column 4.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. advance.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SCRIPT ASSIGN TO "SCRIPT"
               ORGANIZATION IS LINE SEQUENTIAL.
           SELECT PRINT-FILE ASSIGN TO "PRINT"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS PR-ST.
       DATA DIVISION.
       FILE SECTION.
       FD SCRIPT.
       01 SCRIPT-LINE.
          05 SC-KIND          PIC X.
          05 SC-COUNT         PIC X.
          05 FILLER           PIC X.
          05 SC-TEXT          PIC X(20).
       FD PRINT-FILE.
       01 PRINT-LINE          PIC X(20).
       WORKING-STORAGE SECTION.
       01 PR-ST               PIC XX.
       01 WS-EOF              PIC X VALUE "N".
       01 WS-N                PIC 9.
       PROCEDURE DIVISION.
           OPEN INPUT SCRIPT
           OPEN OUTPUT PRINT-FILE
           PERFORM UNTIL WS-EOF = "Y"
               READ SCRIPT
                   AT END
                       MOVE "Y" TO WS-EOF
                   NOT AT END
                       PERFORM ONE-WRITE
               END-READ
           END-PERFORM
           CLOSE SCRIPT PRINT-FILE
           STOP RUN.
       ONE-WRITE.
           MOVE SC-TEXT TO PRINT-LINE
           EVALUATE TRUE
               WHEN SC-KIND = "N"
                   WRITE PRINT-LINE
               WHEN SC-KIND = "A" AND SC-COUNT = "P"
                   WRITE PRINT-LINE AFTER ADVANCING PAGE
               WHEN SC-KIND = "B" AND SC-COUNT = "P"
                   WRITE PRINT-LINE BEFORE ADVANCING PAGE
               WHEN SC-KIND = "A"
                   MOVE SC-COUNT TO WS-N
                   WRITE PRINT-LINE AFTER ADVANCING WS-N LINES
               WHEN SC-KIND = "B"
                   MOVE SC-COUNT TO WS-N
                   WRITE PRINT-LINE BEFORE ADVANCING WS-N LINES
           END-EVALUATE
           IF PR-ST NOT = "00"
               DISPLAY "advance: WRITE status " PR-ST
           END-IF.
