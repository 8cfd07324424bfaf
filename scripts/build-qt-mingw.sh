#!/usr/bin/env bash
# QtCore and QtGui for 64-bit Windows, cross-built with mingw-w64 from the
# upstream tarball of Debian's qtbase-opensource-src source package (its
# patches are for Debian's own Linux builds), for the wine run of the body
# step (scripts/test-windows.sh). Built once, into a cache outside the tree
# keyed by Qt's version, and rebuilt only when the recipe below changes.
# Prints the Qt folder; the build's own output goes to a log beside it.
set -euo pipefail

qt_version=5.15.8
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvinta
prefix=$cache/qt-$qt_version-mingw-w64
log=$prefix.log
configure_options=(
  -opensource -confirm-license -prefix "$prefix"
  -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
  -release -shared -no-opengl -no-dbus -no-icu -no-sql-odbc
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz
  -nomake examples -nomake tests
)
recipe="$qt_version ${configure_options[*]}"

if [ "$(cat "$prefix/.recipe" 2>/dev/null)" = "$recipe" ]; then echo "$prefix"; exit 0; fi

mkdir -p "$cache"
# Another run building the same Qt: wait for it, then take what it built.
exec 9>"$prefix.lock"
flock 9
if [ "$(cat "$prefix/.recipe" 2>/dev/null)" = "$recipe" ]; then echo "$prefix"; exit 0; fi

echo "windows: building Qt $qt_version for mingw-w64 into $prefix (log: $log)" >&2
work=$(mktemp -d "$prefix.work.XXXXXX")
# From here on the build writes to its log; the folder goes to the caller's
# stdout (3), and a failure is told on its stderr (4).
exec 3>&1 4>&2 >"$log" 2>&1
finish() {
  local status=$?
  rm -rf "$work"
  [ $status -eq 0 ] || echo "windows: the Qt build failed, see $log" >&4
}
trap finish EXIT
rm -rf "$prefix"

# apt-get source needs a deb-src line: a private list, with private state and
# no package caches, leaves the system's own lists untouched.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mkdir -p "$work/apt/lists/partial" "$work/src"
echo "deb-src http://deb.debian.org/debian $codename main" >"$work/apt/sources.list"
apt_options=(
  -o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
)
apt-get -q "${apt_options[@]}" update
(cd "$work/src" && apt-get -q "${apt_options[@]}" source --download-only qtbase-opensource-src)
tarball=$(ls "$work"/src/qtbase-opensource-src_"$qt_version"*.orig.tar.xz 2>/dev/null || true)
if [ -z "$tarball" ]; then
  echo "windows: Debian's qtbase-opensource-src is not Qt $qt_version:" "$work"/src/*.dsc >&4
  exit 1
fi
tar -xJf "$tarball" -C "$work/src"

# Only what the core needs: the host tools (qmake, moc, rcc) and the two
# libraries with their CMake files. The platform plug-ins are left out: no
# test makes a QGuiApplication, and qwindows wants wintab.h, which mingw-w64
# lacks.
qt_source=$work/src/qtbase-everywhere-src-$qt_version
MAKEFLAGS=-j$(nproc)
export MAKEFLAGS
mkdir -p "$work/build/src"
cd "$work/build"
"$qt_source/configure" "${configure_options[@]}"
(cd src && ../bin/qmake -o Makefile "$qt_source/src/src.pro")
make -C src sub-gui
for part in src/corelib src/gui src/tools/moc src/tools/rcc; do make -C "$part" install; done
make sub-qmake-qmake-aux-pro-install_subtargets install_mkspecs

# The compiler's runtime beside the DLLs, as a Windows install of Qt has it.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$(x86_64-w64-mingw32-g++ -print-file-name=$dll)" "$prefix/bin/"
done
echo "$recipe" >"$prefix/.recipe"
echo "$prefix" >&3
