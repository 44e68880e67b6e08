// The chat service's reply (SlackReply::Read): any body is read without an exception; a body
// that is not a JSON object gives nothing but parsed false; what a reply gives, written as a
// reply again, reads back the same, with or without the rest of the body around it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/slack_reply.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  using Corvantis::Core::SlackReply;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SlackReply reply = SlackReply::Read(text);
  if (!reply.parsed) {
    FUZZ_CHECK(reply == SlackReply{}, "a body that is not an object gives nothing");
    return 0;
  }
  FUZZ_CHECK(SlackReply::Read(" \n" + std::string(text) + "\t ") == reply,
             "whitespace around a body changes nothing");

  // The members as the service would write them; a strict dump throws on text that is not
  // UTF-8, which the parser must never have let through.
  nlohmann::json written = nlohmann::json::object();
  written["ok"] = reply.ok;
  if (!reply.error.empty()) written["error"] = reply.error;
  if (!reply.ts.empty()) written["ts"] = reply.ts;
  written["channel"] = "C0123";
  FUZZ_CHECK(SlackReply::Read(written.dump()) == reply, "a reply written again reads the same");

  // The members found in the original body, kept beside everything else it held.
  const nlohmann::json original = nlohmann::json::parse(text, nullptr, false);
  FUZZ_CHECK(original.is_object(), "a parsed reply is an object");
  nlohmann::json merged = original;
  merged.update(written);
  FUZZ_CHECK(SlackReply::Read(merged.dump()) == reply, "other members do not matter");
  return 0;
}
