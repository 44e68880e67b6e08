// The recording mobile backend client.
#include "core/sdk/mobile_backend.h"

#include <utility>

#include "core/sdk/sdk_call_log.h"

namespace Corvantis::Core {

// Answers the dependency check without an SDK: the call is logged, then a new thread reports
// Available. Threads pile up in _workers under _mutex until the destructor joins them.
const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value that matches no enumerator, such as a cast integer.
  return "UnavailableOther";
}

RecordingMobileBackend::~RecordingMobileBackend() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(_mutex);
    // Taken out under the lock but joined after it is released, so no worker is waited for while
    // _mutex is held.
    workers.swap(_workers);
  }
  for (std::thread& worker : workers) worker.join();
}

void RecordingMobileBackend::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> onComplete) {
  SdkCallLog::Append("backend", "CheckAndFixDependenciesAsync");
  std::lock_guard lock(_mutex);
  _workers.emplace_back([done = std::move(onComplete)] {
    // Calling an empty function would throw, and an exception leaving a thread ends the process.
    if (done) done(DependencyStatus::Available);
  });
}

}  // namespace Corvantis::Core
