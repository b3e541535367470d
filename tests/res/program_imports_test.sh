#!/bin/bash
# Checks that each program imports only the platform's system libraries.
set -u
objdump=$1
shift
system='^(KERNEL32|USER32|GDI32|SHELL32|ADVAPI32|COMCTL32|msvcrt)\.dll$'
status=0
for program in "$@"; do
    imports=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p')
    [[ -n $imports ]] || { echo "$program: no import table read"; status=1; }
    while read -r library; do
        [[ -z $library || $library =~ $system ]] || { echo "$program imports $library"; status=1; }
    done <<<"$imports"
    echo "$(basename "$program"): $(echo $imports)"
done
exit $status
