// MobileBackend: the mobile backend SDK's dependency check, which answers asynchronously with a
// status, and the default client that records the call and answers "available" from a worker.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Corvantis::Core {

/// The check's outcome; only Available is success.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};

/// "Available", "UnavailableDisabled", ...
[[nodiscard]] const char* DependencyStatusName(DependencyStatus status);

class MobileBackend {
 public:
  virtual ~MobileBackend() = default;

  /// Starts the dependency check. `onComplete` is called exactly once, on any thread, possibly
  /// long after the caller stopped waiting: it must only touch state it shares ownership of.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) = 0;
};

/// Records {"sdk": "backend", "call": "CheckAndFixDependenciesAsync"} and completes with
/// Available on a worker thread. The destructor waits for its workers.
class RecordingMobileBackend final : public MobileBackend {
 public:
  RecordingMobileBackend() = default;
  ~RecordingMobileBackend() override;
  RecordingMobileBackend(const RecordingMobileBackend&) = delete;
  RecordingMobileBackend& operator=(const RecordingMobileBackend&) = delete;

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) override;

 private:
  std::mutex _mutex;
  std::vector<std::thread> _workers;
};

}  // namespace Corvantis::Core
