#!/usr/bin/env bash
# package_test.sh CMAKE BUILD_DIR
# Builds the Debian package of BUILD_DIR with cpack into a folder of its own and
# runs lintian on it: any error or warning fails. Informational and pedantic tags
# are shown but pass. Skips (exit 77) when the tools are missing; install them
# with `scripts/bootstrap --package`.
set -uo pipefail
cmake_command=$1
build=$2
cpack_command=$(dirname "$cmake_command")/cpack

missing=()
for tool in lintian dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "SKIP: the package check needs ${missing[*]} (scripts/bootstrap --package installs them)"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! "$cpack_command" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB failed" >&2
  exit 1
fi
package=$(find "$work" -maxdepth 1 -name 'trelvane_*.deb' | head -n1)
if [ -z "$package" ]; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack wrote no trelvane package" >&2
  exit 1
fi

# lintian leaves a cache file in its temporary folder: the work folder, which goes.
TMPDIR=$work lintian --info --pedantic "$package" >"$work/lintian.log" 2>&1
status=$?
grep -v '^running with root privileges' "$work/lintian.log"
if grep -qE '^[EW]: ' "$work/lintian.log"; then
  echo "FAIL: lintian reports errors or warnings on $(basename "$package")" >&2
  exit 1
fi
# lintian exits 1 for errors and 2 when it could not run at all.
if [ "$status" -ge 2 ]; then
  echo "FAIL: lintian did not run" >&2
  exit 1
fi
echo "lintian passes $(basename "$package"): no error, no warning"
