// Loading and reading of the attribution tokens asset.
#include "core/adjust_events.h"

#include <array>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/resources.h"

namespace Corvantis::Core {
namespace {

// Pairs the parsed tokens with a weak link to the asset they came from. AdjustEvents::singleton
// hands out the events only while both are usable, and otherwise loads the asset and passes its
// document through FromJson. The link is weak so that this cache does not itself keep the asset
// loaded. A fresh cache has no events, so the first call goes on to load.
struct EventsCache {
  std::shared_ptr<const AdjustEvents> events;
  // The resources' copy the events were read from: once the resources let it go (unloaded,
  // another assets folder), the next call reads the asset again.
  std::weak_ptr<const engine::JsonAsset> source;
};

EventsCache& TheEventsCache() {
  static EventsCache cache;
  return cache;
}

}  // namespace

// The span points into a static array, so callers may keep it for the life of the program.
std::span<const AdjustEvents::Field> AdjustEvents::Fields() {
  // The size is written out and must match the entries. One entry too many does not compile, but
  // one too few leaves a last entry with an empty name and a null member pointer.
  static const std::array<Field, 38> FIELDS = {{
      {"first_open", &AdjustEvents::first_open},
      {"level_1_start", &AdjustEvents::level_1_start},
      {"level_1_end", &AdjustEvents::level_1_end},
      {"level_2_start", &AdjustEvents::level_2_start},
      {"level_2_end", &AdjustEvents::level_2_end},
      {"level_3_start", &AdjustEvents::level_3_start},
      {"level_3_end", &AdjustEvents::level_3_end},
      {"level_4_end", &AdjustEvents::level_4_end},
      {"level_5_end", &AdjustEvents::level_5_end},
      {"level_6_end", &AdjustEvents::level_6_end},
      {"level_7_end", &AdjustEvents::level_7_end},
      {"level_8_end", &AdjustEvents::level_8_end},
      {"level_9_end", &AdjustEvents::level_9_end},
      {"level_10_end", &AdjustEvents::level_10_end},
      {"level_20_end", &AdjustEvents::level_20_end},
      {"level_30_end", &AdjustEvents::level_30_end},
      {"level_40_end", &AdjustEvents::level_40_end},
      {"level_50_end", &AdjustEvents::level_50_end},
      {"level_60_end", &AdjustEvents::level_60_end},
      {"level_70_end", &AdjustEvents::level_70_end},
      {"level_80_end", &AdjustEvents::level_80_end},
      {"level_90_end", &AdjustEvents::level_90_end},
      {"level_100_end", &AdjustEvents::level_100_end},
      {"ad_impression_1", &AdjustEvents::ad_impression_1},
      {"ad_impression_3", &AdjustEvents::ad_impression_3},
      {"ad_impression_5", &AdjustEvents::ad_impression_5},
      {"ad_impression_10", &AdjustEvents::ad_impression_10},
      {"ad_impression_20", &AdjustEvents::ad_impression_20},
      {"ad_impression_30", &AdjustEvents::ad_impression_30},
      {"ad_impression_40", &AdjustEvents::ad_impression_40},
      {"ad_impression_50", &AdjustEvents::ad_impression_50},
      {"ad_impression_60", &AdjustEvents::ad_impression_60},
      {"ad_impression_70", &AdjustEvents::ad_impression_70},
      {"ad_impression_80", &AdjustEvents::ad_impression_80},
      {"ad_impression_90", &AdjustEvents::ad_impression_90},
      {"ad_impression_100", &AdjustEvents::ad_impression_100},
      {"first_visit_shop", &AdjustEvents::first_visit_shop},
      {"first_shop_ad_reward", &AdjustEvents::first_shop_ad_reward},
  }};
  return FIELDS;
}

std::shared_ptr<const AdjustEvents> AdjustEvents::FromJson(const nlohmann::json& document,
                                                           std::string& error) {
  // find() on an array or a number just reports nothing found, so without this check such a
  // document would read as a full set of empty tokens.
  if (!document.is_object()) {
    error = "the document is not an object";
    return nullptr;
  }
  auto events = std::make_shared<AdjustEvents>();
  for (const Field& field : Fields()) {
    const auto it = document.find(field.name);
    if (it == document.end()) continue;
    // A member that is present but null fails here and rejects the whole document, unlike one left
    // out. The check also keeps get<std::string>() from throwing on another type.
    if (!it->is_string()) {
      error = fmt::format("\"{}\" is not a string", field.name);
      return nullptr;
    }
    (*events).*field.member = it->get<std::string>();
  }
  // Reached only when no field was refused, so a half-filled object is never handed out. `error`
  // is left untouched on success.
  return events;
}

std::shared_ptr<const AdjustEvents> AdjustEvents::singleton() {
  EventsCache& cache = TheEventsCache();
  // Callers share ownership, so events handed out earlier stay valid after a reload has replaced
  // them here.
  if (cache.events != nullptr && !cache.source.expired()) return cache.events;
  // Emptied before loading, so a failed load leaves no stale tokens behind, and the next call
  // tries again and logs again.
  cache = EventsCache{};
  const std::shared_ptr<const engine::JsonAsset> asset =
      engine::Resources::Load<engine::JsonAsset>(RESOURCE_PATH);
  if (asset == nullptr) {
    engine::Debug::LogErrorFormat("[Corvantis.Core.AdjustEvents] 리소스를 찾을 수 없습니다: {}",
                                  RESOURCE_PATH);
    return nullptr;
  }
  std::string error;
  cache.events = FromJson(asset->data, error);
  if (cache.events == nullptr) {
    engine::Debug::LogErrorFormat("[Corvantis.Core.AdjustEvents] {}: {}", RESOURCE_PATH, error);
    return nullptr;
  }
  // Linked only after a successful parse. The local `asset` ends with this call, so from then on
  // the link lasts only as long as someone else holds the asset.
  cache.source = asset;
  return cache.events;
}

}  // namespace Corvantis::Core
