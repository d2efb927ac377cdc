#!/bin/sh
# Builds the Debian package with CPack and checks it as a user's machine
# meets it: the menu entry and AppStream data validated, lintian with no
# errors (its warnings are printed), then the package installed, udtool and
# the manual pages tried, the program run offscreen for a few seconds on a
# copy of the sample catalogue, and the package removed again.
#   scripts/package-check.sh [BUILD-FOLDER]     (default build-package)
# Needs root, or sudo, for dpkg.
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build-package}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
for tool in cpack dpkg-buildflags file desktop-file-validate appstreamcli lintian man; do
    if ! command -v "$tool" >/dev/null; then
        echo "package-check: $tool is missing (sh scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done

# Built as Debian builds its packages: optimised, with its hardening flags
# (all of them, bindings resolved at start included).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DBUILD_TESTING=OFF -DORBELO_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "${JOBS:-2}" >/dev/null
rm -f "$dir"/orbelo_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/orbelo_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb"

work=$(mktemp -d)
installed=no
cleanup() {
    if [ "$installed" = yes ]; then
        $SUDO dpkg -r orbelo >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The files as packaged.
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/orbelo.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.orbelo.Orbelo.metainfo.xml"

# lintian: errors (or lintian failing) fail the check, warnings are listed.
status=0
lintian --info --display-level ">=warning" "$deb" >"$work/lintian.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q '^E:' "$work/lintian.txt"; then
    cat "$work/lintian.txt"
    echo "lintian found errors (status $status)" >&2
    exit 1
fi
if grep -q '^W:' "$work/lintian.txt"; then
    echo "lintian warnings:"
    grep '^W:' "$work/lintian.txt"
else
    echo "lintian: no errors, no warnings"
fi

# Installed.
$SUDO dpkg -i "$deb"
installed=yes
udtool --help >/dev/null
for page in orbelo udtool; do
    file=/usr/share/man/man1/$page.1.gz
    problems=$(man --warnings -l "$file" 2>&1 >/dev/null || true)
    if [ -n "$problems" ]; then
        echo "$problems" >&2
        exit 1
    fi
    man -l "$file" | grep -q "$page"
done
desktop-file-validate /usr/share/applications/orbelo.desktop

# The program on a copy of the sample catalogue: still running after a few
# seconds means it started and found the catalogue (a missing file or a
# wrong argument would have ended it).
cp -r /usr/share/doc/orbelo/examples "$work/catalogo"
status=0
HOME="$work" QT_QPA_PLATFORM=offscreen timeout 5 orbelo "$work/catalogo" || status=$?
if [ "$status" -ne 124 ]; then
    echo "orbelo ended with status $status instead of running" >&2
    exit 1
fi
# Without a display it explains and ends.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM orbelo "$work/catalogo" 2>"$work/nodisplay.txt" || status=$?
if [ "$status" -ne 1 ] || ! grep -q "Xvfb" "$work/nodisplay.txt"; then
    echo "orbelo without a display ended with status $status" >&2
    exit 1
fi

$SUDO dpkg -r orbelo
installed=no
if [ -e /usr/bin/orbelo ] || [ -e /usr/bin/udtool ]; then
    echo "the package left its programs behind" >&2
    exit 1
fi
echo "package check: passed"
