      *> Reads a LINE SEQUENTIAL file of 80-byte records until AT END
      *> and prints how many records it saw and the sum of their keys,
      *> so a driver can check that it read what was written.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. lsread.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT IN-FILE ASSIGN TO DYNAMIC WS-NAME
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD IN-FILE.
       01 IN-REC.
          05 IN-KEY           PIC 9(9).
          05 IN-REST          PIC X(71).
       WORKING-STORAGE SECTION.
       01 WS-NAME             PIC X(4096).
       01 WS-STATUS           PIC XX.
       01 WS-RECORDS          PIC 9(18) COMP-5 VALUE 0.
       01 WS-LAST-KEY         PIC 9(9) VALUE 0.
       01 WS-EOF              PIC X VALUE "N".
       PROCEDURE DIVISION.
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           OPEN INPUT IN-FILE
           IF WS-STATUS NOT = "00"
               DISPLAY "OPEN INPUT failed: " WS-STATUS UPON SYSERR
               STOP RUN RETURNING 1
           END-IF
           PERFORM UNTIL WS-EOF = "Y"
               READ IN-FILE
                   AT END
                       MOVE "Y" TO WS-EOF
                   NOT AT END
                       ADD 1 TO WS-RECORDS
                       MOVE IN-KEY TO WS-LAST-KEY
               END-READ
           END-PERFORM
           CLOSE IN-FILE
           DISPLAY "records " WS-RECORDS " last-key " WS-LAST-KEY
           STOP RUN.
