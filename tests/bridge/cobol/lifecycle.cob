      * The life of files through libcob's own features: SORT and MERGE
      * USING and GIVING, DELETE FILE, a file opened again, one left open
      * at STOP RUN, a called program CANCELled with its file open, an
      * ASSIGN item that was never given storage, an OPEN tried again
      * under another name after a refused one, two SELECTs of one name
      * with one record area, and DELETE FILE after CLOSE WITH LOCK. The
      * scenario is the first argument (and a name the second).
       IDENTIFICATION DIVISION.
       PROGRAM-ID. lifecycle.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT IN-F ASSIGN "in.txt" ORGANIZATION LINE SEQUENTIAL
               FILE STATUS IN-ST.
           SELECT IN2-F ASSIGN "in2.txt" ORGANIZATION LINE SEQUENTIAL
               FILE STATUS IN2-ST.
           SELECT OUT-F ASSIGN "out.txt" ORGANIZATION LINE SEQUENTIAL
               FILE STATUS OUT-ST.
           SELECT WRK ASSIGN "wrk".
           SELECT NUL-F ASSIGN NUL-NAME ORGANIZATION LINE SEQUENTIAL
               FILE STATUS NUL-ST.
           SELECT G-F ASSIGN G-NAME ORGANIZATION LINE SEQUENTIAL
               FILE STATUS G-ST.
           SELECT A-F ASSIGN "same.txt" ORGANIZATION LINE SEQUENTIAL
               FILE STATUS A-ST.
           SELECT B-F ASSIGN "same.txt" ORGANIZATION LINE SEQUENTIAL
               FILE STATUS B-ST.
           SELECT LOG-F ASSIGN "log.txt" ORGANIZATION LINE SEQUENTIAL
               FILE STATUS LOG-ST.
       I-O-CONTROL.
           SAME RECORD AREA FOR A-F B-F.
       DATA DIVISION.
       FILE SECTION.
       FD IN-F.
       01 IN-REC PIC X(4).
       FD IN2-F.
       01 IN2-REC PIC X(4).
       FD OUT-F.
       01 OUT-REC PIC X(4).
       SD WRK.
       01 WRK-REC PIC X(4).
       FD NUL-F.
       01 NUL-REC PIC X(4).
       FD G-F.
       01 G-REC PIC X(8).
       FD A-F.
       01 A-REC PIC X(4).
       FD B-F.
       01 B-REC PIC X(4).
       FD LOG-F.
       01 LOG-REC PIC X(4).
       WORKING-STORAGE SECTION.
       01 G-ST PIC XX.
       01 A-ST PIC XX.
       01 B-ST PIC XX.
       01 LOG-ST PIC XX.
       01 G-NAME PIC X(40) BASED.
       01 FIRST-NAME PIC X(40).
       01 IN-ST PIC XX.
       01 IN2-ST PIC XX.
       01 OUT-ST PIC XX.
       01 NUL-ST PIC XX.
       01 NUL-NAME PIC X(10) BASED.
       01 SCENARIO PIC X(10).
       PROCEDURE DIVISION.
           ACCEPT SCENARIO FROM ARGUMENT-VALUE
           EVALUATE SCENARIO
           WHEN "sort"
               PERFORM WRITE-IN
               SORT WRK ASCENDING WRK-REC USING IN-F GIVING OUT-F
               DISPLAY "sort " SORT-RETURN " " IN-ST " " OUT-ST
               PERFORM READ-OUT
               CLOSE OUT-F
               DISPLAY "close " OUT-ST
           WHEN "merge"
               PERFORM WRITE-IN
               OPEN OUTPUT IN2-F
               WRITE IN2-REC FROM "ab"
               WRITE IN2-REC FROM "cc"
               CLOSE IN2-F
               SORT WRK ASCENDING WRK-REC USING IN-F GIVING IN-F
               MERGE WRK ASCENDING WRK-REC USING IN-F IN2-F
                   GIVING OUT-F
               DISPLAY "merge " SORT-RETURN " " OUT-ST
               PERFORM READ-OUT
               CLOSE OUT-F
           WHEN "delete"
               PERFORM WRITE-IN
               DELETE FILE IN-F
               DISPLAY "delete " IN-ST
               OPEN INPUT IN-F
               DISPLAY "open " IN-ST
               DELETE FILE IN-F
               DISPLAY "delete " IN-ST
               OPEN OUTPUT IN-F
               DISPLAY "open " IN-ST
               CLOSE IN-F
               DELETE FILE IN-F
               DISPLAY "delete " IN-ST
           WHEN "leftopen"
               PERFORM WRITE-IN
               SORT WRK ASCENDING WRK-REC USING IN-F GIVING OUT-F
               PERFORM READ-OUT
               OPEN EXTEND IN-F
               WRITE IN-REC FROM "zz"
           WHEN "cancel"
               CALL "lcsub"
               CANCEL "lcsub"
               CALL "lcsub"
           WHEN "null"
               OPEN OUTPUT NUL-F
               DISPLAY "open " NUL-ST
               WRITE NUL-REC FROM "x"
               DISPLAY "write " NUL-ST
           WHEN "retry"
               ACCEPT FIRST-NAME FROM ARGUMENT-VALUE
               ALLOCATE G-NAME
               MOVE FIRST-NAME TO G-NAME
               PERFORM RETRY-G
           WHEN "retryout"
               ACCEPT FIRST-NAME FROM ARGUMENT-VALUE
               ALLOCATE G-NAME
               MOVE FIRST-NAME TO G-NAME
               OPEN OUTPUT G-F
               DISPLAY "open " G-ST
               PERFORM RETRY-INPUT
           WHEN "retrybased"
               OPEN INPUT G-F
               DISPLAY "open " G-ST
               ALLOCATE G-NAME
               PERFORM RETRY-G
           WHEN "cancelsort"
               CALL "lclog"
               CANCEL "lclog"
               SORT WRK ASCENDING WRK-REC USING LOG-F GIVING OUT-F
               DISPLAY "sort " SORT-RETURN
               OPEN INPUT LOG-F
               DISPLAY "open " LOG-ST
               READ LOG-F
               DISPLAY "read " LOG-ST " " LOG-REC
               CLOSE LOG-F
           WHEN "samearea"
               PERFORM WRITE-SAME
               OPEN INPUT A-F
               OPEN INPUT B-F
               DISPLAY "open " A-ST " " B-ST
               READ A-F
               DISPLAY "read a " A-ST " " A-REC
               READ B-F
               DISPLAY "read b " B-ST " " B-REC
               CLOSE A-F
               CLOSE B-F
               DISPLAY "close " A-ST " " B-ST
           WHEN "samelock"
               PERFORM WRITE-SAME
               OPEN INPUT A-F
               CLOSE A-F WITH LOCK
               OPEN INPUT A-F
               OPEN INPUT B-F
               DISPLAY "open " A-ST " " B-ST
               READ B-F
               DISPLAY "read b " B-ST " " B-REC
               CLOSE B-F
           WHEN "lockdelete"
               PERFORM WRITE-IN
               OPEN INPUT IN-F
               CLOSE IN-F WITH LOCK
               DELETE FILE IN-F
               DISPLAY "delete " IN-ST
           END-EVALUATE
           STOP RUN.
       WRITE-IN.
           OPEN OUTPUT IN-F
           WRITE IN-REC FROM "bb"
           WRITE IN-REC FROM "aa"
           CLOSE IN-F.
       RETRY-G.
           OPEN EXTEND G-F
           DISPLAY "open " G-ST
           PERFORM RETRY-INPUT.
       RETRY-INPUT.
           MOVE "there.txt" TO G-NAME
           OPEN INPUT G-F
           DISPLAY "open " G-ST
           READ G-F
           DISPLAY "read " G-ST " " G-REC
           CLOSE G-F.
       WRITE-SAME.
           OPEN OUTPUT A-F
           WRITE A-REC FROM "sa"
           CLOSE A-F.
       READ-OUT.
           OPEN INPUT OUT-F
           READ OUT-F
           DISPLAY "read " OUT-ST " " OUT-REC
           READ OUT-F
           DISPLAY "read " OUT-ST " " OUT-REC.
       END PROGRAM lifecycle.

       IDENTIFICATION DIVISION.
       PROGRAM-ID. lcsub.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SUB-F ASSIGN "sub.txt" ORGANIZATION LINE SEQUENTIAL
               FILE STATUS SUB-ST.
       DATA DIVISION.
       FILE SECTION.
       FD SUB-F.
       01 SUB-REC PIC X(4).
       WORKING-STORAGE SECTION.
       01 SUB-ST PIC XX.
       01 CALLS PIC 9 VALUE 0.
       PROCEDURE DIVISION.
           ADD 1 TO CALLS
           OPEN EXTEND SUB-F
           DISPLAY "sub open " SUB-ST " call " CALLS
           WRITE SUB-REC FROM "s"
           DISPLAY "sub write " SUB-ST
           GOBACK.
       END PROGRAM lcsub.

       IDENTIFICATION DIVISION.
       PROGRAM-ID. lclog.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT LOG-F ASSIGN "log.txt" ORGANIZATION LINE SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD LOG-F.
       01 LOG-REC PIC X(4).
       PROCEDURE DIVISION.
           OPEN OUTPUT LOG-F
           WRITE LOG-REC FROM "l2"
           WRITE LOG-REC FROM "l1"
           GOBACK.
       END PROGRAM lclog.
