#!/usr/bin/env bash
# Runs a QtTest program of the Windows build under Wine and prints its report. Under Wine the
# program's own standard output does not reach a pipe, so the report goes through a file.
#   qtest-under-wine.sh WINE PROGRAM.exe REPORT [QtTest options]
set -uo pipefail
if [ $# -lt 3 ] || [ "$1" = -h ] || [ "$1" = --help ]; then
    echo "usage: tests/windows/qtest-under-wine.sh WINE PROGRAM.exe REPORT [QtTest options]"
    [ $# -ge 1 ] && { [ "$1" = -h ] || [ "$1" = --help ]; } && exit 0
    exit 2
fi
wine=$1 program=$2 report=$3
shift 3
rm -f "$report"
"$wine" "$program" -o "Z:$report,txt" "$@"
status=$?
[ -f "$report" ] && cat "$report"
exit $status
