// The asset is cached with a weak link to the resource it came from: when the resources let it
// go (another world, an unload) the next accessor reads it again.
#include "core/build_setting.h"

#include <memory>

#include "core/local_settings.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace Corvantis::BuildTools {
namespace {

// Serves the build's settings from one cache shared by the whole process. Every accessor except
// ADJUST_SECRET, which asks LocalSettings, goes through Instance; that returns the parsed values
// while their source asset is alive and otherwise loads and parses it again. The development
// override sits beside the values in the cache, so a reload leaves it in force and only
// SetDevOverride or ResetCache changes it.
struct BuildSettingCache {
  BuildSetting values;
  std::weak_ptr<const engine::JsonAsset> source;
  bool loaded = false;
  bool missingReported = false;
  std::optional<bool> devOverride;
};

// The static is constructed on first use, so an accessor that runs during static initialization
// still finds a ready cache.
BuildSettingCache& Cached() {
  static BuildSettingCache cache;
  return cache;
}

// Copies one member into `field` when its JSON type fits: a boolean for bool, a string for every
// other T. An absent key leaves the default silently; a present key of another type, such as the
// text "true" for _dev, also leaves it but logs a warning.
template <class T>
void ReadMember(const nlohmann::json& data, const char* key, T& field) {
  const auto found = data.find(key);
  if (found == data.end()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (found->is_boolean()) {
      field = found->get<bool>();
      return;
    }
  } else {
    if (found->is_string()) {
      field = found->get<std::string>();
      return;
    }
  }
  engine::Debug::LogWarningFormat(
      "[Corvantis.BuildTools.BuildSetting] {} 의 {} 값의 형식이 잘못되었습니다.",
      BuildSetting::RESOURCE_PATH, key);
}

}  // namespace

void BuildSetting::Parse(const engine::JsonAsset& asset, BuildSetting& into) {
  // Starting from a fresh object makes a member that was dropped from a reloaded asset fall back
  // to its default instead of keeping the earlier value.
  into = BuildSetting{};
  const nlohmann::json& data = asset.data;
  if (!data.is_object()) {
    engine::Debug::LogErrorFormat(
        "[Corvantis.BuildTools.BuildSetting] {} 는 JSON 객체가 아닙니다. 기본값을 사용합니다.",
        RESOURCE_PATH);
    return;
  }
  ReadMember(data, "_dev", into._dev);
  ReadMember(data, "_url", into._url);
  ReadMember(data, "_code", into._code);
  ReadMember(data, "_adjust", into._adjust);
  if (const auto secret = data.find("_adjust_secret");
      secret != data.end() && !(secret->is_string() && secret->get_ref<const std::string&>().empty())) {
    // A secret shipped in an asset is readable by anyone with the package: it is not used.
    engine::Debug::LogWarningFormat(
        "[Corvantis.BuildTools.BuildSetting] {} 의 _adjust_secret 는 사용하지 않습니다. "
        "local-settings.json 또는 TESSELLON_ADJUST_SECRET 을 사용하십시오.",
        RESOURCE_PATH);
  }
  ReadMember(data, "_slack", into._slack);
  ReadMember(data, "_interstitial_aos", into._interstitial_aos);
  ReadMember(data, "_banner_aos", into._banner_aos);
  ReadMember(data, "_rewardedVideo_aos", into._rewardedVideo_aos);
  ReadMember(data, "_appopen_ads_aos", into._appopen_ads_aos);
  ReadMember(data, "_appopen_ads_ios", into._appopen_ads_ios);
  ReadMember(data, "_interstitial_ios", into._interstitial_ios);
  ReadMember(data, "_banner_ios", into._banner_ios);
  ReadMember(data, "_rewardedVideo_ios", into._rewardedVideo_ios);
  ReadMember(data, "_record_calls", into._record_calls);
}

const BuildSetting& BuildSetting::Instance() {
  BuildSettingCache& cache = Cached();
  if (cache.loaded && !cache.source.expired()) return cache.values;
  std::shared_ptr<const engine::JsonAsset> asset =
      engine::Resources::Load<engine::JsonAsset>(RESOURCE_PATH);
  if (asset == nullptr) {
    cache.values = BuildSetting{};
    // With `loaded` false the next accessor tries the load again, so the asset is picked up as
    // soon as it appears; `missingReported` keeps those retries from repeating the error.
    cache.loaded = false;
    if (!cache.missingReported) {
      cache.missingReported = true;
      engine::Debug::LogErrorFormat(
          "[Corvantis.BuildTools.BuildSetting] {} 리소스를 찾을 수 없습니다. 기본값(릴리스 빌드)을 "
          "사용합니다.",
          RESOURCE_PATH);
    }
    return cache.values;
  }
  cache.missingReported = false;
  Parse(*asset, cache.values);
  // The link is weak, so this cache does not keep the asset in memory; the values were copied out
  // by Parse.
  cache.source = asset;
  cache.loaded = true;
  return cache.values;
}

bool BuildSetting::IS_DEV() {
  // The asset is read even when an override is set, so a missing or malformed one is still
  // reported.
  const BuildSetting& instance = Instance();
  const std::optional<bool>& forced = Cached().devOverride;
  return forced.has_value() ? *forced : instance._dev;
}
// The texts are returned by value because a reload rewrites the cached strings in place, under any
// reference a caller might hold.
std::string BuildSetting::FIREBASE_URL() { return Instance()._url; }
std::string BuildSetting::CODE() { return Instance()._code; }
std::string BuildSetting::ADJUST_KEY() { return Instance()._adjust; }
std::string BuildSetting::ADJUST_SECRET() {
  return Corvantis::Core::LocalSettings::Get("adjust_secret");
}
std::string BuildSetting::SLACK() { return Instance()._slack; }

namespace {
// A compile-time constant: the choice between the two sets of ad ids is fixed per build.
constexpr bool ON_ANDROID = engine::CurrentPlatform() == engine::RuntimePlatform::Android;
}

std::string BuildSetting::INTERSTITIAL_AD_ID() {
  const BuildSetting& i = Instance();
  return ON_ANDROID ? i._interstitial_aos : i._interstitial_ios;
}
std::string BuildSetting::BANNER_AD_ID() {
  const BuildSetting& i = Instance();
  return ON_ANDROID ? i._banner_aos : i._banner_ios;
}
std::string BuildSetting::REWARDED_AD_ID() {
  const BuildSetting& i = Instance();
  return ON_ANDROID ? i._rewardedVideo_aos : i._rewardedVideo_ios;
}
std::string BuildSetting::APPOPEN_AD_ID() {
  const BuildSetting& i = Instance();
  return ON_ANDROID ? i._appopen_ads_aos : i._appopen_ads_ios;
}
bool BuildSetting::RECORD_CALLS() { return Instance()._record_calls; }

void BuildSetting::ResetCache() { Cached() = BuildSettingCache{}; }

void BuildSetting::SetDevOverride(std::optional<bool> isDev) { Cached().devOverride = isDev; }

}  // namespace Corvantis::BuildTools
