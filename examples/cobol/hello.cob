      *> The quick start's first program: writes three records to
      *> hello.txt, reads them back and shows each file status.
      *> Through the rtqrfnat bridge the file
      *> holds CR LF lines: `rtqls dump hello.txt` shows them.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. hello.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT GREETINGS ASSIGN TO "hello.txt"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS FS.
       DATA DIVISION.
       FILE SECTION.
       FD GREETINGS.
       01 GREETING PIC X(20).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       PROCEDURE DIVISION.
           OPEN OUTPUT GREETINGS
           DISPLAY "open output: " FS
           WRITE GREETING FROM "hello"
           WRITE GREETING FROM "from COBOL"
           WRITE GREETING FROM "through rtqrfnat"
           DISPLAY "write: " FS
           CLOSE GREETINGS
           OPEN INPUT GREETINGS
           PERFORM UNTIL FS NOT = "00"
               READ GREETINGS
               IF FS = "00"
                   DISPLAY "read: " GREETING
               ELSE
                   DISPLAY "read: " FS
               END-IF
           END-PERFORM
           CLOSE GREETINGS
           STOP RUN.
