// Leaks LeakSanitizer must not count in the fuzz targets and their replays: fontconfig's caches
// (as in every test binary) and the distribution's stb_vorbis, which leaks a block when opening
// a damaged stream fails inside its setup. Unused in a build without the sanitizer.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libstb.so\n";
}
