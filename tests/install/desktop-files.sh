#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators (offline), and the user's
# guide is a help file whose pages, read back with a CHM reader, carry the guide's titles.
#   desktop-files.sh SOURCE_DIR HELP_FILE
set -euo pipefail
source=$1 help=$2
fail() { echo "desktop-files: $*" >&2; exit 1; }

desktop-file-validate "$source/dist/cn.solvane.Solvane.desktop"
appstreamcli validate --no-net --explain "$source/dist/cn.solvane.Solvane.metainfo.xml"

[[ -s "$help" ]] || fail "no help file $help"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
extract_chmLib "$help" "$work" >/dev/null
declare -A titles=(
  [index.html]="欢迎使用 Solvane" [start.html]="快速入门" [panel.html]="快速计算面板"
  [example.html]="计算实例" [cities.html]="城市日照数据" [projects.html]="工程项目与设备清单"
  [export.html]="导出到电子表格" [update.html]="日照系数在线更新" [settings.html]="设置文件"
  [files.html]="数据文件的位置" [commandline.html]="命令行工具"
  [method2.html]="计算方法二" [monthly.html]="逐月日照与最差月份"
  [projectcalc.html]="按工程设计系统" [report.html]="计算书" [server.html]="自建日照系数服务器"
  [equipment.html]="设备库与系统配置"
)
# Read whole before matching: under pipefail, grep -q ending a pipe early fails the pipe.
toc=$(iconv -f GBK -t UTF-8 "$work/toc.hhc")
index=$(iconv -f GBK -t UTF-8 "$work/index.hhk")
for page in "${!titles[@]}"; do
  [[ -f "$work/$page" ]] || fail "page $page missing from the help file"
  grep -q "<title>${titles[$page]}" "$work/$page" || fail "$page does not carry '${titles[$page]}'"
  # The viewer reads the contents in the Chinese code page: every chapter is listed there.
  [[ $toc == *"value=\"${titles[$page]}\""* ]] ||
    fail "contents miss '${titles[$page]}'"
done
# Every page of the guide is compiled in and listed in the contents (which the help window's
# contents and search follow): a new chapter cannot be left out of either.
for page in "$source"/docs/help/*.html; do
  name=$(basename "$page")
  grep -qxF "$name" "$source/docs/help/solvane-help.hhp" || fail "$name not listed in solvane-help.hhp"
  grep -qF "value=\"$name\"" "$source/docs/help/toc.hhc" || fail "$name not in the contents toc.hhc"
done
# A CHM reader's index and search have something to show: the key words and a full-text index.
[[ $index == *'value="计算书"'* ]] || fail "the help file's index lacks 计算书"
[[ -s "$work/\$FIftiMain" ]] || fail "the help file has no full-text index"
# The worked example carries the program's numbers.
grep -q "91.4 W" "$work/example.html" && grep -q "118.4 W" "$work/example.html" ||
  fail "the worked example lost its results"
for picture in $(grep -o 'images/[a-z-]*\.png' "$work"/*.html | cut -d: -f2 | sort -u); do
  [[ -s "$work/$picture" ]] || fail "picture $picture missing from the help file"
done
echo "desktop-files: ok"
