#!/usr/bin/env bash
# Compiles the user's guide: build-help.sh CHMCMD SOURCE_FOLDER WORK_FOLDER OUTPUT.chm
# The contents and the project go to GBK, the code page the viewer reads for a Chinese help
# file; the pages stay UTF-8 (each names its charset).
set -euo pipefail
chmcmd=$1 source=$2 work=$3 output=$4
rm -rf "$work"
mkdir -p "$work"
cp -r "$source"/. "$work"/
for file in toc.hhc solvane-help.hhp; do
  iconv -f UTF-8 -t GBK "$source/$file" > "$work/$file"
done
cd "$work"
# The index (the viewer's 索引 tab): every key word of each page's <meta name="keywords">, pages
# in the order of the contents, in GBK like the contents.
{
  echo '<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">'
  echo '<HTML><HEAD></HEAD><BODY><UL>'
  for page in $(grep -o 'name="Local" value="[^"]*"' toc.hhc | cut -d'"' -f4); do
    keywords=$(sed -n 's/.*<meta name="keywords" content="\([^"]*\)".*/\1/p' "$page")
    IFS=';' read -ra words <<<"$keywords"
    for word in "${words[@]}"; do
      printf '\t<LI> <OBJECT type="text/sitemap">\n\t\t<param name="Name" value="%s">\n' "$word"
      printf '\t\t<param name="Local" value="%s">\n\t\t</OBJECT>\n' "$page"
    done
  done
  echo '</UL></BODY></HTML>'
} | iconv -f UTF-8 -t GBK >index.hhk
log=$("$chmcmd" --verbosity 1 solvane-help.hhp 2>&1) || { echo "$log" >&2; exit 1; }
# chmcmd answers 0 even when a listed file is missing: refuse that here.
if grep -qi "error\|warning\|not found\|does not exist" <<<"$log"; then echo "$log" >&2; exit 1; fi
[[ -s solvane-help.chm ]] || { echo "$log" >&2; echo "build-help: no help file written" >&2; exit 1; }
cp solvane-help.chm "$output"
