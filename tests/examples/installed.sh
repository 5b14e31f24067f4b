#!/usr/bin/env bash
# installed.sh CMAKE SOURCE BUILD: installs the library, builds the examples against that alone, and prints a DANFE.
set -euo pipefail
cmake=$1 source=$2 build=$3

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"

# The move shows that the package names no absolute path, and the copy that the examples need nothing beside them.
"$cmake" --install "$build" --prefix "$folder/first" >/dev/null
mv first prefix
cp -r "$source/examples" examples
"$cmake" -S examples -B programs -DCMAKE_PREFIX_PATH="$folder/prefix"
"$cmake" --build programs

ln -s "$build/stage/Templates" programs/Templates
programs/danfe examples/nota-autorizada.xml danfe.pdf
pdftotext danfe.pdf - | grep 'CHAVE DE ACESSO'
