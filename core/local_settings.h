// LocalSettings: configuration that must not ship in an asset (keys, tokens), read from the
// environment or from "local-settings.json" in the persistent data folder. Values are never
// logged.
#pragma once

#include <string>
#include <string_view>

namespace Corvantis::Core {

class LocalSettings {
 public:
  static constexpr std::string_view FILE_NAME = "local-settings.json";
  static constexpr std::string_view ENVIRONMENT_PREFIX = "TESSELLON_";

  /// The value for `key` ("adjust_secret", "slack_token", ...): the environment variable
  /// TESSELLON_<KEY> (key upper-cased; an empty variable counts as unset) first, then the
  /// member `key` of the JSON object of strings in FILE_NAME. Empty when neither has it.
  /// A file that is not a JSON object, cannot be read, is larger than 1 MiB or is not a regular
  /// file logs one warning (until it changes) and counts as empty; a member that is not a
  /// string counts as unset. The file is read again when its size or time changes.
  [[nodiscard]] static std::string Get(std::string_view key);

  /// "TESSELLON_" + the key upper-cased.
  [[nodiscard]] static std::string EnvironmentName(std::string_view key);
};

}  // namespace Corvantis::Core
