      *> KEYBOARD in, DISPLAY out: each line read from standard input
      *> is announced with a DISPLAY statement and written, upper-cased,
      *> to the DISPLAY file; the two kinds of output must keep their
      *> order on standard output.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. stdio.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT KB ASSIGN TO KEYBOARD
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS KB-ST.
           SELECT OUT-SCREEN ASSIGN TO DISPLAY
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS SC-ST.
       DATA DIVISION.
       FILE SECTION.
       FD KB.
       01 KB-LINE             PIC X(20).
       FD OUT-SCREEN.
       01 SCREEN-LINE         PIC X(20).
       WORKING-STORAGE SECTION.
       01 KB-ST               PIC XX.
       01 SC-ST               PIC XX.
       01 WS-EOF              PIC X VALUE "N".
       PROCEDURE DIVISION.
           OPEN INPUT KB
           OPEN OUTPUT OUT-SCREEN
           DISPLAY "begin " KB-ST " " SC-ST
           PERFORM UNTIL WS-EOF = "Y"
               READ KB
                   AT END
                       MOVE "Y" TO WS-EOF
                   NOT AT END
                       DISPLAY "got " FUNCTION TRIM(KB-LINE)
                       MOVE FUNCTION UPPER-CASE(KB-LINE) TO SCREEN-LINE
                       WRITE SCREEN-LINE
               END-READ
           END-PERFORM
           CLOSE KB OUT-SCREEN
           DISPLAY "end " KB-ST " " SC-ST
           STOP RUN.
