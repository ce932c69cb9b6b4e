#!/usr/bin/env bash
# Tries scripts/setup.sh against stand-ins for dpkg-query, apt-get, apt-cache, sudo, id, clang and
# clang++ on a PATH of their own, so nothing reaches the real archive or compiler: for each case of
# the table, the commands it ran (dpkg-query aside), its exit code and what it wrote where.
#   bash tests/scripts/setup-test.sh
set -euo pipefail
setup="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/setup.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
shell="$(command -v bash)"

everything="cmake make mingw-w64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine
  nlohmann-json3-dev googletest libbenchmark-dev g++ clang"

# The stand-ins keep their state in $STATE: installed (a line per package and architecture: name,
# what is wanted of it, its state, as dpkg keeps them), archive (one package a line) and log.
# STUB_UID is what id -u says; clang is version STUB_CLANG, whose fuzzer links when STUB_BUILTIN is
# set or libclang-rt-<major>-dev is installed, never when STUB_LINKS=never; STUB_OFFLINE fails the
# archive update.
stubs() {
  local bin="$1"
  mkdir -p "$bin"
  for tool in cat cut env grep mktemp rm sed; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
  stub() { { echo "#!$shell"; cat; } > "$bin/$1"; chmod +x "$bin/$1"; }
  # Answers the fields asked, a line of the format for each architecture the package is known in;
  # a field it cannot answer is logged, so a case fails rather than read an empty answer.
  stub dpkg-query <<'EOF'
format=""
while [ $# -gt 1 ]; do
  case "$1" in
    -W|--show) shift ;;
    -f=*|--showformat=*) format="${1#*=}"; shift ;;
    -f|--showformat) format="$2"; shift 2 ;;
    *) echo "dpkg-query: unknown option $1" >&2; exit 2 ;;
  esac
done
found=""
while read -r name want state; do
  [ "$name" = "$1" ] || continue
  found=1
  line="$format"
  line="${line//'${Status}'/$want ok $state}"
  line="${line//'${db:Status-Want}'/$want}"
  line="${line//'${db:Status-Status}'/$state}"
  if [ -z "$line" ] || [[ "$line" == *'${'* ]]; then
    echo "dpkg-query cannot answer '$format'" >> "$STATE/log"
    exit 2
  fi
  printf '%b' "$line"
done < "$STATE/installed"
[ -n "$found" ] || { echo "dpkg-query: no packages found matching $1" >&2; exit 1; }
EOF
  stub apt-get <<'EOF'
args=(); for a in "$@"; do [[ "$a" == -* ]] || args+=("$a"); done
echo "${STUB_SUDO:+sudo }apt-get ${args[*]}" >> "$STATE/log"
[ "${STUB_UID:-1000}" -eq 0 ] || [ -n "${STUB_SUDO:-}" ] || { echo "E: are you root?" >&2; exit 100; }
[ "${args[0]}" != update ] || [ -z "${STUB_OFFLINE:-}" ] || { echo "E: could not resolve the archive" >&2; exit 100; }
if [ "${args[0]}" = install ]; then
  [ "${DEBIAN_FRONTEND:-}" = noninteractive ] || { echo "E: would ask questions" >&2; exit 100; }
  for p in "${args[@]:1}"; do
    grep -qx "$p" "$STATE/archive" || { echo "E: Unable to locate package $p" >&2; exit 100; }
    # As when the archive has a newer version of a held package.
    ! grep -q "^$p hold " "$STATE/installed" ||
      { echo "E: Held packages were changed and -y was used without --allow-change-held-packages." >&2; exit 100; }
  done
  kept="$(while read -r name rest; do
    [[ " ${args[*]:1} " == *" $name "* ]] || echo "$name $rest"
  done < "$STATE/installed")"
  { [ -z "$kept" ] || echo "$kept"; printf '%s install installed\n' "${args[@]:1}"; } > "$STATE/installed"
fi
EOF
  # Like sudo's own, a reset environment.
  stub sudo <<'EOF'
unset DEBIAN_FRONTEND
STUB_SUDO=1 exec "$@"
EOF
  # Translated unless LC_ALL=C, as apt is.
  stub apt-cache <<'EOF'
echo "apt-cache $*" >> "$STATE/log"
grep -qx "${!#}" "$STATE/archive" || exit 0
if [ "${LC_ALL:-}" = C ]; then
  printf '%s:\n  Installed: (none)\n  Candidate: 1.0-1\n' "${!#}"
else
  printf '%s:\n  Installiert: (keine)\n  Kandidat: 1.0-1\n' "${!#}"
fi
EOF
  stub id <<'EOF'
