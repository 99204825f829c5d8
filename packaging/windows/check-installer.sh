#!/usr/bin/env bash
# packaging/windows/check-installer.sh SETUP STAGE
# Installs SETUP silently in a fresh Wine prefix and checks what it did: the
# files of STAGE (the folder the zip holds) in the user's programs folder, the
# Start-menu shortcuts, the list entry of installed programs and the .wsz
# association; that the installed programs run and the converter converts the
# demo skin. Then, one install per user:
# - installing again into the same folder leaves the same files, shortcuts and
#   registry as the first install;
# - installing into another folder (/D=) moves the install there: the first
#   folder is removed but for a file of the user's, and every shortcut and
#   registry entry names the new folder;
# - the uninstaller of a copy of the first install (as older installers left
#   one behind) removes its own files and nothing of the install there is;
# - the install's own uninstaller then removes its folder, the shortcuts and
#   every registry key the installer wrote, comparing the user's registry with
#   the one before the first install.
# Exits non-zero at the first difference.
set -euo pipefail

setup=$(realpath "${1:?usage: check-installer.sh SETUP STAGE}")
stage=$(realpath "${2:?usage: check-installer.sh SETUP STAGE}")
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-installer.XXXXXX")
export WINEPREFIX WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

say() { echo "check-installer: $*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

# The user's registry as text, without the lines that change by themselves
# (time stamps and the values Wine and Explorer keep of their own, and the keys
# below Software\Wine, Wine's own state).
user_registry() {
  wine reg export HKCU "$1" /y >/dev/null
  iconv -f UTF-16LE -t UTF-8 "$1" | tr -d '\r' | grep -v -e '^#time=' -e '^;' |
    awk '/^\[/ { wine = index($0, "[HKEY_CURRENT_USER\\Software\\Wine\\") == 1 } !wine' >"$1.txt"
}

wineboot -i >/dev/null 2>&1
wineserver -w
user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
home=$WINEPREFIX/drive_c/users/$user
programs=$home/AppData/Local/Programs/Trelvane
moved=$WINEPREFIX/drive_c/Tools/Trelvane
orphan=$WINEPREFIX/drive_c/Old/Trelvane
menu=$home/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
# Keys every Windows user has, which a fresh Wine prefix lacks until something
# writes below them; the uninstaller rightly leaves them.
wine reg add 'HKCU\Software\Classes' /f >/dev/null
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null
user_registry "$WINEPREFIX/before.reg"

query() { wine reg query "$@" 2>/dev/null | tr -d '\r'; }

# check_installed DIR: the files of STAGE in DIR with the uninstaller, the two
# shortcuts starting the programs there, and the registry entries naming it.
check_installed() {
  local dir=$1 windir link found
  windir=$(winepath -w "$dir")
  [ -d "$dir" ] || fail "nothing installed in $dir"
  diff <(cd "$stage" && find . -type f | LC_ALL=C sort) \
       <(cd "$dir" && find . -type f ! -name uninstall.exe | LC_ALL=C sort) ||
    fail "the installed files in $dir differ from $stage"
  (cd "$stage" && find . -type f -exec cmp {} "$dir/{}" \;) || fail "an installed file differs"
  [ -f "$dir/uninstall.exe" ] || fail "no uninstaller in $dir"
  for link in Trelvane:trelvane Orlenda:orlenda; do
    [ -f "$menu/${link%:*}.lnk" ] || fail "no Start-menu shortcut ${link%:*}.lnk"
    # The target's path, in the link's 8-bit part (the icon's is in UTF-16).
    strings -a "$menu/${link%:*}.lnk" | grep -qiF "$windir\\${link#*:}.exe" ||
      fail "the shortcut ${link%:*}.lnk does not start $windir\\${link#*:}.exe"
  done
  # KEY, VALUE (empty: the key's default), and what the value holds.
  while IFS='|' read -r key value holds; do
    holds=${holds//DIR/$windir}
    if [ -n "$value" ]; then found=$(query "HKCU\\$key" /v "$value"); else found=$(query "HKCU\\$key" /ve); fi
    grep -qiF -- "$holds" <<<"$found" || fail "no HKCU\\$key value ${value:-(default)} holding $holds"
  done <<'KEYS'
Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvane|UninstallString|"DIR\uninstall.exe"
Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvane|InstallLocation|DIR
Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvane|DisplayName|Trelvane and Orlenda
Software\Classes\.wsz||Orlenda.wsz
Software\Classes\.wsz\OpenWithProgids|Orlenda.wsz|REG_NONE
Software\Classes\Orlenda.wsz\shell\open\command||"DIR\orlenda.exe" "%1"
Software\Classes\SystemFileAssociations\.wsz\shell\Orlenda||Open with Orlenda
Software\Classes\SystemFileAssociations\.wsz\shell\Orlenda\command||"DIR\orlenda.exe" "%1"
Software\Classes\Applications\orlenda.exe\shell\open\command||"DIR\orlenda.exe" "%1"
KEYS
}

wine "$setup" /S
wineserver -w
check_installed "$programs"
# Each program starts from the installed folder alone (no WINEPATH: every DLL
# it loads is beside it), and the converter converts the demo skin.
for program in trelvane-cli trelvane orlenda; do
  answer=$(wine "$programs/$program.exe" --version 2>&1 | tr -d '\r') ||
    fail "the installed $program.exe --version failed: $answer"
  [[ $answer == "$program "* ]] || fail "the installed $program.exe --version printed: $answer"
done
converted=$WINEPREFIX/drive_c/converted
wine "$programs/trelvane-cli.exe" --import "$(winepath -w "$programs/winamp.imp")" \
  --dest 'C:\converted' "$(winepath -w "$programs/skins/Ironbark")" >&2 ||
  fail "the installed trelvane-cli.exe did not convert the demo skin"
for file in Ironbark.skin Ironbark_a.bmp Ironbark_b.bmp; do
  [ -s "$converted/$file" ] || fail "the conversion wrote no $file"
done
say "installed: $(find "$programs" -type f | wc -l) files, 2 shortcuts, the uninstall entry," \
  "the .wsz association; the three programs run, the demo skin converts"
user_registry "$WINEPREFIX/installed.reg"
# A copy of the install, as an older installer left the first of two installs.
mkdir -p "$(dirname "$orphan")"
cp -a "$programs" "$orphan"

wine "$setup" /S
wineserver -w
check_installed "$programs"
user_registry "$WINEPREFIX/again.reg"
diff "$WINEPREFIX/installed.reg.txt" "$WINEPREFIX/again.reg.txt" >&2 ||
  fail "installing again into the same folder changed the registry (above: before, after)"
say "installed again in place: the same files, shortcuts and registry"

echo mine >"$programs/saved.skin"
wine "$setup" /S "/D=$(winepath -w "$moved")"
wineserver -w
check_installed "$moved"
[ "$(cd "$programs" && find . -mindepth 1)" = ./saved.skin ] ||
  fail "the install moved from $programs left more than the user's file: $(cd "$programs" && find . | head -n 5)"
say "installed into another folder: moved there, the first folder removed but for the user's file"

user_registry "$WINEPREFIX/moved.reg"
wine "$orphan/uninstall.exe" /S
wineserver -w
[ ! -e "$orphan" ] || fail "the copy's uninstaller left behind: $(find "$orphan" | head -n 5)"
check_installed "$moved"
user_registry "$WINEPREFIX/orphaned.reg"
diff "$WINEPREFIX/moved.reg.txt" "$WINEPREFIX/orphaned.reg.txt" >&2 ||
  fail "the copy's uninstaller changed the install's registry entries (above: before, after)"
say "the copy's uninstaller removed its files and left the install's shortcuts and entries"

wine "$moved/uninstall.exe" /S
wineserver -w
[ ! -e "$moved" ] || fail "left behind: $(find "$moved" | head -n 5)"
for link in Trelvane.lnk Orlenda.lnk; do
  [ ! -e "$menu/$link" ] || fail "left behind: the shortcut $link"
done
user_registry "$WINEPREFIX/after.reg"
diff "$WINEPREFIX/before.reg.txt" "$WINEPREFIX/after.reg.txt" >&2 ||
  fail "the uninstaller left the registry changed (above: before, after)"
say "uninstalled: no file, shortcut or registry key left"
