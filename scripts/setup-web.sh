#!/usr/bin/env bash
# Installs the Debian packages of the browser build and builds its libraries
# (SDL2 and its ttf, image and mixer libraries, freetype, pugixml, SQLite,
# CLI11, nlohmann-json) from Debian's source packages with emscripten, once,
# into a cache folder shared by every checkout:
#   ${VARNEL_WEB_CACHE:-${XDG_CACHE_HOME:-~/.cache}/varnel-web}
# A library already built (same Debian version, same recipe) is skipped.
# Prints nothing but progress; the build logs stay in the cache's logs/.
#   bash scripts/setup-web.sh [--list]
# --list prints what it would do and does nothing: the missing Debian
# packages ("package NAME"), the source line it would add to apt's sources
# ("source LINE") and the libraries it would build ("library NAME").
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
. scripts/lib/web-cache.sh

cache="$web_cache"
prefix="$cache/prefix"
jobs="${VARNEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Bumped when a recipe below changes, so stale builds are made again.
recipe=1

# fonttools cuts the fonts to the characters the game shows, sox makes the
# sound effects Ogg Vorbis, gzip and brotli precompress the site's files.
web_packages=(emscripten cmake make build-essential tcl dpkg-dev chromium node-ws nodejs fonts-dejavu-core
  fonttools sox libsox-fmt-base gzip brotli)
# The libraries, as Debian's source packages; built in this order below.
web_libraries=(libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer pugixml cli11 nlohmann-json3 sqlite3)

# apt-get source needs a deb-src entry beside the Debian one: the entry
# added, as a file and its text, when there is none.
debian_sources=/etc/apt/sources.list.d/debian.sources
has_source_entry() { grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; }
source_entry() {
  if [ -f "$debian_sources" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$debian_sources"
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /'
  fi
}
source_entry_file() {
  if [ -f "$debian_sources" ]; then echo /etc/apt/sources.list.d/varnel-deb-src.sources; else echo /etc/apt/sources.list.d/varnel-deb-src.list; fi
}

if [ "${1:-}" = "--list" ]; then
  missing_packages "${web_packages[@]}" | sed 's/^/package /'
  if ! has_source_entry; then
    source_entry | grep -E '^(Types|URIs|Suites|deb-src)' | head -3 | tr '\n' ' ' | sed 's/ $//; s/^/source /'
    echo
  fi
  for lib in "${web_libraries[@]}"; do
    [ -n "$(ls "$prefix/.built/$lib" 2>/dev/null)" ] || echo "library $lib"
  done
  exit 0
fi

need_packages "${web_packages[@]}"

if ! has_source_entry; then
  source_entry | as_root tee "$(source_entry_file)" >/dev/null
  echo "setup-web: added the Debian source entry $(source_entry_file) (for apt-get source)"
  as_root apt-get "${apt_wait[@]}" update -qq
fi

# emcc runs on the machine's node, whose modules live here.
export NODE_PATH=/usr/share/nodejs
mkdir -p "$cache/src" "$cache/logs" "$prefix"

# The unpacked source folder of a Debian source package, fetched once.
fetch() {
  local pkg=$1 dir
  dir="$(find "$cache/src/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n1)"
  if [ -z "$dir" ]; then
    rm -rf "$cache/src/$pkg"
    mkdir -p "$cache/src/$pkg"
    (cd "$cache/src/$pkg" && apt-get source -qq "$pkg" >"$cache/logs/$pkg.fetch.log" 2>&1) || {
      echo "setup-web: cannot fetch the source of $pkg (see $cache/logs/$pkg.fetch.log)" >&2
      exit 1
    }
    dir="$(find "$cache/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)"
  fi
  echo "$dir"
}

# Whether version VERSION of PKG is built with this recipe; marking it so; a failure.
is_built() { [ "$(cat "$prefix/.built/$1" 2>/dev/null)" = "$2-$recipe" ]; }
mark_built() { mkdir -p "$prefix/.built" && echo "$2-$recipe" >"$prefix/.built/$1"; }
build_failed() {
  tail -n 30 "$2" >&2
  echo "setup-web: building $1 failed (log: $2)" >&2
  exit 1
}

# build PKG [CMAKE OPTIONS...]: configures, builds and installs one source
# package into the prefix, unless the same version is there already.
build() {
  local pkg=$1 dir version log
  shift
  dir="$(fetch "$pkg")"
  version="$(basename "$dir")"
  if is_built "$pkg" "$version"; then return 0; fi
  echo "== web: building $version"
  log="$cache/logs/$pkg.build.log"
  rm -rf "$cache/build/$pkg"
  if ! {
    emcmake cmake -S "$dir" -B "$cache/build/$pkg" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
      -DBUILD_SHARED_LIBS=OFF "$@" &&
      cmake --build "$cache/build/$pkg" -j"$jobs" &&
      cmake --install "$cache/build/$pkg"
  } >"$log" 2>&1; then
    build_failed "$pkg" "$log"
  fi
  mark_built "$pkg" "$version"
  rm -rf "$cache/build/$pkg"
}

# SQLite has no CMake build: its amalgamation is one file, compiled here.
build_sqlite() {
  local dir version log
  dir="$(fetch sqlite3)"
  version="$(basename "$dir")"
  if is_built sqlite3 "$version"; then return 0; fi
  echo "== web: building $version"
  log="$cache/logs/sqlite3.build.log"
  local work="$cache/build/sqlite3"
  rm -rf "$work" && mkdir -p "$work"
  if ! {
    if [ ! -f "$dir/sqlite3.c" ]; then
      # The full source tree makes its amalgamation first.
      (cd "$work" && "$dir/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c)
    else
      cp "$dir/sqlite3.c" "$dir/sqlite3.h" "$work/"
    fi
    emcc -O2 -c "$work/sqlite3.c" -o "$work/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
      -DSQLITE_DEFAULT_FOREIGN_KEYS=1 &&
      emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o" &&
      mkdir -p "$prefix/include" && cp "$work/sqlite3.h" "$prefix/include/"
  } >"$log" 2>&1; then
    build_failed sqlite3 "$log"
  fi
  mark_built sqlite3 "$version"
  rm -rf "$work"
}

mkdir -p "$prefix/lib" "$prefix/include"
build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
build freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BROTLI=ON
build libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_SVG=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
build libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF
build pugixml -DPUGIXML_BUILD_TESTS=OFF
build cli11 -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF
build nlohmann-json3 -DJSON_BuildTests=OFF
build_sqlite
echo "== web: libraries ready in $prefix"
