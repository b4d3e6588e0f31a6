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
               WHEN "O" WHEN "W" WHEN "R" WHEN "C"
               WHEN "L" WHEN "U" WHEN "D"
                         PERFORM FILE-VERB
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
       FILE-VERB.
           IF T-VERB = "W"
               MOVE T-B TO CNT
               MOVE T-C TO LEN
               PERFORM MAKE-RECORD
           END-IF
           EVALUATE T-F
               WHEN "01" PERFORM VERBS-01
               WHEN "02" PERFORM VERBS-02
               WHEN "03" PERFORM VERBS-03
               WHEN "04" PERFORM VERBS-04
               WHEN "05" PERFORM VERBS-05
               WHEN "06" PERFORM VERBS-06
               WHEN "07" PERFORM VERBS-07
               WHEN "08" PERFORM VERBS-08
               WHEN "09" PERFORM VERBS-09
               WHEN "10" PERFORM VERBS-10
           END-EVALUATE
           PERFORM SHOW-STATUS
           IF T-VERB = "R" AND ST = "00"
               PERFORM SHOW-RECORD
           END-IF.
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
       SHOW-RECORD.
           MOVE 0 TO RLEN
           IF WBUF NOT = SPACES
               COMPUTE RLEN =
                   FUNCTION LENGTH(FUNCTION TRIM(WBUF TRAILING))
               DISPLAY LN " [" WBUF(1:RLEN) "]"
           ELSE
               DISPLAY LN " []"
           END-IF.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-01==
           ==:FILE:== BY ==D1== ==:REC:== BY ==R1==
           ==:ST:== BY ==ST1== ==:SIZE:== BY ==1200000==.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-02==
           ==:FILE:== BY ==D2== ==:REC:== BY ==R2==
           ==:ST:== BY ==ST2== ==:SIZE:== BY ==1200000==.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-03==
           ==:FILE:== BY ==D3== ==:REC:== BY ==R3==
           ==:ST:== BY ==ST3== ==:SIZE:== BY ==1200000==.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-04==
           ==:FILE:== BY ==D4== ==:REC:== BY ==R4==
           ==:ST:== BY ==ST4== ==:SIZE:== BY ==1200000==.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-05==
           ==:FILE:== BY ==D5== ==:REC:== BY ==R5==
           ==:ST:== BY ==ST5== ==:SIZE:== BY ==1200000==.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-06==
           ==:FILE:== BY ==P1== ==:REC:== BY ==R6==
           ==:ST:== BY ==ST6== ==:SIZE:== BY ==2000==.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-07==
           ==:FILE:== BY ==KB== ==:REC:== BY ==R7==
           ==:ST:== BY ==ST7== ==:SIZE:== BY ==60000==.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-08==
           ==:FILE:== BY ==KBL== ==:REC:== BY ==R8==
           ==:ST:== BY ==ST8== ==:SIZE:== BY ==1200000==.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-09==
           ==:FILE:== BY ==DS== ==:REC:== BY ==R9==
           ==:ST:== BY ==ST9== ==:SIZE:== BY ==60000==.
       COPY agreeverbs REPLACING ==:PARA:== BY ==VERBS-10==
           ==:FILE:== BY ==DSL== ==:REC:== BY ==R10==
           ==:ST:== BY ==ST10== ==:SIZE:== BY ==1200000==.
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
