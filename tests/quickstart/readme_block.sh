#!/usr/bin/env bash
# Prints the commands of one quick start as the README gives them: the
# indented lines of the section whose heading is HEADING, block by block
# (an empty line between blocks), each command as a user would type it.
#   readme_block.sh README HEADING [BLOCK]   BLOCK: 1 for the first block (default: all)
set -euo pipefail
readme=$1
heading=$2
want=${3:-0}
awk -v heading="$heading" -v want="$want" '
  /^## / { inside = ($0 == "## " heading); next }
  !inside { next }
  /^    / { if (!code) { block++; code = 1 } if (want == 0 || block == want) print substr($0, 5); next }
  { if (code && want == 0) print ""; code = 0 }
' "$readme"
