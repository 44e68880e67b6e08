// The recording social-platform client.
#include "core/sdk/social_platform.h"

#include <nlohmann/json.hpp>

#include "core/sdk/sdk_call_log.h"

namespace Corvantis::Core {

// Logs each social SDK call through SdkCallLog and sends nothing; Init sets its flag before
// running the callback, so code in there already sees IsInitialized() as true.
void RecordingSocialPlatform::Init(std::function<void()> onInitComplete) {
  SdkCallLog::Append("social", "Init");
  _initialized = true;
  if (onInitComplete) onInitComplete();
}

void RecordingSocialPlatform::ActivateApp() { SdkCallLog::Append("social", "ActivateApp"); }

void RecordingSocialPlatform::SetAdvertiserTrackingEnabled(bool enabled) {
  SdkCallLog::Append("social", "SetAdvertiserTrackingEnabled", {{"enabled", enabled}});
}

// Recorded even before Init: checking IsInitialized() is left to the caller.
void RecordingSocialPlatform::LogAppEvent(std::string_view eventName) {
  SdkCallLog::Append("social", "LogAppEvent", {{"name", eventName}});
}

}  // namespace Corvantis::Core
