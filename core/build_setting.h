// BuildSetting: the build's keys, read from the data asset "Corvantis/BuildSetting"
// (assets/Corvantis/BuildSetting.json, one member per field, e.g. {"_dev": false, "_code": ...}).
// Secrets are not kept in the asset: ADJUST_SECRET comes from LocalSettings.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {
struct JsonAsset;
}

namespace Corvantis::BuildTools {

class BuildSetting {
 public:
  static constexpr const char* RESOURCE_PATH = "Corvantis/BuildSetting";

  /// Each accessor loads the asset through the current world's resources when none is cached
  /// (or the cached one was unloaded). A missing or malformed asset logs one error (until it is
  /// found again) and every accessor answers the defaults: a release build (IS_DEV false),
  /// empty texts, RECORD_CALLS true. A member of the wrong type logs a warning and keeps its
  /// default.
  [[nodiscard]] static bool IS_DEV();
  [[nodiscard]] static std::string FIREBASE_URL();
  [[nodiscard]] static std::string CODE();
  [[nodiscard]] static std::string ADJUST_KEY();
  /// LocalSettings::Get("adjust_secret"); never logged.
  [[nodiscard]] static std::string ADJUST_SECRET();
  [[nodiscard]] static std::string SLACK();
  /// The "_aos" field on Android, the "_ios" field on every other platform.
  [[nodiscard]] static std::string INTERSTITIAL_AD_ID();
  [[nodiscard]] static std::string BANNER_AD_ID();
  [[nodiscard]] static std::string REWARDED_AD_ID();
  [[nodiscard]] static std::string APPOPEN_AD_ID();
  /// Whether the recording clients (sdk-calls.jsonl, analytics.jsonl) write anything.
  [[nodiscard]] static bool RECORD_CALLS();

  /// Overrides the asset's development flag for this process (the executables' --dev);
  /// nullopt goes back to the asset.
  static void SetDevOverride(std::optional<bool> isDev);

 private:
  friend struct BuildSettingTestAccess;

  static const BuildSetting& Instance();
  /// Forgets the cached asset, the missing-asset report and the override (tests).
  static void ResetCache();
  static void Parse(const engine::JsonAsset& asset, BuildSetting& into);

  bool _dev = false;
  std::string _url;
  std::string _code;
  std::string _adjust;
  std::string _adjust_secret;  // unused: the secret lives in LocalSettings
  std::string _slack;
  std::string _interstitial_aos;
  std::string _banner_aos;
  std::string _rewardedVideo_aos;
  std::string _appopen_ads_aos;
  std::string _appopen_ads_ios;
  std::string _interstitial_ios;
  std::string _banner_ios;
  std::string _rewardedVideo_ios;
  bool _record_calls = true;
};

}  // namespace Corvantis::BuildTools
