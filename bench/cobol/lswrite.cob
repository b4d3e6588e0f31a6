      *> Writes COUNT records of 80 bytes to a LINE SEQUENTIAL file:
      *> a 9-digit key, a space, a text whose length cycles from 10 to
      *> 59 characters, and trailing spaces. The same records as the
      *> handler's benchmark writes, so the two files differ only in
      *> the line end (LF here, CR LF from the handler).
       IDENTIFICATION DIVISION.
       PROGRAM-ID. lswrite.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OUT-FILE ASSIGN TO DYNAMIC WS-NAME
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD OUT-FILE.
       01 OUT-REC.
          05 OUT-KEY          PIC 9(9).
          05 OUT-SEP          PIC X.
          05 OUT-TEXT         PIC X(70).
       WORKING-STORAGE SECTION.
       01 WS-NAME             PIC X(4096).
       01 WS-COUNT-TEXT       PIC X(20).
       01 WS-STATUS           PIC XX.
       01 WS-COUNT            PIC 9(9) COMP-5.
       01 WS-KEY              PIC 9(9) COMP-5.
       01 WS-LEN              PIC 9(4) COMP-5.
       01 WS-ALPHABET.
          05 FILLER           PIC X(30) VALUE
             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd".
          05 FILLER           PIC X(30) VALUE
             "efghijklmnopqrstuvwxyz01234567".
       PROCEDURE DIVISION.
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           ACCEPT WS-COUNT-TEXT FROM ARGUMENT-VALUE
           MOVE FUNCTION NUMVAL(WS-COUNT-TEXT) TO WS-COUNT
           OPEN OUTPUT OUT-FILE
           IF WS-STATUS NOT = "00"
               DISPLAY "OPEN OUTPUT failed: " WS-STATUS UPON SYSERR
               STOP RUN RETURNING 1
           END-IF
           MOVE 9 TO WS-LEN
           PERFORM VARYING WS-KEY FROM 1 BY 1 UNTIL WS-KEY > WS-COUNT
               ADD 1 TO WS-LEN
               IF WS-LEN > 59
                   MOVE 10 TO WS-LEN
               END-IF
               MOVE SPACES TO OUT-REC
               MOVE WS-KEY TO OUT-KEY
               MOVE WS-ALPHABET(1:WS-LEN) TO OUT-TEXT
               WRITE OUT-REC
               IF WS-STATUS NOT = "00"
                   DISPLAY "WRITE failed: " WS-STATUS UPON SYSERR
                   STOP RUN RETURNING 1
               END-IF
           END-PERFORM
           CLOSE OUT-FILE
           STOP RUN.
