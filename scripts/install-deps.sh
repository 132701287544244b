#!/usr/bin/env bash
# Installs what building and testing Zelkora needs on Debian, as root;
# with the argument "fuzz", also clang and its fuzzer runtime.
# Idempotent: packages already present are left alone and apt is not touched.
set -euo pipefail
pkgs=(g++ cmake ninja-build ccache pkg-config make git
      libgtest-dev libgmock-dev libbenchmark-dev
      libfreetype-dev fonts-dejavu-core
      libx11-dev libpng-dev libjpeg-dev libtiff-dev
      imagemagick ghostscript xvfb xauth xdotool)
# OpenCASCADE writes and reads the IGES files of the IGES reader's tests.
pkgs+=(libocct-data-exchange-dev libocct-modeling-algorithms-dev)
# A window manager and its tools, for the tests of real windows under one.
pkgs+=(openbox wmctrl x11-utils)
# DXF and 3D Studio files of another program for the exchange tests, and
# admesh, which checks the STL meshes of the meshing tests.
pkgs+=(python3-ezdxf assimp-utils admesh)
# libwmf's converter reads the metafiles of the metafile tests back.
pkgs+=(libwmf-bin)
# The check that the library's batched sources cannot clash reads their tags.
pkgs+=(universal-ctags)
if [ "${1:-}" = fuzz ]; then
    pkgs+=(clang libclang-rt-14-dev)
fi
# One query for all of them: dpkg reads its whole database at each start
# (a quarter of a second here: one query a package took nine seconds, twice
# in every CI run). A package dpkg does not know is missing.
installed=" $({ dpkg-query -W -f='${Package}=${Status}\n' "${pkgs[@]}" 2>/dev/null || true; } |
              sed -n 's/=install ok installed$//p' | tr '\n' ' ') "
missing=()
for p in "${pkgs[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
