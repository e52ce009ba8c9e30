#!/bin/sh
# Runs PROGRAM with the arguments that follow (help2man's --help) and writes its usage block as
# help2man reads one for SYNOPSIS: a usage wrapped onto the next line is joined to it, and each
# further form of the command starts with "or:". The rest of the text passes unchanged.
#   gnu-usage.sh PROGRAM --help
set -eu
program="$1"
shift
"$program" "$@" | awk -v name="$(basename "$program")" '
    BEGIN { usage = 1 }
    NR == 1 { line = $0; next }
    usage && /^ / && $1 != name { sub(/^ +/, " "); line = line $0; next }
    usage && $1 == name { print line; sub(/^ +/, "  or:  "); line = $0; next }
    { if (usage) print line; usage = 0; print }
    END { if (usage) print line }'
