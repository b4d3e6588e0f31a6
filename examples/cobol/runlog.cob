      *> A job that reads optional settings and appends to a run log.
      *> The settings file may be absent (OPTIONAL: status 05, then AT
      *> END at once); the log is opened EXTEND, so each run adds its
      *> lines after the earlier runs' (created by the first run).
      *> The run's name is the first command-line argument.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. runlog.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OPTIONAL SETTINGS ASSIGN TO "SETTINGS"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS SET-STATUS.
           SELECT OPTIONAL RUN-LOG ASSIGN TO "RUNLOG"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS LOG-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD SETTINGS.
       01 SETTING-LINE        PIC X(30).
       FD RUN-LOG.
       01 LOG-LINE            PIC X(50).
       WORKING-STORAGE SECTION.
       01 SET-STATUS          PIC XX.
       01 LOG-STATUS          PIC XX.
       01 WS-RUN              PIC X(10).
       01 WS-EOF              PIC X VALUE "N".
       01 WS-SETTINGS         PIC 99 VALUE 0.
       01 WS-LAST             PIC X(30) VALUE "(none)".
       01 WS-TEXT             PIC X(50).
       PROCEDURE DIVISION.
           ACCEPT WS-RUN FROM ARGUMENT-VALUE
           OPEN INPUT SETTINGS
           DISPLAY "runlog " WS-RUN ": settings open " SET-STATUS
           IF SET-STATUS NOT = "00" AND SET-STATUS NOT = "05"
               DISPLAY "runlog: cannot open SETTINGS, status "
                   SET-STATUS
               STOP RUN RETURNING 1
           END-IF
           PERFORM UNTIL WS-EOF = "Y"
               READ SETTINGS
                   AT END
                       MOVE "Y" TO WS-EOF
                   NOT AT END
                       ADD 1 TO WS-SETTINGS
                       MOVE SETTING-LINE TO WS-LAST
               END-READ
           END-PERFORM
           DISPLAY "runlog " WS-RUN ": settings at end " SET-STATUS
           CLOSE SETTINGS
           OPEN EXTEND RUN-LOG
           DISPLAY "runlog " WS-RUN ": log open " LOG-STATUS
           IF LOG-STATUS NOT = "00" AND LOG-STATUS NOT = "05"
               DISPLAY "runlog: cannot open RUNLOG, status "
                   LOG-STATUS
               STOP RUN RETURNING 1
           END-IF
           STRING "run " DELIMITED BY SIZE
                  WS-RUN DELIMITED BY SPACE
                  " started" DELIMITED BY SIZE
                  INTO WS-TEXT
           WRITE LOG-LINE FROM WS-TEXT
           MOVE SPACES TO WS-TEXT
           STRING "  settings read: " DELIMITED BY SIZE
                  WS-SETTINGS DELIMITED BY SIZE
                  ", last " DELIMITED BY SIZE
                  WS-LAST DELIMITED BY SPACE
                  INTO WS-TEXT
           WRITE LOG-LINE FROM WS-TEXT
           MOVE SPACES TO WS-TEXT
           STRING "run " DELIMITED BY SIZE
                  WS-RUN DELIMITED BY SPACE
                  " ended" DELIMITED BY SIZE
                  INTO WS-TEXT
           WRITE LOG-LINE FROM WS-TEXT
           CLOSE RUN-LOG
           DISPLAY "runlog " WS-RUN ": log closed " LOG-STATUS
           STOP RUN.
