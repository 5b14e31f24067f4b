// Compiled into every program of a ThreadSanitizer build, since the sanitizer looks for this hook in the executable.
// It is strong, to win over a weak definition in a runtime that is linked statically.

extern "C" const char* __tsan_default_suppressions() {
  return
      // The synchronisation inside libraries that are not built with the sanitizer is invisible to it, so their own
      // memory accesses between threads read as races. Races in our code, and in our calls into them, still show.
      // Firebird's atomics:
      "called_from_lib:libEngine12.so\n"
      "called_from_lib:libfbclient.so\n"
      // the worker threads of Debian's compiled cpp-httplib, under the loopback servers of the tests:
      "called_from_lib:libcpp-httplib.so\n";
}
