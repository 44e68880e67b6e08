// Built into the test binaries that draw through Mesa: LeakSanitizer cannot tell Mesa's leaks
// in libraries unloaded at exit from ours, so leak checking is off by default there, also when
// the binary is run by hand. An ASAN_OPTIONS the user sets still wins. The other checks stay.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
