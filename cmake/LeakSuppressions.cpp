// Linked into every program of an AddressSanitizer build, since the sanitizer looks for these hooks in the executable.
//
// fontconfig links the parts of a font pattern by offsets, not pointers, so LeakSanitizer takes the patterns in its
// and pango's caches for lost. Objects of pango and cairo are allocated elsewhere, and a leak of one still shows.

extern "C" [[gnu::weak]] const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" [[gnu::weak]] const char* __lsan_default_options() { return "print_suppressions=0"; }
