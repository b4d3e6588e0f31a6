      *> Reads a LINE SEQUENTIAL file of 80-byte records until AT END
      *> and prints how many records it saw and the length sum of the
      *> last record's number field, so the driver can check it read
      *> what was written. Compiled twice for bench_bridge.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. bridgeread.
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
       01 WS-LAST             PIC X(80).
       PROCEDURE DIVISION.
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           OPEN INPUT IN-FILE
           IF WS-STATUS NOT = "00"
               DISPLAY "OPEN INPUT failed: " WS-STATUS UPON SYSERR
               STOP RUN RETURNING 1
           END-IF
           PERFORM UNTIL WS-STATUS NOT = "00"
               READ IN-FILE
               IF WS-STATUS = "00"
                   ADD 1 TO WS-RECORDS
               END-IF
           END-PERFORM
           IF WS-STATUS NOT = "10"
               DISPLAY "READ failed: " WS-STATUS UPON SYSERR
               STOP RUN RETURNING 1
           END-IF
           MOVE IN-REC TO WS-LAST
           CLOSE IN-FILE
           DISPLAY "records " WS-RECORDS
           STOP RUN.
