#!/bin/bash
# Installs the project into a scratch prefix and checks what lands there:
# both programs, the man page, the desktop file and the metainfo in their
# standard places, the last two valid, with the version of the version
# record.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

for file in bin/quelt bin/quelt-convert share/man/man1/quelt.1 share/man/man1/quelt-convert.1 \
    share/applications/org.quelt.quelt.desktop \
    share/metainfo/org.quelt.quelt.metainfo.xml \
    share/icons/hicolor/96x96/apps/org.quelt.quelt.png; do
    [[ -f "$prefix/$file" ]] || { echo "FAIL: $file not installed" >&2; exit 1; }
done

desktop-file-validate "$prefix/share/applications/org.quelt.quelt.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.quelt.quelt.metainfo.xml"
grep -q '<release version="1.0.0.1"' "$prefix/share/metainfo/org.quelt.quelt.metainfo.xml" ||
    { echo "FAIL: metainfo release is not 1.0.0.1" >&2; exit 1; }
# The PNG is the icon's 96 x 96 artwork.
[[ "$(head -c 24 "$prefix/share/icons/hicolor/96x96/apps/org.quelt.quelt.png" | tail -c 8 | od -An -tx1 | tr -d ' \n')" == "0000006000000060" ]] ||
    { echo "FAIL: the PNG is not 96 x 96" >&2; exit 1; }
echo "desktop files: passed"
