// HttpClient against a local server: what a post delivers, how replies, failures, time-outs,
// redirects and aborts come back, and that frames keep running meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/http/http_client.h"
#include "local_server.h"

namespace {

using engine::HttpRequest;
using engine::LogType;

// What the server saw of the last post.
struct Received {
  // The /form route sets every field but parts. The /parts route sets only contentType and parts
  // and leaves the others as they were.
  std::string path;
  std::string contentType;
  std::string body;
  // A multimap sorts by name, so it cannot show the order in which different fields were sent. The
  // raw body is compared for that.
  std::multimap<std::string, std::string> params;
  std::string authorization;
  std::vector<httplib::MultipartFormData> parts;  // in arrival order
};

// Returns the 256 byte values 0 to 255 in order. They include NUL, CR and LF, which would expose a
// multipart path that treats file data as a C string or as lines of text.
std::vector<std::uint8_t> EveryByte() {
  std::vector<std::uint8_t> bytes(256);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test talks to a server that
    // has no port.
    ASSERT_TRUE(server.Bound());
    httplib::Server& routes = server.Routes();
    routes.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on the server's threads while the test thread reads through Seen(), so both
      // sides take the mutex.
      std::lock_guard lock(mutex);
      received.path = req.path;
      received.contentType = req.get_header_value("Content-Type");
      received.body = req.body;
      received.params = req.params;
      received.authorization = req.get_header_value("Authorization");
      res.set_content(R"({"ok":true,"ts":"1700000000.000100"})", "application/json");
    });
    // The content reader overload hands over the multipart body piece by piece: first a callback
    // with a part's header, then one or more with its data. This keeps the parts in arrival order,
    // repeated names included.
    routes.Post("/parts", [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
      // Collected in a local vector, so the mutex is not held while the body is still coming in
      // from the network.
      std::vector<httplib::MultipartFormData> parts;
      if (req.is_multipart_form_data()) {
        reader(
            [&](const httplib::MultipartFormData& part) {
              parts.push_back(part);
              return true;
            },
            [&](const char* data, std::size_t size) {
              // The data of one part may arrive in several chunks, so each is appended to the part
              // last opened. The header callback has always run before, so parts is not empty
              // here.
              parts.back().content.append(data, size);
              return true;
            });
      }
      std::lock_guard lock(mutex);
      received.contentType = req.get_header_value("Content-Type");
      received.parts = std::move(parts);
      res.status = 201;
      res.set_content("stored", "text/plain");
    });
    // The captured digits become both the status and the body: /status/404 answers 404 with
    // "status 404". The tests can thus check that an error reply keeps its text.
    routes.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1].str());
      res.set_content("status " + req.matches[1].str(), "text/plain");
    });
    routes.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Reply", "yes");
      res.set_content("hello", "text/plain");
    });
    routes.Get("/redirect/hop", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/hello");
    });
    // Redirects to itself, so only the client's redirect limit can end the chase.
    routes.Get("/redirect/loop", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/redirect/loop");
    });
    // The target leaves http on purpose: a client that checked only the first URL would go on to
    // read a local file.
    routes.Get("/redirect/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    // Asks for a hold of 20 seconds, far beyond the 1-second time-out and the few frames that the
    // tests give these routes, so a request to /slow is still open when they look at it.
    const auto hold = [this](const httplib::Request&, httplib::Response& res) {
      server.Hold(std::chrono::seconds(20));
      res.set_content("late", "text/plain");
    };
    routes.Post("/slow", hold);
    routes.Get("/slow", hold);
    // Comes after all routes are registered, because the server's threads read the route tables
    // once it is running.
    server.Start();
  }

  // Runs frames, sleeping a little between them so that wall time passes, until the request
  // is done. Returns the frames run.
  int RunUntilDone(const std::shared_ptr<HttpRequest>& request) {
    // The cap of 20000 frames, with at least 1 ms of sleep after each unfinished one, gives a
    // stuck request 20 seconds or more. Reaching it is not reported here, so callers check
    // IsDone() themselves. A request that is already done gives 0 frames.
    int frames = 0;
    while (!request->IsDone() && frames < 20000) {
      w.driver->RunFrame();
      ++frames;
      if (!request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
  }

  // Returns a copy made under the lock, so the caller can compare at leisure while the server's
  // threads may still write.
  Received Seen() {
    std::lock_guard lock(mutex);
    return received;
  }

  // The log must never show query strings, bodies or header values.
  void ExpectLogFree(const std::string& secret) const {
    // Looks for the text anywhere in each captured message, at every log level. Tests plant words
    // such as "query-secret" that could not turn up in a message by chance.
    for (const auto& entry : log.Entries()) {
      EXPECT_EQ(entry.condition.find(secret), std::string::npos) << entry.condition;
    }
  }

  test::LocalServer server;  // declared first: stops after the world
  std::mutex mutex;
  Received received;
  // Declared before the world and so destroyed after it. Messages logged while the world is torn
  // down still find the capture in place.
  test::LogCapture log;
  test::TestWorld w;
  // Initialised from w, so it must stay below it. Once a test resets the world, this reference
  // must not be used again.
  engine::HttpClient& client = engine::HttpClient::Of(*w);
};

TEST_F(HttpClientTest, UrlEncodedPostDeliversEveryFieldAndHeaderAndReturnsTheReply) {
  // Mixes Korean and Chinese text with characters that mean something in a form body. Sent raw, &
  // would start a new field and + would be decoded as a space.
  const std::string message = "Exception Occured : aos v1.0 등급 等级 & a=b+c%/?#";
  const std::string attachments =
      R"([{"color":"ff5040","title":"Exception type","text":"line1\nline2"}])";
  engine::HttpForm form;
  form.AddField("token", "bot-secret-token");
  form.AddField("channel", "#errors");
  form.AddField("text", message);
  form.AddField("attachments", attachments);
  form.AddField("icon_emoji", ":tessellon:");
  engine::HttpRequestSettings settings;
  settings.headers.push_back("Authorization: Bearer bot-header-secret");

  const auto request = client.PostForm(server.Url("/form"), form, settings);
  ASSERT_NE(request, nullptr);
  // The call only starts the transfer; the reply is taken in by the frames run below.
  EXPECT_FALSE(request->IsDone());
  RunUntilDone(request);

  ASSERT_TRUE(request->IsDone());
  EXPECT_FALSE(request->IsError()) << request->Error();
  EXPECT_EQ(request->StatusCode(), 200);
  EXPECT_EQ(request->Text(), R"({"ok":true,"ts":"1700000000.000100"})");
  // Asked for in lower case although the server sends "Content-Type", so the lookup must ignore
  // case.
  EXPECT_EQ(request->ResponseHeader("content-type"), "application/json");
  EXPECT_EQ(client.ActiveCount(), 0u);

  const Received seen = Seen();
  EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.body, form.UrlEncodedBody());  // fields in the order added
  const std::multimap<std::string, std::string> expected{
      {"token", "bot-secret-token"}, {"channel", "#errors"}, {"text", message},
      {"attachments", attachments}, {"icon_emoji", ":tessellon:"}};
  EXPECT_EQ(seen.params, expected);
  EXPECT_EQ(seen.authorization, "Bearer bot-header-secret");
  EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0);
}

