#include "common/test_world.h"

#include "common/headless_devices.h"

// Leaks LeakSanitizer must not count, for a sanitized test binary run without the preset's
// LSAN_OPTIONS (the preset reads the same list from cmake/lsan.supp): fontconfig keeps its
// caches for the life of the process. Every binary that makes a test world carries it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace test {

TestWorld::TestWorld(double step, std::filesystem::path assets) {
  UseHeadlessDevices();
  engine::WorldSettings settings;
  settings.application.persistentDataPath = dataDir.Path();
  settings.assetsPath = std::move(assets);
  world = std::make_unique<engine::World>(std::move(settings));
  driver = std::make_unique<engine::HeadlessDriver>(*world, step);
}

}  // namespace test
