# Its rules come from the database, which may be away.
"$runtime/kestrum-control" || progress "the control's local mode is not ready; run $runtime/kestrum-control once it can be"
