#!/usr/bin/env bash
# Installs the build into a folder of its own, as a package would lay it out
# under /usr, and checks the files a desktop reads with their validators.
#   installed_files_test.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
share="$stage/usr/share"
id=io.github.zabrelk5.Decoder

test -x "$stage/usr/bin/zabrel-k5-decoder"
test -x "$stage/usr/bin/zabrel-decode"
desktop-file-validate "$share/applications/$id.desktop"
grep -q '^Exec=zabrel-k5-decoder %F$' "$share/applications/$id.desktop"
grep -q '^MimeType=.*application/x-kiss-capture;' "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null
# The MIME type of KISS captures: a database built from the package's XML
# gives *.kss its type.
update-mime-database "$share/mime" >/dev/null
grep -q 'application/x-kiss-capture:\*\.kss' "$share/mime/globs2"
for size in 16 24 32 48 64 128 256; do
  file "$share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/$id.svg"
for page in zabrel-decode zabrel-k5-decoder; do
  zcat "$share/man/man1/$page.1.gz" | grep -q '^\.SH NAME'
done
zcat "$share/man/man1/zabrel-decode.1.gz" | grep -q 'kiss\\-tcp'
echo "installed files check out"
