// Leaks LeakSanitizer must not count, built into every test binary so that a sanitized binary
// run by hand or by bare ctest, without the preset's LSAN_OPTIONS, judges leaks the same way
// (the preset reads the same list from cmake/lsan.supp): fontconfig keeps its caches for the
// life of the process. Unused in a build without the sanitizer.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
