#!/bin/sh
# The team file's type as a desktop sees it: the package's shared-mime-info file, installed into a
# temporary data folder, is accepted by update-mime-database without a word, and xdg-mime then
# names the type of a file by its extension, of a file by its first line alone, and leaves plain
# JSON alone; the desktop entry opens the type.
#   tests/unit/mime-type.sh <merged mime xml> <merged desktop entry>
set -eu
MIME_FILE="$1"
DESKTOP_FILE="$2"
TYPE=application/x-zephalo-team+json

# xdg-mime asks File::MimeInfo's mimetype on a desktop it does not know; without it, file(1),
# which never reads the database, would answer.
if ! mimetype --version >/dev/null 2>&1; then
  echo "mimetype (libfile-mimeinfo-perl) is missing: xdg-mime cannot read the database here"
  exit 77
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data/mime/packages" "$tmp/files"
cp "$MIME_FILE" "$tmp/data/mime/packages/app.zephalo.WorldClock.xml"
warnings="$(XDG_DATA_HOME="$tmp/data" XDG_DATA_DIRS="$tmp/data:/usr/share" update-mime-database "$tmp/data/mime" 2>&1)"
if [ -n "$warnings" ]; then
  echo "update-mime-database: $warnings"
  exit 1
fi

printf '{\n  "format": "zephalo-world-clock-team",\n  "version": 1,\n  "clocks": []\n}\n' >"$tmp/files/team.zwcteam"
cp "$tmp/files/team.zwcteam" "$tmp/files/pasted-from-chat.json"
printf '{"format": "calendar"}\n' >"$tmp/files/other.json"

query() {
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
    XDG_DATA_HOME="$tmp/data" XDG_DATA_DIRS="$tmp/data:/usr/share" xdg-mime query filetype "$1"
}
status=0
check() {
  got="$(query "$tmp/files/$1")"
  if [ "$got" = "$2" ]; then
    echo "ok: $1 is $got"
  else
    echo "FAIL: $1 is $got, expected $2"
    status=1
  fi
}
check team.zwcteam "$TYPE"
check pasted-from-chat.json "$TYPE"
check other.json application/json

if grep -qx "MimeType=$TYPE;" "$DESKTOP_FILE" && grep -q '^Exec=.* %f$' "$DESKTOP_FILE"; then
  echo "ok: the desktop entry opens $TYPE"
else
  echo "FAIL: the desktop entry does not open $TYPE with its file"
  status=1
fi
exit $status
