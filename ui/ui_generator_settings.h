// The settings asset for the naming tokens of generated view classes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/token_data.h"

namespace Corvantis::UIv2 {

/// The token table and the ignored tokens, read from the data asset "UIv2/UIGeneratorSettings"
/// (JSON: {"tokenDataList": [{"Key", "ClassName", "Namespace"}...], "ignoreTokenList": [...]}).
class UIGeneratorSettings {
 public:
  static constexpr const char* RESOURCE_PATH = "UIv2/UIGeneratorSettings";

  /// The settings, loaded on first use from the current world's resources. A missing (or
  /// malformed) asset logs an error and gives nullptr; the next call tries to load again.
  [[nodiscard]] static const UIGeneratorSettings* Instance();
  /// Forgets the loaded settings, so the next Instance() loads the asset again.
  static void ResetInstance();

  /// Reads settings from a parsed document; nullptr with `error` set when a field has the
  /// wrong shape. Missing lists are read as empty.
  [[nodiscard]] static std::shared_ptr<const UIGeneratorSettings> FromJson(
      const nlohmann::json& document, std::string& error);

  [[nodiscard]] const std::vector<TokenData>& TokenDataList() const { return _tokenDataList; }
  [[nodiscard]] const std::vector<std::string>& IgnoreTokenList() const {
    return _ignoreTokenList;
  }
  /// The token whose key `fieldName` starts with, or nullptr.
  [[nodiscard]] const TokenData* FindToken(std::string_view fieldName) const;

 private:
  static std::shared_ptr<const UIGeneratorSettings> _instance;

  std::vector<TokenData> _tokenDataList;
  std::vector<std::string> _ignoreTokenList;
};

}  // namespace Corvantis::UIv2
