#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR
# Installs BUILD_DIR with prefix /usr into a temporary DESTDIR, then checks the
# installed tree as a user of the package would meet it, its documentation (man
# pages, copyright, changelog) included. Installing the one
# component writes install_manifest_trelvane.txt, not the install_manifest.txt a
# real install leaves in the build folder for uninstalling.
set -uo pipefail
cmake_command=$1
build=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! DESTDIR=$root "$cmake_command" --install "$build" --prefix /usr --component trelvane >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi
usr=$root/usr
lib=$usr/lib/trelvane

# The programs and the files they look for beside themselves, in one folder.
for program in trelvane orlenda trelvane-cli; do
  [ -f "$lib/$program" ] && [ ! -L "$lib/$program" ] && [ -x "$lib/$program" ] ||
    fail "$lib/$program is not an executable file"
done
for file in winamp.imp winamp.skin; do
  cmp -s "$build/bin/$file" "$lib/$file" || fail "$lib/$file differs from the build's"
done
# The demo skin: the bitmaps the build drew, no more and no fewer.
[ -f "$build/bin/skins/Ironbark/main.bmp" ] || fail "the build drew no demo skin"
[ "$(ls "$build/bin/skins/Ironbark")" = "$(ls "$lib/skins/Ironbark" 2>/dev/null)" ] ||
  fail "the installed demo skin does not hold the build's files"
for drawn in "$build"/bin/skins/Ironbark/*.bmp; do
  bmp=${drawn##*/}
  cmp -s "$drawn" "$lib/skins/Ironbark/$bmp" ||
    fail "the demo skin's $bmp is missing or differs from the build's"
done

# An installed program must not look for libraries in the build tree.
for program in trelvane orlenda trelvane-cli; do
  if readelf -d "$lib/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "$program keeps a run path into the build tree"
  fi
done

# bin/ holds relative links, so that the programs find their own folder through
# them whatever the prefix or DESTDIR.
for program in trelvane orlenda trelvane-cli; do
  link=$usr/bin/$program
  if [ ! -L "$link" ]; then
    fail "$link is not a link"
    continue
  fi
  target=$(readlink "$link")
  [ "$target" = "../lib/trelvane/$program" ] || fail "$link points to '$target'"
  [ "$(readlink -f "$link")" = "$(readlink -f "$lib/$program")" ] || fail "$link does not reach $lib/$program"
done

# Menu entries that pass the validator, start the linked program and name an
# icon that the hicolor theme has at every size.
for app in trelvane orlenda; do
  entry=$usr/share/applications/$app.desktop
  if [ ! -f "$entry" ]; then
    fail "$entry is missing"
    continue
  fi
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  grep -qxE "Exec=$app( %f)?" "$entry" || fail "$entry does not start $app"
  grep -qx "MimeType=application/x-winamp-skin;" "$entry" || fail "$entry does not declare packed skins"
  grep -qx "Icon=$app" "$entry" || fail "$entry does not name the icon $app"
  [ -L "$usr/bin/$app" ] || fail "$entry starts $app, which is not in bin/"
  svg=$usr/share/icons/hicolor/scalable/apps/$app.svg
  grep -q '<svg' "$svg" 2>/dev/null || fail "$svg is missing or not an SVG"
  for size in 16 32 48 64 128 256; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/$app.png
    # A PNG's width and height are the two big-endian words after its signature
    # and the IHDR header.
    header=$(od -An -tx1 -j0 -N24 "$png" 2>/dev/null | tr -d ' \n')
    expected=$(printf '%08x' "$size")
    [ "${header:0:16}" = 89504e470d0a1a0a ] || { fail "$png is missing or not a PNG"; continue; }
    [ "${header:32:8}${header:40:8}" = "$expected$expected" ] || fail "$png is not ${size}x${size}"
  done
done

# The type of packed skins that the menu entries declare.
mime=$usr/share/mime/packages/trelvane.xml
grep -q 'type="application/x-winamp-skin"' "$mime" 2>/dev/null || fail "$mime does not define application/x-winamp-skin"
grep -q 'pattern="\*.wsz"' "$mime" 2>/dev/null || fail "$mime does not match *.wsz"

# The windows' German translation, where the programs look for it from their
# folder.
qm=$usr/share/trelvane/translations/trelvane_de.qm
[ -s "$qm" ] || fail "no translation $qm"
[ -e "$lib/translations" ] && fail "$lib/translations: the package keeps its translations in share/"

# The man page: present, and naming every option the program's help shows.
man1=$usr/share/man/man1
if [ -f "$man1/trelvane-cli.1.gz" ]; then
  gzip -dc "$man1/trelvane-cli.1.gz" >"$work/man.1" || fail "the man page does not decompress"
elif [ -f "$man1/trelvane-cli.1" ]; then
  cp "$man1/trelvane-cli.1" "$work/man.1"
else
  fail "no man page for trelvane-cli in $man1"
