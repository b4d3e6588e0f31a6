      *> The file statuses a program sees for the usual mistakes and
      *> special cases of LINE SEQUENTIAL files, one DISPLAY line each,
      *> so the bridge's statuses can be set beside GnuCOBOL's own.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. statuses.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT PLAIN-F ASSIGN TO "plain.txt"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
           SELECT OPTIONAL OPT-F ASSIGN TO "optional.txt"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
           SELECT ABSENT-F ASSIGN TO "absent.txt"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
           SELECT SAME-F ASSIGN TO "plain.txt"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
           SELECT DIR-F ASSIGN TO "."
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
           SELECT VAR-F ASSIGN TO "var.txt"
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS FS.
       DATA DIVISION.
       FILE SECTION.
       FD PLAIN-F.
       01 PLAIN-R             PIC X(10).
       FD OPT-F.
       01 OPT-R               PIC X(10).
       FD ABSENT-F.
       01 ABSENT-R            PIC X(10).
       FD SAME-F.
       01 SAME-R              PIC X(10).
       FD DIR-F.
       01 DIR-R               PIC X(10).
       FD VAR-F RECORD VARYING 2 TO 8 DEPENDING ON WS-LEN.
       01 VAR-R               PIC X(8).
       WORKING-STORAGE SECTION.
       01 FS                  PIC XX.
       01 WS-LEN              PIC 99.
       PROCEDURE DIVISION.
           OPEN INPUT ABSENT-F
           DISPLAY "open input absent: " FS
           OPEN OUTPUT OPT-F
           DISPLAY "open output optional absent: " FS
           CLOSE OPT-F
           OPEN OUTPUT PLAIN-F
           DISPLAY "open output: " FS
           OPEN OUTPUT PLAIN-F
           DISPLAY "open output again: " FS
           OPEN INPUT SAME-F
           DISPLAY "open input, written by another: " FS
           CLOSE SAME-F
           READ PLAIN-F
           DISPLAY "read output file: " FS
           WRITE PLAIN-R FROM "one"
           DISPLAY "write: " FS
           CLOSE PLAIN-F
           DISPLAY "close: " FS
           CLOSE PLAIN-F
           DISPLAY "close again: " FS
           WRITE PLAIN-R FROM "two"
           DISPLAY "write closed: " FS
           OPEN INPUT PLAIN-F
           WRITE PLAIN-R FROM "two"
           DISPLAY "write input file: " FS
           READ PLAIN-F
           DISPLAY "read: " FS " " PLAIN-R
           READ PLAIN-F
           DISPLAY "read at end: " FS
           READ PLAIN-F
           DISPLAY "read past end: " FS
           CLOSE PLAIN-F
           OPEN EXTEND PLAIN-F
           DISPLAY "open extend: " FS
           WRITE PLAIN-R FROM "three"
           CLOSE PLAIN-F WITH NO REWIND
           DISPLAY "close no rewind: " FS
           OPEN INPUT PLAIN-F
           CLOSE PLAIN-F WITH LOCK
           DISPLAY "close lock: " FS
           OPEN INPUT PLAIN-F
           DISPLAY "open after lock: " FS
           OPEN OUTPUT PLAIN-F
           DISPLAY "open output after lock: " FS
           OPEN INPUT DIR-F
           DISPLAY "open input directory: " FS
           CLOSE DIR-F
           OPEN OUTPUT DIR-F
           DISPLAY "open output directory: " FS
           OPEN OUTPUT VAR-F
           MOVE 9 TO WS-LEN
           WRITE VAR-R FROM "toolong"
           DISPLAY "write longer than max: " FS
           MOVE 1 TO WS-LEN
           WRITE VAR-R FROM "x"
           DISPLAY "write shorter than min: " FS
           MOVE 3 TO WS-LEN
           WRITE VAR-R FROM "abcdef"
           DISPLAY "write 3: " FS
           CLOSE VAR-F
           OPEN INPUT VAR-F
           MOVE 0 TO WS-LEN
           READ VAR-F
           DISPLAY "read var: " FS " length " WS-LEN " " VAR-R
           CLOSE VAR-F
           STOP RUN.
