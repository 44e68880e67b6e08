// Loading and reading of the token settings asset.
#include "ui/ui_generator_settings.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace Corvantis::UIv2 {

// Loads the token settings from a JSON asset, keeps them in one shared object and finds the token
// for a field name. Instance() hands the asset's data to FromJson, which fills a fresh object and
// returns it only once the lists and their entries have the right shape. The shared pointer stays
// null after a failed load, and FindToken then works on the list in its stored order.
std::shared_ptr<const UIGeneratorSettings> UIGeneratorSettings::_instance;

const UIGeneratorSettings* UIGeneratorSettings::Instance() {
  if (_instance != nullptr) return _instance.get();
  const std::shared_ptr<const engine::JsonAsset> asset =
      engine::Resources::Load<engine::JsonAsset>(RESOURCE_PATH);
  if (asset == nullptr) {
    engine::Debug::LogError("[SkinSettings] .");
    return nullptr;
  }
  std::string error;
  _instance = FromJson(asset->data, error);
  if (_instance == nullptr) {
    engine::Debug::LogErrorFormat("[SkinSettings] {}: {}", RESOURCE_PATH, error);
    return nullptr;
  }
  return _instance.get();
}

// Instance() gives out a raw pointer into this object, so a pointer obtained earlier, or a token
// found through it, must not be used after the reset.
void UIGeneratorSettings::ResetInstance() { _instance.reset(); }

namespace {

bool ReadString(const nlohmann::json& object, const char* key, std::string& out,
                std::string& error) {
  const auto it = object.find(key);
  // A missing key counts as success and leaves `out` untouched, so that field of a new token stays
  // empty.
  if (it == object.end()) return true;
  if (!it->is_string()) {
    error = fmt::format("\"{}\" is not a string", key);
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::shared_ptr<const UIGeneratorSettings> UIGeneratorSettings::FromJson(
    const nlohmann::json& document, std::string& error) {
  if (!document.is_object()) {
    error = "the document is not an object";
    return nullptr;
  }
  auto settings = std::make_shared<UIGeneratorSettings>();
  if (const auto tokens = document.find("tokenDataList"); tokens != document.end()) {
    if (!tokens->is_array()) {
      error = "\"tokenDataList\" is not an array";
      return nullptr;
    }
    settings->_tokenDataList.reserve(tokens->size());
    for (const nlohmann::json& entry : *tokens) {
      if (!entry.is_object()) {
        error = "an entry of \"tokenDataList\" is not an object";
        return nullptr;
      }
      TokenData token;
      // The chain stops at the first field of the wrong type, so `error` names that one; the
      // half-filled settings are dropped with the return.
      if (!ReadString(entry, "Key", token.Key, error) ||
          !ReadString(entry, "ClassName", token.ClassName, error) ||
          !ReadString(entry, "Namespace", token.Namespace, error)) {
        return nullptr;
      }
      settings->_tokenDataList.push_back(std::move(token));
    }
  }
  if (const auto ignored = document.find("ignoreTokenList"); ignored != document.end()) {
    if (!ignored->is_array()) {
      error = "\"ignoreTokenList\" is not an array";
      return nullptr;
    }
    for (const nlohmann::json& entry : *ignored) {
      if (!entry.is_string()) {
        error = "an entry of \"ignoreTokenList\" is not a string";
        return nullptr;
      }
      settings->_ignoreTokenList.push_back(entry.get<std::string>());
    }
  }
  return settings;
}

const TokenData* UIGeneratorSettings::FindToken(std::string_view fieldName) const {
  for (const TokenData& token : _tokenDataList) {
    // Every name starts with an empty string, so a token without a key would match everything and
    // is passed over. The first match in list order wins: with "BTN_" listed before "BTN_X_", the
    // name "BTN_X_Ok" gives "BTN_".
    if (!token.Key.empty() && fieldName.starts_with(token.Key)) return &token;
  }
  return nullptr;
}

}  // namespace Corvantis::UIv2
