// The default social-platform app events client.
#include "core/social_app_events_client.h"

#include <nlohmann/json.hpp>

#include "core/analytics_call_log.h"

namespace Corvantis::Core {

// Reports itself as initialised from the start, so events gated on that go through, and turns each
// named event into one call-log entry.
bool RecordingSocialAppEventsClient::IsInitialized() const { return true; }

void RecordingSocialAppEventsClient::LogAppEvent(std::string_view name) {
  AnalyticsCallLog::Append({{"client", "social"}, {"call", "LogAppEvent"}, {"name", name}});
}

}  // namespace Corvantis::Core
