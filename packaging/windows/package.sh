#!/usr/bin/env bash
# packaging/windows/package.sh BUILD
# From the Windows build in BUILD (made by scripts/windows), makes in BUILD:
# - trelvane-VERSION-windows-x64.zip: the programs with everything they need,
#   stripped, in a folder trelvane-VERSION/ that runs wherever it is unpacked;
# - trelvane-VERSION-setup.exe: an installer of the same files for the user
#   running it (trelvane.nsi says what it does), made with makensis,
# then tries the installer in a fresh Wine prefix (check-installer.sh).
# The files are what the build installs beside the programs (its install
# rules, as for Linux: so a file left in BUILD/bin, such as a skin saved there,
# is not shipped; among them the manual in HTML, manual/*.html, which the
# windows' Help menu opens, and the windows' translations with Qt's own for
# the standard dialogs, translations/*.qm), the licence, and the manual pages as text, Windows
# having no man. VERSION is the project's, as the build's CMake cache holds it. The
# files, and the headers of the programs and the installer, carry the time of
# the last commit, so that the same sources give the same zip and installer.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: package.sh BUILD}" && pwd)
target=x86_64-w64-mingw32
start=$SECONDS

say() { echo "package: $*" >&2; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] || { say "no project version in $build/CMakeCache.txt (run scripts/windows first)"; exit 1; }
name=trelvane-$version
work=$build/package
stage=$work/$name
zip=$build/$name-windows-x64.zip
setup=$build/$name-setup.exe

# Four numbers, as Windows' version information takes them.
version4() {
  local parts
  IFS=. read -r -a parts <<<"$1"
  while [ ${#parts[@]} -lt 4 ]; do parts+=(0); done
  local IFS=.
  echo "${parts[*]:0:4}"
}

# The tools this script uses that a machine may lack, from Debian.
ensure_tools() {
  local missing=() tool
  for tool in makensis:nsis zip:zip groff:groff-base; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    --no-upgrade --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

# A text file for Windows: CR LF line ends.
to_crlf() {
  sed 's/$/\r/' "$1" >"$2"
}

# A manual page as plain UTF-8 text (with the byte-order mark older editors
# need to take it for UTF-8), unhyphenated.
manual_text() {
  {
    printf '\357\273\277'
    groff -man -Tutf8 -P-cbou -rHY=0 -ww "$1"
  } | sed 's/$/\r/' >"$2"
}

stage_files() {
  rm -rf "$work"
  mkdir -p "$work"
  local installed=$work/install
  cmake --install "$build" --component trelvane --prefix "$installed" >/dev/null
  # The programs' folder, TRELVANE_INSTALL_DIR in CMakeLists.txt; the rest
  # (links, menu entries, man pages) is for Linux.
  mv "$installed/lib/trelvane" "$stage"
  rm -rf "$installed"
  [ -f "$stage/trelvane.exe" ] || { say "the install put no trelvane.exe in $stage"; exit 1; }
  to_crlf "$root/LICENSE" "$stage/LICENSE.txt"
  mkdir -p "$stage/manual"
  local page
  for page in trelvane orlenda trelvane-cli; do
    manual_text "$root/docs/$page.1" "$stage/manual/$page.txt"
  done
  # strip writes the time into each program's header: that of the last commit.
  find "$stage" -type f \( -name '*.exe' -o -name '*.dll' \) -exec \
    env SOURCE_DATE_EPOCH="$stamp" "$target-strip" --strip-unneeded {} +
  find "$stage" -exec touch -h -d "@$stamp" {} +
}

make_zip() {
  rm -f "$zip"
  # Zip stores local times: UTC gives every machine the same bytes.
  (cd "$work" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$zip")
}

# A path below the stage as the installer names it below $INSTDIR, where "$"
# is the installer's own.
nsis_path() {
  local path=${1//\$/\$\$}
  echo "${path//\//\\}"
}

# The File commands, folder by folder, and the Delete and RMDir commands that
# undo them, deepest folder first. File takes its source as it stands.
write_file_lists() {
  local dir file rel
  : >"$work/files.nsh"
  : >"$work/unfiles.nsh"
  while IFS= read -r dir; do
    rel=${dir#"$stage"}
    echo "SetOutPath \"\$INSTDIR$(nsis_path "$rel")\"" >>"$work/files.nsh"
    while IFS= read -r file; do
      echo "File \"$file\"" >>"$work/files.nsh"
      echo "Delete \"\$INSTDIR$(nsis_path "${file#"$stage"}")\"" >>"$work/unfiles.nsh"
    done < <(find "$dir" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort)
  done < <(find "$stage" -type d | LC_ALL=C sort)
  while IFS= read -r dir; do
    echo "RMDir \"\$INSTDIR$(nsis_path "${dir#"$stage"}")\"" >>"$work/unfiles.nsh"
  done < <(find "$stage" -mindepth 1 -type d | LC_ALL=C sort -r)
}

make_installer() {
  local size_kb
  size_kb=$(du -sk "$stage" | cut -f1)
  rm -f "$setup"
  # -WX: a warning (a file not found, a page misnamed) fails the build.
  SOURCE_DATE_EPOCH=$stamp makensis -V2 -WX -NOCD \
    "-DVERSION=$version" "-DVERSION4=$(version4 "$version")" \
    "-DFILES=$work/files.nsh" "-DUNFILES=$work/unfiles.nsh" \
    "-DSIZE_KB=$size_kb" "-DLICENSE=$stage/LICENSE.txt" "-DICONS=$here" \
    "-DOUTFILE=$setup" "$here/trelvane.nsi"
}

ensure_tools
stamp=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
stage_files
make_zip
write_file_lists
make_installer
say "$(du -sh "$stage" | cut -f1) in $(find "$stage" -type f | wc -l) files;" \
  "$(basename "$zip"): $(du -h "$zip" | cut -f1); $(basename "$setup"): $(du -h "$setup" | cut -f1);" \
  "made in $((SECONDS - start)) s"
"$here/check-installer.sh" "$setup" "$stage"
