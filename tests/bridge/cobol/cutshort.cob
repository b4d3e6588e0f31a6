      *> Writes records without end, each "R", a 7-digit number, a dash
      *> and 52 letters, and says every 64 records how many it has
      *> written, so that a test can end it part-way by a signal. The
      *> loop does little else, so the signal mostly lands in a WRITE.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. cutshort.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OUT-F ASSIGN TO "cut.txt"
               ORGANIZATION IS LINE SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD OUT-F.
       01 OUT-R               PIC X(61).
       WORKING-STORAGE SECTION.
       01 W-R.
          05 FILLER           PIC X VALUE "R".
          05 N                PIC 9(7) VALUE 0.
          05 FILLER           PIC X VALUE "-".
          05 FILLER           PIC X(52) VALUE ALL "x".
       01 LEFT-TO-SAY         PIC 99 VALUE 64.
       PROCEDURE DIVISION.
           OPEN OUTPUT OUT-F
           PERFORM UNTIL N = 9999999
               WRITE OUT-R FROM W-R
               ADD 1 TO N
               SUBTRACT 1 FROM LEFT-TO-SAY
               IF LEFT-TO-SAY = 0
                   DISPLAY N
                   MOVE 64 TO LEFT-TO-SAY
               END-IF
           END-PERFORM
           CLOSE OUT-F
           STOP RUN.
