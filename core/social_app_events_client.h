// SocialAppEventsClient: what the analytics facade asks of the social-platform SDK (whether it
// is initialised, which gates some events, and named app events), and the default client.
#pragma once

#include <string_view>

namespace Corvantis::Core {

class SocialAppEventsClient {
 public:
  virtual ~SocialAppEventsClient() = default;

  [[nodiscard]] virtual bool IsInitialized() const = 0;
  virtual void LogAppEvent(std::string_view name) = 0;
};

/// Records each app event as one line of the analytics call log (client "social").
class RecordingSocialAppEventsClient final : public SocialAppEventsClient {
 public:
  [[nodiscard]] bool IsInitialized() const override;
  void LogAppEvent(std::string_view name) override;
};

}  // namespace Corvantis::Core
