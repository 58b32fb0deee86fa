#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the installer:
# the mingw-w64 cross compiler, 32-bit Wine, Xvfb, the zh_CN locale, a CJK font,
# the image tools that make test files, and the sources of the image libraries.
# Safe to run again: it only installs what is missing. Needs root.
set -euo pipefail

need_root() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "setup-system.sh: run as root (it installs Debian packages)" >&2
        exit 1
    fi
}

packages=(
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix libz-mingw-w64-dev
    cmake ninja-build make pkg-config dpkg-dev
    wine wine32:i386 xvfb xauth x11-utils xdotool xclip
    locales fonts-wqy-microhei
    imagemagick netpbm libtiff-tools libopenjp2-tools liblnk-utils libstb-dev
    googletest
)

missing=()
check_missing() {
    missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
}

check_missing
if [ ${#missing[@]} -gt 0 ]; then
    need_root
    export DEBIAN_FRONTEND=noninteractive
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Source entries for the image libraries, on the suites the binary entries use.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list 2>/dev/null; then
    need_root
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            > /etc/apt/sources.list.d/pixmo-deb-src.sources
    else
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/pixmo-deb-src.list
    fi
    apt-get update -q
fi

if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
    need_root
    sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen zh_CN.UTF-8 >/dev/null
fi
echo "setup-system: ready"
