// SlackReply: the members the reporter acts on, each read only when of the expected type, and
// nothing from a body that is not a JSON object.
#include <gtest/gtest.h>

#include "core/slack_reply.h"

namespace {

using Corvantis::Core::SlackReply;

// Feeds each reply body in CASES to SlackReply::Read through one parameterised test and compares
// the four members one by one. A row pairs a body with its whole expected result, so another kind
// of reply needs just another row. Rows that expect {} demand the values of a default-constructed
// SlackReply.
struct ReplyCase {
  const char* name;
  const char* body;
  SlackReply expected;
};

// In these rows a missing or non-boolean ok reads as true; a literal false is what marks a
// refusal.
const ReplyCase CASES[] = {
    {"posted", R"({"ok":true,"channel":"C1","ts":"1503435956.000247","message":{"ts":"9"}})",
     {true, true, "", "1503435956.000247"}},
    {"refused", R"({"ok":false,"error":"invalid_auth"})", {true, false, "invalid_auth", ""}},
    {"no ok flag", R"({"ts":"1.2"})", {true, true, "", "1.2"}},
    {"members of other types", R"({"ok":"false","error":42,"ts":1.5})", {true, true, "", ""}},
    {"not an object", R"(["ok", false])", {}},
    {"html error page", "<html>502 Bad Gateway</html>", {}},
    {"cut short", R"({"ok":false,"error":"inv)", {}},
    {"empty", "", {}},
    {"not utf-8", "{\"ok\":false,\"error\":\"\xff\"}", {}},
};

class SlackReplyRead : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SlackReplyRead, KeepsTheMembersItActsOn) {
  const SlackReply reply = SlackReply::Read(GetParam().body);
  const SlackReply& expected = GetParam().expected;
  EXPECT_EQ(reply.parsed, expected.parsed);
  EXPECT_EQ(reply.ok, expected.ok);
  EXPECT_EQ(reply.error, expected.error);
  EXPECT_EQ(reply.ts, expected.ts);
}

INSTANTIATE_TEST_SUITE_P(Bodies, SlackReplyRead, ::testing::ValuesIn(CASES),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // "not utf-8" becomes not_utf_8.
                           for (char& c : name)
                             if (c == ' ' || c == '-') c = '_';
                           return name;
                         });

}  // namespace
