// A world for one test: its own data folder, the headless screen, a headless driver, and the
// headless devices unless the user chose others (common/headless_devices.h).
#pragma once

#include <memory>

#include "common/temp_dir.h"
#include "engine/headless_driver.h"
#include "engine/world.h"

namespace test {

struct TestWorld {
  explicit TestWorld(double step = engine::HeadlessDriver::DEFAULT_STEP,
                     std::filesystem::path assets = {});

  TempDir dataDir;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::HeadlessDriver> driver;

  engine::World& operator*() { return *world; }
  engine::World* operator->() { return world.get(); }
};

}  // namespace test
