// Awaiting an HTTP request from a routine: when the routine resumes, and what keeps the wait
// valid.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/http/http_client.h"
#include "local_server.h"

namespace {

// The channel between routine and test: the routine writes these fields and the test reads them
// between frames, so no lock is needed.
class Poster : public engine::Behaviour {
 public:
  std::shared_ptr<engine::HttpRequest> request;
  bool resumed = false;
  std::string text;
};

// The URL is taken by value because the coroutine outlives the call, while the string that the
// tests pass is a temporary. self and client are only references and must live for as long as the
// routine can run.
engine::Routine PostAndWait(Poster& self, engine::HttpClient& client, std::string url) {
  engine::HttpForm form;
  form.AddField("q", "ping");
  // Stored before the wait, so the test can follow the request while the routine is suspended.
  self.request = client.PostForm(url, form);
  co_await self.request->Wait();
  self.resumed = true;
  self.text = self.request->Text();
}

// Keeps no handle of its own: only the wait holds the request.
engine::Routine GetAndWait(Poster& self, engine::HttpClient& client, std::string url) {
  co_await client.Get(url)->Wait();
  self.resumed = true;
}

class HttpRequestWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Bound());
    server.Routes().Post("/reply", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("pong:" + req.get_param_value("q"), "text/plain");
    });
    server.Routes().Get("/reply", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("pong", "text/plain");
    });
    server.Start();
  }

  // The millisecond of sleep gives the server's threads real time to answer; frames alone could
  // use up the loop's limit first.
  void RunFrameAndBreathe() {
    w.driver->RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // The server comes first so that it is destroyed last, after the world whose requests talk to
  // it. client and poster are both made from w and must follow it.
  test::LocalServer server;
  test::LogCapture log;
  test::TestWorld w;
  engine::HttpClient& client = engine::HttpClient::Of(*w);
  Poster* poster = w->CreateGameObject("poster")->AddComponent<Poster>();
};

TEST_F(HttpRequestWaitTest, RoutineResumesInTheFrameTheReplyIsPolled) {
  poster->StartCoroutine(PostAndWait(*poster, client, server.Url("/reply")));
  // StartCoroutine runs the routine up to its first suspension at once, so the request exists
  // before any frame has run.
  ASSERT_NE(poster->request, nullptr);
  EXPECT_FALSE(poster->resumed);

  for (int frame = 0; frame < 20000 && !poster->request->IsDone(); ++frame) {
    RunFrameAndBreathe();
    // Checked after every frame: a routine that resumed even one frame after the request was done
    // would fail here.
    ASSERT_EQ(poster->resumed, poster->request->IsDone()) << "frame " << frame;
  }
  ASSERT_TRUE(poster->resumed);
  EXPECT_EQ(poster->text, "pong:ping");
}

TEST_F(HttpRequestWaitTest, WaitOnAFinishedRequestDoesNotSuspend) {
  // The ftp URL is refused inside PostForm, so the request is done before the wait starts. The
  // routine must then run to its end within StartCoroutine, with no frame at all.
  poster->StartCoroutine(PostAndWait(*poster, client, "ftp://127.0.0.1/x"));

  EXPECT_TRUE(poster->resumed);
  EXPECT_TRUE(poster->request->IsError());
}

TEST_F(HttpRequestWaitTest, WaitKeepsTheRequestAliveWithoutAnotherHandle) {
  poster->StartCoroutine(GetAndWait(*poster, client, server.Url("/reply")));
  ASSERT_EQ(client.ActiveCount(), 1u);

  // Ends on the resumed flag, as the test has no request to ask. The cap keeps a lost request from
  // looping forever.
  for (int frame = 0; frame < 20000 && !poster->resumed; ++frame) RunFrameAndBreathe();

  EXPECT_TRUE(poster->resumed);
  EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST_F(HttpRequestWaitTest, DestroyingTheWaitingBehaviourLeavesTheRequestRunning) {
  poster->StartCoroutine(GetAndWait(*poster, client, server.Url("/reply")));
  w->Destroy(poster->GetGameObject());
  // Carries out the deferred destruction. From here poster points to a destroyed component, so the
  // rest of the test uses only the client, the world and the log.
  RunFrameAndBreathe();
  ASSERT_EQ(w->ObjectCount(), 0u);

  for (int frame = 0; frame < 20000 && client.ActiveCount() > 0; ++frame) RunFrameAndBreathe();
  EXPECT_EQ(client.ActiveCount(), 0u);
  // The request ends normally although nobody waits for it, so neither a warning nor an abort may
  // be logged.
  EXPECT_EQ(log.Entries().size(), 0u);
}

}  // namespace
