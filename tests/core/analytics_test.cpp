// Analytics events against recording fakes: names, paddings, composite ids, parameter tails,
// the gate on the social client, impression milestones, error kinds and the preference keys
// that once-only records must leave alone.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "analytics_test_access.h"
#include "core/user.h"

namespace {

using Corvantis::Core::Analytics;
using Corvantis::Core::AnalyticsParameter;
using Corvantis::Core::AnalyticsTestAccess;
using Corvantis::Core::ProductAnalyticsClient;
using Corvantis::Core::User;
using test::CallList;
using Params = std::vector<AnalyticsParameter>;
using Ad = Analytics::Ad_Action;

// Text and Integer keep strings and numbers apart in the expected lists: a level name is the text
// "007", while a click count is the number 4.
AnalyticsParameter Text(std::string name, std::string value) {
  return {std::move(name), std::move(value)};
}
// The 64-bit parameter gives int literals such as 4 one definite integer type before they become a
// parameter value.
AnalyticsParameter Integer(std::string name, std::int64_t value) { return {std::move(name), value}; }

class AnalyticsEvents : public test::AnalyticsFixture {
 protected:
  // Take() does not empty backend->events, so a test that sends a second event must clear the list
  // before calling this again. The count is checked without stopping the test; the static empty
  // event keeps the returned reference valid when nothing was sent.
  const test::FakeBackendClient::Event& OnlyBackendEvent() {
    EXPECT_EQ(backend->events.size(), 1u);
    static const test::FakeBackendClient::Event none;
    return backend->events.empty() ? none : backend->events.front();
  }
};

TEST_F(AnalyticsEvents, LevelStartPadsTheStageAndLeavesOutUnsetParameters) {
  // The product client gets the plain stage, "level_7", and the backend the padded "007". The -1
  // and the 0 stand for an unset item and level type, which are left out instead of being sent as
  // values.
  Analytics::Event_Start(Analytics::PROGRESSION_EVENT, 7, -1, 0);
  EXPECT_EQ(Take(), (CallList{"product: Progression Start level_7", "backend: level_start"}));
  EXPECT_EQ(OnlyBackendEvent().parameters, (Params{Text("level_name", "007")}));

  backend->events.clear();
  // With both set, item 5 is padded to "005" but level type 2 stays "2". Stage 3 also sends a
  // tutorial design event, which stage 7 did not.
  Analytics::Event_Start("level", 3, 5, 2);
  EXPECT_EQ(Take(), (CallList{"product: Progression Start level_3",
                              "product: Design Tutorial:Level03:Start", "backend: level_start"}));
  EXPECT_EQ(OnlyBackendEvent().parameters,
            (Params{Text("level_name", "003"), Text("item_name", "005"), Text("level_type", "2")}));
}

TEST_F(AnalyticsEvents, LevelCompleteOfStageOneEndsTheTutorialAfterTheBackendEvents) {
  // A fail count of 0 is a real value and is sent as "0", unlike -1, which is left out elsewhere.
  // The level type 0 is still treated as unset, so no level_type appears between fail and
  // click_count.
  Analytics::Event_Complete("level", 1, 1, 12.5f, 0, 0, 4);
  EXPECT_EQ(Take(), (CallList{"product: Progression Complete level_1 score=1", "backend: level_end",
                              "backend: tutorial_complete",
                              "product: Design Tutorial:Level01:End"}));
  ASSERT_EQ(backend->events.size(), 2u);
  EXPECT_EQ(backend->events[0].parameters,
            (Params{Text("level_name", "001"), Text("success", "1"), {"timespent", 12.5},
                    Text("fail", "0"), Integer("click_count", 4)}));
  EXPECT_TRUE(backend->events[1].parameters.empty());
}

TEST_F(AnalyticsEvents, PlayTimeZeroIsTheTimeSinceTheLastStart) {
  auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(1000);
  // The callable refers to the local `now`, so advancing that variable moves the time analytics
  // sees without any sleeping.
  AnalyticsTestAccess::SetNow([&now] { return now; });
  Analytics::Event_Start("level", 9);
  now += std::chrono::milliseconds(2500);
  // Play time 0.0 asks for the measured time: the clock moved 2500 ms since the start, so
  // timespent is 2.5. Success 0 is still sent, as the text "0", while the fail count of -1 is
  // dropped.
  Analytics::Event_Complete("level", 9, 0, 0.0f, -1, 3);
  ASSERT_EQ(backend->events.size(), 2u);
  EXPECT_EQ(backend->events[1].parameters,
            (Params{Text("level_name", "009"), Text("success", "0"), {"timespent", 2.5},
                    Text("level_type", "3")}));
}

TEST_F(AnalyticsEvents, DayFunnelIdsFollowDayAndStep) {
  // Day, theme and step are padded to two digits in the progression id, "Day02 Theme01-Step00",
  // but not in the design id, "Tutorial:Day2:Start". The backend sees the day as its level name,
  // "002".
  Analytics::Event_StartV2("level", 2, 1, 0, "a");
  EXPECT_EQ(Take(), (CallList{"product: Progression Start Day02 Theme01-Step00",
                              "product: Design Tutorial:Day2:Start", "backend: level_start"}));
  EXPECT_EQ(OnlyBackendEvent().parameters, (Params{Text("level_name", "002")}));

  // The design event that starts the day belongs to step 0; step 3 of the same day sends the
  // progression and the backend event alone.
  Analytics::Event_StartV2("level", 2, 1, 3, "a");
  EXPECT_EQ(Take(), (CallList{"product: Progression Start Day02 Theme01-Step03",
                              "backend: level_start"}));

  backend->events.clear();
  // The false argument keeps the completion from the backend. That leaves the list empty, so
  // events.front() further down is the level_end of the next call.
  Analytics::Event_CompleteV2("level", 2, 1, 3, "a", 1, false, 3.0f);
  EXPECT_EQ(Take(), (CallList{"product: Progression Complete Day02 Theme01-Step03 score=1",
                              "product: Design Tutorial:Day2:Step3_a:End"}));

  // With true the backend gets level_end, and because this is day 1 also tutorial_complete. The
  // trailing 2 is the fail count.
  Analytics::Event_CompleteV2("level", 1, 12, 4, "b", 1, true, 3.0f, 2);
  EXPECT_EQ(Take(), (CallList{"product: Progression Complete Day01 Theme12-Step04 score=1",
                              "product: Design Tutorial:Day1:Step4_b:End", "backend: level_end",
                              "backend: tutorial_complete"}));
  EXPECT_EQ(backend->events.front().parameters,
            (Params{Text("level_name", "001"), Text("success", "1"), {"timespent", 3.0},
                    Text("fail", "2")}));

  // Day 4 at step 0, with the flag false, sends neither a design event nor a backend event.
  Analytics::Event_CompleteV2("level", 4, 1, 0, "", 0, false, 1.0f);
  EXPECT_EQ(Take(), (CallList{"product: Progression Complete Day04 Theme01-Step00 score=0"}));
}

TEST_F(AnalyticsEvents, DesignIdsOfTheFunnelsAndShortcuts) {
  Analytics::Event_Normal_Funnel(Analytics::Custom_SubCategory::Firstline,
                                 Analytics::Custom_OutCome::Open);
  Analytics::Event_Tutorial_Funnel(Analytics::Custom_SubCategory::Shade01,
                                   Analytics::Custom_OutCome::End);
  Analytics::EVENT_Custom(Analytics::Custom_Category::Normal, "Extra", Analytics::Custom_OutCome::Buy);
  // Of the three calls, 2 alone yields an event, "Newunlock02"; 0 and 4 lie outside what is
  // reported and send nothing.
  Analytics::EVENT_NewUnlock(0);
  Analytics::EVENT_NewUnlock(2);
  Analytics::EVENT_NewUnlock(4);
  Analytics::EVENT_StartShade(3);
  Analytics::EVENT_EndShade(3);
  // This shortcut reports twice: visit_shop to the backend, then a design event to the product
  // client.
  Analytics::EVENT_VisitShop02();
  Analytics::EVENT_BuyUpgrade();
  Analytics::Event_Fail("level", 12, 40);
  EXPECT_EQ(Take(), (CallList{"product: Design Normal:Firstline:Open",
                              "product: Design Tutorial:Shade01:End",
                              "product: Design Normal:Extra:Buy",
                              "product: Design Tutorial:Newunlock02:Open",
                              "product: Design Tutorial:Shade_3:Start",
                              "product: Design Tutorial:Shade_3:End", "backend: visit_shop",
                              "product: Design Normal:VisitShop02:Start",
                              "product: Design Normal:Upgrade:Buy",
                              "product: Progression Fail level_12 score=40"}));
}

TEST_F(AnalyticsEvents, ExtrasFollowTheOwnParametersAndAMissingActionGivesNoValue) {
  Analytics::RegistParamAction("stage", Analytics::ParamAction::FromCallable([] {
                                 return std::string("12");
                               }));
  // An action without a callable is not skipped: its parameter keeps its place in the tail and has
  // an empty value.
  Analytics::RegistParamAction("missing", {});
  Analytics::SetUserProperty("country", "KR");
  Analytics::SetUserProperty("tier", "1");
  // Registering a name again swaps the value but not the position, so stage still comes before
  // missing, now with "13". The second country works the same way and stays ahead of tier.
  Analytics::RegistParamAction("stage", Analytics::ParamAction::FromCallable([] {
                                 return std::string("13");
                               }));  // replaced in its place
  Analytics::SetUserProperty("country", "US");
  EXPECT_EQ(Take(), (CallList{"backend: SetUserProperty country=KR",
                              "backend: SetUserProperty tier=1",
                              "backend: SetUserProperty country=US"}));

  Analytics::Event_Upgrade("drill", 4);
  EXPECT_EQ(OnlyBackendEvent().name, "skill_upgrade");
  // The order is the event's own parameters, then the registered actions, then the user
  // properties, each group in order of first registration.
  EXPECT_EQ(OnlyBackendEvent().parameters,
            (Params{Text("skill_name", "drill"), Integer("skill_level", 4), Text("stage", "13"),
                    {"missing", {}}, Text("country", "US"), Text("tier", "1")}));

  // "with properties" carries the user properties only.
  backend->events.clear();
  // Neither stage nor missing shows up on this event, although both actions are still registered.
  Analytics::Event_Start("level", 8);
  EXPECT_EQ(OnlyBackendEvent().parameters,
            (Params{Text("level_name", "008"), Text("country", "US"), Text("tier", "1")}));
}

TEST_F(AnalyticsEvents, CoinsAndAdvertisingParameters) {
  Analytics::Event_GetCoin("coin", 30, "reward", "levelend");
  Analytics::Event_UseCoin("coin", 5, "buy", "shop_coin");
  Analytics::EVENT_MobileNotification(Analytics::Event_Action::accept,
                                      Analytics::Noti_Placement::option);
  Analytics::EVENT_AdReward(Ad::rewarded, "flag", true);
  EXPECT_EQ(Take(), (CallList{"product: Resource Source coin 30 reward levelend",
                              "backend: earn_virtual_currency",
                              "product: Resource Sink coin 5 buy shop_coin",
                              "backend: spend_virtual_currency", "backend: notification",
                              "product: Ad RewardReceived RewardedVideo ironsource [flag]",
                              "backend: ad_rewarded"}));
  // Stops the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(backend->events.size(), 4u);
  // The currency name also fills item_name. The "buy" argument reaches the product client's
  // resource event but not the backend.
  EXPECT_EQ(backend->events[1].parameters,
            (Params{Text("placement", "shop_coin"), Text("Virtual_currency_name", "coin"),
                    Text("item_name", "coin"), Integer("value", 5)}));
  EXPECT_EQ(backend->events[2].parameters,
            (Params{Text("placement", "option"), Text("action", "accept")}));
  // The flag `true` is sent as the number 1, not as text or a boolean.
  EXPECT_EQ(backend->events[3].parameters,
            (Params{Text("placement", "flag"), Text("action", "rewarded"), Integer("is_first", 1)}));
}

TEST_F(AnalyticsEvents, RewardedVideoTimerRunsFromOpeningToStart) {
  Analytics::HandleRewardedAdOpening("shopcoin");
  Analytics::OnApplicationPause(true, "shopcoin");
  Analytics::OnApplicationPause(false, "shopcoin");
  // The start action stops the timer that the opening began, and the time the timer returns goes
  // out with the Show event as 1234ms.
  Analytics::EVENT_AdReward(Ad::start, "shopcoin", false);
  Analytics::HandleRewardedAdFailedToLoad(520);
  Analytics::EVENT_AdReward(Ad::close, "shopcoin", false);
  // A prompt reaches the backend but adds no product event, which is why the expected list ends
  // with two backend calls in a row.
  Analytics::EVENT_AdReward(Ad::prompt, "shopcoin", false);
  EXPECT_EQ(Take(), (CallList{"product: StartTimer shopcoin", "product: PauseTimer shopcoin",
                              "product: ResumeTimer shopcoin", "product: StopTimer shopcoin",
                              "product: Ad Show RewardedVideo ironsource [shopcoin] 1234ms",
                              "backend: ad_rewarded",
                              "product: Ad FailedShow RewardedVideo ironsource [shopcoin] Offline",
                              "backend: ad_rewarded", "backend: ad_rewarded"}));
}

// --- The gate ------------------------------------------------------------------------------------

TEST_F(AnalyticsEvents, GatedBackendEventsAreDroppedWhileTheSocialClientIsNotInitialised) {
  // Closes the gate for all the calls up to the loop. They pass otherwise ordinary arguments, so a
  // missing backend call can be put down to the gate.
  social->initialized = false;
  Analytics::SetUserProperty("country", "KR");
  Analytics::Event_Start("level", 1);
  Analytics::Event_StartV2("level", 1, 1, 0, "");
  Analytics::Event_Complete("level", 1, 1, 1.0f);
  Analytics::Event_CompleteV2("level", 1, 1, 0, "", 1, true, 1.0f);
  Analytics::Event_Upgrade("drill", 2);
  Analytics::Event_GetCoin("coin", 1, "reward", "flag");
  Analytics::Event_UseCoin("coin", 1, "buy", "flag");
  Analytics::EVENT_MobileNotification(Analytics::Event_Action::deny, Analytics::Noti_Placement::ios);
  Analytics::EVENT_AdReward(Ad::shown, "flag", false);
  Analytics::LogFirebase("custom", Analytics::FB_PARAM::placement, "flag");
  Analytics::HandleUserEarnedReward("flag");
  Analytics::HandleAdClickedEvent("unit");
  // rfind with position 0 tests for a prefix. Accepting product calls alone means that a social
  // call fails this check just as a backend call does.
  for (const std::string& call : Take()) {
    EXPECT_EQ(call.rfind("product: ", 0), 0u) << call << " passed the closed gate";
  }

  // Ungated events go out all the same, and the property was kept for later tails.
  Analytics::LogFirebase("custom");
  Analytics::EVENT_VisitShop();
  Analytics::EVENT_AdOpen(Ad::prompt, "app_start");
  Analytics::EVENT_AdInterstitial(Ad::close, "levelend");
  Analytics::EVENT_FirstTap();
  EXPECT_EQ(Take(), (CallList{"backend: custom", "backend: visit_shop", "backend: ad_open",
                              "backend: ad_interstitial",
                              "product: Design Tutorial:Firstopen:Start", "backend: f_first_tap"}));
  // Index 2 is ad_open, after custom and visit_shop, so the gated calls above added nothing to the
  // list. The country set while the gate was closed was not sent then, but it was stored and
  // appears in the tail.
  EXPECT_EQ(backend->events[2].parameters,
            (Params{Text("placement", "app_start"), Text("action", "prompt"),
                    Text("country", "KR")}));

  social->initialized = true;
  // The form with a parameter is gated and was dropped above, while the form with just a name went
  // through. Now that the gate is open it arrives, with the stored property behind its own
  // parameter.
  Analytics::LogFirebase("custom", Analytics::FB_PARAM::placement, "flag");
  EXPECT_EQ(backend->events.back().parameters,
            (Params{Text("placement", "flag"), Text("country", "KR")}));
}

// --- Impressions ---------------------------------------------------------------------------------

TEST_F(AnalyticsEvents, ImpressionMilestonesAreEveryTenthUpToAHundred) {
  std::vector<std::string> milestones;
  // Going on to 120 shows that the milestones stop after 100 rather than continuing at 110 and
  // 120.
  for (int count = 1; count <= 120; ++count) {
    Analytics::HandleUserEarnedReward("flag");
    ASSERT_EQ(User::AdImpressionCount(), count);
    const CallList taken = Take();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.front(), "social: AdImpression");
    // The first call of each round is the plain AdImpression checked above; whatever follows is
    // collected. Round 10 adds "AdImpression_10", round 11 adds nothing.
    for (std::size_t i = 1; i < taken.size(); ++i) milestones.push_back(taken[i]);
  }
  std::vector<std::string> expected;
  for (int count = 10; count <= 100; count += 10) {
    expected.push_back("social: AdImpression_" + std::to_string(count));
  }
  EXPECT_EQ(milestones, expected) << "none for 1-9, 5, 110 or 120";
}

