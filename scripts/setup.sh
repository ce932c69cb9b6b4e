#!/usr/bin/env bash
# Installs the Debian packages that a job builds and runs with, as root or through sudo. Each
# argument names a job (several may be given; none means all):
#   build          the Windows deliverables (build.sh): cmake, make, the MinGW-w64 toolchain
#                  (posix threads) and nlohmann-json; the host's compiler is not used
#   run            build, and Wine to run them (run.sh, chain-bench.sh)
#   windows-tests  run, and googletest for the Windows configuration's tests (chain-soak.sh)
#   bench          the native optimised build, tests included, and its benchmarks (bench.sh):
#                  cmake, make, g++, nlohmann-json, googletest, Google Benchmark
#   fuzz           cmake, make, nlohmann-json, clang and its fuzzing runtime (fuzz.sh)
#   all            everything above (test.sh)
# The archive is contacted only for what is missing: with all present this needs neither the
# network nor root. Progress goes to standard output, every failure to standard error.
set -euo pipefail

die() { echo "setup: $*" >&2; exit 1; }

scope_packages() {
  case "$1" in
    build) echo cmake make mingw-w64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nlohmann-json3-dev ;;
    run) scope_packages build; echo wine64 wine ;;
    windows-tests) scope_packages run; echo googletest ;;
    bench) echo cmake make g++ nlohmann-json3-dev googletest libbenchmark-dev ;;
    fuzz) echo cmake make clang nlohmann-json3-dev ;;
    all) scope_packages windows-tests; scope_packages bench; scope_packages fuzz ;;
    *) return 1 ;;
  esac
}

scopes=("$@")
[ ${#scopes[@]} -gt 0 ] || scopes=(all)
packages=()
fuzzer=""
for scope in "${scopes[@]}"; do
  list="$(scope_packages "$scope")" ||
    die "unknown job '$scope' (build, run, windows-tests, bench, fuzz or all)"
  for p in $list; do
    [[ " ${packages[*]} " == *" $p "* ]] || packages+=("$p")
  done
  if [ "$scope" = fuzz ] || [ "$scope" = all ]; then fuzzer=1; fi
done

# Present is dpkg's installed state, whatever is wanted of the package (held, say): the whole
# status line would count a held package as missing. One line per architecture dpkg knows it in.
installed() {
  local states
  states="$(dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null)" || return 1
  grep -qx installed <<<"$states"
}

# What is being looked for, named in every failure on the way (callers may discard stdout).
wanted=""

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    die "installing $wanted needs root or sudo ($*)"
  fi
}

updated=""
update_once() {
  [ -n "$updated" ] && return
  as_root apt-get update -qq || die "apt-get update failed; $wanted cannot be installed"
  updated=1
}

install() {
  echo "setup: installing $*"
  wanted="$*"
  update_once
  # sudo drops the caller's environment, so the front end is set on its far side.
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null ||
    die "apt-get could not install $*"
}

# apt translates its field names: the candidate is read in the C locale.
in_archive() {
  local candidate
  candidate="$(LC_ALL=C apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p')" || true
  [ -n "$candidate" ] && [ "$candidate" != "(none)" ]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || install "${missing[@]}"

clang_major=""
if [ -n "$fuzzer" ]; then
  # libFuzzer and the sanitizer runtimes must be those of the default clang's own version. Some
  # releases ship them with clang, others in libclang-rt-<version>-dev: a trivial fuzzer that links
  # tells, and only when it does not is the archive asked for that package.
  clang_major="$(clang -dumpversion | cut -d. -f1)" || die "clang does not tell its version"
  runtime="libclang-rt-${clang_major}-dev"
  probe="$(mktemp -d)"
  trap 'rm -rf "$probe"' EXIT
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' > "$probe/probe.cpp"
  links() { clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log"; }
  if ! links; then
    lacking="even with $runtime installed"
    if ! installed "$runtime"; then
      wanted="$runtime"
      update_once
      if in_archive "$runtime"; then
        install "$runtime"
      else
        lacking="and the archive has no $runtime"
      fi
    fi
    if ! links; then
      {
        echo "setup: clang $clang_major cannot build a fuzzer with the sanitizers, $lacking; the linker said:"
        cat "$probe/log"
      } >&2
      exit 1
    fi
  fi
fi
echo "setup: all packages present (${scopes[*]}${clang_major:+, clang $clang_major})"
