      * The life of files through libcob's own features: SORT and MERGE
      * USING and GIVING, DELETE FILE, a file opened again, one left open
      * at STOP RUN, a called program CANCELled with its file open, and
      * an ASSIGN item that was never given storage. The scenario is the
      * first argument.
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
       WORKING-STORAGE SECTION.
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
           END-EVALUATE
           STOP RUN.
       WRITE-IN.
           OPEN OUTPUT IN-F
           WRITE IN-REC FROM "bb"
           WRITE IN-REC FROM "aa"
           CLOSE IN-F.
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
