#!/usr/bin/env bash
# schemas.sh SOURCE: the schema step of set-up, over a folder of its own, with each form that KESTRUM_SCHEMAS takes.
set -euo pipefail
source=$1
corpus=${KESTRUM_CORPUS:-$source/../shared/nfe}
if [[ ! -d $corpus/schemas ]]; then
  [[ -z ${CI:-} ]] || { echo "CI needs the published NF-e material at $corpus" >&2; exit 1; }
  echo "needs the published NF-e material: set KESTRUM_CORPUS" >&2
  exit 77
fi
corpus=$(realpath "$corpus")

caller=$(mktemp -d)
trap 'rm -rf "$caller"' EXIT
cd "$caller"
runtime=$caller/runtime

progress() { :; }
fail() {
  echo "$*" >&2
  exit 2
}
# KESTRUM_SCHEMAS=WHAT: runs the steps as set-up does.
install() {
  (
    export KESTRUM_SCHEMAS=$1
    source "$source/scripts/setup.d/30-schemas.sh"
    source "$source/scripts/setup.d/35-epec-schemas.sh"
  )
}
expect() {
  [[ $1 == "$2" ]] || {
    echo "expected: $2" >&2
    echo "     got: $1" >&2
    exit 1
  }
}
installed() { (cd "$runtime/Esquemas" && ls -d vm*/PLS/* | tr '\n' ' '); }

# The tax authority's zip of a package holds its XSDs in a folder named for it, or at the top.
mkdir PL_010c_v1.00
cp "$corpus"/schemas/pl_010c/*.xsd PL_010c_v1.00/
python3 -m zipfile -c PL_010c_v1.00.zip PL_010c_v1.00
(cd PL_010c_v1.00 && python3 -m zipfile -c ../PL_010c_v1.01.zip ./*.xsd)
for zip in PL_010c_v1.00.zip PL_010c_v1.01.zip; do
  rm -rf runtime
  install "$zip"
  expect "$(installed)" "vm60/PLS/pl_010c "
  cmp -s "$runtime/Esquemas/vm60/PLS/pl_010c/nfe_v4.00.xsd" "$corpus/schemas/pl_010c/nfe_v4.00.xsd"
  expect "$(readlink "$runtime/Esquemas/epec")" vm60/PLS/pl_010c
done

# One package's folder, then a folder of them: each under its own name and manual, and sending checks against the
# newest that holds the events.
rm -rf runtime
install "$corpus/schemas/pl_009o"
expect "$(installed)" "vm60/PLS/pl_009o "
install "$corpus/schemas"
expect "$(installed | wc -w)" "$(ls -d "$corpus"/schemas/pl_* | wc -l)"
for package in pl_005f pl_006e pl_006u pl_008i2 pl_010c; do
  [[ $(installed) == *"/PLS/$package "* ]] || fail "$package is missing: $(installed)"
done
expect "$(readlink "$runtime/Esquemas/epec")" vm60/PLS/pl_010c

# What is no package fails, and installs nothing.
mkdir -p nothing/docs
for what in nothing missing.zip; do
  if (install "$what") 2>/dev/null; then fail "$what was taken for a package"; fi
done
touch missing.zip
if (install missing.zip) 2>/dev/null; then fail "an empty file was taken for a zip"; fi
