// ProductAnalyticsClient: what the analytics facade asks of the product-analytics service
// (progression, design, resource and advertising events, a custom dimension, named timers),
// and the default client, which records every call in the analytics call log.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Corvantis::Core {

class ProductAnalyticsClient {
 public:
  enum class ProgressionStatus { Start, Complete, Fail };
  enum class ResourceFlowType { Source, Sink };
  enum class AdAction { Clicked, Show, FailedShow, RewardReceived };
  enum class AdType { RewardedVideo, Interstitial, Banner };
  enum class AdError { Unknown, Offline, NoFill, InternalError, InvalidRequest, UnableToPrecache };

  virtual ~ProductAnalyticsClient() = default;

  /// The build number sent with every event.
  virtual void SetBuild(std::string_view build) = 0;
  virtual void Initialize() = 0;
  /// `progression02` empty: one progression level only; no score when `score` is empty.
  virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                   std::string_view progression02, std::optional<int> score) = 0;
  /// A colon-separated event id, e.g. "Tutorial:Level01:Start".
  virtual void AddDesignEvent(std::string_view eventId) = 0;
  virtual void AddResourceEvent(ResourceFlowType flow, std::string_view currency, int amount,
                                std::string_view itemType, std::string_view itemId) = 0;
  /// `error` only with FailedShow; `durationMs` only for a timed showing.
  virtual void AddAdEvent(AdAction action, AdType type, std::string_view sdkName,
                          std::string_view placement, std::optional<AdError> error,
                          std::optional<std::int64_t> durationMs) = 0;
  virtual void SetCustomDimension01(std::string_view value) = 0;
  virtual void StartTimer(std::string_view key) = 0;
  virtual void PauseTimer(std::string_view key) = 0;
  virtual void ResumeTimer(std::string_view key) = 0;
  /// Ends the timer and returns the milliseconds it ran (paused spans excluded); 0 for a
  /// timer that was never started.
  virtual std::int64_t StopTimer(std::string_view key) = 0;
};

[[nodiscard]] const char* ToString(ProductAnalyticsClient::ProgressionStatus status);
[[nodiscard]] const char* ToString(ProductAnalyticsClient::ResourceFlowType flow);
[[nodiscard]] const char* ToString(ProductAnalyticsClient::AdAction action);
[[nodiscard]] const char* ToString(ProductAnalyticsClient::AdType type);
[[nodiscard]] const char* ToString(ProductAnalyticsClient::AdError error);

/// Records each call as one line of the analytics call log (client "product") and keeps the
/// timers itself, on the monotonic clock.
class RecordingProductAnalyticsClient final : public ProductAnalyticsClient {
 public:
  void SetBuild(std::string_view build) override;
  void Initialize() override;
  void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                           std::string_view progression02, std::optional<int> score) override;
  void AddDesignEvent(std::string_view eventId) override;
  void AddResourceEvent(ResourceFlowType flow, std::string_view currency, int amount,
                        std::string_view itemType, std::string_view itemId) override;
  void AddAdEvent(AdAction action, AdType type, std::string_view sdkName,
                  std::string_view placement, std::optional<AdError> error,
                  std::optional<std::int64_t> durationMs) override;
  void SetCustomDimension01(std::string_view value) override;
  void StartTimer(std::string_view key) override;
  void PauseTimer(std::string_view key) override;
  void ResumeTimer(std::string_view key) override;
  std::int64_t StopTimer(std::string_view key) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Timer {
    Clock::duration accumulated{};
    std::optional<Clock::time_point> runningSince;
  };
  std::map<std::string, Timer, std::less<>> _timers;
};

}  // namespace Corvantis::Core
