// BackendAnalyticsClient: what the analytics facade asks of the mobile backend's analytics
// (named events with named parameters, user properties), and the default client, which records
// every call in the analytics call log.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace Corvantis::Core {

/// One named event parameter: a text, a 64-bit integer, a double, or no value at all (an extra
/// parameter whose value callback is missing).
struct AnalyticsParameter {
  using Value = std::variant<std::monostate, std::string, std::int64_t, double>;

  std::string name;
  Value value;

  friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

class BackendAnalyticsClient {
 public:
  virtual ~BackendAnalyticsClient() = default;

  virtual void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
};

/// Records each call as one line of the analytics call log (client "backend"); a parameter
/// without value is written as null.
class RecordingBackendAnalyticsClient final : public BackendAnalyticsClient {
 public:
  void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
};

}  // namespace Corvantis::Core
