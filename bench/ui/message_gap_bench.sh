#!/usr/bin/env bash
# Runs message_gap_bench under a virtual display with a window manager (the
# progress windows need one), as the end-to-end tests run the program.
# usage: bench/ui/message_gap_bench.sh [BENCH] [TAKES]
here="$(cd "$(dirname "$0")" && pwd)"
bench="${1:-$here/../../build/bin/message_gap_bench}"
source "$here/../../tests/e2e/e2e_lib.sh"
e2e_init message-gap
e2e_start_display || exit 1
"$bench" "${@:2}"
status=$?
e2e_finish >/dev/null 2>&1
exit $status