TEST_F(HttpClientTest, MultipartPostDeliversFieldsAndFileBytesInOrder) {
  const std::vector<std::uint8_t> bytes = EveryByte();
  engine::HttpForm form;
  form.AddField("token", "t");
  form.AddField("thread_ts", "1700000000.000100");
  form.AddField("channels", "등급");
  form.AddBinaryData("file", bytes, "screenshot.png", "image/png");
  // No MIME type is passed here, so the table below expects application/octet-stream for this
  // part.
  form.AddBinaryData("raw", bytes, "dump.bin");

  const auto request = client.PostForm(server.Url("/parts"), form);
  RunUntilDone(request);

  ASSERT_TRUE(request->IsDone());
  EXPECT_FALSE(request->IsError()) << request->Error();
  EXPECT_EQ(request->StatusCode(), 201);
  EXPECT_EQ(request->Text(), "stored");

  const Received seen = Seen();
  // rfind with position 0 is a prefix test. The boundary after it is chosen by the client, so its
  // value is not compared.
  EXPECT_EQ(seen.contentType.rfind("multipart/form-data; boundary=", 0), 0u) << seen.contentType;
  // Must stop the test on a mismatch: the loop below runs over seen.parts but also indexes
  // expected, which has five rows.
  ASSERT_EQ(seen.parts.size(), 5u);
  // Built from iterators rather than a C string, since the data starts with a NUL byte and would
  // otherwise come out empty.
  const std::string everyByte(bytes.begin(), bytes.end());
  struct Expected {
    const char* name;
    std::string content;
    const char* fileName;
    const char* contentType;
  };
  const Expected expected[] = {
      {"token", "t", "", ""},
      {"thread_ts", "1700000000.000100", "", ""},
      {"channels", "등급", "", ""},
      {"file", everyByte, "screenshot.png", "image/png"},
      {"raw", everyByte, "dump.bin", "application/octet-stream"},
  };
  for (std::size_t i = 0; i < seen.parts.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(seen.parts[i].name, expected[i].name);
    EXPECT_EQ(seen.parts[i].content, expected[i].content);
    EXPECT_EQ(seen.parts[i].filename, expected[i].fileName);
    EXPECT_EQ(seen.parts[i].content_type, expected[i].contentType);
  }
}

