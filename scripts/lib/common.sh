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
  local package missing=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  ((EUID == 0)) || command -v sudo >/dev/null || fail "ask an administrator to install: ${missing[*]}"
  progress "installing ${missing[*]}"
  apt_get update -qq
  apt_get install -qq --no-install-recommends "${missing[@]}"
}

# apt_get ARGUMENT...: apt-get, as root, run again while another program holds one of the package manager's locks
# (another set-up, or the system's own updates), for up to ten minutes.
apt_get() {
  local as_root=() errors waited=0 status
  ((EUID == 0)) || as_root=(sudo)
  errors=$(mktemp)
  while true; do
    status=0
    "${as_root[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" >&2 || status=$?
    if ((status == 0)) || ! grep -q 'Could not get lock' "$errors" || ((waited >= 600)); then
      cat "$errors" >&2
      rm "$errors"
      return "$status"
    fi
    ((waited)) || progress "waiting for the package manager, which another program is using:" \
      "$(grep -m1 -o 'Could not get lock.*' "$errors")"
    sleep 2
    waited=$((waited + 2))
  done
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
