// ThreadSanitizer cannot see the synchronisation inside libraries that are not built with it, so their own memory
// accesses between threads read as races: Firebird's atomics, and the worker threads of Debian's compiled cpp-httplib
// under the loopback servers. Races in our code, and in our calls into them, are still reported.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libEngine12.so\n"
         "called_from_lib:libfbclient.so\n"
         "called_from_lib:libcpp-httplib.so\n";
}