TEST_F(HttpClientTest, ForcedMultipartSendsTextOnlyFormAsParts) {
  engine::HttpForm form;
  form.AddField("a", "1 & 2");
  // A form with text fields alone would go URL-encoded. The /parts route collects nothing from
  // such a body, so without this line the part count below would be 0 instead of 1.
  form.SetForceMultipart(true);

  const auto request = client.PostForm(server.Url("/parts"), form);
  RunUntilDone(request);

  EXPECT_FALSE(request->IsError()) << request->Error();
  const Received seen = Seen();
  ASSERT_EQ(seen.parts.size(), 1u);
  EXPECT_EQ(seen.parts[0].name, "a");
  EXPECT_EQ(seen.parts[0].content, "1 & 2");
}

// In the cases below isError holds exactly when errorOnHttpStatus is set and the status is 400 or
// more.
struct StatusCase {
  int status;
  bool errorOnHttpStatus;
  bool isError;
};

class HttpStatusTest : public HttpClientTest,
                       public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpStatusTest, FlagsErrorStatusesAndKeepsTheBody) {
  const StatusCase& c = GetParam();
  engine::HttpRequestSettings settings;
  settings.errorOnHttpStatus = c.errorOnHttpStatus;
  const std::string path = "/status/" + std::to_string(c.status);

  // The query string goes to the server but must not reach the log. The warning expected below is
  // built from the path alone.
  const auto request = client.Get(server.Url(path + "?token=query-secret"), settings);
  RunUntilDone(request);

  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->StatusCode(), c.status);
  EXPECT_EQ(request->Text(), "status " + std::to_string(c.status));
  EXPECT_EQ(request->IsError(), c.isError);
  if (c.isError) {
    EXPECT_EQ(request->Error(), "HTTP " + std::to_string(c.status));
    EXPECT_EQ(log.Count(LogType::Warning, "[HttpClient] GET " + server.Url(path) +
                                              " failed: HTTP " + std::to_string(c.status)),
              1);
  } else {
    EXPECT_EQ(request->Error(), "");
    // A success, or an error status that the settings tolerate, must leave no entry at all, not
    // even an informational one.
    EXPECT_EQ(log.Entries().size(), 0u);
  }
  ExpectLogFree("query-secret");
}

// 399 and 400 are the two sides of the error limit. 503 with the flag off shows that the setting,
// not the status alone, decides.
INSTANTIATE_TEST_SUITE_P(HttpClient, HttpStatusTest,
                         ::testing::Values(StatusCase{200, true, false},
                                           StatusCase{201, true, false},
                                           StatusCase{399, true, false},
                                           StatusCase{400, true, true},
                                           StatusCase{404, true, true},
                                           StatusCase{500, true, true},
                                           StatusCase{503, false, false}),
                         [](const ::testing::TestParamInfo<StatusCase>& param) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique. The last case becomes "Status503Tolerated".
                           return "Status" + std::to_string(param.param.status) +
                                  (param.param.errorOnHttpStatus ? "" : "Tolerated");
                         });

