#!/usr/bin/env bash
# Vitrel Advisor: one script for set-up, build, run and test on Debian 12.
#   ./build.sh run     install what is missing, build, start the app
#   ./build.sh test    install what is missing, build with sanitizers, check that every
#                      file compiles alone (what passed before is remembered), run every test;
#                      then run the flow tests and journeys again in an optimised build
#   ./build.sh bench   build optimised and run the benchmarks
#   ./build.sh fuzz    build the app's libraries and the fuzz targets with clang, run each target long
#                      (FUZZ_SECONDS, default 300)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

# Every package the project needs, in one place.
PKGS=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  libavahi-client-dev avahi-daemon avahi-utils
  dbus gnome-keyring libsecret-tools
  libssl-dev openssl
  libcmark-gfm-dev libcmark-gfm-extensions-dev libsimdjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  fonts-dejavu-core iproute2 python3 python3-jsonschema
  xvfb libgl1-mesa-dri at-spi2-core
)

install_packages() {
  if dpkg -s "${PKGS[@]}" >/dev/null 2>&1; then return; fi
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing missing packages..."
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${PKGS[@]}" >/dev/null
}

jobs() { nproc 2>/dev/null || echo 2; }

# The cores nobody is using now, from the idle share of the CPUs over a second.
free_cores() {
  local -a a b
  local total=0 i
  read -ra a </proc/stat
  sleep 1
  read -ra b </proc/stat
  for i in 1 2 3 4 5 6 7 8; do total=$(( total + ${b[i]:-0} - ${a[i]:-0} )); done
  [ "$total" -gt 0 ] || { jobs; return; }
  echo $(( ( (b[4] + b[5] - a[4] - a[5]) * $(jobs) + total / 2 ) / total ))
}

# Tests at once: as many as the cores that are free, at least two (a test
# waiting on its event loop leaves a core to the other), at most one a core.
# A machine that other work keeps busy then runs fewer tests at once, each
# well inside its time limit, instead of stretching them all past it.
test_jobs() {
  local n free
  n=$(jobs)
  free=$(free_cores 2>/dev/null || echo "$n")
  [ "$free" -ge 2 ] || free=2
  [ "$free" -le "$n" ] || free=$n
  echo "$free"
}

