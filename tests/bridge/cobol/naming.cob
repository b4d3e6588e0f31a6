      *> Opens OUTPUT the file named by its first argument (ASSIGN
      *> DYNAMIC), writes one record and shows the statuses, so a test
      *> can see where a name leads.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. naming.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT F ASSIGN TO DYNAMIC WS-NAME
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
       DATA DIVISION.
       FILE SECTION.
       FD F.
       01 R                   PIC X(10).
       WORKING-STORAGE SECTION.
       01 WS-NAME             PIC X(200).
       01 FS                  PIC XX.
       PROCEDURE DIVISION.
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           OPEN OUTPUT F
           DISPLAY "open " FS
           IF FS = "00"
               WRITE R FROM "named"
               CLOSE F
           END-IF
           STOP RUN.
