// The facade's state lives in one struct behind a function, so it is made on first use and the
// tests can put it back to its starting values between cases.
#include "core/analytics.h"

#include <array>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/sdk/sdks.h"
#include "core/user.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/preferences.h"

namespace Corvantis::Core {
namespace {

using Clock = std::chrono::system_clock;
using Params = std::vector<AnalyticsParameter>;
using AdAction = ProductAnalyticsClient::AdAction;
using AdType = ProductAnalyticsClient::AdType;
using Progression = ProductAnalyticsClient::ProgressionStatus;

// Game moments come in through calls such as Event_Start or EVENT_AdReward and leave as product
// events, as backend events built from a parameter list, or as both. Many backend events wait for
// the social SDK to be initialized, while visit_shop, ad_open and ad_interstitial go out without
// that check. This state is what the calls share: the two clients, the clock, the play start that
// a level start sets and a level end reads, the last rewarded load error, and the extras and user
// properties copied into parameters.
struct AnalyticsState {
  std::shared_ptr<ProductAnalyticsClient> product;
  std::shared_ptr<BackendAnalyticsClient> backend;
  std::function<Clock::time_point()> now;  // empty: the real clock
  // Taken from the real clock when the state is made, so a level end with no start before it
  // measures from that moment.
  Clock::time_point playStartTime = Clock::now();
  int latestRewardedVideoError = 0;
  int latestInterstitialError = 0;  // nothing writes it: an interstitial failure reads as 0
  // Both keep insertion order; a key set again keeps its place.
  std::vector<std::pair<std::string, Analytics::ParamAction>> additionalParam;
  std::vector<std::pair<std::string, std::string>> userPropertyParam;
};

// ResetState assigns into this same object, so a reference taken from here stays valid across a
// reset.
AnalyticsState& State() {
  static AnalyticsState state;
  return state;
}

// Never fails for want of a client: when none is set, or a null one was passed to the setter, a
// recording client is made here and kept for later calls.
ProductAnalyticsClient& Product() {
  AnalyticsState& state = State();
  if (!state.product) state.product = std::make_shared<RecordingProductAnalyticsClient>();
  return *state.product;
}

// Falls back to a recording client in the same way as Product(). It does not look at SocialReady,
// so gating is up to each caller.
BackendAnalyticsClient& Backend() {
  AnalyticsState& state = State();
  if (!state.backend) state.backend = std::make_shared<RecordingBackendAnalyticsClient>();
  return *state.backend;
}

// Gated backend events go out only while this holds.
bool SocialReady() { return Sdks::Social().IsInitialized(); }

// Does not check SocialReady itself. EVENT_AdImpression and HandleAdClickedEvent do so before
// calling it.
void LogAppEvent(std::string_view name) { Sdks::SocialShared()->LogAppEvent(name); }

// Play times are measured through this function, so a clock set with SetNowFunction governs both
// ends of a level.
Clock::time_point Now() {
  const AnalyticsState& state = State();
  return state.now ? state.now() : Clock::now();
}

// Preferences that belong to the game, the audio service and the bootstrap, and the version
// record: a once-only flag written under one of these names would change their meaning.
constexpr std::array<std::string_view, 8> RESERVED_PREFERENCE_KEYS = {
    "last_stage", "money_mode_stage", "mining_mode_stage", "IsMuteBGM", "IsMuteSFX", "sa_l",
    "ReducedMotion", Analytics::PREF_VERSION,
};

// NameOf uses the enumerator's number as the index into these tables, so their order must follow
// the numbering of the enums. An entry put in the middle shifts the names after it, and with them
// the names sent to the analytics services.
constexpr std::array<std::string_view, 22> FB_PARAM_NAMES = {
    "NONE", "level_name", "success", "timespent", "Virtual_currency_name", "value",
    "item_name", "is_first", "placement", "action", "ad_format", "ad_platform", "ad_source",
    "ad_unit_name", "currency", "skill_name", "skill_level", "best_score", "fail", "level_type",
    "placementid", "click_count",
};
constexpr std::array<std::string_view, 14> FB_EVENT_NAMES = {
    "NONE", "level_end", "level_start", "tutorial_complete", "spend_virtual_currency",
    "earn_virtual_currency", "ad_rewarded", "ad_interstitial", "visit_shop", "ad_impression",
    "skill_upgrade", "prompt_ratings", "notification", "ad_open",
};
constexpr std::array<std::string_view, 7> AD_ACTION_NAMES = {
    "none", "prompt", "start", "shown", "dismissed", "close", "rewarded",
};
constexpr std::array<std::string_view, 4> EVENT_ACTION_NAMES = {"none", "prompt", "accept",
                                                                "deny"};
constexpr std::array<std::string_view, 3> NOTI_PLACEMENT_NAMES = {"none", "ios", "option"};
constexpr std::array<std::string_view, 2> CUSTOM_CATEGORY_NAMES = {"Tutorial", "Normal"};
// Level01 to Level06 and Newunlock01 to Newunlock03 must stay consecutive in the enum as well as
// here, because TutorialLevel and EVENT_NewUnlock reach them by adding to the first one.
constexpr std::array<std::string_view, 15> CUSTOM_SUB_CATEGORY_NAMES = {
    "Firstopen",   "Firstline",   "Level01",     "Level02",     "Level03",
    "Level04",     "Level05",     "Level06",     "Shade01",     "Newunlock01",
    "Newunlock02", "Newunlock03", "VisitShop01", "VisitShop02", "Upgrade",
};
constexpr std::array<std::string_view, 4> CUSTOM_OUTCOME_NAMES = {"Start", "End", "Open", "Buy"};

// A value outside the table comes back as its number in text: 25 against the 22 parameter names
// gives "25", and -1 gives "-1". An unknown enumerator thus still yields a name and never reads
// past the array.
template <class E, std::size_t N>
std::string NameOf(E value, const std::array<std::string_view, N>& names) {
  const auto index = static_cast<std::int32_t>(value);
  if (index >= 0 && static_cast<std::size_t>(index) < N) {
    return std::string(names[static_cast<std::size_t>(index)]);
  }
  return std::to_string(index);
}

// At least `digits` digits, zero-padded after the sign: Padded(7, 3) = "007", Padded(-5, 2) =
// "-05" (the {0:00} and D3 patterns).
std::string Padded(int value, std::size_t digits) {
  // Widened before the sign is dropped, because negating the smallest int would overflow.
  const long long wide = value;
  std::string text = std::to_string(wide < 0 ? -wide : wide);
  // Padding comes before the sign, so the minus does not count as a digit. Longer numbers are not
  // cut: Padded(1234, 3) is "1234".
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  if (wide < 0) text.insert(0, 1, '-');
  return text;
}

std::string ParamName(Analytics::FB_PARAM param) { return Analytics::Name(param); }

// The helper chosen fixes the type the backend receives. Numbers passed through AddText, such as
// level_name or success, are sent as text, so moving one to AddInteger changes the type of that
// parameter.
void AddText(Params& params, Analytics::FB_PARAM name, std::string value) {
  params.push_back({ParamName(name), std::move(value)});
}
void AddInteger(Params& params, Analytics::FB_PARAM name, std::int64_t value) {
  params.push_back({ParamName(name), value});
}
void AddFloating(Params& params, Analytics::FB_PARAM name, double value) {
  params.push_back({ParamName(name), value});
}

// Used alone by the level start and level end events, which carry the user properties but not the
// registered actions.
void AddProperties(Params& params) {
  for (const auto& [key, value] : State().userPropertyParam) params.push_back({key, value});
}

// The extras: one text per registered action (no value when the action is missing or its
// target is gone), then the user properties.
void AddExtras(Params& params) {
  // The actions run anew for each event, so their values are those at the time of sending. An
  // action must not register a new key while it runs, since that could move the list being walked
  // here.
  for (const auto& [key, action] : State().additionalParam) {
    AnalyticsParameter parameter{key, {}};
    if (action.IsAlive()) parameter.value = action();
    params.push_back(std::move(parameter));
  }
  AddProperties(params);
}

// Sends at once, whether or not the social SDK is ready. Callers that need the gate test it first.
void LogBackend(Analytics::FB_EVENT event, const Params& params = {}) {
  Backend().LogEvent(Analytics::Name(event), params);
}

// Joins the parts with colons, as in "Tutorial:Level01:Start". A sub-category that contains colons
// itself adds further levels, which DayFunnel relies on.
void Design(Analytics::Custom_Category category, std::string_view subCategory,
            Analytics::Custom_OutCome outcome) {
  Product().AddDesignEvent(
      fmt::format("{}:{}:{}", Analytics::Name(category), subCategory, Analytics::Name(outcome)));
}

// Tutorial:Level0N for stages 1 to 6.
std::optional<Analytics::Custom_SubCategory> TutorialLevel(int stage) {
  // The range check keeps the cast below on the six level entries. Without it, stage 7 would fall
  // on whatever follows Level06.
  if (stage < 1 || stage > 6) return std::nullopt;
  // Stage 3 gives Level01 + 3 - 1, which is Level03.
  return static_cast<Analytics::Custom_SubCategory>(
      static_cast<int>(Analytics::Custom_SubCategory::Level01) + stage - 1);
}

// Tutorial:Day<day>[:Step<step>_<stepName>]:<outcome>.
void DayFunnel(int day, int step, std::string_view stepName, Analytics::Custom_OutCome outcome) {
  std::string subCategory = fmt::format("Day{}", day);
  // Step 0 stands for the day as a whole: day 2, step 0, Start gives "Tutorial:Day2:Start", while
  // day 2, step 3 named "Cut", End gives "Tutorial:Day2:Step3_Cut:End".
  if (step != 0) subCategory += fmt::format(":Step{}_{}", step, stepName);
  Design(Analytics::Custom_Category::Tutorial, subCategory, outcome);
}

// A play time of exactly 0 means that the caller did not measure it, and the time since the last
// level start is used instead. A start at 10:00:00 and an end at 10:01:30 give 90 seconds. Any
// other value passes through unchanged.
double PlayTimeSeconds(float playTime) {
  if (playTime != 0.0f) return playTime;
  return std::chrono::duration<double>(Now() - State().playStartTime).count();
}

// Shared by both versions of the completion event. `levelName` is a stage number in one and a day
// number in the other, padded to three digits either way.
void AddLevelEndParams(Params& params, int levelName, int success, float playTime, int fail,
                       int level_type) {
  AddText(params, Analytics::FB_PARAM::level_name, Padded(levelName, 3));
  AddText(params, Analytics::FB_PARAM::success, std::to_string(success));
  AddFloating(params, Analytics::FB_PARAM::timespent, PlayTimeSeconds(playTime));
  // A negative count means "not given" and is left out, while 0 is sent as a real count. For
  // level_type below, 0 already counts as not given.
  if (fail >= 0) AddText(params, Analytics::FB_PARAM::fail, std::to_string(fail));
  if (level_type > 0) AddText(params, Analytics::FB_PARAM::level_type, std::to_string(level_type));
}

// An absent error or duration is passed on as such, so the client can tell "no duration" from a
// duration of 0.
void AdEvent(AdAction action, AdType type, std::string_view placement,
             std::optional<ProductAnalyticsClient::AdError> error = std::nullopt,
             std::optional<std::int64_t> durationMs = std::nullopt) {
  Product().AddAdEvent(action, type, Analytics::SDK_NAME, placement, error, durationMs);
}

void CoinEvent(ProductAnalyticsClient::ResourceFlowType flow, Analytics::FB_EVENT event,
               std::string_view currency, int amount, std::string_view itemType,
               std::string_view placement) {
  // The product client gets the flow before the gate, so it is recorded even while the social SDK
  // is not ready. itemType goes only there; the backend event has the currency under both
  // Virtual_currency_name and item_name.
  Product().AddResourceEvent(flow, currency, amount, itemType, placement);
  if (!SocialReady()) return;
  Params params;
  AddText(params, Analytics::FB_PARAM::placement, std::string(placement));
  AddText(params, Analytics::FB_PARAM::Virtual_currency_name, std::string(currency));
  AddText(params, Analytics::FB_PARAM::item_name, std::string(currency));
  AddInteger(params, Analytics::FB_PARAM::value, amount);
  AddExtras(params);
  LogBackend(event, params);
}

void CountImpression() {
  // Stops at the largest int instead of overflowing. It runs before EVENT_AdImpression, which
  // reads the count for its milestones.
  const int count = User::AdImpressionCount();
  // The setter marks the profile changed, so the next User::Save keeps the count.
  User::SetAdImpressionCount(count < std::numeric_limits<int>::max() ? count + 1 : count);
}

}  // namespace

std::string Analytics::Name(FB_PARAM value) { return NameOf(value, FB_PARAM_NAMES); }
std::string Analytics::Name(FB_EVENT value) { return NameOf(value, FB_EVENT_NAMES); }
std::string Analytics::Name(Ad_Action value) { return NameOf(value, AD_ACTION_NAMES); }
std::string Analytics::Name(Event_Action value) { return NameOf(value, EVENT_ACTION_NAMES); }
std::string Analytics::Name(Noti_Placement value) { return NameOf(value, NOTI_PLACEMENT_NAMES); }
std::string Analytics::Name(Custom_Category value) { return NameOf(value, CUSTOM_CATEGORY_NAMES); }
std::string Analytics::Name(Custom_SubCategory value) {
  return NameOf(value, CUSTOM_SUB_CATEGORY_NAMES);
}
std::string Analytics::Name(Custom_OutCome value) { return NameOf(value, CUSTOM_OUTCOME_NAMES); }

void Analytics::SetProductAnalyticsClient(std::shared_ptr<ProductAnalyticsClient> client) {
  State().product = std::move(client);
}
void Analytics::SetBackendAnalyticsClient(std::shared_ptr<BackendAnalyticsClient> client) {
  State().backend = std::move(client);
}

// Drops the clients, the clock, the stored error, the properties and the actions, and restarts the
// play time from the real clock. Flags in the preferences are not touched, so once-only events
// stay marked as sent.
void Analytics::ResetState() {
  State() = AnalyticsState{};
}

// An empty function brings back the real clock. The stored play start is not converted, so a level
// should be started after the clock is changed.
void Analytics::SetNowFunction(std::function<Clock::time_point()> now) {
  State().now = std::move(now);
}

// --- Set-up and helpers -------------------------------------------------------------------------

void Analytics::Init() {
  // The version serves twice: as the build reported to the product client, set before Initialize,
  // and as the value compared with the stored record.
  const std::string version = engine::Application::Version();
  Product().SetBuild(version);
  Product().Initialize();
  // Comes after Initialize because it may send a design event through the product client. It goes
  // out before the custom dimension is set.
  EVENT_FirstOpen();
  // The running version is also the default, so a missing record compares equal and takes the
  // "NEW" branch, which writes it. With "1.0" stored and "1.1" running, the player is "OLD".
  if (engine::Preferences::GetString(PREF_VERSION, version) == version) {
    Product().SetCustomDimension01("NEW");
    engine::Preferences::SetString(PREF_VERSION, version);
  } else {
    // The record is not updated here. It keeps the version first stored, so the player stays "OLD"
    // on later versions too.
    Product().SetCustomDimension01("OLD");
  }
}

void Analytics::SetUserProperty(std::string_view key, std::string_view value) {
  // Only the direct send is gated. A property set too early is still stored below and travels as a
  // parameter of later events, but this call is not repeated once the SDK is ready.
  if (SocialReady()) Backend().SetUserProperty(key, value);
  auto& properties = State().userPropertyParam;
  for (auto& [existing, stored] : properties) {
    if (existing == key) {
      stored = value;
      return;
    }
  }
  properties.emplace_back(std::string(key), std::string(value));
}

// Registering a key again replaces its action, which is how an action whose target is gone can be
// given a live one.
void Analytics::RegistParamAction(std::string_view key, ParamAction action) {
  auto& actions = State().additionalParam;
  for (auto& [existing, stored] : actions) {
    if (existing == key) {
      stored = std::move(action);
      return;
    }
  }
  actions.emplace_back(std::string(key), std::move(action));
}

// Sends the bare name with no gate and no extras. The overload with a parameter does have both, so
// the two are not interchangeable.
void Analytics::LogFirebase(std::string_view eventName) { Backend().LogEvent(eventName, {}); }

void Analytics::LogFirebase(std::string_view eventName, FB_PARAM param, std::string_view value) {
  if (!SocialReady()) return;
  Params params;
  AddText(params, param, std::string(value));
  AddExtras(params);
  Backend().LogEvent(eventName, params);
}

// Compares whole names and minds the case: "IsMuteBGM" is reserved, "ismutebgm" is not.
bool Analytics::IsReservedPreferenceKey(std::string_view key) {
  for (const std::string_view reserved : RESERVED_PREFERENCE_KEYS) {
    if (key == reserved) return true;
  }
  return false;
}

bool Analytics::IsSendedEvent(std::string_view eventName) {
  // A reserved name reads as not sent, and SetSendedEvent refuses to mark it. A caller that uses
  // one for a once-only event would therefore send it every time.
  if (IsReservedPreferenceKey(eventName)) {
    engine::Debug::LogWarningFormat(
        "[Corvantis.Core.Analytics.IsSendedEvent] 다른 기능이 쓰는 환경설정 키입니다: {}",
        eventName);
    return false;
  }
  // Only the stored value 1 counts as sent, the same value that SetSendedEvent writes.
  return engine::Preferences::GetInt(eventName) == 1;
}

void Analytics::SetSendedEvent(std::string_view eventName) {
  if (IsReservedPreferenceKey(eventName)) {
    engine::Debug::LogWarningFormat(
        "[Corvantis.Core.Analytics.SetSendedEvent] 다른 기능이 쓰는 환경설정 키라서 기록하지 "
        "않습니다: {}",
        eventName);
    return;
  }
  engine::Preferences::SetInt(eventName, 1);
}

// Acts on the timer that HandleRewardedAdOpening starts and EVENT_AdReward stops, so the same
// placement text must be used in all three places.
void Analytics::OnApplicationPause(bool pauseStatus, std::string_view placement) {
  if (pauseStatus) {
    Product().PauseTimer(placement);
  } else {
    Product().ResumeTimer(placement);
  }
}

// --- Events -------------------------------------------------------------------------------------

void Analytics::Event_Start(std::string_view progression, int stage, int item_name,
                            int level_type) {
  // Set before the gate, so that the completion event can work out the play time even if the
  // social SDK becomes ready only during the level.
  State().playStartTime = Now();
  // Progression "Stage" and stage 3 give "Stage_3". The second part stays empty, and a start
  // carries no score.
  Product().AddProgressionEvent(Progression::Start, fmt::format("{}_{}", progression, stage), {},
                                std::nullopt);
  if (const auto level = TutorialLevel(stage)) {
    EVENT_Custom(Custom_Category::Tutorial, *level, Custom_OutCome::Start);
  }
  if (!SocialReady()) return;
  Params params;
  AddText(params, FB_PARAM::level_name, Padded(stage, 3));
  // Item 0 is a real item and is sent as "000"; only a negative value leaves it out. level_type is
  // sent from 1 upwards.
  if (item_name >= 0) AddText(params, FB_PARAM::item_name, Padded(item_name, 3));
  if (level_type > 0) AddText(params, FB_PARAM::level_type, std::to_string(level_type));
  AddProperties(params);
  LogBackend(FB_EVENT::level_start, params);
}

void Analytics::Event_StartV2(std::string_view /*progression*/, int day, int theme, int step,
                              std::string_view stepName, int /*item_name*/,
                              int /*level_type*/) {
  State().playStartTime = Now();
  // Day 4, theme 2, step 5 become "Day04" and "Theme02-Step05".
  Product().AddProgressionEvent(Progression::Start, "Day" + Padded(day, 2),
                                fmt::format("Theme{}-Step{}", Padded(theme, 2), Padded(step, 2)),
                                std::nullopt);
  // Marks the opening of a day, not each step: a start with step 1 or higher adds nothing to the
  // funnel, and neither does a day after the third.
  if (step <= 0 && day <= 3) DayFunnel(day, step, stepName, Custom_OutCome::Start);
  if (!SocialReady()) return;
  Params params;
  // The day takes the place of the stage number, so day 4 is sent as "004". Theme and step are not
  // in the backend event.
  AddText(params, FB_PARAM::level_name, Padded(day, 3));
  AddProperties(params);
  LogBackend(FB_EVENT::level_start, params);
}

void Analytics::Event_Complete(std::string_view progression, int stage, int success,
                               float playTime, int fail, int level_type, int click_count) {
  // `success` is passed in the score position, where Event_Fail passes its score.
  Product().AddProgressionEvent(Progression::Complete, fmt::format("{}_{}", progression, stage),
                                {}, success);
  if (SocialReady()) {
    Params params;
    AddLevelEndParams(params, stage, success, playTime, fail, level_type);
    if (click_count > 0) AddInteger(params, FB_PARAM::click_count, click_count);
    AddProperties(params);
    LogBackend(FB_EVENT::level_end, params);
    // Follows level_end for stage 1, without parameters and whatever `success` says. It shares the
    // gate above.
    if (stage == 1) LogBackend(FB_EVENT::tutorial_complete);
  }
  // Outside the gate, so the funnel's End reaches the product client for stages 1 to 6 even when
  // nothing went to the backend.
  if (const auto level = TutorialLevel(stage)) {
    EVENT_Custom(Custom_Category::Tutorial, *level, Custom_OutCome::End);
  }
}

void Analytics::Event_CompleteV2(std::string_view /*progression*/, int day, int theme, int step,
                                 std::string_view stepName, int success, bool isDayComplete,
                                 float playTime, int fail, int level_type) {
  Product().AddProgressionEvent(Progression::Complete, "Day" + Padded(day, 2),
                                fmt::format("Theme{}-Step{}", Padded(theme, 2), Padded(step, 2)),
                                success);
  // Unlike the start event, this adds an End for every completed step of the first three days,
  // with the step in its name when it is not 0.
  if (day <= 3) DayFunnel(day, step, stepName, Custom_OutCome::End);
  // Steps in the middle of a day stop here. The backend gets one level_end when the day is
  // complete, while the product client has already had the step.
  if (!isDayComplete || !SocialReady()) return;
  Params params;
  AddLevelEndParams(params, day, success, playTime, fail, level_type);
  AddProperties(params);
  LogBackend(FB_EVENT::level_end, params);
  if (day == 1) LogBackend(FB_EVENT::tutorial_complete);
}

// Goes to the product client only, so a failed stage makes no backend event here.
void Analytics::Event_Fail(std::string_view progression, int stage, int score) {
  Product().AddProgressionEvent(Progression::Fail, fmt::format("{}_{}", progression, stage), {},
                                score);
}

void Analytics::Event_Normal_Funnel(Custom_SubCategory sub_category, Custom_OutCome outCome) {
  EVENT_Custom(Custom_Category::Normal, sub_category, outCome);
}

void Analytics::Event_Tutorial_Funnel(Custom_SubCategory sub_category, Custom_OutCome outCome) {
  EVENT_Custom(Custom_Category::Tutorial, sub_category, outCome);
}

void Analytics::EVENT_Custom(Custom_Category category, Custom_SubCategory sub_category,
                             Custom_OutCome outcome) {
  Design(category, Name(sub_category), outcome);
}

// Takes a sub-category as free text, for names built at run time such as "Shade_2". The text is
// used unchanged, so a colon in it adds a level to the event name.
void Analytics::EVENT_Custom(Custom_Category category, std::string_view sub_category,
                             Custom_OutCome outcome) {
  Design(category, sub_category, outcome);
}

void Analytics::Event_Upgrade(std::string_view name, int level) {
  // This event has no product counterpart, so an upgrade made before the social SDK is ready is
  // not reported at all.
  if (!SocialReady()) return;
  Params params;
  AddText(params, FB_PARAM::skill_name, std::string(name));
  AddInteger(params, FB_PARAM::skill_level, level);
  AddExtras(params);
  LogBackend(FB_EVENT::skill_upgrade, params);
}

void Analytics::Event_GetCoin(std::string_view currency, int amount, std::string_view itemType,
                              std::string_view placement) {
  // The direction is told by the flow type and the event name, not by the amount, which is passed
  // on unchanged.
  CoinEvent(ProductAnalyticsClient::ResourceFlowType::Source, FB_EVENT::earn_virtual_currency,
            currency, amount, itemType, placement);
}

void Analytics::Event_UseCoin(std::string_view currency, int amount, std::string_view itemType,
                              std::string_view placement) {
  CoinEvent(ProductAnalyticsClient::ResourceFlowType::Sink, FB_EVENT::spend_virtual_currency,
            currency, amount, itemType, placement);
}

void Analytics::EVENT_FirstOpen() {
  if (engine::Preferences::GetInt(PREF_FIRST_OPEN) == 1) return;
  EVENT_Custom(Custom_Category::Tutorial, Custom_SubCategory::Firstopen, Custom_OutCome::Start);
  // Marked after sending: if the game stops in between, the event is sent again at the next start
  // rather than lost.
  engine::Preferences::SetInt(PREF_FIRST_OPEN, 1);
}

void Analytics::EVENT_FirstTap() {
  if (engine::Preferences::GetInt(PREF_FIRST_TAP) == 1) return;
  EVENT_Custom(Custom_Category::Tutorial, Custom_SubCategory::Firstopen, Custom_OutCome::Start);
  // The preference key doubles as the event's name, so changing the constant would rename the
  // event and also forget who has already sent it.
  LogFirebase(PREF_FIRST_TAP);
  engine::Preferences::SetInt(PREF_FIRST_TAP, 1);
}

// Needs no social SDK and carries no extras. The three visit methods below call it, so each of
// them produces a visit_shop event.
void Analytics::EVENT_VisitShop() { LogBackend(FB_EVENT::visit_shop); }

void Analytics::EVENT_VisitShop01() {
  EVENT_VisitShop();
  // Sends "Normal:VisitShop01:Start", the step that comes before the Buy from EVENT_BuyShop01 in
  // the same funnel.
  Event_Normal_Funnel(Custom_SubCategory::VisitShop01, Custom_OutCome::Start);
}

void Analytics::EVENT_VisitShop02() {
  EVENT_VisitShop();
  Event_Normal_Funnel(Custom_SubCategory::VisitShop02, Custom_OutCome::Start);
}

// Opening the upgrades counts as a shop visit for the backend. Only the product funnel tells the
// two apart.
void Analytics::EVENT_VisitUpgrade() {
  EVENT_VisitShop();
  Event_Normal_Funnel(Custom_SubCategory::Upgrade, Custom_OutCome::Start);
}

// Purchases go to the product funnel only, so the backend sees the visit but not the buy.
void Analytics::EVENT_BuyShop01() {
  Event_Normal_Funnel(Custom_SubCategory::VisitShop01, Custom_OutCome::Buy);
}

void Analytics::EVENT_BuyShop02() {
  Event_Normal_Funnel(Custom_SubCategory::VisitShop02, Custom_OutCome::Buy);
}

void Analytics::EVENT_BuyUpgrade() {
  Event_Normal_Funnel(Custom_SubCategory::Upgrade, Custom_OutCome::Buy);
}

void Analytics::EVENT_NewUnlock(int step) {
  // Keeps the cast on the three unlock entries: step 2 gives Newunlock02, and a step outside 1 to
  // 3 is ignored without a log.
  if (step < 1 || step > 3) return;
  EVENT_Custom(Custom_Category::Tutorial,
               static_cast<Custom_SubCategory>(
                   static_cast<int>(Custom_SubCategory::Newunlock01) + step - 1),
               Custom_OutCome::Open);
}

// The order is neither padded nor limited: 12 gives "Tutorial:Shade_12:Start". EVENT_EndShade must
// get the same number for the two to match.
void Analytics::EVENT_StartShade(int order) {
  EVENT_Custom(Custom_Category::Tutorial, fmt::format("Shade_{}", order), Custom_OutCome::Start);
}

void Analytics::EVENT_EndShade(int order) {
  EVENT_Custom(Custom_Category::Tutorial, fmt::format("Shade_{}", order), Custom_OutCome::End);
}

void Analytics::EVENT_MobileNotification(Event_Action action, Noti_Placement placement) {
  if (!SocialReady()) return;
  Params params;
  AddText(params, FB_PARAM::placement, Name(placement));
  AddText(params, FB_PARAM::action, Name(action));
  AddExtras(params);
  LogBackend(FB_EVENT::notification, params);
}

// Sent to the backend alone and without the gate, unlike the rewarded event.
void Analytics::EVENT_AdOpen(Ad_Action action, std::string_view placement) {
  Params params;
  AddText(params, FB_PARAM::placement, std::string(placement));
  AddText(params, FB_PARAM::action, Name(action));
  AddExtras(params);
  LogBackend(FB_EVENT::ad_open, params);
}

void Analytics::EVENT_AdInterstitial(Ad_Action action, std::string_view placement) {
  // Only dismissed and shown reach the product client. The other actions go to the backend alone,
  // which gets every action without a gate.
  if (action == Ad_Action::dismissed) {
    AdEvent(AdAction::FailedShow, AdType::Interstitial, placement,
            getLatestAdError(State().latestInterstitialError));
  } else if (action == Ad_Action::shown) {
    AdEvent(AdAction::Show, AdType::Interstitial, placement);
  }
  Params params;
  AddText(params, FB_PARAM::placement, std::string(placement));
  AddText(params, FB_PARAM::action, Name(action));
  AddExtras(params);
  LogBackend(FB_EVENT::ad_interstitial, params);
}

void Analytics::EVENT_AdReward(Ad_Action action, std::string_view placement, bool isFirst) {
  // Only rewarded, close and start make a product event; prompt, for one, shows up in the backend
  // alone.
  if (action == Ad_Action::rewarded) {
    AdEvent(AdAction::RewardReceived, AdType::RewardedVideo, placement);
  } else if (action == Ad_Action::close) {
    AdEvent(AdAction::FailedShow, AdType::RewardedVideo, placement,
            getLatestAdError(State().latestRewardedVideoError));
  } else if (action == Ad_Action::start) {
    // Stopped before the gate, so the timer ends whether or not the social SDK is ready. The
    // result becomes the duration of the Show event.
    const std::int64_t durationMs = Product().StopTimer(placement);
    AdEvent(AdAction::Show, AdType::RewardedVideo, placement, std::nullopt, durationMs);
  }
  if (!SocialReady()) return;
  Params params;
  AddText(params, FB_PARAM::placement, std::string(placement));
  AddText(params, FB_PARAM::action, Name(action));
  AddInteger(params, FB_PARAM::is_first, isFirst ? 1 : 0);
  AddExtras(params);
  LogBackend(FB_EVENT::ad_rewarded, params);
}

void Analytics::EVENT_AdImpression() {
  if (!SocialReady()) return;
  LogAppEvent("AdImpression");
  const int count = User::AdImpressionCount();
  // Milestones fall on 10, 20 and so on up to 100: a count of 30 adds AdImpression_30, while 35
  // and 110 add nothing. The test above 0 is needed because 0 is also divisible by 10.
  if (count > 0 && count <= 100 && count % 10 == 0) {
    LogAppEvent(fmt::format("AdImpression_{}", count));
  }
}

// --- Advertising SDK callbacks ------------------------------------------------------------------

void Analytics::HandleRewardedAdFailedToLoad(int code) { State().latestRewardedVideoError = code; }

// Starts the timer for this placement. EVENT_AdReward reads it with the start action, so this must
// come first.
void Analytics::HandleRewardedAdOpening(std::string_view placement) {
  Product().StartTimer(placement);
}

void Analytics::HandleUserEarnedReward(std::string_view /*placement*/) {
  // Counted first, so the event sees the new total: going from 9 to 10 sends AdImpression_10. The
  // count also rises while the social SDK is not ready, and a milestone passed in that time is not
  // made up later.
  CountImpression();
  EVENT_AdImpression();
}

void Analytics::HandleInterstitialOpened(std::string_view /*placement*/) {
  // An interstitial counts as an impression when it opens, a rewarded ad only once the reward is
  // earned.
  CountImpression();
  EVENT_AdImpression();
}

// Reported at once with an empty placement, since the callback brings none. A rewarded load
// failure is only stored, and is reported with the next close action.
void Analytics::HandleInterstitialFailedToLoad(int code) {
  AdEvent(AdAction::FailedShow, AdType::Interstitial, {}, getLatestAdError(code));
}

// Leaving the application from an interstitial is reported as a click.
void Analytics::HandleInterstitialLeftApplication(std::string_view placement) {
  AdEvent(AdAction::Clicked, AdType::Interstitial, placement);
}

void Analytics::HandleBannerFailedToLoad(int code) {
  AdEvent(AdAction::FailedShow, AdType::Banner, {}, getLatestAdError(code));
}

// For a banner, opening means that it was clicked, so no impression is counted here.
void Analytics::HandleBannerOpened() { AdEvent(AdAction::Clicked, AdType::Banner, {}); }

void Analytics::HandleAdClickedEvent(std::string_view /*adUnitId*/) {
  if (SocialReady()) LogAppEvent("AdClick");
}

void Analytics::HandleRewardedAdFailedToShow(std::string_view /*placement*/) {}
void Analytics::HandleRewardedAdClosed(std::string_view /*placement*/) {}
void Analytics::HandleInterstitialFailedToShow(std::string_view /*placement*/) {}

// Folds the ad SDK's codes into the product client's reasons. Codes not listed become Unknown,
// including the initial 0 that stands for no stored failure.
ProductAnalyticsClient::AdError Analytics::getLatestAdError(int code) {
  using AdError = ProductAnalyticsClient::AdError;
  switch (code) {
    case 508:
    case 510: return AdError::InternalError;
    case 509: return AdError::NoFill;
    case 520: return AdError::Offline;
    case 524:
    case 526: return AdError::UnableToPrecache;
    case 1022:
    case 1023:
    case 1036:
    case 1037: return AdError::InvalidRequest;
    default: return AdError::Unknown;
  }
}

}  // namespace Corvantis::Core
