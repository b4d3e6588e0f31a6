      *> Ends with STOP RUN while a disk file and the DISPLAY file are
      *> still open: the records must still reach them, last line ended.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. noclose.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT DISK-F ASSIGN TO "nc.out"
               ORGANIZATION IS LINE SEQUENTIAL.
           SELECT SHOWN-F ASSIGN TO DISPLAY
               ORGANIZATION IS LINE SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD DISK-F.
       01 DISK-R              PIC X(10).
       FD SHOWN-F.
       01 SHOWN-R             PIC X(10).
       PROCEDURE DIVISION.
           OPEN OUTPUT DISK-F SHOWN-F
           WRITE DISK-R FROM "one"
           WRITE DISK-R FROM "two" BEFORE ADVANCING 2 LINES
           WRITE SHOWN-R FROM "shown" AFTER ADVANCING 1 LINE
           STOP RUN.
