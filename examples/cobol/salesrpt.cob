      *> Sales report: reads the day's sales lines and prints a report
      *> with a heading on every page (AFTER PAGE), column headings
      *> (AFTER 2 LINES), one detail line per sale (a plain WRITE),
      *> a new page every five details, a total line and an end line
      *> that ejects the page (BEFORE ADVANCING PAGE).
       IDENTIFICATION DIVISION.
       PROGRAM-ID. salesrpt.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SALES-FILE ASSIGN TO "SALES"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS SALES-STATUS.
           SELECT REPORT-FILE ASSIGN TO "REPORT"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS REPORT-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD SALES-FILE.
       01 SALES-REC.
          05 SR-REGION        PIC X(8).
          05 SR-ITEM          PIC X(16).
          05 SR-AMOUNT        PIC 9(6).
       FD REPORT-FILE.
       01 REPORT-LINE         PIC X(60).
       WORKING-STORAGE SECTION.
       01 SALES-STATUS        PIC XX.
       01 REPORT-STATUS       PIC XX.
       01 WS-EOF              PIC X VALUE "N".
       01 WS-PAGE             PIC 99 VALUE 0.
       01 WS-ON-PAGE          PIC 99 VALUE 5.
       01 WS-COUNT            PIC 999 VALUE 0.
       01 WS-TOTAL            PIC 9(8) VALUE 0.
       01 PAGE-HEAD.
          05 FILLER           PIC X(30)
             VALUE "ACME TRADING - SALES BY REGION".
          05 FILLER           PIC X(13) VALUE SPACES.
          05 FILLER           PIC X(5) VALUE "PAGE ".
          05 PH-PAGE          PIC Z9.
       01 COLUMN-HEAD         PIC X(60)
          VALUE "REGION    ITEM                 AMOUNT".
       01 DETAIL-LINE.
          05 DL-REGION        PIC X(10).
          05 DL-ITEM          PIC X(16).
          05 DL-AMOUNT        PIC ZZZ,ZZ9.
       01 TOTAL-LINE.
          05 FILLER           PIC X(23) VALUE "TOTAL".
          05 TL-TOTAL         PIC ZZ,ZZZ,ZZ9.
       PROCEDURE DIVISION.
       MAIN-LINE.
           OPEN INPUT SALES-FILE
           IF SALES-STATUS NOT = "00"
               DISPLAY "salesrpt: cannot open SALES, status "
                   SALES-STATUS
               STOP RUN RETURNING 1
           END-IF
           OPEN OUTPUT REPORT-FILE
           IF REPORT-STATUS NOT = "00"
               DISPLAY "salesrpt: cannot open REPORT, status "
                   REPORT-STATUS
               STOP RUN RETURNING 1
           END-IF
           PERFORM UNTIL WS-EOF = "Y"
               READ SALES-FILE
                   AT END MOVE "Y" TO WS-EOF
                   NOT AT END PERFORM PRINT-DETAIL
               END-READ
           END-PERFORM
           MOVE WS-TOTAL TO TL-TOTAL
           WRITE REPORT-LINE FROM TOTAL-LINE AFTER ADVANCING 2 LINES
           WRITE REPORT-LINE FROM "*** END OF REPORT ***"
               BEFORE ADVANCING PAGE
           CLOSE SALES-FILE REPORT-FILE
           DISPLAY "salesrpt: " WS-COUNT " sales on " WS-PAGE
               " pages, total " TL-TOTAL ", report status "
               REPORT-STATUS
           STOP RUN.
       PRINT-DETAIL.
           IF WS-ON-PAGE = 5
               ADD 1 TO WS-PAGE
               MOVE WS-PAGE TO PH-PAGE
               WRITE REPORT-LINE FROM PAGE-HEAD
                   AFTER ADVANCING PAGE
               WRITE REPORT-LINE FROM COLUMN-HEAD
                   AFTER ADVANCING 2 LINES
               MOVE 0 TO WS-ON-PAGE
           END-IF
           MOVE SR-REGION TO DL-REGION
           MOVE SR-ITEM TO DL-ITEM
           MOVE SR-AMOUNT TO DL-AMOUNT
           WRITE REPORT-LINE FROM DETAIL-LINE
           ADD 1 TO WS-ON-PAGE
           ADD 1 TO WS-COUNT
           ADD SR-AMOUNT TO WS-TOTAL.
