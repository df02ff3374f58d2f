#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the given arguments; without
# arguments it opens the sample exam that the build writes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
if [ $# -eq 0 ]; then
  set -- "$root/build/sample/sample-exam.zentavio"
fi
exec "$root/build/shell/zentavio" "$@"
