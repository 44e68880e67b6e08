// Analytics: the static facade that turns the application's moments (first open, level start
// and end, coins, upgrades, advertising, shop visits, tutorial steps, notifications) into events
// with fixed names and formats for the product-analytics, backend and social-platform clients.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/backend_analytics_client.h"
#include "core/product_analytics_client.h"
#include "engine/delegate.h"

namespace Corvantis::Core {

struct AnalyticsTestAccess;

/// Backend events marked gated below are sent only while the social-platform SDK
/// (Sdks::Social()) reports itself initialised; product-analytics events and the other backend
/// events always go out. App events go to that SDK too. The product-analytics and backend
/// clients are recording defaults until one is installed. Main thread only.
class Analytics {
 public:
  /// The current value of an extra parameter.
  using ParamAction = engine::Delegate<std::string()>;

  /// Backend parameter names, sent by member name.
  enum class FB_PARAM : std::int32_t {
    NONE = 0, level_name = 1, success = 2, timespent = 3, Virtual_currency_name = 4, value = 5,
    item_name = 6, is_first = 7, placement = 8, action = 9, ad_format = 10, ad_platform = 11,
    ad_source = 12, ad_unit_name = 13, currency = 14, skill_name = 15, skill_level = 16,
    best_score = 17, fail = 18, level_type = 19, placementid = 20, click_count = 21,
  };
  /// Backend event names, sent by member name.
  enum class FB_EVENT : std::int32_t {
    NONE = 0, level_end = 1, level_start = 2, tutorial_complete = 3, spend_virtual_currency = 4,
    earn_virtual_currency = 5, ad_rewarded = 6, ad_interstitial = 7, visit_shop = 8,
    ad_impression = 9, skill_upgrade = 10, prompt_ratings = 11, notification = 12, ad_open = 13,
  };
  enum class Ad_Action : std::int32_t {
    none = 0, prompt = 1, start = 2, shown = 3, dismissed = 4, close = 5, rewarded = 6,
  };
  enum class Event_Action : std::int32_t { none = 0, prompt = 1, accept = 2, deny = 3 };
  enum class Noti_Placement : std::int32_t { none = 0, ios = 1, option = 2 };
  enum class Custom_Category : std::int32_t { Tutorial = 0, Normal = 1 };
  enum class Custom_SubCategory : std::int32_t {
    Firstopen = 0, Firstline = 1, Level01 = 2, Level02 = 3, Level03 = 4, Level04 = 5,
    Level05 = 6, Level06 = 7, Shade01 = 8, Newunlock01 = 9, Newunlock02 = 10, Newunlock03 = 11,
    VisitShop01 = 12, VisitShop02 = 13, Upgrade = 14,
  };
  enum class Custom_OutCome : std::int32_t { Start = 0, End = 1, Open = 2, Buy = 3 };

  /// Progression prefix offered to callers.
  static constexpr std::string_view PROGRESSION_EVENT = "level";
  /// The advertising SDK named by every advertising event.
  static constexpr std::string_view SDK_NAME = "ironsource";
  /// Preference holding the version recorded as new (text).
  static constexpr std::string_view PREF_VERSION = "C_V";
  /// Preferences set to 1 once the first-open and first-tap events went out.
  static constexpr std::string_view PREF_FIRST_OPEN = "Firstopen";
  static constexpr std::string_view PREF_FIRST_TAP = "f_first_tap";

  Analytics() = delete;

  /// The member's name as sent; the decimal value for a value outside the enumeration.
  [[nodiscard]] static std::string Name(FB_PARAM value);
  [[nodiscard]] static std::string Name(FB_EVENT value);
  [[nodiscard]] static std::string Name(Ad_Action value);
  [[nodiscard]] static std::string Name(Event_Action value);
  [[nodiscard]] static std::string Name(Noti_Placement value);
  [[nodiscard]] static std::string Name(Custom_Category value);
  [[nodiscard]] static std::string Name(Custom_SubCategory value);
  [[nodiscard]] static std::string Name(Custom_OutCome value);

  /// Installs a client; none puts the recording default back.
  static void SetProductAnalyticsClient(std::shared_ptr<ProductAnalyticsClient> client);
  static void SetBackendAnalyticsClient(std::shared_ptr<BackendAnalyticsClient> client);

  // --- Set-up and helpers ---------------------------------------------------------------------