TEST_F(HttpClientTest, RefusedConnectionIsAnErrorWithoutStatus) {
  const int port = test::UnusedPort();
  ASSERT_GT(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/api/chat.postMessage";
  engine::HttpForm form;
  form.AddField("token", "body-secret");
  engine::HttpRequestSettings settings;
  settings.headers.push_back("Authorization: Bearer header-secret");

  // The body, the header and the query each carry a word ending in "secret", so a single search of
  // the log covers all three. The fragment has its own.
  const auto request = client.PostForm(base + "?token=query-secret#frag", form, settings);
  RunUntilDone(request);

  ASSERT_TRUE(request->IsDone());
  EXPECT_TRUE(request->IsError());
  // No HTTP reply ever arrived, so the status stays 0. This tells a connection failure from an
  // error status sent by a server.
  EXPECT_EQ(request->StatusCode(), 0);
  EXPECT_FALSE(request->Error().empty());
  EXPECT_EQ(request->Text(), "");
  // Having " failed: " follow base directly proves that the query and fragment were cut off. The
  // reason after it depends on the network error, so it is left out of the match.
  EXPECT_EQ(log.Count(LogType::Warning, "[HttpClient] POST " + base + " failed: "), 1);
  ExpectLogFree("secret");
  ExpectLogFree("frag");
}

TEST_F(HttpClientTest, TimeOutIsAnErrorWhileFramesAndOtherRequestsGoOn) {
  engine::HttpRequestSettings shortWait;
  shortWait.timeoutSeconds = 1.0;
  // Started before the fast request, so a client that handled requests one after another would
  // hold /hello back until the time-out.
  const auto slow = client.PostForm(server.Url("/slow"), engine::HttpForm{}, shortWait);
  const auto fast = client.Get(server.Url("/hello"));

  const int framesForFast = RunUntilDone(fast);
  EXPECT_FALSE(fast->IsError()) << fast->Error();
  EXPECT_EQ(fast->Text(), "hello");
  // Holds only if /hello was answered well within the 1-second time-out of the slow request.
  EXPECT_FALSE(slow->IsDone());

  const int frames = framesForFast + RunUntilDone(slow);
  ASSERT_TRUE(slow->IsDone());
  EXPECT_TRUE(slow->IsError());
  EXPECT_NE(slow->Error().find("timed out"), std::string::npos) << slow->Error();
  EXPECT_EQ(slow->StatusCode(), 0);
  // Frames that waited on the network would leave only a frame or two within the time-out.
  EXPECT_GT(frames, 10);
  // The query-free URL appears whole here, and the count of 1 shows that a time-out is reported
  // once, not in each later frame.
  EXPECT_EQ(log.Count(LogType::Warning, "[HttpClient] POST " + server.Url("/slow") + " failed"),
            1);
}

// For rows with isError set, text is not compared; status still is.
struct RedirectCase {
  const char* label;
  const char* path;
  int maxRedirects;
  bool isError;
  int status;
  const char* text;
};

class HttpRedirectTest : public HttpClientTest,
                         public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(HttpRedirectTest, FollowsHttpRedirectsWithinTheLimit) {
  const RedirectCase& c = GetParam();
  engine::HttpRequestSettings settings;
  // A limit of 0 turns following off, and the 302 itself becomes a successful result. With a
  // positive limit, running past it is an error.
  settings.maxRedirects = c.maxRedirects;

  const auto request = client.Get(server.Url(c.path), settings);
  RunUntilDone(request);

  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->IsError(), c.isError) << request->Error();
  EXPECT_EQ(request->StatusCode(), c.status);
  if (!c.isError) {
    EXPECT_EQ(request->Text(), c.text);
    // Only the headers of the final response remain.
    EXPECT_EQ(request->ResponseHeader("X-REPLY"), c.status == 200 ? "yes" : "");
    // Both sides are booleans. A final 200 has no Location, so true equals true; an unfollowed 302
    // still has it, so false equals false.
    EXPECT_EQ(request->ResponseHeader("location").empty(), c.status == 200);
  }
}

// The failing rows keep status 302, that of the last HTTP reply received. In EndlessLoopStops the
// limit of 3 is used up while each answer is yet another redirect; in ToFileRefused the limit of 5
// plays no part, as the target's scheme ends it.
INSTANTIATE_TEST_SUITE_P(
    HttpClient, HttpRedirectTest,
    ::testing::Values(RedirectCase{"NoRedirect", "/hello", 5, false, 200, "hello"},
                      RedirectCase{"Followed", "/redirect/hop", 5, false, 200, "hello"},
                      RedirectCase{"NotFollowedWhenOff", "/redirect/hop", 0, false, 302, ""},
                      RedirectCase{"EndlessLoopStops", "/redirect/loop", 3, true, 302, ""},
                      RedirectCase{"ToFileRefused", "/redirect/file", 5, true, 302, ""}),
    [](const ::testing::TestParamInfo<RedirectCase>& param) { return param.param.label; });

class HttpRejectedUrlTest : public HttpClientTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(HttpRejectedUrlTest, FailsAtOnceWithAnError) {
  // No frame is run in this test: the request must come back already finished, yet never as null,
  // so callers need only one way of handling failure.
  const auto request = client.PostForm(GetParam(), engine::HttpForm{});