configure() { # dir, extra cmake args...
  local dir=$1; shift
  # The precompiled headers are cached too (ccache needs these sloppinesses for them).
  export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

RUNTIME=""
STARTED=()
NETNS=""
cleanup() {
  local p
  for p in "${STARTED[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  [ -n "$NETNS" ] && ip netns del "$NETNS" 2>/dev/null || true
  [ -n "$RUNTIME" ] && rm -rf "$RUNTIME"
}

# An avahi-daemon of our own, confined to loopback in a private network
# namespace: nothing is advertised on the machine's real interfaces. A daemon
# already answering on the system bus is never reused: then ours is not
# started. The advertising test runs only against ours (VITREL_TEST_MDNS=1)
# and skips otherwise.
start_mdns() {
  if ! dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.GetId >/dev/null 2>&1; then
    [ "$(id -u)" -eq 0 ] || return 0
    rm -f /run/dbus/pid /run/dbus/system_bus_socket
    mkdir -p /run/dbus
    STARTED+=("$(dbus-daemon --system --fork --print-pid)")
  fi
  if timeout 5 avahi-browse -at >/dev/null 2>&1; then
    echo "avahi-daemon: the system's own is running; it is not used"
    return 0
  fi
  [ "$(id -u)" -eq 0 ] || return 0
  NETNS="vitrel-mdns-$$"
  if ip netns add "$NETNS" 2>/dev/null; then
    ip netns exec "$NETNS" ip link set lo up
    rm -f /run/avahi-daemon/pid
    ip netns exec "$NETNS" avahi-daemon -f "$ROOT/.ci/avahi-lo.conf" --no-drop-root --no-chroot --no-rlimits \
      >"$RUNTIME/avahi.log" 2>&1 &
    STARTED+=($!)
    for _ in $(seq 50); do
      if timeout 5 avahi-browse -at >/dev/null 2>&1; then export VITREL_TEST_MDNS=1; return 0; fi
      sleep 0.1
    done
  else
    NETNS=""
  fi
}

# An X server of our own, on a display number it picks free itself, for the
# tests that must see what a real display shows (a page window's first frame
# through Mesa's software OpenGL). Every other test stays offscreen; these run
# only where VITREL_TEST_XDISPLAY names ours, and skip otherwise.
start_xvfb() {
  command -v Xvfb >/dev/null 2>&1 || return 0
  local fifo=$RUNTIME/xdisplay
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" \
    >"$RUNTIME/xvfb.log" 2>&1 &
  STARTED+=($!)
  local number=""
  # The display number arrives once the server accepts clients.
  read -r -t 10 number <"$fifo" || true
  rm -f "$fifo"
  if [ -n "$number" ]; then export VITREL_TEST_XDISPLAY=":$number"; fi
}

cmd_run() {
  install_packages
  configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVITREL_BUILD_TESTS=OFF -DVITREL_BUILD_BENCH=OFF -DVITREL_UNITY=ON
  cmake --build build -j"$(jobs)"
  exec ./build/src/app/VitrelAdvisor "$@"
}

# The test programs that hold the app model's flows (the chat, the Lab, pages,
# reports, what a forget leaves), the conversation's and the Lab page's
# questions to the model, and the journeys in the real window: they run again
# in the optimised build, where memory damaged inside Qt's own code, which the
# sanitizers do not watch, shows as the crash a person would meet.
OPT_TESTS=(test_app_model test_app_shell test_app_chat test_app_pages_lab)

cmd_test() {
  install_packages
  # Line tables and unity batches keep the sanitizer build small and short
  # enough for a two-core machine with a small disk.
  configure build-test -DCMAKE_BUILD_TYPE=Debug -DVITREL_SANITIZE=ON -DCI_WERROR=ON \
    -DVITREL_LINE_TABLES=ON -DVITREL_UNITY=ON -DVITREL_NO_PIE=ON
  cmake --build build-test -j"$(jobs)"
  check_files_alone
  # Optimised as `./build.sh run` builds the app, without sanitizers; only the
  # programs above, with line tables for a backtrace, their tests named "opt/...".
  configure build-opt -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCI_WERROR=ON -DVITREL_BUILD_BENCH=OFF \
    -DVITREL_LINE_TABLES=ON -DVITREL_UNITY=ON -DVITREL_NO_PIE=ON \
    -DVITREL_TEST_PROGRAMS="$(IFS=';'; echo "${OPT_TESTS[*]}")" -DVITREL_TEST_PREFIX=opt/
  cmake --build build-opt -j"$(jobs)" --target "${OPT_TESTS[@]}"

  RUNTIME=$(mktemp -d); chmod 700 "$RUNTIME"
  trap cleanup EXIT
  start_mdns
  if [ "${VITREL_TEST_MDNS:-}" = 1 ]; then echo "avahi-daemon: our own, loopback only"; else echo "avahi-daemon: not started (mDNS tests skip)"; fi
  start_xvfb
  if [ -n "${VITREL_TEST_XDISPLAY:-}" ]; then echo "Xvfb: our own on $VITREL_TEST_XDISPLAY"; else echo "Xvfb: not started (the X display tests skip)"; fi

  local at_once status=0 junit=$ROOT/build-test/Testing/results.xml optJunit=$ROOT/build-opt/Testing/results.xml
  at_once=$(test_jobs)
  rm -f "$junit" "$optJunit"
  echo "Tests at once: $at_once of $(jobs) cores"

  export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
  export XDG_RUNTIME_DIR=$RUNTIME XDG_DATA_HOME=$RUNTIME/data XDG_CONFIG_HOME=$RUNTIME/config XDG_CACHE_HOME=$RUNTIME/cache
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # A private session bus with an unlocked keyring: the keyring tests talk to a
  # real Secret Service, and only where VITREL_TEST_KEYRING says it is this one.
  dbus-run-session -- bash -c '
    echo -n vitrel-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    # The login collection is made and unlocked asynchronously: wait until a
    # secret can really be stored, so the first keyring test does not race it.
    for _ in $(seq 50); do
      if echo -n probe | secret-tool store --label=probe vitrel-probe ready 2>/dev/null; then
        secret-tool clear vitrel-probe ready 2>/dev/null; break
      fi
      sleep 0.1
    done
    export VITREL_TEST_KEYRING=1
    # The accessibility bus of a desktop, started on this session bus as a
    # desktop starts it: the reader tests listen there, each test on an X
    # server of its own.
    if dbus-send --session --print-reply --reply-timeout=20000 --dest=org.a11y.Bus /org/a11y/bus \
         org.a11y.Bus.GetAddress >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1; then
      export VITREL_TEST_A11Y_BUS=1
      echo "Accessibility bus: started (the reader tests listen on it)"
    else
      echo "Accessibility bus: none (the bus tests skip)"
    fi
    status=0
    ctest --test-dir build-test --output-on-failure -j"$0" --output-junit "$1" || status=$?
    # The same session, bus, keyring and display for the optimised build; a
    # freed block is filled at once, so a read of it goes wrong there and then.
    echo "The flow tests and journeys again, optimised:"
    MALLOC_PERTURB_=165 ctest --test-dir build-opt --output-on-failure -j"$0" --output-junit "$2" || status=$?
    exit "$status"' "$at_once" "$junit" "$optJunit" || status=$?
  # The slowest tests of both runs, so one drifting towards its time limit is seen before it fails.
  python3 tests/scripts/slowest.py "$junit" "$optJunit" 15 || true
  return "$status"
}

# Each file compiled by itself, syntax only, with its batch's flags: a file
# that leans on an include or a `using` of a neighbour in its batch fails here,
# as it would in a plain configure. A file that passed is remembered with the
# contents of everything its batch reads, so after the first run on a machine
# only what a change can affect is checked again. VITREL_CHECK_SINCE=REV checks
# only the batches that read a file changed since REV; =all checks every file.
check_files_alone() {
  python3 tests/scripts/compile_alone.py build-test -j"$(jobs)" --since "${VITREL_CHECK_SINCE:-cache}"
}

cmd_bench() {
  install_packages
  # The app is built too: the start-up benchmark starts it.
  configure build-bench -DCMAKE_BUILD_TYPE=Release -DVITREL_BUILD_TESTS=OFF -DVITREL_UNITY=ON
  cmake --build build-bench -j"$(jobs)"
  local b
  for b in build-bench/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] && "$b" "$@"
  done
}