fi
if [ -f "$work/man.1" ]; then
  grep -q '^\.TH TRELVANE-CLI 1' "$work/man.1" || fail "the man page has no .TH line for trelvane-cli(1)"
  options=$("$usr/bin/trelvane-cli" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+')
  [ -n "$options" ] || fail "trelvane-cli --help shows no options"
  for option in $options; do
    roff=${option//-/\\-}
    grep -qF -- "$roff" "$work/man.1" || fail "the man page does not describe $option"
  done
fi

# The man pages of the two windows: the skin argument, the options, the files
# beside the program, where the converter saves and the environment read.
check_page() {
  local page=$1 title=$2
  shift 2
  local text=$work/$page.1
  if ! gzip -dc "$man1/$page.1.gz" >"$text" 2>/dev/null; then
    fail "no compressed man page for $page in $man1"
    return
  fi
  grep -q "^\.TH $title 1" "$text" || fail "the man page of $page has no .TH line for $page(1)"
  for word in "$@"; do
    grep -qF -- "$word" "$text" || fail "the man page of $page does not mention $word"
  done
}
check_page trelvane TRELVANE SKIN '\-\-help' '\-\-version' '\-\-import' .wsz .zip '*.imp' '*.skin' skins/ trelvane/imports \
  'Save Path' 'home folder' WINEPREFIX TRELVANE_FALLBACK TRELVANE_SUBSTITUTE nums_ex.bmp volume.bmp
check_page orlenda ORLENDA SKIN '\-\-help' '\-\-version' .wsz .zip skins/ WINEPREFIX

# The licence in Debian's machine-readable format, naming the project's own.
doc=$usr/share/doc/trelvane
copyright=$doc/copyright
if [ -f "$copyright" ]; then
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
    fail "$copyright does not declare the copyright format 1.0"
  grep -qx 'Files: \*' "$copyright" || fail "$copyright has no paragraph for all files"
  grep -q '^Copyright: .*The Trelvane and Orlenda authors' "$copyright" || fail "$copyright names no copyright holder"
  grep -qx 'License: Expat' "$copyright" || fail "$copyright does not name the MIT (Expat) licence"
  # The licence text is the one of LICENSE, paragraph marks aside.
  top=$(cd "$(dirname "$0")/../.." && pwd)
  sed -n '/^Permission is hereby granted/,$p' "$top/LICENSE" | sed 's/^$/./; s/^/ /' >"$work/licence"
  grep -qzF -- "$(cat "$work/licence")" "$copyright" || fail "$copyright does not hold the text of LICENSE"
else
  fail "$copyright is missing"
fi

# The changelog: compressed as Debian wants (best compression, no name or time
# stamp), in Debian's format, its latest entry for the version the programs say.
changelog=$doc/changelog.gz
if [ -f "$changelog" ]; then
  header=$(od -An -tx1 -N10 "$changelog" | tr -d ' \n')
  [ "${header:0:4}" = 1f8b ] || fail "$changelog is not gzip"
  [ $((0x${header:6:2} & 0x08)) -eq 0 ] && [ "${header:8:8}" = 00000000 ] ||
    fail "$changelog keeps a file name or time stamp (compress with gzip -n)"
  [ "${header:16:2}" = 02 ] || fail "$changelog is not compressed with gzip -9"
  version=$("$usr/bin/trelvane-cli" --version | awk '{print $2}')
  gzip -dc "$changelog" >"$work/changelog"
  head -n1 "$work/changelog" | grep -qE "^trelvane \($version\) [a-z]+; urgency=[a-z]+$" ||
    fail "the changelog's first line is not an entry for trelvane $version"
  grep -qE '^ -- .+ <.+>  [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8} [+-][0-9]{4}$' "$work/changelog" ||
    fail "the changelog's entry has no trailer line"
else
  fail "$changelog is missing"
fi

# The installed converter, started through its link from a folder of its own,
# converts the installed demo skin into the current folder.
mkdir "$work/elsewhere"
if (cd "$work/elsewhere" &&
    "$usr/bin/trelvane-cli" --import "$lib/winamp.imp" "$lib/skins/Ironbark") >"$work/cli.log" 2>&1; then
  grep -qx 'Skin saved!' "$work/cli.log" || fail "trelvane-cli did not say 'Skin saved!'"
  skin=$work/elsewhere/Ironbark.skin
  [ "$(sed -n 4p "$skin" 2>/dev/null)" = $'Ironbark_a.bmp,Ironbark_b.bmp\r' ] ||
    fail "Ironbark.skin does not name its two bitmaps on its fourth line"
  for bmp in Ironbark_a.bmp Ironbark_b.bmp; do
    [ "$(head -c2 "$work/elsewhere/$bmp" 2>/dev/null)" = BM ] || fail "$bmp was not written as a BMP"
  done
  # The same skin as the build's own converter makes.
  mkdir "$work/built"
  (cd "$work/built" &&
    "$build/bin/trelvane-cli" --import "$build/bin/winamp.imp" "$build/bin/skins/Ironbark") >/dev/null 2>&1
  for file in Ironbark.skin Ironbark_a.bmp Ironbark_b.bmp; do
    cmp -s "$work/built/$file" "$work/elsewhere/$file" || fail "the installed $file differs from the build's"
  done
else
  cat "$work/cli.log" >&2
  fail "the installed trelvane-cli did not convert the demo skin"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the installed tree is complete"
