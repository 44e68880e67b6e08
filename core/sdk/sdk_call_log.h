// SdkCallLog: where the default outside-SDK clients write what they would have sent, one JSON
// line per call in "sdk-calls.jsonl" of the persistent data folder, for designers to read.
#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Corvantis::Core {

class SdkCallLog {
 public:
  static constexpr std::string_view FILE_NAME = "sdk-calls.jsonl";

  /// Appends {"sdk": sdk, "call": call, "args": args} as one line to FILE_NAME in the persistent
  /// data folder, unless BuildSetting::RECORD_CALLS() is off. A line that cannot be written is
  /// dropped: the first failure logs an error (the next one only after a write succeeded again)
  /// and the caller goes on. Something at the path that is not a regular file (a folder, a FIFO)
  /// is never opened. Safe from any thread; the main thread is where the clients call it.
  /// Returns true when the line was written or recording is off.
  static bool Append(std::string_view sdk, std::string_view call,
                     const nlohmann::json& args = nlohmann::json::object());

  /// The file Append writes now.
  [[nodiscard]] static std::filesystem::path FilePath();
};

}  // namespace Corvantis::Core
