      *> KEYBOARD shares standard input with ACCEPT: two records read,
      *> CLOSE, an ACCEPT, then KEYBOARD opened again and read to its end.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. keyboard.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT KB ASSIGN TO KEYBOARD
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS KB-ST.
       DATA DIVISION.
       FILE SECTION.
       FD KB.
       01 KB-R                PIC X(10).
       WORKING-STORAGE SECTION.
       01 KB-ST               PIC XX.
       01 TYPED               PIC X(10).
       PROCEDURE DIVISION.
           OPEN INPUT KB
           READ KB
           DISPLAY "read " KB-ST " " KB-R
           READ KB
           DISPLAY "read " KB-ST " " KB-R
           CLOSE KB
           ACCEPT TYPED
           DISPLAY "accept " TYPED
           OPEN INPUT KB
           DISPLAY "open " KB-ST
           PERFORM UNTIL KB-ST NOT = "00"
               READ KB
               DISPLAY "read " KB-ST " " KB-R
           END-PERFORM
           CLOSE KB
           STOP RUN.
