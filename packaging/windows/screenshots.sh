#!/usr/bin/env bash
# packaging/windows/screenshots.sh SETUP [DIR [PICTURE]]
# Takes the pictures of the two windows on Windows for the README: installs
# SETUP (made by scripts/windows package) silently in a fresh Wine prefix, on
# an Xvfb display with openbox for the title bars, and shows the demo skin in
# the installed converter (which selects winamp.imp, the one listed, and converts) and
# in the viewer; then, in a console, trelvane-cli converting skins named with
# letters beyond the console's code page through a wildcard, and a window
# program answering --version there. Writes DIR/trelvane-windows.png,
# DIR/orlenda-windows.png and DIR/console-windows.png (DIR: docs/); with
# PICTURE (windows or console) only those of the windows or the console's. Installs xvfb, x11-utils, openbox, xdotool and imagemagick when
# missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
setup=$(realpath "${1:?usage: screenshots.sh SETUP [DIR]}")
out=$(realpath "${2:-$here/../../docs}")
picture=${3:-all}

say() { echo "screenshots: $*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

missing=()
for tool in Xvfb:xvfb xdpyinfo:x11-utils openbox:openbox xdotool:xdotool /usr/bin/import:imagemagick; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-upgrade --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-screenshots.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# Wine names the Windows user after the Unix one: the paths shown name a user.
export USER=user LOGNAME=user
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display no other server holds: Xvfb picks it and says which.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
xdpyinfo >/dev/null 2>&1 || fail "no display $DISPLAY"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

wineboot -i >/dev/null 2>&1
wineserver -w
# The windows ask for Tahoma, which Windows has; Wine offers the system's fonts
# but not fonts-wine's Tahoma until it lies in the prefix's Fonts folder.
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# Smoothed text (ClearType), as Windows draws it unless told otherwise; Wine's
# default is none, which loses strokes of small text.
for value in FontSmoothing:REG_SZ:2 FontSmoothingType:REG_DWORD:2 \
  FontSmoothingOrientation:REG_DWORD:1 FontSmoothingGamma:REG_DWORD:1400; do
  IFS=: read -r name type data <<<"$value"
  wine reg add 'HKCU\Control Panel\Desktop' /v "$name" /t "$type" /d "$data" /f >/dev/null
done
wine "$setup" /S
wineserver -w
user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
programs=$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Trelvane
[ -x "$programs/trelvane.exe" ] || fail "nothing installed in $programs"
skin=$(winepath -w "$programs/skins/Ironbark")

# The window titled TITLE, once it is shown.
window_of() {
  local id
  id=$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n 1) ||
    fail "no window \"$1\" within a minute"
  echo "$id"
}

# Waits until the screen stops changing: two pictures a quarter second apart
# the same, at most 20 s.
settle() {
  local previous="" now
  for _ in $(seq 80); do
    now=$(/usr/bin/import -window root rgb:- | md5sum)
    [ "$now" = "$previous" ] && return 0
    previous=$now
    sleep 0.25
  done
  say "the screen did not settle; taking it as it is"
}

# The window WINDOW with its title bar, into FILE.
shoot() {
  settle
  /usr/bin/import -frame -window "$1" "$2"
  say "$2: $(identify -format '%wx%h' "$2")"
}

if [ "$picture" != console ]; then
  wine "$programs/trelvane.exe" "$skin" >"$work/trelvane.log" 2>&1 &
  # The one import file listed is selected and the skin converted at once.
  converter=$(window_of "Quoril Pro Skin Converter")
  xdotool mousemove --window "$converter" 5 5
  shoot "$converter" "$out/trelvane-windows.png"
  wineserver -k
  wineserver -w

  wine "$programs/orlenda.exe" "$skin" >"$work/orlenda.log" 2>&1 &
  viewer=$(window_of "^Orlenda V")
  xdotool mousemove --window "$viewer" 5 5
  shoot "$viewer" "$out/orlenda-windows.png"
  wineserver -k
  wineserver -w
fi

if [ "$picture" != windows ]; then
  # A console 112 columns wide, as the lines are long.
  wine reg add 'HKCU\Console' /v WindowSize /t REG_DWORD /d $((30 << 16 | 112)) /f >/dev/null
  wine reg add 'HKCU\Console' /v ScreenBufferSize /t REG_DWORD /d $((300 << 16 | 112)) /f >/dev/null
  home=$WINEPREFIX/drive_c/users/$user
  mkdir -p "$home/Tōpaz"
  cp -r "$programs/skins/Ironbark" "$home/Tōpaz/Ironbark"
  cp -r "$programs/skins/Ironbark" "$home/Tōpaz/Skïn Földer Ærø"
  (cd "$home" && wine wineconsole cmd >"$work/console.log" 2>&1) &
  console=$(window_of "cmd")
  xdotool windowactivate --sync "$console"
  # Types the command, then waits for the screen to settle.
  command() {
    xdotool type --delay 20 "$1"
    xdotool key Return
    settle
  }
  command 'cd /d %LOCALAPPDATA%\Programs\Trelvane'
  command 'trelvane-cli --import winamp.imp --dest %USERPROFILE%\Converted %USERPROFILE%\Tōpaz\*'
  command 'trelvane-cli --import winamp.imp %USERPROFILE%\Tōpaz\Z*'
  command 'start /wait trelvane --version'
  shoot "$console" "$out/console-windows.png"
fi
