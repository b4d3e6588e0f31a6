      *> Copy-and-filter: copies a text file of notes to a clean copy,
      *> leaving out comment lines (starting with #) and blank lines.
      *> Records are 40 characters; the input has lines shorter and
      *> longer than that.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. copyfilter.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT NOTES-IN ASSIGN TO "NOTES-IN"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS IN-STATUS.
           SELECT NOTES-OUT ASSIGN TO "NOTES-OUT"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS OUT-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD NOTES-IN.
       01 IN-LINE             PIC X(40).
       FD NOTES-OUT.
       01 OUT-LINE            PIC X(40).
       WORKING-STORAGE SECTION.
       01 IN-STATUS           PIC XX.
       01 OUT-STATUS          PIC XX.
       01 WS-EOF              PIC X VALUE "N".
       01 WS-READ             PIC 999 VALUE 0.
       01 WS-KEPT             PIC 999 VALUE 0.
       01 WS-DROPPED          PIC 999 VALUE 0.
       PROCEDURE DIVISION.
           OPEN INPUT NOTES-IN
           IF IN-STATUS NOT = "00"
               DISPLAY "copyfilter: cannot open NOTES-IN, status "
                   IN-STATUS "; name it with DD_NOTES-IN"
               STOP RUN RETURNING 1
           END-IF
           OPEN OUTPUT NOTES-OUT
           IF OUT-STATUS NOT = "00"
               DISPLAY "copyfilter: cannot open NOTES-OUT, status "
                   OUT-STATUS "; name it with DD_NOTES-OUT"
               CLOSE NOTES-IN
               STOP RUN RETURNING 1
           END-IF
           DISPLAY "copyfilter: open " IN-STATUS " " OUT-STATUS
           PERFORM UNTIL WS-EOF = "Y"
               READ NOTES-IN
                   AT END
                       MOVE "Y" TO WS-EOF
                   NOT AT END
                       ADD 1 TO WS-READ
                       IF IN-LINE = SPACES OR IN-LINE(1:1) = "#"
                           ADD 1 TO WS-DROPPED
                       ELSE
                           WRITE OUT-LINE FROM IN-LINE
                           ADD 1 TO WS-KEPT
                       END-IF
               END-READ
           END-PERFORM
           DISPLAY "copyfilter: last read status " IN-STATUS
           CLOSE NOTES-IN NOTES-OUT
           DISPLAY "copyfilter: read " WS-READ " kept " WS-KEPT
               " dropped " WS-DROPPED
           STOP RUN.
