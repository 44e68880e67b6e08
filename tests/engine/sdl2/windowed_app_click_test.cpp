// A click made with the window's mouse reaches a button on a screen-space canvas through the
// whole chain: SDL events, the pump, the world's input, the event system and the button.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "common/test_world.h"
#include "engine/sdl2/windowed_app.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace {

struct ClickLog : engine::Behaviour {
  std::vector<const engine::Button*> clicked;
  void OnClick(engine::Button& button) { clicked.push_back(&button); }
};

void PushMouseButton(engine::WindowedApp& app, Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.windowID = app.GetWindow().Id();
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST(WindowedAppClick, MouseClickOnAButtonCallsItsHandlerWithTheButton) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  test::TestWorld world;
  engine::Button* button = nullptr;
  ClickLog* log = nullptr;

  engine::WindowedAppSettings settings;
  settings.window.width = 200;
  settings.window.height = 300;
  settings.fixedStep = 1.0 / 60.0;
  settings.frames = 6;
  settings.onStart = [&](engine::WindowedApp& app) {
    engine::World& w = app.GetWorld();
    w.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // A 100 × 100 button in the top half of the window: window y 40..140 from the top.
    engine::GameObject* object = w.CreateGameObject("Button", canvas->GetTransform());
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->SetAnchors(engine::Vector2(0.5f, 1.0f), engine::Vector2(0.5f, 1.0f));
    rect->SetPivot(engine::Vector2(0.5f, 1.0f));
    rect->SetAnchoredPosition(engine::Vector2(0.0f, -40.0f));
    rect->SetSizeDelta(engine::Vector2(100.0f, 100.0f));
    object->AddComponent<engine::Image>();
    button = object->AddComponent<engine::Button>();
    log = w.CreateGameObject("Log")->AddComponent<ClickLog>();
    button->onClick.Add(engine::Delegate<void(engine::Button&)>(log, &ClickLog::OnClick));
    return true;
  };
  settings.onFrame = [](engine::WindowedApp& app) {
    // Pressed after frame 1, released after frame 2: a click inside; then one that misses.
    if (app.FrameCount() == 1) PushMouseButton(app, SDL_MOUSEBUTTONDOWN, 100, 90);
    if (app.FrameCount() == 2) PushMouseButton(app, SDL_MOUSEBUTTONUP, 100, 90);
    if (app.FrameCount() == 3) PushMouseButton(app, SDL_MOUSEBUTTONDOWN, 100, 250);
    if (app.FrameCount() == 4) PushMouseButton(app, SDL_MOUSEBUTTONUP, 100, 250);
  };
  ASSERT_EQ(engine::WindowedApp::Run(*world, settings), 0);
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->clicked.size(), 1u);
  EXPECT_EQ(log->clicked.front(), button);
}

}  // namespace
