#!/usr/bin/env bash
# first-command.sh SOURCE: on a machine that has none of the packages, the README's first command asks the package
# manager for what building and running take, and for nothing that only the tests, the style check or the benchmarks
# take; scripts/test asks for those too. Stand-ins play dpkg-query, which finds nothing installed, and apt-get, which
# notes what it is asked and refuses to install it, so that each command ends at its packages.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/kestrum"
cp -r "$source/scripts" "$work/kestrum/scripts"

cat >"$work/bin/apt-get" <<PROGRAM
#!/usr/bin/env bash
echo "\$*" >>"$work/calls"
[[ " \$* " != *" install "* ]] || { echo "E: Unable to locate package" >&2; exit 100; }
PROGRAM
printf '#!/usr/bin/env bash\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*

fault() {
  echo "$*" >&2
  cat "$work/calls" >&2
  exit 1
}

# asked COMMAND...: the packages that COMMAND asks apt-get to install, one a line.
asked() {
  rm -f "$work/calls"
  local status=0
  (cd "$work/kestrum" && PATH=$work/bin:$PATH "$@" >/dev/null 2>&1) || status=$?
  ((status != 0)) || fault "$* went on past the packages that it could not install"
  grep -E '(^| )install ' "$work/calls" | tr ' ' '\n' | grep -vE '^(-.*|install)?$' || true
}

first=$(asked scripts/kestrum validar examples/nota.xml)
for package in g++ cmake libxml2-dev libxmlsec1-dev firebird3.0-server-core fonts-liberation; do
  grep -qxF "$package" <<<"$first" || fault "the first command did not ask for $package"
done
only_for_tests=(chromium clang clang-format clang-tidy libbenchmark-dev libclang-rt-14-dev libcpp-httplib-dev
  libgmock-dev libgtest-dev libxml2-utils poppler-utils python3-aiosmtpd python3-xmlschema time xmlsec1 zbar-tools zip)
for package in "${only_for_tests[@]}"; do
  if grep -qxF "$package" <<<"$first"; then fault "the first command asked for $package, which only tests need"; fi
done

tests=$(asked scripts/test)
for package in g++ "${only_for_tests[@]}"; do
  grep -qxF "$package" <<<"$tests" || fault "scripts/test did not ask for $package"
done
