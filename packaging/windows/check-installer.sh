#!/usr/bin/env bash
# packaging/windows/check-installer.sh SETUP STAGE
# Installs SETUP silently in a fresh Wine prefix and checks what it did: the
# files of STAGE (the folder the zip holds) in the user's programs folder, the
# Start-menu shortcuts, the list entry of installed programs and the .wsz
# association; that the installed programs run and the converter converts the
# demo skin; then uninstalls silently and checks that the folder, the shortcuts
# and every registry key the installer wrote are gone, comparing the user's
# registry with the one before.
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
# (time stamps and the values Wine and Explorer keep of their own).
user_registry() {
  wine reg export HKCU "$1" /y >/dev/null
  iconv -f UTF-16LE -t UTF-8 "$1" | tr -d '\r' | grep -v -e '^#time=' -e '^;' >"$1.txt"
}

wineboot -i >/dev/null 2>&1
wineserver -w
user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
home=$WINEPREFIX/drive_c/users/$user
programs=$home/AppData/Local/Programs/Trelvane
menu=$home/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
# Keys every Windows user has, which a fresh Wine prefix lacks until something
# writes below them; the uninstaller rightly leaves them.
wine reg add 'HKCU\Software\Classes' /f >/dev/null
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null
user_registry "$WINEPREFIX/before.reg"

wine "$setup" /S
wineserver -w
[ -d "$programs" ] || fail "nothing installed in $programs"
diff <(cd "$stage" && find . -type f | LC_ALL=C sort) \
     <(cd "$programs" && find . -type f ! -name uninstall.exe | LC_ALL=C sort) ||
  fail "the installed files differ from $stage"
(cd "$stage" && find . -type f -exec cmp {} "$programs/{}" \;) || fail "an installed file differs"
[ -f "$programs/uninstall.exe" ] || fail "no uninstaller"
for link in Trelvane:trelvane Orlenda:orlenda; do
  [ -f "$menu/${link%:*}.lnk" ] || fail "no Start-menu shortcut ${link%:*}.lnk"
  # The target's path, in the link's 8-bit part (the icon's is in UTF-16).
  strings -a "$menu/${link%:*}.lnk" | grep -qiF "\\Programs\\Trelvane\\${link#*:}.exe" ||
    fail "the shortcut ${link%:*}.lnk does not start ${link#*:}.exe"
done
query() { wine reg query "$@" 2>/dev/null | tr -d '\r'; }
# KEY, VALUE (empty: the key's default), and what the value holds.
while IFS='|' read -r key value holds; do
  if [ -n "$value" ]; then found=$(query "HKCU\\$key" /v "$value"); else found=$(query "HKCU\\$key" /ve); fi
  grep -qF -- "$holds" <<<"$found" || fail "no HKCU\\$key value ${value:-(default)} holding $holds"
done <<'KEYS'
Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvane|UninstallString|\Programs\Trelvane\uninstall.exe"
Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvane|DisplayName|Trelvane and Orlenda
Software\Classes\.wsz||Orlenda.wsz
Software\Classes\.wsz\OpenWithProgids|Orlenda.wsz|REG_NONE
Software\Classes\Orlenda.wsz\shell\open\command||\Programs\Trelvane\orlenda.exe" "%1"
Software\Classes\SystemFileAssociations\.wsz\shell\Orlenda||Open with Orlenda
Software\Classes\SystemFileAssociations\.wsz\shell\Orlenda\command||\Programs\Trelvane\orlenda.exe" "%1"
Software\Classes\Applications\orlenda.exe\shell\open\command||\Programs\Trelvane\orlenda.exe" "%1"
KEYS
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

wine "$programs/uninstall.exe" /S
wineserver -w
[ ! -e "$programs" ] || fail "left behind: $(find "$programs" | head -n 5)"
for link in Trelvane.lnk Orlenda.lnk; do
  [ ! -e "$menu/$link" ] || fail "left behind: the shortcut $link"
done
user_registry "$WINEPREFIX/after.reg"
diff "$WINEPREFIX/before.reg.txt" "$WINEPREFIX/after.reg.txt" >&2 ||
  fail "the uninstaller left the registry changed (above: before, after)"
say "uninstalled: no file, shortcut or registry key left"