TEST_F(AnalyticsEvents, ImpressionCountIsSavedWithTheProfileAndSurvivesARestart) {
  // The profile is set up before counting, so that the nine impressions mark it as changed and the
  // restart has something to bring back.
  User::Init();
  for (int i = 0; i < 9; ++i) Analytics::HandleInterstitialOpened("levelend");
  EXPECT_TRUE(Corvantis::Core::UserTestAccess::IsDirty());
  Restart();
  // Throws away the calls made before and during the restart, leaving the tenth impression alone
  // in the comparison below.
  Take();
  EXPECT_EQ(User::AdImpressionCount(), 9);
  // Opened interstitials and earned rewards share one counter: nine of the first and one of the
  // second reach the milestone at 10.
  Analytics::HandleUserEarnedReward("flag");
  EXPECT_EQ(Take(), (CallList{"social: AdImpression", "social: AdImpression_10"}));
}

TEST_F(AnalyticsEvents, ImpressionCountStopsAtTheLargestInt) {
  // One more increment would overflow a signed int, which is undefined behaviour, so the count has
  // to stay where it is.
  User::SetAdImpressionCount(INT_MAX);
  Analytics::HandleUserEarnedReward("flag");
  EXPECT_EQ(User::AdImpressionCount(), INT_MAX);
}

