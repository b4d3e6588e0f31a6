#!/usr/bin/env python3
"""How often a program that opens, writes and closes a file over and over,
ended by exit() from its SIGTERM handler, fails to end: runs of the test
writer (tests/write/cut_writer.cpp, "cycle") under a storm of SIGTERM, each
given LIMIT seconds to end before it is counted as hung and killed.

  bench/exit-storm.py WRITER RUNS [LIMIT]
"""
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def one_run(writer, path, limit):
    p = subprocess.Popen([writer, path, "cycle"], stdout=subprocess.PIPE)
    # A few cycles in: a random number of progress lines.
    for _ in range(random.randint(1, 7)):
        if not p.stdout.readline():
            break
    for _ in range(50):
        try:
            p.send_signal(signal.SIGTERM)
        except ProcessLookupError:
            break
        time.sleep(0.0002)
    try:
        status = p.wait(timeout=limit)
        return "ok" if status == 3 else "status %d" % status
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        return "hung"
    finally:
        p.stdout.close()


def main():
    writer, runs = sys.argv[1], int(sys.argv[2])
    limit = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    outcomes = {}
    with tempfile.TemporaryDirectory() as d:
        for _ in range(runs):
            outcome = one_run(writer, os.path.join(d, "cycle.txt"), limit)
            outcomes[outcome] = outcomes.get(outcome, 0) + 1
    print(" ".join("%s=%d" % kv for kv in sorted(outcomes.items())), "of", runs)


if __name__ == "__main__":
    main()
