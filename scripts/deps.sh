#!/bin/sh
# Installs the build dependencies that are missing (Debian, as root):
# those of the interpreter, and with the argument "test" GoogleTest and
# clang with libFuzzer too.
missing=""
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v g++ >/dev/null 2>&1 || missing="$missing g++"
command -v flex >/dev/null 2>&1 || missing="$missing flex"
command -v make >/dev/null 2>&1 || missing="$missing make"
if [ "${1:-}" = test ]; then
    [ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
    # clang and its libFuzzer, for the fuzz targets
    command -v clang++ >/dev/null 2>&1 || missing="$missing clang"
    fuzzer="$(clang++ -print-resource-dir 2>/dev/null)/lib/linux/libclang_rt.fuzzer-$(uname -m).a"
    [ -f "$fuzzer" ] || missing="$missing libclang-rt-dev"
fi
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -ne 0 ]; then
    echo "run as root, or install these packages:$missing" >&2
    exit 1
fi
apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