echo "${STUB_UID:-1000}"
EOF
  stub clang <<'EOF'
echo "clang $*" >> "$STATE/log"
[ "$1" != -dumpversion ] || echo "${STUB_CLANG:-14.0.6}"
EOF
  stub clang++ <<'EOF'
version="${STUB_CLANG:-14.0.6}"
if [ "${STUB_LINKS:-}" != never ] &&
   { [ -n "${STUB_BUILTIN:-}" ] || grep -q "^libclang-rt-${version%%.*}-dev [a-z]* installed$" "$STATE/installed"; }; then
  echo "clang++ links" >> "$STATE/log"
  exit 0
fi
echo "clang++ fails" >> "$STATE/log"
echo "/usr/bin/ld: cannot find libclang_rt.fuzzer-x86_64.a: No such file or directory" >&2
exit 1
EOF
}

# Package words: ALL is every package the project uses, -name takes one out. A word may add
# =want or =want/state, dpkg's (install/installed by default): ALL=hold holds every package, a name
# given twice is known in two architectures.
packages() {
  local list=() name spec want state
  for w in $1; do
    name="${w%%=*}"; spec=""
    [ "$name" = "$w" ] || spec="${w#*=}"
    want="${spec%%/*}"; want="${want:-install}"
    state=installed; [[ "$spec" != */* ]] || state="${spec#*/}"
    case "$name" in
      -) ;;
      ALL) for p in $everything; do list+=("$p $want $state"); done ;;
      -*) for i in "${!list[@]}"; do [ "${list[$i]%% *}" != "${name#-}" ] || unset 'list[i]'; done ;;
      *) list+=("$name $want $state") ;;
    esac
  done
  [ ${#list[@]} -eq 0 ] || printf '%s\n' "${list[@]}"
}

# name | environment | arguments | installed | in the archive | exit | commands run | stdout | stderr
# The last two are extended regular expressions, "-" for nothing written.
cases="
all present, clang carrying its runtime | STUB_BUILTIN=1 | - | ALL | ALL libclang-rt-14-dev | 0 | clang -dumpversion; clang++ links | present \(all, clang 14\)$ | -
all present, runtime package installed | - | all | ALL libclang-rt-14-dev | ALL libclang-rt-14-dev | 0 | clang -dumpversion; clang++ links | present \(all, clang 14\)$ | -
build beside a clang that cannot link a fuzzer | STUB_LINKS=never | build | ALL | ALL | 0 | - | present \(build\)$ | -
other jobs leave clang alone too | STUB_LINKS=never | run windows-tests bench | ALL | ALL | 0 | - | present \(run windows-tests bench\)$ | -
fuzz, runtime in the archive, apt in German | STUB_CLANG=14.0.6 LANG=de_DE.UTF-8 LANGUAGE=de | fuzz | ALL | libclang-rt-14-dev | 0 | clang -dumpversion; clang++ fails; sudo apt-get update; apt-cache policy libclang-rt-14-dev; sudo apt-get install libclang-rt-14-dev; clang++ links | installing libclang-rt-14-dev.*present \(fuzz, clang 14\)$ | -
fuzz, clang 19 | STUB_CLANG=19.1.7 | fuzz | ALL | libclang-rt-19-dev | 0 | clang -dumpversion; clang++ fails; sudo apt-get update; apt-cache policy libclang-rt-19-dev; sudo apt-get install libclang-rt-19-dev; clang++ links | present \(fuzz, clang 19\)$ | -
fuzz, no runtime in the archive | - | fuzz | ALL | ALL | 1 | clang -dumpversion; clang++ fails; sudo apt-get update; apt-cache policy libclang-rt-14-dev; clang++ fails | - | clang 14 cannot build a fuzzer.*archive has no libclang-rt-14-dev.*cannot find libclang_rt.fuzzer
fuzz, runtime installed yet no link | STUB_LINKS=never | fuzz | ALL libclang-rt-14-dev | ALL | 1 | clang -dumpversion; clang++ fails; clang++ fails | - | clang 14 cannot build a fuzzer.*even with libclang-rt-14-dev installed.*cannot find
build, two packages missing | - | build | ALL -cmake -nlohmann-json3-dev | ALL | 0 | sudo apt-get update; sudo apt-get install cmake nlohmann-json3-dev | installing cmake nlohmann-json3-dev | -
run as root, Wine missing | STUB_UID=0 | run | ALL -wine64 -wine | ALL | 0 | apt-get update; apt-get install wine64 wine | present \(run\)$ | -
fresh machine, fuzz, one update for both installs | STUB_UID=0 | fuzz | - | ALL libclang-rt-14-dev | 0 | apt-get update; apt-get install cmake make clang nlohmann-json3-dev; clang -dumpversion; clang++ fails; apt-cache policy libclang-rt-14-dev; apt-get install libclang-rt-14-dev; clang++ links | present \(fuzz, clang 14\)$ | -
bench, googletest missing | - | bench | ALL -googletest | ALL | 0 | sudo apt-get update; sudo apt-get install googletest | present \(bench\)$ | -
a package the archive lacks | - | bench | ALL -libbenchmark-dev | ALL -libbenchmark-dev | 1 | sudo apt-get update; sudo apt-get install libbenchmark-dev | installing libbenchmark-dev | could not install libbenchmark-dev
the archive unreachable | STUB_OFFLINE=1 | build | ALL -cmake | ALL | 1 | sudo apt-get update | installing cmake | update failed; cmake cannot be installed
the fuzzing runtime, the archive unreachable | STUB_OFFLINE=1 | fuzz | ALL | ALL | 1 | clang -dumpversion; clang++ fails; sudo apt-get update | - | update failed; libclang-rt-14-dev cannot be installed
neither root nor sudo | NOSUDO=1 | build | ALL -make | ALL | 1 | - | installing make | installing make needs root or sudo
an unknown job | - | deploy | ALL | ALL | 1 | - | - | unknown job 'deploy'
every package of build and run held | - | build run | ALL=hold | ALL | 0 | - | present \(build run\)$ | -
wanted removed yet installed | - | build | ALL -cmake cmake=deinstall -make make=purge | ALL | 0 | - | present \(build\)$ | -
one held, one missing | - | build | ALL -cmake cmake=hold -nlohmann-json3-dev | ALL | 0 | sudo apt-get update; sudo apt-get install nlohmann-json3-dev | installing nlohmann-json3-dev setup: all packages present \(build\)$ | -
half installed and only configuration left are installed again | - | build | ALL -cmake cmake=install/half-installed -make make=deinstall/config-files | ALL | 0 | sudo apt-get update; sudo apt-get install cmake make | installing cmake make | -
installed in one architecture, configuration left in another | - | build | ALL -make make=deinstall/config-files make | ALL | 0 | - | present \(build\)$ | -
fuzz, runtime held yet no link | STUB_LINKS=never | fuzz | ALL libclang-rt-14-dev=hold | ALL libclang-rt-14-dev | 1 | clang -dumpversion; clang++ fails; clang++ fails | - | even with libclang-rt-14-dev installed
"

field() { local v; v="$(cut -d'|' -f"$1" <<<"$row")"; v="${v# }"; echo "${v% }"; }
passed=0 failed=0
while IFS= read -r row; do
  [ -n "$row" ] || continue
  name="$(field 1)"; environment="$(field 2)"; arguments="$(field 3)"
  want_rc="$(field 6)"; want_calls="$(field 7)"; want_out="$(field 8)"; want_err="$(field 9)"
  dir="$scratch/$((passed + failed))"
  stubs "$dir/bin"
  packages "$(field 4)" > "$dir/installed"
  packages "$(field 5)" | cut -d' ' -f1 > "$dir/archive"
  : > "$dir/log"
  [[ " $environment " != *" NOSUDO=1 "* ]] || rm "$dir/bin/sudo"
  [ "$environment" != - ] || environment=""
  [ "$arguments" != - ] || arguments=""
  rc=0
  # shellcheck disable=SC2086 # both are lists of words
  env -i HOME="$dir" PATH="$dir/bin" STATE="$dir" $environment \
    "$shell" "$setup" $arguments > "$dir/out" 2> "$dir/err" || rc=$?
  calls="$(sed ':a;N;$!ba;s/\n/; /g' "$dir/log")"
  problems=()
  [ "$rc" = "$want_rc" ] || problems+=("exit $rc, not $want_rc")
  [ "${calls:--}" = "$want_calls" ] || problems+=("ran: ${calls:--}")
  for stream in out err; do
    want="$want_out"; [ $stream = out ] || want="$want_err"
    text="$(tr '\n' ' ' < "$dir/$stream")"
    text="${text% }"
    if [ "$want" = - ]; then
      [ -z "$text" ] || problems+=("std$stream not empty: $text")
    elif ! grep -Eq -- "$want" <<<"$text"; then
      problems+=("std$stream does not match /$want/: ${text:-nothing}")
    fi
  done
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok    $name"
    passed=$((passed + 1))
  else
    echo "FAIL  $name"
    printf '      %s\n' "${problems[@]}"
    failed=$((failed + 1))
  fi
done <<<"$cases"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
