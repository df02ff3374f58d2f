#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite as the program is built
# (build/), the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), and the threaded tests listed in tests/sanitizers/threaded-tests.txt under
# ThreadSanitizer (build-tsan/). The sanitizer builds use clang and keep assertions on. Each run
# goes to its end; the script fails if any of them did.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
failed=()

# Runs the tests of build folder $1, those that the CTest options after it select.
run_tests() {
  local folder=$1
  shift
  echo "== Tests of $(basename "$folder")"
  # Generous for a sanitizer build, short of letting one hung test hold up the whole run.
  if ! (cd "$folder" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300 "$@"); then
    failed+=("$(basename "$folder")")
  fi
}

# Configures build folder $1 for clang with the CMake option $2, and builds the targets after them
# (everything when none are given).
sanitizer_build() {
  local folder=$1 option=$2
  shift 2
  local launcher=() targets=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  for target in "$@"; do targets+=(--target "$target"); done
  # Debug keeps the assertions of our code and of Qt's inline code; -O1 keeps the tests fast.
  cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DZENTAVIO_BENCH=OFF "$option" "${launcher[@]}" >/dev/null
  cmake --build "$folder" -j "$jobs" "${targets[@]}"
}

# The CTest pattern of the tests listed in threaded-tests.txt.
threaded_tests() {
  sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' -e 's/\./\\./g' -e 's/\*/.*/g' -e 's/?/./g' \
    "$root/tests/sanitizers/threaded-tests.txt" | paste -sd '|' | sed -e 's/.*/^(&)( |$)/'
}

bash "$root/tools/build.sh"
run_tests "$root/build"

sanitizer_build "$root/build-asan" -DZENTAVIO_SANITIZE=ON
run_tests "$root/build-asan"

# Only the test programs: the threaded tests are all in them.
sanitizer_build "$root/build-tsan" -DZENTAVIO_TSAN=ON model_tests reading_tests scripting_tests shell_tests
run_tests "$root/build-tsan" -R "$(threaded_tests)"

if [ ${#failed[@]} -gt 0 ]; then
  echo "Tests failed in: ${failed[*]}" >&2
  exit 1
fi
