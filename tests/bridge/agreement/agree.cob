      *> Runs a script of file statements, one a line, and DISPLAYs the
      *> status of each and every record read, so that two builds of it
      *> (through the bridge, and on GnuCOBOL's own files) can be
      *> set side by side. The script is a SEQUENTIAL file named by
      *> AGREE_SCRIPT, so that reading it never goes through the handler
      *> under test. A line: a verb, a file number and operands.
      *>   N ff name      ASSIGN name of file ff ("-": blanks)
      *>   O ff I|O|E     OPEN INPUT, OUTPUT or EXTEND
      *>   W ff K n len p WRITE a record of len bytes, p repeated ("_"
      *>                  is a space); K: N none, A/B AFTER/BEFORE n
      *>                  LINES, AP/BP AFTER/BEFORE PAGE
      *>   R ff           READ
      *>   C/L/U ff       CLOSE, CLOSE WITH LOCK, CLOSE WITH NO REWIND
      *>   D ff           DELETE FILE
      *>   S 1|2, M 1     a SORT or MERGE (see DO-SORT)
      *>   K op name      CALL agreesub; X: CANCEL it
      *>   A              ACCEPT a line from standard input
      *>   Z 00 dir       go into the folder dir (the next script)
       IDENTIFICATION DIVISION.
       PROGRAM-ID. agree.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SCRIPT ASSIGN USING SCRIPT-NAME
               ORGANIZATION IS SEQUENTIAL FILE STATUS IS SC-ST.
           SELECT D1 ASSIGN USING NM1
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST1.
           SELECT D2 ASSIGN USING NM2
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST2.
           SELECT OPTIONAL D3 ASSIGN USING NM3
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST3.
           SELECT D4 ASSIGN USING NM4
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST4.
           SELECT D5 ASSIGN USING NM5
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST5.
           SELECT P1 ASSIGN USING NM6
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST6.
           SELECT KB ASSIGN TO KEYBOARD
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST7.
           SELECT KBL ASSIGN TO KEYBOARD
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST8.
           SELECT DS ASSIGN TO DISPLAY
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST9.
           SELECT DSL ASSIGN TO DISPLAY
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS ST10.
           SELECT SW ASSIGN TO "SORTWK".
           SELECT MW ASSIGN TO "MERGEWK".
       I-O-CONTROL.
           SAME RECORD AREA FOR D4 D5.
       DATA DIVISION.
       FILE SECTION.
       FD SCRIPT.
       01 SC-LINE             PIC X(256).
       FD D1.
       01 R1                  PIC X(1200000).
       FD D2.
       01 R2                  PIC X(1200000).
       FD D3.
       01 R3                  PIC X(1200000).
       FD D4.
       01 R4                  PIC X(1200000).
       FD D5.
       01 R5                  PIC X(1200000).
       FD P1.
       01 R6                  PIC X(2000).
       FD KB.
       01 R7                  PIC X(60000).
       FD KBL.
       01 R8                  PIC X(1200000).
       FD DS.
       01 R9                  PIC X(60000).
       FD DSL.
       01 R10                  PIC X(1200000).
       SD SW.
       01 SW-REC.
          05 SW-KEY           PIC X(8).
          05 FILLER           PIC X(1199992).
       SD MW.
       01 MW-REC.
          05 MW-KEY           PIC X(8).
          05 FILLER           PIC X(1199992).
       WORKING-STORAGE SECTION.
       01 SCRIPT-NAME         PIC X(256).
       01 SC-ST               PIC XX.
       01 NM1                 PIC X(200).
       01 NM2                 PIC X(200).
       01 NM3                 PIC X(200).
       01 NM4                 PIC X(200).
       01 NM5                 PIC X(200).
       01 NM6                 PIC X(200).
       01 ST1                 PIC XX.
       01 ST2                 PIC XX.
       01 ST3                 PIC XX.
       01 ST4                 PIC XX.
       01 ST5                 PIC XX.
       01 ST6                 PIC XX.
       01 ST7                 PIC XX.
       01 ST8                 PIC XX.
       01 ST9                 PIC XX.
       01 ST10                 PIC XX.
       01 ST                  PIC XX.
       01 LN                  PIC 9(5) VALUE 0.
       01 T-VERB              PIC X(4).
       01 T-F                 PIC X(4).
       01 T-A                 PIC X(200).
       01 T-B                 PIC X(8).
       01 T-C                 PIC X(8).
       01 T-D                 PIC X(64).
       01 CNT                 PIC 99.
       01 LEN                 PIC 9(8).
       01 PLEN                PIC 9(8).
       01 K                   PIC 9(8).
       01 M                   PIC 9(8).
       01 RLEN                PIC 9(8).
       01 DONE                PIC X VALUE "N".
       01 SUB-OP              PIC XX.
       01 SUB-NAME            PIC X(200).
       01 ACC-LINE            PIC X(2000).
       01 WBUF                PIC X(1200000).
       PROCEDURE DIVISION.
           ACCEPT SCRIPT-NAME FROM ENVIRONMENT "AGREE_SCRIPT"
           OPEN INPUT SCRIPT
           IF SC-ST NOT = "00"
               DISPLAY "agree: no script " SC-ST
               STOP RUN
           END-IF
           PERFORM UNTIL DONE = "Y"
               READ SCRIPT
                   AT END
                       MOVE "Y" TO DONE
                   NOT AT END
                       ADD 1 TO LN
                       PERFORM ONE-LINE
               END-READ
           END-PERFORM
           CLOSE SCRIPT
           STOP RUN.
       ONE-LINE.
           MOVE SPACES TO T-VERB T-F T-A T-B T-C T-D
           UNSTRING SC-LINE DELIMITED BY ALL SPACE
               INTO T-VERB T-F T-A T-B T-C T-D
           EVALUATE T-VERB
               WHEN "N"  PERFORM SET-NAME
               WHEN "O"  PERFORM OPEN-FILE
               WHEN "W"  PERFORM WRITE-FILE
               WHEN "R"  PERFORM READ-FILE
               WHEN "C"  PERFORM CLOSE-FILE
               WHEN "L"  PERFORM CLOSE-LOCK
               WHEN "U"  PERFORM CLOSE-NO-REWIND
               WHEN "D"  PERFORM DELETE-A-FILE
               WHEN "S"  PERFORM DO-SORT
               WHEN "M"  PERFORM DO-SORT
               WHEN "K"  PERFORM CALL-SUB
               WHEN "X"  PERFORM CANCEL-SUB
               WHEN "A"  PERFORM ACCEPT-LINE
               WHEN "Z"  PERFORM CHANGE-DIR
               WHEN OTHER DISPLAY LN " bad line " SC-LINE(1:40)
           END-EVALUATE.
       SHOW-STATUS.
           DISPLAY LN " " T-VERB(1:1) " " T-F(1:2) " " ST.
       SET-NAME.
           IF T-A = "-"
               MOVE SPACES TO T-A
           END-IF
           EVALUATE T-F
               WHEN "01" MOVE T-A TO NM1
               WHEN "02" MOVE T-A TO NM2
               WHEN "03" MOVE T-A TO NM3
               WHEN "04" MOVE T-A TO NM4
               WHEN "05" MOVE T-A TO NM5
               WHEN "06" MOVE T-A TO NM6
           END-EVALUATE.
       OPEN-FILE.
           EVALUATE T-F
               WHEN "01"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT D1
                   WHEN "O" OPEN OUTPUT D1
                   WHEN "E" OPEN EXTEND D1
                   END-EVALUATE
                   MOVE ST1 TO ST
               WHEN "02"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT D2
                   WHEN "O" OPEN OUTPUT D2
                   WHEN "E" OPEN EXTEND D2
                   END-EVALUATE
                   MOVE ST2 TO ST
               WHEN "03"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT D3
                   WHEN "O" OPEN OUTPUT D3
                   WHEN "E" OPEN EXTEND D3
                   END-EVALUATE
                   MOVE ST3 TO ST
               WHEN "04"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT D4
                   WHEN "O" OPEN OUTPUT D4
                   WHEN "E" OPEN EXTEND D4
                   END-EVALUATE
                   MOVE ST4 TO ST
               WHEN "05"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT D5
                   WHEN "O" OPEN OUTPUT D5
                   WHEN "E" OPEN EXTEND D5
                   END-EVALUATE
                   MOVE ST5 TO ST
               WHEN "06"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT P1
                   WHEN "O" OPEN OUTPUT P1
                   WHEN "E" OPEN EXTEND P1
                   END-EVALUATE
                   MOVE ST6 TO ST
               WHEN "07"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT KB
                   WHEN "O" OPEN OUTPUT KB
                   WHEN "E" OPEN EXTEND KB
                   END-EVALUATE
                   MOVE ST7 TO ST
               WHEN "08"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT KBL
                   WHEN "O" OPEN OUTPUT KBL
                   WHEN "E" OPEN EXTEND KBL
                   END-EVALUATE
                   MOVE ST8 TO ST
               WHEN "09"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT DS
                   WHEN "O" OPEN OUTPUT DS
                   WHEN "E" OPEN EXTEND DS
                   END-EVALUATE
                   MOVE ST9 TO ST
               WHEN "10"
                   EVALUATE T-A
                   WHEN "I" OPEN INPUT DSL
                   WHEN "O" OPEN OUTPUT DSL
                   WHEN "E" OPEN EXTEND DSL
                   END-EVALUATE
                   MOVE ST10 TO ST
           END-EVALUATE
           PERFORM SHOW-STATUS.
       CLOSE-FILE.
           EVALUATE T-F
               WHEN "01"
                   CLOSE D1
                   MOVE ST1 TO ST
               WHEN "02"
                   CLOSE D2
                   MOVE ST2 TO ST
               WHEN "03"
                   CLOSE D3
                   MOVE ST3 TO ST
               WHEN "04"
                   CLOSE D4
                   MOVE ST4 TO ST
               WHEN "05"
                   CLOSE D5
                   MOVE ST5 TO ST
               WHEN "06"
                   CLOSE P1
                   MOVE ST6 TO ST
               WHEN "07"
                   CLOSE KB
                   MOVE ST7 TO ST
               WHEN "08"
                   CLOSE KBL
                   MOVE ST8 TO ST
               WHEN "09"
                   CLOSE DS
                   MOVE ST9 TO ST
               WHEN "10"
                   CLOSE DSL
                   MOVE ST10 TO ST
           END-EVALUATE
           PERFORM SHOW-STATUS.
       CLOSE-LOCK.
           EVALUATE T-F
               WHEN "01"
                   CLOSE D1 WITH LOCK
                   MOVE ST1 TO ST
               WHEN "02"
                   CLOSE D2 WITH LOCK
                   MOVE ST2 TO ST
               WHEN "03"
                   CLOSE D3 WITH LOCK
                   MOVE ST3 TO ST
               WHEN "04"
                   CLOSE D4 WITH LOCK
                   MOVE ST4 TO ST
               WHEN "05"
                   CLOSE D5 WITH LOCK
                   MOVE ST5 TO ST
               WHEN "06"
                   CLOSE P1 WITH LOCK
                   MOVE ST6 TO ST
               WHEN "07"
                   CLOSE KB WITH LOCK
                   MOVE ST7 TO ST
               WHEN "08"
                   CLOSE KBL WITH LOCK
                   MOVE ST8 TO ST
               WHEN "09"
                   CLOSE DS WITH LOCK
                   MOVE ST9 TO ST
               WHEN "10"
                   CLOSE DSL WITH LOCK
                   MOVE ST10 TO ST
           END-EVALUATE
           PERFORM SHOW-STATUS.
       CLOSE-NO-REWIND.
           EVALUATE T-F
               WHEN "01"
                   CLOSE D1 WITH NO REWIND
                   MOVE ST1 TO ST
               WHEN "02"
                   CLOSE D2 WITH NO REWIND
                   MOVE ST2 TO ST
               WHEN "03"
                   CLOSE D3 WITH NO REWIND
                   MOVE ST3 TO ST
               WHEN "04"
                   CLOSE D4 WITH NO REWIND
                   MOVE ST4 TO ST
               WHEN "05"
                   CLOSE D5 WITH NO REWIND
                   MOVE ST5 TO ST
               WHEN "06"
                   CLOSE P1 WITH NO REWIND
                   MOVE ST6 TO ST
               WHEN "07"
                   CLOSE KB WITH NO REWIND
                   MOVE ST7 TO ST
               WHEN "08"
                   CLOSE KBL WITH NO REWIND
                   MOVE ST8 TO ST
               WHEN "09"
                   CLOSE DS WITH NO REWIND
                   MOVE ST9 TO ST
               WHEN "10"
                   CLOSE DSL WITH NO REWIND
                   MOVE ST10 TO ST
           END-EVALUATE
           PERFORM SHOW-STATUS.
       DELETE-A-FILE.
           EVALUATE T-F
               WHEN "01"
                   DELETE FILE D1
                   MOVE ST1 TO ST
               WHEN "02"
                   DELETE FILE D2
                   MOVE ST2 TO ST
               WHEN "03"
                   DELETE FILE D3
                   MOVE ST3 TO ST
               WHEN "04"
                   DELETE FILE D4
                   MOVE ST4 TO ST
               WHEN "05"
                   DELETE FILE D5
                   MOVE ST5 TO ST
               WHEN "06"
                   DELETE FILE P1
                   MOVE ST6 TO ST
               WHEN "07"
                   DELETE FILE KB
                   MOVE ST7 TO ST
               WHEN "08"
                   DELETE FILE KBL
                   MOVE ST8 TO ST
               WHEN "09"
                   DELETE FILE DS
                   MOVE ST9 TO ST
               WHEN "10"
                   DELETE FILE DSL
                   MOVE ST10 TO ST
           END-EVALUATE
           PERFORM SHOW-STATUS.
       WRITE-FILE.
           MOVE T-B TO CNT
           MOVE T-C TO LEN
           PERFORM MAKE-RECORD
           EVALUATE T-F
               WHEN "01"
                   IF LEN > 1200000
                       MOVE 1200000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R1
                   EVALUATE T-A
                   WHEN "N" WRITE R1
                   WHEN "A" WRITE R1 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R1 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R1 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R1 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST1 TO ST
               WHEN "02"
                   IF LEN > 1200000
                       MOVE 1200000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R2
                   EVALUATE T-A
                   WHEN "N" WRITE R2
                   WHEN "A" WRITE R2 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R2 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R2 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R2 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST2 TO ST
               WHEN "03"
                   IF LEN > 1200000
                       MOVE 1200000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R3
                   EVALUATE T-A
                   WHEN "N" WRITE R3
                   WHEN "A" WRITE R3 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R3 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R3 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R3 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST3 TO ST
               WHEN "04"
                   IF LEN > 1200000
                       MOVE 1200000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R4
                   EVALUATE T-A
                   WHEN "N" WRITE R4
                   WHEN "A" WRITE R4 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R4 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R4 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R4 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST4 TO ST
               WHEN "05"
                   IF LEN > 1200000
                       MOVE 1200000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R5
                   EVALUATE T-A
                   WHEN "N" WRITE R5
                   WHEN "A" WRITE R5 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R5 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R5 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R5 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST5 TO ST
               WHEN "06"
                   IF LEN > 2000
                       MOVE 2000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R6
                   EVALUATE T-A
                   WHEN "N" WRITE R6
                   WHEN "A" WRITE R6 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R6 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R6 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R6 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST6 TO ST
               WHEN "07"
                   IF LEN > 60000
                       MOVE 60000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R7
                   EVALUATE T-A
                   WHEN "N" WRITE R7
                   WHEN "A" WRITE R7 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R7 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R7 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R7 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST7 TO ST
               WHEN "08"
                   IF LEN > 1200000
                       MOVE 1200000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R8
                   EVALUATE T-A
                   WHEN "N" WRITE R8
                   WHEN "A" WRITE R8 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R8 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R8 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R8 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST8 TO ST
               WHEN "09"
                   IF LEN > 60000
                       MOVE 60000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R9
                   EVALUATE T-A
                   WHEN "N" WRITE R9
                   WHEN "A" WRITE R9 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R9 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R9 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R9 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST9 TO ST
               WHEN "10"
                   IF LEN > 1200000
                       MOVE 1200000 TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO R10
                   EVALUATE T-A
                   WHEN "N" WRITE R10
                   WHEN "A" WRITE R10 AFTER ADVANCING CNT LINES
                   WHEN "B" WRITE R10 BEFORE ADVANCING CNT LINES
                   WHEN "AP" WRITE R10 AFTER ADVANCING PAGE
                   WHEN "BP" WRITE R10 BEFORE ADVANCING PAGE
                   END-EVALUATE
                   MOVE ST10 TO ST
           END-EVALUATE
           PERFORM SHOW-STATUS.
       MAKE-RECORD.
           IF LEN = 0
               MOVE 1 TO LEN
               MOVE SPACE TO WBUF(1:1)
           ELSE
               MOVE 0 TO PLEN
               INSPECT T-D TALLYING PLEN
                   FOR CHARACTERS BEFORE INITIAL SPACE
               INSPECT T-D REPLACING ALL "_" BY " "
               IF PLEN = 0
                   MOVE 1 TO PLEN
               END-IF
               IF PLEN > LEN
                   MOVE LEN TO PLEN
               END-IF
               MOVE T-D(1:PLEN) TO WBUF(1:PLEN)
               MOVE PLEN TO K
               PERFORM UNTIL K >= LEN
                   COMPUTE M = FUNCTION MIN(K, LEN - K)
                   MOVE WBUF(1:M) TO WBUF(K + 1:M)
                   ADD M TO K
               END-PERFORM
           END-IF.
       READ-FILE.
           EVALUATE T-F
               WHEN "01"
                   READ D1
                   MOVE ST1 TO ST
                   IF ST = "00"
                       MOVE R1 TO WBUF
                   END-IF
               WHEN "02"
                   READ D2
                   MOVE ST2 TO ST
                   IF ST = "00"
                       MOVE R2 TO WBUF
                   END-IF
               WHEN "03"
                   READ D3
                   MOVE ST3 TO ST
                   IF ST = "00"
                       MOVE R3 TO WBUF
                   END-IF
               WHEN "04"
                   READ D4
                   MOVE ST4 TO ST
                   IF ST = "00"
                       MOVE R4 TO WBUF
                   END-IF
               WHEN "05"
                   READ D5
                   MOVE ST5 TO ST
                   IF ST = "00"
                       MOVE R5 TO WBUF
                   END-IF
               WHEN "06"
                   READ P1
                   MOVE ST6 TO ST
                   IF ST = "00"
                       MOVE R6 TO WBUF
                   END-IF
               WHEN "07"
                   READ KB
                   MOVE ST7 TO ST
                   IF ST = "00"
                       MOVE R7 TO WBUF
                   END-IF
               WHEN "08"
                   READ KBL
                   MOVE ST8 TO ST
                   IF ST = "00"
                       MOVE R8 TO WBUF
                   END-IF
               WHEN "09"
                   READ DS
                   MOVE ST9 TO ST
                   IF ST = "00"
                       MOVE R9 TO WBUF
                   END-IF
               WHEN "10"
                   READ DSL
                   MOVE ST10 TO ST
                   IF ST = "00"
                       MOVE R10 TO WBUF
                   END-IF
           END-EVALUATE
           PERFORM SHOW-STATUS
           IF ST = "00"
               PERFORM SHOW-RECORD
           END-IF.
       SHOW-RECORD.
           MOVE 0 TO RLEN
           IF WBUF NOT = SPACES
               COMPUTE RLEN =
                   FUNCTION LENGTH(FUNCTION TRIM(WBUF TRAILING))
               DISPLAY LN " [" WBUF(1:RLEN) "]"
           ELSE
               DISPLAY LN " []"
           END-IF.
       DO-SORT.
           MOVE "--" TO ST1 ST2 ST3 ST4
           EVALUATE T-VERB(1:1) ALSO T-F(1:1)
               WHEN "S" ALSO "1"
                   SORT SW ON ASCENDING KEY SW-KEY USING D1 GIVING D2
               WHEN "S" ALSO "2"
                   SORT SW ON DESCENDING KEY SW-KEY
                       USING D2 D3 GIVING D1 D4
               WHEN "M" ALSO "1"
                   MERGE MW ON ASCENDING KEY MW-KEY
                       USING D1 D2 GIVING D3
           END-EVALUATE
           DISPLAY LN " " T-VERB(1:1) " " T-F(1:1) " " SORT-RETURN
               " " ST1 " " ST2 " " ST3 " " ST4.
       CALL-SUB.
           MOVE T-F TO SUB-OP
           MOVE T-A TO SUB-NAME
           CALL "agreesub" USING SUB-OP SUB-NAME
           DISPLAY LN " K " SUB-OP.
       CANCEL-SUB.
           CANCEL "agreesub"
           DISPLAY LN " X".
       CHANGE-DIR.
           CALL "CBL_CHANGE_DIR" USING T-A
           DISPLAY LN " Z " RETURN-CODE
           MOVE 0 TO RETURN-CODE.
       ACCEPT-LINE.
           MOVE SPACES TO ACC-LINE
           ACCEPT ACC-LINE
           DISPLAY LN " A [" FUNCTION TRIM(ACC-LINE TRAILING) "]".
