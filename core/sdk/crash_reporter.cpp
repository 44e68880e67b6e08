// The recording crash reporter.
#include "core/sdk/crash_reporter.h"

#include <nlohmann/json.hpp>

#include "core/sdk/sdk_call_log.h"

namespace Corvantis::Core {

void RecordingCrashReporter::Log(std::string_view message) {
  SdkCallLog::Append("crash", "Log", {{"message", message}});
}

}  // namespace Corvantis::Core
