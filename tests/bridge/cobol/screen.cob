      *> DISPLAY records written with each kind of phrase, each followed
      *> by a DISPLAY statement: where each statement lands on the screen.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. screen.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SC ASSIGN TO DISPLAY
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS SC-ST.
       DATA DIVISION.
       FILE SECTION.
       FD SC.
       01 SC-R                PIC X(10).
       WORKING-STORAGE SECTION.
       01 SC-ST               PIC XX.
       PROCEDURE DIVISION.
           OPEN OUTPUT SC
           WRITE SC-R FROM "one"
           DISPLAY "s1"
           WRITE SC-R FROM "two" BEFORE ADVANCING PAGE
           DISPLAY "s2"
           WRITE SC-R FROM "three" AFTER ADVANCING 2 LINES
           DISPLAY "s3"
           WRITE SC-R FROM "four" BEFORE ADVANCING 2 LINES
           DISPLAY "s4"
           WRITE SC-R FROM "five" AFTER ADVANCING 1 LINE
           DISPLAY "s5"
           WRITE SC-R FROM "six"
           WRITE SC-R FROM "seven" AFTER ADVANCING PAGE
           DISPLAY "s6"
           WRITE SC-R FROM "eight"
           WRITE SC-R FROM "nine" AFTER ADVANCING 0 LINES
           CLOSE SC
           DISPLAY "end " SC-ST
           STOP RUN.
