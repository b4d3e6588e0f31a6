      *> One SELECT's file statements for the agreement driver, copied
      *> once for each SELECT with its names put in.
       :PARA:.
           EVALUATE T-VERB
               WHEN "O"
                   EVALUATE T-A
                       WHEN "I" OPEN INPUT :FILE:
                       WHEN "O" OPEN OUTPUT :FILE:
                       WHEN "E" OPEN EXTEND :FILE:
                   END-EVALUATE
               WHEN "C" CLOSE :FILE:
               WHEN "L" CLOSE :FILE: WITH LOCK
               WHEN "U" CLOSE :FILE: WITH NO REWIND
               WHEN "D" DELETE FILE :FILE:
               WHEN "R"
                   READ :FILE:
                   IF :ST: = "00"
                       MOVE :REC: TO WBUF
                   END-IF
               WHEN "W"
                   IF LEN > :SIZE:
                       MOVE :SIZE: TO LEN
                   END-IF
                   MOVE WBUF(1:LEN) TO :REC:
                   EVALUATE T-A
                       WHEN "N" WRITE :REC:
                       WHEN "A" WRITE :REC: AFTER ADVANCING CNT LINES
                       WHEN "B" WRITE :REC: BEFORE ADVANCING CNT LINES
                       WHEN "AP" WRITE :REC: AFTER ADVANCING PAGE
                       WHEN "BP" WRITE :REC: BEFORE ADVANCING PAGE
                   END-EVALUATE
           END-EVALUATE
           MOVE :ST: TO ST.
