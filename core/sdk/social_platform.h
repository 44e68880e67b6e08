// SocialPlatform: what the game asks of the social-platform SDK (initialise, the activate-app
// event, the advertiser-tracking switch, named app events), and the default client that records
// each call in sdk-calls.jsonl instead of sending it.
#pragma once

#include <functional>
#include <string_view>

namespace Corvantis::Core {

class SocialPlatform {
 public:
  virtual ~SocialPlatform() = default;

  /// True once Init has completed. Analytics reads it (through Sdks::Social()) to gate events.
  [[nodiscard]] virtual bool IsInitialized() const = 0;
  /// Initialises the SDK; `onInitComplete` is called exactly once, on the main thread, when it
  /// is done (possibly before Init returns).
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
  virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
  virtual void LogAppEvent(std::string_view eventName) = 0;
};

/// Records every call as {"sdk": "social", "call": ..., "args": ...}; Init completes at once.
class RecordingSocialPlatform final : public SocialPlatform {
 public:
  [[nodiscard]] bool IsInitialized() const override { return _initialized; }
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;
  void SetAdvertiserTrackingEnabled(bool enabled) override;
  void LogAppEvent(std::string_view eventName) override;

 private:
  bool _initialized = false;
};

}  // namespace Corvantis::Core
