# The databases are served by the installation's own Firebird server, which its first user starts. Only its program is
# taken from the Debian package, which as installed would run a server for the whole machine; it is taken again when
# the engine that it loads changes version.
server=$runtime/firebird/bin/firebird
engine=$(dpkg-query -W -f='${Version}' firebird3.0-server-core)
if [[ ! -x $server || $(cat "$server.version" 2>/dev/null) != "$engine" ]]; then
  progress "fetching the database server"
  package=$(mktemp -d)
  trap 'rm -rf "$package"' EXIT
  if (cd "$package" && apt-get download -qq "firebird3.0-server=$engine" >/dev/null 2>&1); then
    dpkg -x "$package"/firebird3.0-server_*.deb "$package/files"
    mkdir -p "$(dirname "$server")"
    cp "$package/files/usr/sbin/firebird" "$server.new"
    mv "$server.new" "$server"
    echo "$engine" >"$server.version"
  else
    progress "could not fetch the package firebird3.0-server $engine; the databases wait for it"
  fi
fi
# A server that is away must not keep the command from being built, nor the settings from being corrected.
"$runtime/kestrum-database" || progress "a database is not ready; run $runtime/kestrum-database once it can be"
