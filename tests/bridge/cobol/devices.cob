      *> ASSIGN DISPLAY and KEYBOARD opened in every mode, KEYBOARD
      *> opened and read while the DISPLAY file is open; one DISPLAY
      *> line for each status.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. devices.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SCREEN-F ASSIGN TO DISPLAY
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
           SELECT KB ASSIGN TO KEYBOARD
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
       DATA DIVISION.
       FILE SECTION.
       FD SCREEN-F.
       01 SCREEN-R            PIC X(20).
       FD KB.
       01 KB-R                PIC X(20).
       WORKING-STORAGE SECTION.
       01 FS                  PIC XX.
       PROCEDURE DIVISION.
           OPEN EXTEND SCREEN-F
           DISPLAY "display extend: " FS
           OPEN INPUT KB
           DISPLAY "keyboard input: " FS
           READ KB
           DISPLAY "keyboard read: " FS
           IF FS = "00"
               DISPLAY "keyboard record: " KB-R
           END-IF
           CLOSE KB
           CLOSE SCREEN-F
           OPEN INPUT SCREEN-F
           DISPLAY "display input: " FS
           OPEN OUTPUT KB
           DISPLAY "keyboard output: " FS
           OPEN EXTEND KB
           DISPLAY "keyboard extend: " FS
           STOP RUN.
