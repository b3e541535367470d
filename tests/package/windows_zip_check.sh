#!/bin/bash
# Checks the Windows package of a built tree: one folder holding both
# programs, stripped and small, the README and the license; and the
# converter from it runs.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
zip=$build/quelt-$version-win64.zip
folder=quelt-$version-win64

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -f $zip ]] || fail "no $zip"
listing=$(python3 -m zipfile -l "$zip" | awk 'NR > 1 { print $1 }' | sort)
expected=$(printf '%s\n' "$folder/LICENSE" "$folder/README.txt" "$folder/quelt-convert.exe" "$folder/quelt.exe" | sort)
[[ $listing == "$expected" ]] || fail "the package holds: $(echo $listing)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 -m zipfile -e "$zip" "$scratch"
size=$(stat -c %s "$scratch/$folder/quelt.exe")
((size < 2 * 1024 * 1024)) || fail "quelt.exe is $size bytes"
if x86_64-w64-mingw32-objdump -h "$scratch/$folder/quelt.exe" | grep -q '\.debug_'; then
    fail "quelt.exe is not stripped"
fi
result=$(QUELT_WINE_BUILD_DIR=$build "$(dirname "$0")/../../cmake/wine-run" "$scratch/$folder/quelt-convert.exe" \
    to-temperature 150)
[[ $result == 130.47 ]] || fail "quelt-convert.exe from the package gave '$result'"
echo "windows package: $(echo $listing), quelt.exe $size bytes"
