// The headless driver feeds its scripted input to the world it drives.
#include "engine/headless_driver.h"

namespace engine {

HeadlessDriver::HeadlessDriver(World& world, double step)
    : _world(&world), _step(step > 0.0 ? step : DEFAULT_STEP) {
  _world->SetInputSource(&_input);
}

HeadlessDriver::~HeadlessDriver() { _world->SetInputSource(nullptr); }

}  // namespace engine
