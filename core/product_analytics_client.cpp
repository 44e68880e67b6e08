// The default product-analytics client: every call becomes one line of the call log.
#include "core/product_analytics_client.h"

#include <nlohmann/json.hpp>

#include "core/analytics_call_log.h"

namespace Corvantis::Core {
namespace {

using Json = nlohmann::json;

// The start of every log line. The nested braces become a JSON object, not an array, because each
// inner list is a pair that begins with a string.
Json Call(const char* name) { return Json{{"client", "product"}, {"call", name}}; }

}  // namespace

// These texts end up in the call log, so changing one changes the recorded data. The switch has no
// default, which lets the compiler warn when an enumerator is added without a case.
const char* ToString(ProductAnalyticsClient::ProgressionStatus status) {
  switch (status) {
    case ProductAnalyticsClient::ProgressionStatus::Start: return "Start";
    case ProductAnalyticsClient::ProgressionStatus::Complete: return "Complete";
    case ProductAnalyticsClient::ProgressionStatus::Fail: return "Fail";
  }
  // Reached only by a value cast from outside the enumerators. The other overloads end the same
  // way.
  return "Undefined";
}

const char* ToString(ProductAnalyticsClient::ResourceFlowType flow) {
  switch (flow) {
    case ProductAnalyticsClient::ResourceFlowType::Source: return "Source";
    case ProductAnalyticsClient::ResourceFlowType::Sink: return "Sink";
  }
  return "Undefined";
}

const char* ToString(ProductAnalyticsClient::AdAction action) {
  switch (action) {
    case ProductAnalyticsClient::AdAction::Clicked: return "Clicked";
    case ProductAnalyticsClient::AdAction::Show: return "Show";
    case ProductAnalyticsClient::AdAction::FailedShow: return "FailedShow";
    case ProductAnalyticsClient::AdAction::RewardReceived: return "RewardReceived";
  }
  return "Undefined";
}

const char* ToString(ProductAnalyticsClient::AdType type) {
  switch (type) {
    case ProductAnalyticsClient::AdType::RewardedVideo: return "RewardedVideo";
    case ProductAnalyticsClient::AdType::Interstitial: return "Interstitial";
    case ProductAnalyticsClient::AdType::Banner: return "Banner";
  }
  return "Undefined";
}

// AddAdEvent calls this only when it was given an error, so "Unknown" in the log is a reported
// error, while a line without the "error" key had none.
const char* ToString(ProductAnalyticsClient::AdError error) {
  switch (error) {
    case ProductAnalyticsClient::AdError::Unknown: return "Unknown";
    case ProductAnalyticsClient::AdError::Offline: return "Offline";
    case ProductAnalyticsClient::AdError::NoFill: return "NoFill";
    case ProductAnalyticsClient::AdError::InternalError: return "InternalError";
    case ProductAnalyticsClient::AdError::InvalidRequest: return "InvalidRequest";
    case ProductAnalyticsClient::AdError::UnableToPrecache: return "UnableToPrecache";
  }
  return "Undefined";
}

// The build is written to this one line and not kept, so the lines of later calls do not repeat
// it.
void RecordingProductAnalyticsClient::SetBuild(std::string_view build) {
  Json call = Call("SetBuild");
  call["build"] = build;
  AnalyticsCallLog::Append(call);
}

void RecordingProductAnalyticsClient::Initialize() { AnalyticsCallLog::Append(Call("Initialize")); }

void RecordingProductAnalyticsClient::AddProgressionEvent(ProgressionStatus status,
                                                          std::string_view progression01,
                                                          std::string_view progression02,
                                                          std::optional<int> score) {
  Json call = Call("AddProgressionEvent");
  call["status"] = ToString(status);
  call["progression01"] = progression01;
  // An absent value leaves its key out instead of writing an empty one. The score is tested for
  // presence, not for its value, so a score of 0 is still recorded.
  if (!progression02.empty()) call["progression02"] = progression02;
  if (score) call["score"] = *score;
  AnalyticsCallLog::Append(call);
}

// The id is recorded as given; its colon-separated form is not checked here.
void RecordingProductAnalyticsClient::AddDesignEvent(std::string_view eventId) {
  Json call = Call("AddDesignEvent");
  call["eventId"] = eventId;
  AnalyticsCallLog::Append(call);
}

// `amount` is written unchanged and its sign is not checked against `flow`, so the direction is
// read from the "flow" key.
void RecordingProductAnalyticsClient::AddResourceEvent(ResourceFlowType flow,
                                                       std::string_view currency, int amount,
                                                       std::string_view itemType,
                                                       std::string_view itemId) {
  Json call = Call("AddResourceEvent");
  call["flow"] = ToString(flow);
  call["currency"] = currency;
  call["amount"] = amount;
  call["itemType"] = itemType;
  call["itemId"] = itemId;
  AnalyticsCallLog::Append(call);
}

// The pairing of `error` with FailedShow is left to the caller: whichever optional values are
// present get recorded, whatever the action.
void RecordingProductAnalyticsClient::AddAdEvent(AdAction action, AdType type,
                                                 std::string_view sdkName,
                                                 std::string_view placement,
                                                 std::optional<AdError> error,
                                                 std::optional<std::int64_t> durationMs) {
  Json call = Call("AddAdEvent");
  call["action"] = ToString(action);
  call["type"] = ToString(type);
  call["sdkName"] = sdkName;
  call["placement"] = placement;
  if (error) call["error"] = ToString(*error);
  if (durationMs) call["durationMs"] = *durationMs;
  AnalyticsCallLog::Append(call);
}

void RecordingProductAnalyticsClient::SetCustomDimension01(std::string_view value) {
  Json call = Call("SetCustomDimension01");
  call["value"] = value;
  AnalyticsCallLog::Append(call);
}

void RecordingProductAnalyticsClient::StartTimer(std::string_view key) {
  Timer& timer = _timers[std::string(key)];
  // operator[] may have found an earlier timer of this name. Resetting it makes a second start
  // count from zero instead of adding to the old time.
  timer = Timer{};
  timer.runningSince = Clock::now();
  Json call = Call("StartTimer");
  call["key"] = key;
  AnalyticsCallLog::Append(call);
}

// A timer runs while `runningSince` is set and is paused while it is empty. Pausing moves the
// current span into `accumulated`; a timer that is already paused or unknown is left alone, yet
// the call is still logged.
void RecordingProductAnalyticsClient::PauseTimer(std::string_view key) {
  if (const auto it = _timers.find(key); it != _timers.end() && it->second.runningSince) {
    it->second.accumulated += Clock::now() - *it->second.runningSince;
    it->second.runningSince.reset();
  }
  Json call = Call("PauseTimer");
  call["key"] = key;
  AnalyticsCallLog::Append(call);
}

void RecordingProductAnalyticsClient::ResumeTimer(std::string_view key) {
  // Only a paused timer gets a new start. Doing this to a running one would lose the time since
  // its last start. An unknown key is not created, so resuming cannot stand in for StartTimer.
  if (const auto it = _timers.find(key); it != _timers.end() && !it->second.runningSince) {
    it->second.runningSince = Clock::now();
  }
  Json call = Call("ResumeTimer");
  call["key"] = key;
  AnalyticsCallLog::Append(call);
}

// Adds the open span, if there is one, to the finished ones. Started at 0 ms, paused at 400,
// resumed at 1000 and stopped at 1500, a timer gives 400 + 500 = 900. Stopped while paused, it
// gives the accumulated time alone.
std::int64_t RecordingProductAnalyticsClient::StopTimer(std::string_view key) {
  std::int64_t durationMs = 0;
  if (const auto it = _timers.find(key); it != _timers.end()) {
    Clock::duration total = it->second.accumulated;
    if (it->second.runningSince) total += Clock::now() - *it->second.runningSince;
    // The cast cuts off fractions: 900.9 ms is returned as 900.
    durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
    // Erased only after the total has been taken, since this invalidates `it`. A second stop of
    // the same key then finds nothing, and returns and logs 0.
    _timers.erase(it);
  }
  Json call = Call("StopTimer");
  call["key"] = key;
  call["durationMs"] = durationMs;
  AnalyticsCallLog::Append(call);
  return durationMs;
}

}  // namespace Corvantis::Core
