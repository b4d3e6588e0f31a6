      *> Order pricing with an INDEXED item master beside LINE
      *> SEQUENTIAL files: loads the master (keyed by item code) from
      *> a text file, then prices each order line by a keyed READ of
      *> the master and writes an invoice line, "unknown item" for an
      *> order whose item is not in the master, and a total.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. inventory.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT ITEMS-IN ASSIGN TO "ITEMS-IN"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS ITEMS-IN-STATUS.
           SELECT ITEM-MASTER ASSIGN TO "ITEM-MASTER"
               ORGANIZATION IS INDEXED
               ACCESS MODE IS DYNAMIC
               RECORD KEY IS IM-CODE
               FILE STATUS IS MASTER-STATUS.
           SELECT ORDERS ASSIGN TO "ORDERS"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS ORDERS-STATUS.
           SELECT INVOICE ASSIGN TO "INVOICE"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS INVOICE-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD ITEMS-IN.
       01 ITEMS-IN-REC.
          05 II-CODE          PIC X(6).
          05 FILLER           PIC X.
          05 II-NAME          PIC X(20).
          05 II-PRICE         PIC 9(5).
       FD ITEM-MASTER.
       01 IM-REC.
          05 IM-CODE          PIC X(6).
          05 IM-NAME          PIC X(20).
          05 IM-PRICE         PIC 9(5).
       FD ORDERS.
       01 ORDER-REC.
          05 OR-CODE          PIC X(6).
          05 FILLER           PIC X.
          05 OR-QTY           PIC 9(3).
       FD INVOICE.
       01 INVOICE-LINE        PIC X(60).
       WORKING-STORAGE SECTION.
       01 ITEMS-IN-STATUS     PIC XX.
       01 MASTER-STATUS       PIC XX.
       01 ORDERS-STATUS       PIC XX.
       01 INVOICE-STATUS      PIC XX.
       01 WS-EOF              PIC X.
       01 WS-ITEMS            PIC 99 VALUE 0.
       01 WS-LINES            PIC 99 VALUE 0.
       01 WS-UNKNOWN          PIC 99 VALUE 0.
       01 WS-AMOUNT           PIC 9(8).
       01 WS-TOTAL            PIC 9(8) VALUE 0.
       01 WS-OPENED           PIC X(11).
       01 WS-OPEN-STATUS      PIC XX.
       01 PRICED-LINE.
          05 PL-CODE          PIC X(7).
          05 PL-NAME          PIC X(21).
          05 PL-QTY           PIC ZZ9.
          05 FILLER           PIC X(3) VALUE " x ".
          05 PL-PRICE         PIC ZZ,ZZ9.
          05 FILLER           PIC X(3) VALUE " = ".
          05 PL-AMOUNT        PIC ZZZ,ZZ9.
       01 UNKNOWN-LINE.
          05 UL-CODE          PIC X(7).
          05 FILLER           PIC X(12) VALUE "unknown item".
       01 TOTAL-LINE.
          05 FILLER           PIC X(41) VALUE "invoice total".
          05 TL-TOTAL         PIC Z,ZZZ,ZZ9.
       PROCEDURE DIVISION.
           OPEN INPUT ITEMS-IN
           MOVE "ITEMS-IN" TO WS-OPENED
           MOVE ITEMS-IN-STATUS TO WS-OPEN-STATUS
           PERFORM CHECK-OPEN
           OPEN OUTPUT ITEM-MASTER
           MOVE "ITEM-MASTER" TO WS-OPENED
           MOVE MASTER-STATUS TO WS-OPEN-STATUS
           PERFORM CHECK-OPEN
           MOVE "N" TO WS-EOF
           PERFORM UNTIL WS-EOF = "Y"
               READ ITEMS-IN
                   AT END
                       MOVE "Y" TO WS-EOF
                   NOT AT END
                       MOVE II-CODE TO IM-CODE
                       MOVE II-NAME TO IM-NAME
                       MOVE II-PRICE TO IM-PRICE
                       WRITE IM-REC
                       ADD 1 TO WS-ITEMS
               END-READ
           END-PERFORM
           CLOSE ITEMS-IN ITEM-MASTER
           DISPLAY "inventory: master loaded, " WS-ITEMS " items, "
               "status " MASTER-STATUS

           OPEN INPUT ITEM-MASTER
           MOVE "ITEM-MASTER" TO WS-OPENED
           MOVE MASTER-STATUS TO WS-OPEN-STATUS
           PERFORM CHECK-OPEN
           OPEN INPUT ORDERS
           MOVE "ORDERS" TO WS-OPENED
           MOVE ORDERS-STATUS TO WS-OPEN-STATUS
           PERFORM CHECK-OPEN
           OPEN OUTPUT INVOICE
           MOVE "INVOICE" TO WS-OPENED
           MOVE INVOICE-STATUS TO WS-OPEN-STATUS
           PERFORM CHECK-OPEN
           MOVE "N" TO WS-EOF
           PERFORM UNTIL WS-EOF = "Y"
               READ ORDERS
                   AT END
                       MOVE "Y" TO WS-EOF
                   NOT AT END
                       PERFORM PRICE-ORDER
               END-READ
           END-PERFORM
           MOVE WS-TOTAL TO TL-TOTAL
           WRITE INVOICE-LINE FROM TOTAL-LINE AFTER ADVANCING 2 LINES
           CLOSE ITEM-MASTER ORDERS INVOICE
           DISPLAY "inventory: " WS-LINES " lines priced, "
               WS-UNKNOWN " unknown, total " TL-TOTAL
           STOP RUN.
      *> A file that did not open ends the run: its READs would never
      *> reach AT END.
       CHECK-OPEN.
           IF WS-OPEN-STATUS NOT = "00"
               DISPLAY "inventory: cannot open "
                   FUNCTION TRIM(WS-OPENED) ", status " WS-OPEN-STATUS
               STOP RUN RETURNING 1
           END-IF.
       PRICE-ORDER.
           MOVE OR-CODE TO IM-CODE
           READ ITEM-MASTER
               INVALID KEY
                   MOVE OR-CODE TO UL-CODE
                   WRITE INVOICE-LINE FROM UNKNOWN-LINE
                   ADD 1 TO WS-UNKNOWN
               NOT INVALID KEY
                   COMPUTE WS-AMOUNT = IM-PRICE * OR-QTY
                   MOVE IM-CODE TO PL-CODE
                   MOVE IM-NAME TO PL-NAME
                   MOVE OR-QTY TO PL-QTY
                   MOVE IM-PRICE TO PL-PRICE
                   MOVE WS-AMOUNT TO PL-AMOUNT
                   WRITE INVOICE-LINE FROM PRICED-LINE
                   ADD WS-AMOUNT TO WS-TOTAL
                   ADD 1 TO WS-LINES
           END-READ.
