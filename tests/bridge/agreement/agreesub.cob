      *> The called program of the agreement driver: a file of its own,
      *> left open between calls unless the caller asks for a CLOSE, so
      *> that CANCEL finds it open or closed as the script says.
      *>   NM name  the ASSIGN name;  OW/OI/OE  OPEN OUTPUT/INPUT/EXTEND
      *>   WR  WRITE "sub" and the call count;  RD  READ;  CL  CLOSE
       IDENTIFICATION DIVISION.
       PROGRAM-ID. agreesub.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SF ASSIGN USING SNAME
               ORGANIZATION IS LINE SEQUENTIAL FILE STATUS IS SST.
       DATA DIVISION.
       FILE SECTION.
       FD SF.
       01 SREC                PIC X(100).
       WORKING-STORAGE SECTION.
       01 SNAME               PIC X(200) VALUE "sub.txt".
       01 SST                 PIC XX.
       01 CALLS               PIC 9(4) VALUE 0.
       LINKAGE SECTION.
       01 L-OP                PIC XX.
       01 L-NAME              PIC X(200).
       PROCEDURE DIVISION USING L-OP L-NAME.
           ADD 1 TO CALLS
           MOVE "--" TO SST
           EVALUATE L-OP
               WHEN "NM"
                   MOVE L-NAME TO SNAME
               WHEN "OW"
                   OPEN OUTPUT SF
               WHEN "OI"
                   OPEN INPUT SF
               WHEN "OE"
                   OPEN EXTEND SF
               WHEN "WR"
                   MOVE SPACES TO SREC
                   STRING "sub " CALLS DELIMITED BY SIZE INTO SREC
                   WRITE SREC
               WHEN "RD"
                   READ SF
               WHEN "CL"
                   CLOSE SF
           END-EVALUATE
           IF L-OP = "RD" AND SST = "00"
               DISPLAY "sub " SST " [" FUNCTION TRIM(SREC TRAILING) "]"
           ELSE
               DISPLAY "sub " SST " " CALLS
           END-IF
           GOBACK.
