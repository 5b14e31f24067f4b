#!/usr/bin/env bash
# packages.sh SOURCE: set-up installs a missing package while other programs hold the package manager's locks for a
# while, first that of its lists and then dpkg's, and says that it waits. A stand-in plays apt-get.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Each stand-in fails while its file of refusals still holds lines, taking one away each time.
refusals() { printf '%s\n' "${@:2}" >"$work/$1"; }
refusals update lists
refusals install dpkg dpkg
cat >"$work/bin/apt-get" <<PROGRAM
#!/usr/bin/env bash
for verb; do [[ \$verb == -* ]] || break; done
echo "\$verb \$*" >>"$work/calls"
refused=\$(head -n1 "$work/\$verb")
if [[ -n \$refused ]]; then
  sed -i 1d "$work/\$verb"
  [[ \$refused == lists ]] && lock=/var/lib/apt/lists/lock || lock=/var/lib/dpkg/lock-frontend
  echo "E: Could not get lock \$lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
PROGRAM
printf '#!/usr/bin/env bash\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*

set +e
log=$(PATH=$work/bin:$PATH bash -c 'source "$1/scripts/lib/common.sh" && install_packages a-missing-package' - "$source" 2>&1)
status=$?
set -e

fault() {
  echo "$*" >&2
  echo "$log" >&2
  exit 1
}
((status == 0)) || fault "set-up failed ($status)"
[[ $(grep -c 'waiting for the package manager' <<<"$log") == 2 ]] || fault "set-up did not say once for each lock that it waits"
grep -q 'held by process 4242' <<<"$log" || fault "set-up did not name the lock"
[[ $(grep -c '^update' "$work/calls") == 2 && $(grep -c '^install .*a-missing-package' "$work/calls") == 3 ]] ||
  fault "apt-get was not run again until it could: $(cat "$work/calls")"
