# Sourced by scripts/fuzz in the repository's root, with the functions of common.sh and $scratch, a folder of its own.

# run_fuzzer [--quiet] TARGET [LIBFUZZER OPTION...] CORPUS
# Runs build/fuzz/fuzz/TARGET_fuzz and shows its log, or with --quiet only when it fails; the log stays in $scratch/log.
# An input that fails is moved to build/fuzz/findings/ and named. When a sanitizer fails in itself, libFuzzer still
# writes out the input at hand, often an empty one that never ran: that is no finding, so it is dropped.
run_fuzzer() {
  local quiet=false
  [[ $1 != --quiet ]] || { quiet=true && shift; }
  local target=$1 staged=$scratch/findings status=0 found
  rm -rf "$staged"
  mkdir -p "$staged" build/fuzz/findings
  local fuzzer=("build/fuzz/fuzz/${target}_fuzz" -timeout=30 -artifact_prefix="$staged/$target-" "${@:2}")
  # In this shell, not in a pipeline's, so that a signal to the script ends the fuzzer too.
  if $quiet; then
    in_own_group "${fuzzer[@]}" >"$scratch/log" 2>&1 || status=$?
  else
    in_own_group "${fuzzer[@]}" > >(tee "$scratch/log" >&2) 2>&1 || status=$?
  fi
  ((status)) || return 0
  ! $quiet || cat "$scratch/log" >&2
  if grep -qE 'Sanitizer has encountered a fatal error|Sanitizer: CHECK failed' "$scratch/log"; then
    fail "the sanitizer failed in itself while fuzzing $target: no input is to blame, and none was kept"
  fi
  for found in "$staged"/*; do
    [[ -e $found ]] || continue
    mv "$found" build/fuzz/findings/
    progress "the input that failed is build/fuzz/findings/${found##*/}"
  done
  return "$status"
}
