#!/usr/bin/env bash
# Adds deb-src entries mirroring the machine's own Debian deb entries, so that
# `apt-get source` can fetch the libraries the Windows tree builds from source.
set -euo pipefail
out=/etc/apt/sources.list.d/nelva-deb-src.sources
if apt-get source --print-uris minizip >/dev/null 2>&1; then
  exit 0
fi
tmp=$(mktemp)
# deb822 files: copy each stanza whose Types holds deb, with Types set to deb-src.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  [ "$f" = "$out" ] && continue
  grep -q 'debian' "$f" || continue
  awk 'BEGIN{RS=""; ORS="\n\n"} /Types:[ ]*deb/ && /debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >> "$tmp"
done
# one-line sources.list entries
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb [^#]*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/nelva-deb-src.list || true
  [ -s /etc/apt/sources.list.d/nelva-deb-src.list ] || rm -f /etc/apt/sources.list.d/nelva-deb-src.list
fi
if [ -s "$tmp" ]; then
  mv "$tmp" "$out"
  chmod 644 "$out"
else
  rm -f "$tmp"
fi
apt-get update -qq
