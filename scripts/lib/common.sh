# Shared by the scripts. Sourcing it moves to the repository's root.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runtime=$root/runtime
cd "$root"

progress() { echo "kestrum: $*" >&2; }

fail() {
  progress "$*"
  exit 2
}

# install_packages NAME...: installs the Debian packages that are missing.
install_packages() {
  local package missing=() as_root=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  if ((EUID)); then
    command -v sudo >/dev/null || fail "ask an administrator to install: ${missing[*]}"
    as_root=(sudo)
  fi
  progress "installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq >&2
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -qq --no-install-recommends "${missing[@]}" >&2
}

install_listed_packages() {
  local packages
  mapfile -t packages < <(grep -vE '^(#|$)' scripts/packages.txt)
  install_packages "${packages[@]}"
}

# build PRESET [CMAKE OPTION...]
build() {
  progress "building ($1)"
  cmake --preset "$@" --log-level=WARNING >/dev/null
  cmake --build "build/$1" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >&2
}
