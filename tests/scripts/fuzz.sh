#!/usr/bin/env bash
# fuzz.sh SOURCE: what scripts/fuzz keeps of a fuzzer's run, with stand-ins for the target's program.
set -euo pipefail
source=$1
source "$source/scripts/lib/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
scratch=$work/scratch
mkdir -p "$scratch" build/fuzz/fuzz

progress() { :; }
fail() {
  echo "$*" >&2
  exit 2
}
source "$source/scripts/lib/fuzz.sh"

# case_of NAME STATUS INPUT MESSAGE EXPECTED FINDINGS: a program that says MESSAGE, ends with STATUS and, when that is
# not 0, leaves INPUT where libFuzzer writes a failing input; scripts/fuzz is to end with EXPECTED and keep FINDINGS.
case_of() {
  local name=$1 status=$2 input=$3 message=$4 expected=$5 findings=$6 ended=0 kept
  cat >"build/fuzz/fuzz/${name}_fuzz" <<PROGRAM
#!/usr/bin/env bash
((! $status)) || printf '%s' '$input' >"\${2#-artifact_prefix=}crash-1"
echo '$message' >&2
exit $status
PROGRAM
  chmod +x "build/fuzz/fuzz/${name}_fuzz"
  (run_fuzzer --quiet "$name" -runs=0 corpus) 2>/dev/null || ended=$?
  kept=$(cd build/fuzz/findings && for file in "$name"-*; do if [[ -e $file ]]; then echo "$file:$(cat "$file")"; fi; done)
  if [[ $ended != "$expected" || $kept != "$findings" ]]; then
    echo "$name: ended with $ended and kept '$kept'; expected $expected and '$findings'" >&2
    exit 1
  fi
}

case_of taken 0 '' 'Done 16 runs' 0 ''
case_of overflow 1 'abc' '==1==ERROR: AddressSanitizer: heap-buffer-overflow' 1 'overflow-crash-1:abc'
case_of tracer 1 '' '==1==LeakSanitizer has encountered a fatal error.' 2 ''
case_of check 1 '' '==1==AddressSanitizer: CHECK failed: sanitizer_common.cpp:42' 2 ''