  ASSERT_NE(request, nullptr);
  EXPECT_TRUE(request->IsDone());
  EXPECT_TRUE(request->IsError());
  EXPECT_FALSE(request->Error().empty());
  EXPECT_EQ(request->StatusCode(), 0);
  EXPECT_EQ(client.ActiveCount(), 0u);
  // A URL that cannot be used is logged as an error, unlike the warnings for failures on the
  // network.
  EXPECT_EQ(log.Count(LogType::Error, "[HttpClient] POST "), 1);
}

INSTANTIATE_TEST_SUITE_P(HttpClient, HttpRejectedUrlTest,
                         ::testing::Values("file:///etc/passwd", "ftp://127.0.0.1/x",
                                           "gopher://127.0.0.1/", "ws://127.0.0.1/",
                                           "dict://127.0.0.1:11211/stat", "127.0.0.1/form",
                                           "not a url", "", "http://"));

TEST_F(HttpClientTest, RejectedSchemeSaysWhy) {
  const auto request = client.Get("file:///etc/passwd");
  EXPECT_EQ(request->Error(), "only http and https URLs are allowed");
  // The rejected request still returns the URL as it was given.
  EXPECT_EQ(request->Url(), "file:///etc/passwd");
}

TEST_F(HttpClientTest, HeaderThatWouldInjectLinesIsRefusedWithoutShowingIt) {
  engine::HttpRequestSettings settings;
  // CR LF ends a header line, so sent as it stands this one string would reach the server as two
  // headers.
  settings.headers.push_back("Authorization: Bearer hidden\r\nX-Injected: 1");

  const auto request = client.Get(server.Url("/hello"), settings);

  EXPECT_TRUE(request->IsDone());
  EXPECT_TRUE(request->IsError());
  // The header's name may be logged to help find the mistake. Its value and the text after the
  // line break may not, as the next two checks require.
  EXPECT_EQ(log.Count(LogType::Error, "Authorization"), 1);
  ExpectLogFree("hidden");
  ExpectLogFree("Injected");
}

TEST_F(HttpClientTest, AbortEndsTheRequestAtOnceAndDropsTheTransfer) {
  const auto request = client.Get(server.Url("/slow"));
  // A few frames put the transfer under way, and the assertion makes sure that the abort below
  // meets a running request.
  w.driver->RunFrames(5);
  ASSERT_FALSE(request->IsDone());

  // The request's own state changes within the call. The client's count of active requests is
  // checked only after a further frame.
  request->Abort();
  EXPECT_TRUE(request->IsDone());
  EXPECT_TRUE(request->IsError());
  EXPECT_EQ(request->Error(), "aborted");
  w.driver->RunFrame();
  EXPECT_EQ(client.ActiveCount(), 0u);

  // Finishes nothing twice: a done request stays as it was.
  request->Abort();
  EXPECT_EQ(request->Error(), "aborted");
  // An abort that the caller asked for is not a failure and logs neither warning nor error.
  // Requests cut off by the end of the world, tested next, do warn.
  EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0);
}

TEST_F(HttpClientTest, RequestsStillRunningWhenTheWorldGoesAwayEndAborted) {
  const auto post = client.PostForm(server.Url("/slow"), engine::HttpForm{});
  const auto get = client.Get(server.Url("/slow"));
  w.driver->RunFrames(5);
  ASSERT_FALSE(post->IsDone());

  // Driver and world are dropped by hand, ahead of the fixture's own teardown, so that the results
  // can be examined. The shared pointers keep both requests readable afterwards.
  w.driver.reset();
  w.world.reset();

  for (const auto& request : {post, get}) {
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsError());
    EXPECT_EQ(request->Error(), "aborted");
  }
  // One warning for each of the two requests, since nobody asked for these aborts.
  EXPECT_EQ(log.Count(LogType::Warning, "aborted"), 2);
}

TEST_F(HttpClientTest, NonPositiveTimeoutFallsBackToTheDefault) {
  engine::HttpRequestSettings settings;
  // Taken literally, zero or a negative number of seconds would leave no time for a reply. The
  // normal answer below shows that neither value makes the request fail.
  settings.timeoutSeconds = 0.0;
  settings.connectTimeoutSeconds = -1.0;

  const auto request = client.Get(server.Url("/hello"), settings);
  RunUntilDone(request);

  EXPECT_FALSE(request->IsError()) << request->Error();
  EXPECT_EQ(request->Text(), "hello");
}

}  // namespace
