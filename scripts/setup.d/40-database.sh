# A server that is away must not keep the command from being built, nor the settings from being corrected.
"$runtime/kestrum-database" || progress "a database is not ready; run $runtime/kestrum-database once it can be"
