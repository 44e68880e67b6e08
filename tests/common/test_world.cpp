/*
 * Builds a test's world in steps: devices first, then settings that point at the temporary data
 * folder, then the driver, which takes the finished world.
 */
#include "common/test_world.h"

#include "common/headless_devices.h"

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
