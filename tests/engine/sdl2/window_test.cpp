// Opening the window on the offscreen video driver: an ES 3 context of the asked size and
// title, multisampling when asked, and a clear refusal of sizes no window can have.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/application.h"
#include "engine/sdl2/window.h"

namespace {

TEST(Window, OpensAnEs3ContextOfTheAskedSizeAndTitle) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  struct Case {
    const char* title;
    int msaaSamples;
    const char* expectedTitle;  // nullptr: the product name
  };
  // An empty title falls back to the product name. The second case asks for multisampling.
  const Case cases[] = {{"", 0, nullptr}, {"Board", 4, "Board"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msaaSamples);
    engine::WindowSettings settings;
    settings.title = c.title;
    settings.width = 48;
    settings.height = 80;
    settings.msaaSamples = c.msaaSamples;
    std::string error;
    // Owned by the loop body, so each window is closed before the next opens and the last is gone
    // before the check after the loop.
    auto window = engine::Window::Create(settings, &error);
    ASSERT_NE(window, nullptr) << error;

    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    EXPECT_EQ(std::string(version).rfind("OpenGL ES 3", 0), 0u) << version;
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    // Compared with what the window reports and not with the number asked for, so a different
    // granted count is accepted. Asking for 0 must give exactly 0.
    EXPECT_EQ(samples, window->MsaaSamples());
    if (c.msaaSamples == 0) {
      EXPECT_EQ(samples, 0);
    }

    EXPECT_EQ(window->Size(), engine::Vector2Int(48, 80));
    EXPECT_EQ(window->DrawableSize(), engine::Vector2Int(48, 80));
    EXPECT_GT(window->Dpi(), 0.0f);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(window->Handle())),
              c.expectedTitle != nullptr ? c.expectedTitle : engine::Application::ProductName());
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the last window shuts video down";
}

TEST(Window, RefusesSizesNoWindowCanHave) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // One size with a zero side, one with a negative side and one just over the limit. Each must
  // give null together with an error text, not a window of some corrected size.
  const engine::Vector2Int sizes[] = {{0, 100}, {100, -1}, {engine::Window::MAX_SIDE + 1, 100}};
  for (const engine::Vector2Int size : sizes) {
    engine::WindowSettings settings;
    settings.width = size.x;
    settings.height = size.y;
    std::string error;
    EXPECT_EQ(engine::Window::Create(settings, &error), nullptr);
    EXPECT_NE(error.find("cannot open a"), std::string::npos) << error;
  }
}

}  // namespace
