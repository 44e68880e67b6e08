// The default backend analytics client: every call becomes one line of the call log.
#include "core/backend_analytics_client.h"

#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/analytics_call_log.h"

namespace Corvantis::Core {

// Turns each analytics call into one JSON object and appends it to the shared call log, keeping
// nothing between calls. An event carries its parameters as an array, so their order and repeated
// names survive; a user property is a plain name and value.
void RecordingBackendAnalyticsClient::LogEvent(std::string_view name,
                                               std::span<const AnalyticsParameter> parameters) {
  nlohmann::json list = nlohmann::json::array();
  for (const AnalyticsParameter& parameter : parameters) {
    nlohmann::json value;  // null: no value
    std::visit(
        [&value](const auto& v) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) value = v;
        },
        parameter.value);
    // Pairs that start with a string make nlohmann build an object here, not an array of arrays.
    list.push_back({{"name", parameter.name}, {"value", std::move(value)}});
  }
  AnalyticsCallLog::Append(
      {{"client", "backend"}, {"call", "LogEvent"}, {"name", name}, {"parameters", list}});
}

void RecordingBackendAnalyticsClient::SetUserProperty(std::string_view name,
                                                      std::string_view value) {
  AnalyticsCallLog::Append(
      {{"client", "backend"}, {"call", "SetUserProperty"}, {"name", name}, {"value", value}});
}

}  // namespace Corvantis::Core
