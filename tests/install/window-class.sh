#!/usr/bin/env bash
# Desktops group a window with its menu entry by the window's class: the installed program,
# started from its installation under a virtual display, maps its main window with the
# WM_CLASS the desktop entry names in StartupWMClass.
#   window-class.sh BUILD_DIR
set -euo pipefail
build=$1
fail() { echo "window-class: $*" >&2; exit 1; }

if [[ "${2:-}" != "--inside" ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cmake --install "$build" --prefix "$work/stage/usr" >/dev/null
  mkdir -m 700 "$work/runtime"
  env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" WORK="$work" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
    bash "$0" "$build" --inside
  exit 0
fi

stage=$WORK/stage/usr
entry_class=$(sed -n 's/^StartupWMClass=//p' "$stage/share/applications/cn.solvane.Solvane.desktop")
[[ -n "$entry_class" ]] || fail "the desktop entry names no StartupWMClass"

"$stage/bin/solvane" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Solvane - ' | head -n 1) ||
  fail "the main window did not appear"
# WM_CLASS(STRING) = "instance", "class"
wm_class=$(xprop -id "$win" WM_CLASS)
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$wm_class")
[[ "$class" == "$entry_class" ]] ||
  fail "the window's class ($wm_class) is not the desktop entry's StartupWMClass=$entry_class"
echo "window-class: $wm_class matches StartupWMClass=$entry_class"
