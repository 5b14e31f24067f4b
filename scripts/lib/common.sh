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

# install_listed_packages GROUP...: installs the missing packages of those groups of scripts/packages.txt.
install_listed_packages() {
  local packages
  mapfile -t packages < <(awk -v groups=" $* " '
    /^\[.*\]$/ { group = substr($0, 2, length($0) - 2); next }
    /^(#|$)/ { next }
    index(groups, " " group " ") { print }' scripts/packages.txt)
  install_packages "${packages[@]}"
}

# job_cap: how many jobs a step may run at once, CMAKE_BUILD_PARALLEL_LEVEL when it is set, or else every core.
job_cap() { echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"; }

# build PRESET [CMAKE OPTION...]
build() {
  progress "building ($1)"
  cmake --preset "$@" --log-level=WARNING >/dev/null
  cmake --build "build/$1" --parallel "$(job_cap)" >&2
}

# use_scratch_folder: makes $scratch, a folder of the script's own, the temporary folder of all that it starts, and
# removes it when the script ends, however it ends: a watcher outside the script removes it after a SIGKILL too. The
# database server of an installation that was made there ends when the folder goes; the script waits for that.
use_scratch_folder() {
  scratch=$(mktemp -d)
  export TMPDIR=$scratch
  remove_when_killed "$scratch"
  trap remove_scratch_folder EXIT
}

# remove_when_killed FOLDER: a watcher, outside the script's process group, removes FOLDER once the script is gone.
remove_when_killed() {
  setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; rm -rf "$2"' watcher "$$" "$1" \
    </dev/null >/dev/null 2>&1 &
}

remove_scratch_folder() {
  local waited=0
  # A server may still be writing into its folder while it is removed.
  rm -rf "$scratch" 2>/dev/null || rm -rf "$scratch" 2>/dev/null || true
  while pgrep -f "kestrum-database-server $scratch/" >/dev/null && ((waited < 200)); do
    sleep 0.1
    waited=$((waited + 1))
  done
}

# in_own_group COMMAND...: runs COMMAND in a process group of its own, and ends that group when a signal ends the
# script, which a foreground command would keep waiting until it ended by itself. A script killed outright ends
# COMMAND too, though not what COMMAND started.
in_own_group() {
  local child status=0
  # Without job control a background command leads no group, so setsid makes it a leader without a fork.
  setsid setpriv --pdeathsig TERM -- "$@" <&0 &
  child=$!
  trap 'kill -TERM -- "-$child" 2>/dev/null; exit 130' INT
  trap 'kill -TERM -- "-$child" 2>/dev/null; exit 143' TERM
  trap 'kill -TERM -- "-$child" 2>/dev/null; exit 129' HUP
  wait "$child" || status=$?
  trap - INT TERM HUP
  return "$status"
}
