#!/usr/bin/env bash
# translations_complete.sh LUPDATE TS_FILE SOURCE_FOLDER...
# Runs lupdate over the source folders into a copy of TS_FILE and fails when
# the copy holds a message without a finished translation: a text added to the
# code and not translated, or one whose English changed since.
set -euo pipefail
lupdate=$1 ts=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy="$work/$(basename "$ts")"
cp "$ts" "$copy"
"$lupdate" -silent -locations none -no-obsolete "$@" -ts "$copy" >"$work/lupdate.log" 2>&1 || {
  cat "$work/lupdate.log" >&2
  exit 1
}

# Each unfinished message, with its context, on a line of its own.
unfinished=$(awk '
  /<name>/ { gsub(/.*<name>|<\/name>.*/, ""); context = $0 }
  /<source>/ { source = $0; sub(/.*<source>/, "", source); sub(/<\/source>.*/, "", source) }
  /type="unfinished"/ { print context ": " source }
' "$copy")
if [[ -n "$unfinished" ]]; then
  echo "$(basename "$ts"): $(grep -c . <<<"$unfinished") text(s) without a finished translation:" >&2
  echo "$unfinished" >&2
  exit 1
fi
echo "$(basename "$ts"): every text is translated"