// --- Error kinds ---------------------------------------------------------------------------------

TEST_F(AnalyticsEvents, FailureCodesMapToErrorKinds) {
  using Kind = ProductAnalyticsClient::AdError;
  // Neighbouring codes need not share a kind: 509 lies between 508 and 510 but maps to NoFill. The
  // codes 0, 511 and -1 have no mapping and fall back to Unknown.
  const std::vector<std::pair<int, Kind>> cases = {
      {508, Kind::InternalError},  {510, Kind::InternalError},  {509, Kind::NoFill},
      {520, Kind::Offline},        {524, Kind::UnableToPrecache}, {526, Kind::UnableToPrecache},
      {1022, Kind::InvalidRequest}, {1023, Kind::InvalidRequest}, {1036, Kind::InvalidRequest},
      {1037, Kind::InvalidRequest}, {0, Kind::Unknown},          {511, Kind::Unknown},
      {-1, Kind::Unknown},
  };
  for (const auto& [code, kind] : cases) {
    EXPECT_EQ(AnalyticsTestAccess::ErrorKind(code), kind) << code;
  }

  // A failed load of an interstitial or a banner is reported at once, with an empty placement
  // because the handler is given none.
  Analytics::HandleInterstitialFailedToLoad(509);
  Analytics::HandleBannerFailedToLoad(1036);
  // Dismissing an interstitial counts as a failed show of kind Unknown; the 509 from the earlier
  // load is not carried over to it.
  Analytics::EVENT_AdInterstitial(Ad::dismissed, "levelend");
  Analytics::EVENT_AdInterstitial(Ad::shown, "levelend");
  Analytics::HandleInterstitialLeftApplication("levelend");
  // An opened banner is reported to the product client as a click, whereas the ad-clicked handler
  // below goes to the social client.
  Analytics::HandleBannerOpened();
  Analytics::HandleAdClickedEvent("unit");
  EXPECT_EQ(Take(), (CallList{"product: Ad FailedShow Interstitial ironsource [] NoFill",
                              "product: Ad FailedShow Banner ironsource [] InvalidRequest",
                              "product: Ad FailedShow Interstitial ironsource [levelend] Unknown",
                              "backend: ad_interstitial",
                              "product: Ad Show Interstitial ironsource [levelend]",
                              "backend: ad_interstitial",
                              "product: Ad Clicked Interstitial ironsource [levelend]",
                              "product: Ad Clicked Banner ironsource []", "social: AdClick"}));
}