# Each target runs FUZZ_SECONDS (default 300); with FUZZ_BUDGET set instead,
# the targets share that many seconds between them (at least one each).
cmd_fuzz() {
  install_packages
  export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1
  # The app's libraries (core, platform, model, widgets) with the second
  # compiler too, so code only GCC accepts fails here and not on a reader's machine.
  cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DVITREL_BUILD_TESTS=OFF -DVITREL_BUILD_BENCH=OFF \
        -DVITREL_UNITY=ON -DVITREL_LINE_TABLES=ON >/dev/null
  cmake --build build-clang -j"$(jobs)" --target vitrel_app
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build build-fuzz -j"$(jobs)"
  local t work targets=()
  for t in build-fuzz/fuzz_*; do
    [ -f "$t" ] && [ -x "$t" ] && targets+=("$t")   # skip the AUTOMOC folders
  done
  local seconds=${FUZZ_SECONDS:-300}
  if [ -n "${FUZZ_BUDGET:-}" ] && [ "${#targets[@]}" -gt 0 ]; then
    seconds=$(( FUZZ_BUDGET / ${#targets[@]} ))
    [ "$seconds" -ge 1 ] || seconds=1
  fi
  for t in "${targets[@]}"; do
    work=$(mktemp -d)
    cp -r "fuzz/corpus/$(basename "$t")/." "$work/" 2>/dev/null || true
    echo "Fuzzing $(basename "$t") for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp \
      "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$work" 2>"$work.log" \
      || { tail -n 60 "$work.log"; rm -rf "$work" "$work.log"; return 1; }
    grep -E '^(Done|stat::number_of_executed_units)' "$work.log" || true
    rm -rf "$work" "$work.log"
  done
}

case "${1:-}" in
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  bench) shift; cmd_bench "$@" ;;
  fuzz) shift; cmd_fuzz "$@" ;;
  *) echo "usage: $0 run|test|bench|fuzz" >&2; exit 2 ;;
esac
