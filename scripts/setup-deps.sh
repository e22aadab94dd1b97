#!/usr/bin/env bash
# Installs every Debian package Solvane needs to build, test and run.
# With --fuzz: only what `make fuzz` needs (the build tools, the core's libraries and clang with
# libFuzzer), not the windows' libraries; the ordinary set-up never installs the fuzzing tools.
# Idempotent: packages already present are left alone; apt-get runs only when something is missing.
set -euo pipefail

BUILD_PACKAGES=(cmake g++ make ninja-build pkg-config)
CORE_PACKAGES=(
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libzip-dev libpugixml-dev uuid-dev
  zlib1g-dev
)
# clang with libFuzzer and the sanitizer run-times; llvm-symbolizer names the lines of a finding
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)

PACKAGES=(
  "${BUILD_PACKAGES[@]}"
  # libraries
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev
  "${CORE_PACKAGES[@]}"
  libxcb1-dev libxcb-keysyms1-dev
  # the start-up benchmark's X11 map watcher (bench/startup)
  libx11-dev
  # the coefficient server's HTTP library
  libmicrohttpd-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  # running under a virtual display, screenshots, the X11 hot key, CJK text
  xvfb xauth xdotool imagemagick fonts-wqy-microhei
  # a real spreadsheet program for the exported workbooks (tests read them back headless, no
  # Java needed) and the desktop opener that hands a saved workbook to it
  libreoffice-calc xdg-utils
  # local time zones (the time-zone tests use Asia/Shanghai)
  tzdata
  # Qt's own Chinese texts (standard buttons, context menus)
  qt6-translations-l10n
  # the user's guide: the CHM compiler the build runs and a CHM reader the tests use to read the
  # compiled guide back ("帮助" shows the guide in the program's own window)
  fp-utils-3.2.2 libchm-bin
  # installation: icon sizes drawn from the SVG, the validators of the desktop entry and the
  # AppStream metainfo, dpkg-shlibdeps (and file) for the package's dependencies
  librsvg2-bin desktop-file-utils appstream dpkg-dev file
  # the package's checker, the manual pages' formatter, the window class of the mapped window
  lintian groff-base x11-utils
  # the sample project of the guide's pictures (scripts/help-pictures.sh)
  sqlite3
  # a comma-decimal locale (de_DE.UTF-8, generated below) for the panel's locale test
  locales
  # the sizing report's tests read the PDF back (pdftotext, pdffonts, pdfinfo) and the
  # screenshot script draws its first page (pdftoppm)
  poppler-utils
)

fuzz_only=false
if [[ "${1:-}" == "--fuzz" ]]; then
  fuzz_only=true
  PACKAGES=("${BUILD_PACKAGES[@]}" "${CORE_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}")
fi

SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO="sudo"

# Generates de_DE.UTF-8 unless the system already has it.
ensure_locale() {
  $fuzz_only && return 0  # the fuzz targets need no locale
  locale -a 2>/dev/null | grep -qix 'de_DE.utf8' && return 0
  echo "setup: generating the locale de_DE.UTF-8"
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
}

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  ensure_locale
  exit 0
fi

if [[ -n "$SUDO" ]]; then
  command -v sudo >/dev/null || { echo "setup: missing packages (${missing[*]}) and not root" >&2; exit 1; }
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
ensure_locale
