#!/usr/bin/env bash
# Cross-builds the image libraries and GoogleTest as static 32-bit Windows
# libraries from Debian's source packages into a prefix outside the clone.
# A finished prefix is reused; remove it (or pass --rebuild) to build from nothing.
# Prints the prefix path as its last line.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$here/cmake/mingw32-toolchain.cmake"
# The cache key changes whenever this script or the toolchain changes.
key=$(cat "$0" "$toolchain" | sha1sum | cut -c1-12)
prefix="${PIXMO_DEPS_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/pixmo-deps/$key}"
stamp="$prefix/.complete"

if [ "${1:-}" = "--rebuild" ]; then rm -rf "$prefix"; fi
if [ -f "$stamp" ]; then echo "$prefix"; exit 0; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmo-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
jobs=$(nproc)
log="$work/build.log"

fail() { echo "build-deps: $1 (log follows)" >&2; tail -n 60 "$log" >&2; exit 1; }

fetch() {  # fetch SOURCE-PACKAGE DIR-PREFIX: unpacked source folder on stdout
    # Newest version first; a mirror may list a version whose files it lacks.
    local v ok=""
    for v in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -ruV); do
        if (cd "$work" && apt-get source -q "$1=$v" >>"$log" 2>&1); then ok=1; break; fi
    done
    [ -n "$ok" ] || fail "apt-get source $1 failed"
    find "$work" -maxdepth 1 -mindepth 1 -type d -name "$2*" | head -n 1
}

cmake_build() {  # cmake_build NAME SRC [cmake options...]
    local name=$1 src=$2; shift 2
    echo "build-deps: $name" >&2
    cmake -S "$src" -B "$work/build-$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1 \
        || fail "configure $name failed"
    cmake --build "$work/build-$name" -j "$jobs" >>"$log" 2>&1 || fail "build $name failed"
    cmake --install "$work/build-$name" >>"$log" 2>&1 || fail "install $name failed"
}

zlib_inc=/usr/i686-w64-mingw32/include
zlib_lib=/usr/i686-w64-mingw32/lib/libz.a
[ -f "$zlib_lib" ] || fail "zlib for mingw missing (package libz-mingw-w64-dev)"

src=$(fetch libpng1.6 libpng1.6-)
cmake_build libpng "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="$zlib_inc" -DZLIB_LIBRARY="$zlib_lib" -DSKIP_INSTALL_PROGRAMS=ON

src=$(fetch libjpeg-turbo libjpeg-turbo-)
cmake_build libjpeg "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=OFF -DREQUIRE_SIMD=OFF -DWITH_JAVA=OFF

# Exactly the codecs the decoder supports: none, LZW, PackBits, ThunderScan,
# NeXT and the CCITT family. Everything else is reported as not configured.
src=$(fetch tiff tiff-)
cmake_build libtiff "$src" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dtiff-deprecated=OFF -Dcxx=OFF -Dzlib=OFF -Dpixarlog=OFF -Djpeg=OFF -Dold-jpeg=OFF \
    -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF \
    -Dccitt=ON -Dpackbits=ON -Dlzw=ON -Dthunder=ON -Dnext=ON -Dlogluv=OFF -Dmdi=OFF

src=$(fetch openjpeg2 openjpeg2-)
cmake_build openjpeg "$src" -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_STATIC_LIBS=ON \
    -DBUILD_DOC=OFF -DBUILD_JPIP=OFF

gtest_src=/usr/src/googletest
[ -d "$gtest_src" ] || fail "GoogleTest sources missing (package googletest)"
cmake_build googletest "$gtest_src" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF

touch "$stamp"
echo "$prefix"
