// SlackReply: what the chat service said in the JSON body of a reply to a post or an upload.
#pragma once

#include <string>
#include <string_view>

namespace Corvantis::Core {

struct SlackReply {
  bool parsed = false;  // the body is a JSON object
  bool ok = true;       // its "ok" flag; true when absent or not a boolean
  std::string error;    // its "error" when a string
  std::string ts;       // its "ts" (the message's thread id) when a string

  /// Reads a reply body; anything that is not a JSON object gives parsed false and nothing
  /// else. Never throws.
  [[nodiscard]] static SlackReply Read(std::string_view text);

  bool operator==(const SlackReply&) const = default;
};

}  // namespace Corvantis::Core