// --- Once-only records and the preference keys ---------------------------------------------------

TEST_F(AnalyticsEvents, SendedEventsPersistButNeverTakeAnotherOwnersPreference) {
  // An event that was never recorded reads as not sent. After SetSendedEvent the answer has to
  // survive the restart, so it cannot live in memory alone.
  EXPECT_FALSE(Analytics::IsSendedEvent("first_clear"));
  Analytics::SetSendedEvent("first_clear");
  Restart();
  EXPECT_TRUE(Analytics::IsSendedEvent("first_clear"));

  // Three of the keys get real values and the rest stay absent, so the checks after the loop can
  // show both that nothing is overwritten and that nothing is created.
  engine::Preferences::SetInt("last_stage", 7);
  engine::Preferences::SetInt("IsMuteBGM", 0);
  engine::Preferences::SetString("C_V", "1.4.0");
  for (const char* key : {"last_stage", "money_mode_stage", "mining_mode_stage", "IsMuteBGM",
                          "IsMuteSFX", "sa_l", "C_V"}) {
    // Clearing for each key makes the count below its own: one warning from the refused set and
    // one from the refused query.
    log.Clear();
    Analytics::SetSendedEvent(key);
    EXPECT_FALSE(Analytics::IsSendedEvent(key)) << key;
    EXPECT_EQ(log.Count(engine::LogType::Warning, key), 2) << key;
  }
  EXPECT_EQ(engine::Preferences::GetInt("last_stage"), 7);
  EXPECT_EQ(engine::Preferences::GetInt("IsMuteBGM"), 0);
  EXPECT_FALSE(engine::Preferences::HasKey("money_mode_stage"));
  EXPECT_EQ(engine::Preferences::GetString("C_V"), "1.4.0");
  // C_V still holds the fixture's version, 1.4.0, so start-up reports NEW; a value overwritten by
  // the loop would no longer match and would give OLD.
  Analytics::Init();
  EXPECT_EQ(Take().back(), "product: Dimension01 NEW");
}

// Reports receive these names as text, so renaming a member changes what is sent. The spelling is
// kept exactly, including the capital in Virtual_currency_name.
TEST(AnalyticsNames, EnumerationsAreSentByMemberName) {
  EXPECT_EQ(Analytics::Name(Analytics::FB_PARAM::Virtual_currency_name), "Virtual_currency_name");
  EXPECT_EQ(Analytics::Name(Analytics::FB_PARAM::click_count), "click_count");
  EXPECT_EQ(Analytics::Name(Analytics::FB_EVENT::ad_open), "ad_open");
  EXPECT_EQ(Analytics::Name(Analytics::FB_EVENT::prompt_ratings), "prompt_ratings");
  EXPECT_EQ(Analytics::Name(Ad::rewarded), "rewarded");
  EXPECT_EQ(Analytics::Name(Analytics::Custom_SubCategory::Upgrade), "Upgrade");
  EXPECT_EQ(Analytics::Name(Analytics::Custom_OutCome::Buy), "Buy");
  // A number without a member is sent as its decimal digits, here "14".
  EXPECT_EQ(Analytics::Name(static_cast<Analytics::FB_EVENT>(14)), "14");
}

}  // namespace
