// Compiled into every program of an AddressSanitizer build, since the sanitizer looks for these hooks in the
// executable. They are strong: clang links its runtime statically, with weak definitions of its own that would
// otherwise win.

extern "C" const char* __lsan_default_suppressions() {
  return
      // fontconfig links the parts of a font pattern by offsets, not pointers, so the patterns in its and pango's
      // caches look lost. Objects of pango and cairo are allocated elsewhere, and a leak of one still shows.
      "leak:libfontconfig.so\n"
      // Firebird opens character-set converters, its own and ICU's, once per process and never closes them.
      "leak:libfbclient.so\n"
      "leak:libEngine12.so\n"
      "leak:libicuuc.so\n"
      "leak:libicui18n.so\n";
}

// The runtime's hook on __tls_get_addr takes a thread-local block that lands 16 bytes past a page for a header that
// glibc has not written since 2.25, and reads a bogus range from the words before it: the leak checker's tracer then
// dies ("Tracer caught signal 11"), failing a program that leaked nothing. Without the hook nothing is lost: with or
// without it, this runtime takes no pointer held in such a block for a reference.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0:intercept_tls_get_addr=0"; }
