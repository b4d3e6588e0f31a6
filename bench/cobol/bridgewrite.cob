      *> Writes COUNT records of 80 bytes to a LINE SEQUENTIAL file from
      *> a table of 50 records built once before the loop (a 9-digit
      *> number, a space, 10 to 59 letters, trailing spaces), so the
      *> loop is the WRITE statements and little else. Compiled twice
      *> for bench_bridge (with GnuCOBOL's own file handling, and
      *> through librtqfh), as lsread.cob is for the reading side.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. bridgewrite.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OUT-FILE ASSIGN TO DYNAMIC WS-NAME
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD OUT-FILE.
       01 OUT-REC             PIC X(80).
       WORKING-STORAGE SECTION.
       01 WS-NAME             PIC X(4096).
       01 WS-COUNT-TEXT       PIC X(20).
       01 WS-STATUS           PIC XX.
       01 WS-COUNT            PIC 9(9) COMP-5.
       01 WS-I                PIC 9(9) COMP-5.
       01 WS-SLOT             PIC 9(4) COMP-5.
       01 WS-KEY              PIC 9(9).
       01 WS-ALPHABET.
          05 FILLER           PIC X(30) VALUE
             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd".
          05 FILLER           PIC X(30) VALUE
             "efghijklmnopqrstuvwxyz01234567".
       01 WS-TABLE.
          05 WS-RECORD        PIC X(80) OCCURS 50 TIMES.
       PROCEDURE DIVISION.
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           ACCEPT WS-COUNT-TEXT FROM ARGUMENT-VALUE
           MOVE FUNCTION NUMVAL(WS-COUNT-TEXT) TO WS-COUNT
           PERFORM VARYING WS-SLOT FROM 1 BY 1 UNTIL WS-SLOT > 50
               MOVE SPACES TO WS-RECORD(WS-SLOT)
               MOVE WS-SLOT TO WS-KEY
               MOVE WS-KEY TO WS-RECORD(WS-SLOT)(1:9)
               MOVE WS-ALPHABET(1:WS-SLOT + 9)
                 TO WS-RECORD(WS-SLOT)(11:WS-SLOT + 9)
           END-PERFORM
           OPEN OUTPUT OUT-FILE
           IF WS-STATUS NOT = "00"
               DISPLAY "OPEN OUTPUT failed: " WS-STATUS UPON SYSERR
               STOP RUN RETURNING 1
           END-IF
           MOVE 1 TO WS-SLOT
           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > WS-COUNT
               WRITE OUT-REC FROM WS-RECORD(WS-SLOT)
               IF WS-STATUS NOT = "00"
                   DISPLAY "WRITE failed: " WS-STATUS UPON SYSERR
                   STOP RUN RETURNING 1
               END-IF
               ADD 1 TO WS-SLOT
               IF WS-SLOT > 50
                   MOVE 1 TO WS-SLOT
               END-IF
           END-PERFORM
           CLOSE OUT-FILE
           STOP RUN.
