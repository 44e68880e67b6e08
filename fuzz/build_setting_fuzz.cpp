// The build's settings asset (BuildSetting): any JSON document is read without an exception;
// each member of the right type is kept as written, any other leaves its default; the secret is
// never taken from the asset; the settings written out as an asset read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/build_setting.h"
#include "engine/resources.h"
#include "fuzz_check.h"

namespace Corvantis::BuildTools {

// The parser and the fields behind the accessors, through the class's test access.
struct BuildSettingTestAccess {
  struct Text {
    const char* key;
    std::string BuildSetting::*field;
  };
  static constexpr Text TEXTS[] = {
      {"_url", &BuildSetting::_url},
      {"_code", &BuildSetting::_code},
      {"_adjust", &BuildSetting::_adjust},
      {"_slack", &BuildSetting::_slack},
      {"_interstitial_aos", &BuildSetting::_interstitial_aos},
      {"_banner_aos", &BuildSetting::_banner_aos},
      {"_rewardedVideo_aos", &BuildSetting::_rewardedVideo_aos},
      {"_appopen_ads_aos", &BuildSetting::_appopen_ads_aos},
      {"_appopen_ads_ios", &BuildSetting::_appopen_ads_ios},
      {"_interstitial_ios", &BuildSetting::_interstitial_ios},
      {"_banner_ios", &BuildSetting::_banner_ios},
      {"_rewardedVideo_ios", &BuildSetting::_rewardedVideo_ios},
  };

  static BuildSetting Read(const nlohmann::json& document) {
    engine::JsonAsset asset;
    asset.name = "BuildSetting";
    asset.data = document;
    BuildSetting settings;
    BuildSetting::Parse(asset, settings);
    return settings;
  }

  /// Checks `settings` against the document it was read from; returns it written as an asset.
  static nlohmann::json CheckAndWrite(const BuildSetting& settings, const nlohmann::json& document) {
    const auto member = [&](const char* key) -> const nlohmann::json* {
      if (!document.is_object()) return nullptr;
      const auto found = document.find(key);
      return found == document.end() ? nullptr : &*found;
    };
    nlohmann::json written = nlohmann::json::object();
    for (const Text& text : TEXTS) {
      const nlohmann::json* value = member(text.key);
      const std::string& field = settings.*(text.field);
      FUZZ_CHECK(field == (value && value->is_string() ? value->get<std::string>() : ""),
                 "a text member is kept as written, anything else reads empty");
      written[text.key] = field;
    }
    const nlohmann::json* dev = member("_dev");
    FUZZ_CHECK(settings._dev == (dev && dev->is_boolean() && dev->get<bool>()),
               "_dev is the member when a boolean, false otherwise");
    const nlohmann::json* record = member("_record_calls");
    FUZZ_CHECK(settings._record_calls == (!(record && record->is_boolean()) || record->get<bool>()),
               "_record_calls is the member when a boolean, true otherwise");
    FUZZ_CHECK(settings._adjust_secret.empty(), "the secret is never read from the asset");
    written["_dev"] = settings._dev;
    written["_record_calls"] = settings._record_calls;
    return written;
  }
};

}  // namespace Corvantis::BuildTools

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  using Access = Corvantis::BuildTools::BuildSettingTestAccess;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Read as the resource cache reads a data asset: nlohmann's parser, no exceptions.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return 0;
  const nlohmann::json written = Access::CheckAndWrite(Access::Read(document), document);
  const nlohmann::json reread = nlohmann::json::parse(written.dump());
  FUZZ_CHECK(Access::CheckAndWrite(Access::Read(reread), reread) == written,
             "settings written as an asset read back the same");
  return 0;
}
