#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build, test and run Quennow.
set -eu
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev \
  libicu-dev qt6-base-dev libqt6network6 \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth imagemagick fonts-wqy-microhei \
  util-linux ca-certificates \
  g++-mingw-w64-x86-64-posix googletest wine64 locales python3
