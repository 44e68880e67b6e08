// SlackReply: the members the reporter looks at, each only when it has the expected type.
#include "core/slack_reply.h"

#include <nlohmann/json.hpp>

namespace Corvantis::Core {

SlackReply SlackReply::Read(std::string_view text) {
  SlackReply reply;
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return reply;
  reply.parsed = true;
  if (const auto ok = json.find("ok"); ok != json.end() && ok->is_boolean()) {
    reply.ok = ok->get<bool>();
  }
  if (const auto error = json.find("error"); error != json.end() && error->is_string()) {
    reply.error = error->get<std::string>();
  }
  if (const auto ts = json.find("ts"); ts != json.end() && ts->is_string()) {
    reply.ts = ts->get<std::string>();
  }
  return reply;
}

}  // namespace Corvantis::Core
