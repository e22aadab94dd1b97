#!/usr/bin/env bash
# The chart module resolves what it uses of the windows from the program that loads it: every
# symbol it leaves undefined must be exported by the program or by a library the module needs,
# or loading it (when the user opens a chart) would fail.
#   chart-module-symbols.sh MODULE PROGRAM
set -euo pipefail
module=$1 program=$2
names() { sed 's/@.*//' | sort -u; }
undefined=$(nm -D --undefined-only "$module" | awk '$1 == "U" { print $2 }' | names)
defined=$({
  nm -D --defined-only "$program"
  ldd "$module" | awk '/=> \// { print $3 }' | xargs -r -n1 nm -D --defined-only
} | awk 'NF == 3 { print $3 }' | names)
missing=$(comm -23 <(echo "$undefined") <(echo "$defined"))
if [[ -n "$missing" ]]; then
  echo "chart-module-symbols: the program does not export what the module needs:" >&2
  echo "$missing" | c++filt >&2
  exit 1
fi
# The program itself loads no Qt Charts: the module brings it.
if ldd "$program" | grep -q libQt6Charts; then
  echo "chart-module-symbols: the program links Qt Charts" >&2
  exit 1
fi
echo "chart-module-symbols: $(echo "$undefined" | wc -l) symbols, all found"
