      *> Records of 8 MiB through KEYBOARD and DISPLAY: each line read
      *> is written to the DISPLAY file, between DISPLAY statements.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. bigio.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT KB ASSIGN TO KEYBOARD
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS KB-ST.
           SELECT SC ASSIGN TO DISPLAY
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS SC-ST.
       DATA DIVISION.
       FILE SECTION.
       FD KB.
       01 KB-R                PIC X(8388608).
       FD SC.
       01 SC-R                PIC X(8388608).
       WORKING-STORAGE SECTION.
       01 KB-ST               PIC XX.
       01 SC-ST               PIC XX.
       01 N                   PIC 9(4) VALUE 0.
       PROCEDURE DIVISION.
           OPEN INPUT KB
           OPEN OUTPUT SC
           DISPLAY "open " KB-ST " " SC-ST
           PERFORM UNTIL KB-ST NOT = "00"
               READ KB
               IF KB-ST = "00"
                   ADD 1 TO N
                   DISPLAY "record " N
                   WRITE SC-R FROM KB-R
                   DISPLAY "written " SC-ST
               END-IF
           END-PERFORM
           CLOSE KB SC
           DISPLAY "records " N " " KB-ST " " SC-ST
           STOP RUN.