  /// Gives the product-analytics client the application's version as its build and
  /// initialises it, sends the first-open event once per installation, then sets custom
  /// dimension 1: "NEW" (and "C_V" = the version) while the version equals "C_V" (the current
  /// version when unset), "OLD" (leaving "C_V") once it differs.
  static void Init();
  /// Sets the backend user property while the social SDK is initialised; in every case
  /// keeps key → value for the parameter tails (replacing an earlier value in its place).
  static void SetUserProperty(std::string_view key, std::string_view value);
  /// Keeps key → action for the parameter tails (replacing an earlier one in its place).
  static void RegistParamAction(std::string_view key, ParamAction action);
  /// Backend event without parameters (ungated).
  static void LogFirebase(std::string_view eventName);
  /// Backend event with one text parameter and the extras; gated.
  static void LogFirebase(std::string_view eventName, FB_PARAM param, std::string_view value);
  /// The integer preference named eventName is 1. Names of preferences that other parts of
  /// the program own (the stage keys, the mute keys, "sa_l", "C_V") are refused with a warning
  /// and read as false.
  [[nodiscard]] static bool IsSendedEvent(std::string_view eventName);
  /// Sets the integer preference named eventName to 1; the names IsSendedEvent refuses are
  /// refused with a warning and left alone.
  static void SetSendedEvent(std::string_view eventName);
  /// True for a preference name that analytics must not write (see IsSendedEvent).
  [[nodiscard]] static bool IsReservedPreferenceKey(std::string_view key);
  /// Pauses (true) or resumes (false) the product-analytics timer named placement.
  static void OnApplicationPause(bool pauseStatus, std::string_view placement);

  // --- Events ---------------------------------------------------------------------------------

  static void Event_Start(std::string_view progression, int stage, int item_name = -1,
                          int level_type = 0);
  static void Event_StartV2(std::string_view progression, int day, int theme, int step,
                            std::string_view stepName, int item_name = -1, int level_type = 0);
  /// playTime 0: the time since the last start, in seconds.
  static void Event_Complete(std::string_view progression, int stage, int success,
                             float playTime = 0.0f, int fail = -1, int level_type = 0,
                             int click_count = 0);
  static void Event_CompleteV2(std::string_view progression, int day, int theme, int step,
                               std::string_view stepName, int success, bool isDayComplete,
                               float playTime = 0.0f, int fail = -1, int level_type = 0);
  static void Event_Fail(std::string_view progression, int stage, int score);
  static void Event_Normal_Funnel(Custom_SubCategory sub_category, Custom_OutCome outCome);
  static void Event_Tutorial_Funnel(Custom_SubCategory sub_category, Custom_OutCome outCome);
  static void EVENT_Custom(Custom_Category category, Custom_SubCategory sub_category,
                           Custom_OutCome outcome);
  static void EVENT_Custom(Custom_Category category, std::string_view sub_category,
                           Custom_OutCome outcome);
  static void Event_Upgrade(std::string_view name, int level);
  static void Event_GetCoin(std::string_view currency, int amount, std::string_view itemType,
                            std::string_view placement);
  static void Event_UseCoin(std::string_view currency, int amount, std::string_view itemType,
                            std::string_view placement);
  /// Once per installation ("f_first_tap"): the first-open design event and the backend event
  /// "f_first_tap".
  static void EVENT_FirstTap();
  static void EVENT_VisitShop();
  static void EVENT_VisitShop01();
  static void EVENT_VisitShop02();
  static void EVENT_VisitUpgrade();
  static void EVENT_BuyShop01();
  static void EVENT_BuyShop02();
  static void EVENT_BuyUpgrade();
  /// Steps 1 to 3 only.
  static void EVENT_NewUnlock(int step);
  static void EVENT_StartShade(int order);
  static void EVENT_EndShade(int order);
  static void EVENT_MobileNotification(Event_Action action, Noti_Placement placement);
  static void EVENT_AdOpen(Ad_Action action, std::string_view placement);
  static void EVENT_AdInterstitial(Ad_Action action, std::string_view placement);
  static void EVENT_AdReward(Ad_Action action, std::string_view placement, bool isFirst);
  /// While the social SDK is initialised: app event "AdImpression", and
  /// "AdImpression_<count>" when the profile's impression count is 10, 20, … or 100.
  static void EVENT_AdImpression();

  // --- Advertising SDK callbacks --------------------------------------------------------------

  static void HandleRewardedAdFailedToLoad(int code);
  static void HandleRewardedAdOpening(std::string_view placement);
  /// Counts an impression in the profile (marked for the next save), then EVENT_AdImpression.
  static void HandleUserEarnedReward(std::string_view placement);
  static void HandleInterstitialOpened(std::string_view placement);
  static void HandleInterstitialFailedToLoad(int code);
  static void HandleInterstitialLeftApplication(std::string_view placement);
  static void HandleBannerFailedToLoad(int code);
  static void HandleBannerOpened();
  static void HandleAdClickedEvent(std::string_view adUnitId);
  static void HandleRewardedAdFailedToShow(std::string_view placement);
  static void HandleRewardedAdClosed(std::string_view placement);
  static void HandleInterstitialFailedToShow(std::string_view placement);

 private:
  friend struct AnalyticsTestAccess;

  /// The product-analytics error kind of an advertising SDK failure code.
  [[nodiscard]] static ProductAnalyticsClient::AdError getLatestAdError(int code);

  /// Once per installation ("Firstopen"): design event Tutorial:Firstopen:Start.
  static void EVENT_FirstOpen();
  // For AnalyticsTestAccess: the state of a fresh process (default clients, empty maps, codes
  // 0, the real clock) and a replacement clock.
  static void ResetState();
  static void SetNowFunction(std::function<std::chrono::system_clock::time_point()> now);
};

}  // namespace Corvantis::Core
