#!/usr/bin/env bash
# leak_check.sh SOURCE: the leak checker, with the hooks that every program of an AddressSanitizer build carries, runs to
# the end and reports a leak while threads hold the thread-local storage of a library loaded at run time, as the
# database engine's do. Each compiler that builds such programs is tried: g++ for the tests, clang++ for the fuzzers.
set -euo pipefail
source=$1
here=$source/tests/sanitizers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Without the spare room that glibc keeps in each thread for libraries loaded later, every block is on the heap.
export GLIBC_TUNABLES=glibc.rtld.optional_static_tls=0
status=0
for compiler in g++ clang++; do
  "$compiler" -std=c++20 -shared -fPIC -o "$work/storage.so" "$here/ThreadStorage.cpp"
  "$compiler" -std=c++20 -fsanitize=address -o "$work/check" "$here/LeakCheck.cpp" "$source/cmake/LeakSuppressions.cpp" \
    -ldl -pthread
  if ! "$work/check" "$work/storage.so" >"$work/out" 2>"$work/log"; then
    echo "under $compiler:" >&2
    cat "$work/out" "$work/log" >&2
    status=1
  fi
done
exit $status
