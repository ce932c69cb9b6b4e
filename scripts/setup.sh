#!/usr/bin/env bash
# Installs every Debian package both build configurations need, and the fuzzing runtime of the
# clang that is installed. Quick when all are present.
set -euo pipefail

packages=(
  cmake g++ make
  mingw-w64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 wine
  nlohmann-json3-dev googletest libbenchmark-dev
  clang
)

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
updated=0

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

update_once() {
  if [ "$updated" -eq 0 ]; then
    $sudo_cmd apt-get update -qq
    updated=1
  fi
}

install() {
  echo "setup: installing $*"
  update_once
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || install "${missing[@]}"

# libFuzzer and the sanitizer runtimes must be those of the default clang's own version: since
# version 14 they come in libclang-rt-<version>-dev, before in a package clang itself depends on.
clang_major="$(clang -dumpversion | cut -d. -f1)"
runtime="libclang-rt-${clang_major}-dev"
if ! installed "$runtime"; then
  update_once
  if [ -n "$(apt-cache policy "$runtime" 2>/dev/null | sed -n 's/^ *Candidate: //p' | grep -v '(none)')" ]; then
    install "$runtime"
  fi
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log"; then
  echo "setup: clang $clang_major cannot build a fuzzer with the sanitizers (is $runtime available?):"
  cat "$probe/log"
  exit 1
fi
echo "setup: all packages present (clang $clang_major)"
