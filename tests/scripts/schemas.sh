#!/usr/bin/env bash
# schemas.sh SOURCE: the schema step of set-up, over a folder of its own, with each form that KESTRUM_SCHEMAS takes.
set -euo pipefail
source=$1
corpus=${KESTRUM_CORPUS:-$source/../shared/nfe}
if [[ ! -d $corpus/schemas ]]; then
  [[ -z ${CI:-} ]] || { echo "CI needs the published NF-e material at $corpus" >&2; exit 1; }
  echo "needs the published NF-e material: set KESTRUM_CORPUS (see CONTRIBUTING.md)" >&2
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

# The tax authority's zip of a package holds its XSDs in a folder named for it, or at the top; the package is the
# PL_NNNx part of the name of the zip or of that folder, whatever follows it.
zip_of() {  # zip_of ZIP PACKAGE [FOLDER]: PACKAGE's XSDs, in FOLDER or at the top
  if [[ -n ${3:-} ]]; then
    mkdir "$3"
    cp "$corpus/schemas/$2"/*.xsd "$3/"
    python3 -m zipfile -c "$1" "$3"
    rm -r "$3"
  else
    (cd "$corpus/schemas/$2" && python3 -m zipfile -c "$caller/$1" ./*.xsd)
  fi
}
zip_of PL_010c_v1.00.zip pl_010c PL_010c_v1.00
zip_of PL_010c_v1.01.zip pl_010c
zip_of PL_010c_NT2025_002_v1.30.zip pl_010c
zip_of PL_010c_NT2025_002_v1.31.zip pl_010c PL_010c_NT2025_002_v1.31
zip_of esquemas.zip pl_010c PL_010c_NT2025_002_v1.30
zip_of PL_009i_NT2021_004_v100a.zip pl_009i
for zip in PL_010c_v1.00.zip PL_010c_v1.01.zip PL_010c_NT2025_002_v1.30.zip PL_010c_NT2025_002_v1.31.zip esquemas.zip \
  PL_009i_NT2021_004_v100a.zip; do
  package=pl_010c
  [[ $zip != PL_009i* ]] || package=pl_009i
  rm -rf runtime
  install "$zip"
  expect "$(installed)" "vm60/PLS/$package "
  cmp -s "$runtime/Esquemas/vm60/PLS/$package/nfe_v4.00.xsd" "$corpus/schemas/$package/nfe_v4.00.xsd"
  [[ $package != pl_010c ]] || expect "$(readlink "$runtime/Esquemas/epec")" vm60/PLS/pl_010c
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

# What is no package fails, and installs nothing: XSDs that nothing names are not guessed at.
mkdir -p nothing/docs
zip_of esquemas-soltos.zip pl_010c
rm -rf runtime
for what in nothing missing.zip esquemas-soltos.zip; do
  if (install "$what") 2>/dev/null; then fail "$what was taken for a package"; fi
done
touch missing.zip
if (install missing.zip) 2>/dev/null; then fail "an empty file was taken for a zip"; fi
[[ -z $(cd "$runtime" 2>/dev/null && ls -d Esquemas/vm*/PLS/* 2>/dev/null) ]] || fail "a failure installed a package"
