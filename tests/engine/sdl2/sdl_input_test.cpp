// The event pump: window coordinates into bottom-left drawable pixels, mouse and touch into the
// primary pointer, keys into edges, and window events into the screen, pause state and quit.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "common/recording_behaviour.h"
#include "common/test_world.h"
#include "engine/sdl2/sdl_input.h"
#include "engine/sdl2/window.h"

namespace {

using engine::Vector2;
using engine::Vector2Int;

TEST(KeyCodeFromSdl, ReadsTheKeysOfAnEditorAndNothingElse) {
  struct Case {
    SDL_Keycode sdl;
    engine::KeyCode expected;
  };
  // Several SDL keys fold into one engine key: keypad digits count as the top row, left and right
  // modifiers are not told apart, the GUI key acts as Control and plus shares the key of equals.
  // Keys outside the set give None, as F13 does although F12 is known.
  const Case cases[] = {
      {SDLK_s, engine::KeyCode::S},          {SDLK_z, engine::KeyCode::Z},
      {SDLK_b, engine::KeyCode::B},          {SDLK_0, engine::KeyCode::Alpha0},
      {SDLK_9, engine::KeyCode::Alpha9},     {SDLK_KP_3, engine::KeyCode::Alpha3},
      {SDLK_KP_0, engine::KeyCode::Alpha0},  {SDLK_LCTRL, engine::KeyCode::Control},
      {SDLK_RGUI, engine::KeyCode::Control}, {SDLK_RSHIFT, engine::KeyCode::Shift},
      {SDLK_DELETE, engine::KeyCode::Delete}, {SDLK_PLUS, engine::KeyCode::Equals},
      {SDLK_KP_MINUS, engine::KeyCode::Minus}, {SDLK_F4, engine::KeyCode::F4},
      {SDLK_F12, engine::KeyCode::F12},      {SDLK_F3, engine::KeyCode::F3},
      {SDLK_PAGEDOWN, engine::KeyCode::PageDown}, {SDLK_CAPSLOCK, engine::KeyCode::None},
      {SDLK_F13, engine::KeyCode::None},     {SDLK_KP_PERIOD, engine::KeyCode::None}};
  for (const Case& c : cases) {
    EXPECT_EQ(engine::KeyCodeFromSdl(c.sdl), c.expected) << SDL_GetKeyName(c.sdl);
  }
}

TEST(WindowToDrawablePoint, ScalesIntoPixelsAndFlipsToBottomLeft) {
  struct Case {
    Vector2 point;
    Vector2Int window;
    Vector2Int drawable;
    Vector2 expected;
  };
  // Each axis is scaled by drawable over window, then y is taken from the drawable's height. For
  // 20.5 in a 960-high window with 1920 pixels that is 41 from the top and 1920 - 41 = 1879 from
  // the bottom. The axes scale separately: 270 × 810 / 540 = 405.
  const Case cases[] = {
      {{0.0f, 0.0f}, {540, 960}, {540, 960}, {0.0f, 960.0f}},        // top-left corner
      {{540.0f, 960.0f}, {540, 960}, {540, 960}, {540.0f, 0.0f}},    // bottom-right corner
      {{10.5f, 20.5f}, {540, 960}, {540, 960}, {10.5f, 939.5f}},
      // A high-density drawable has more pixels than the window has coordinates.
      {{10.5f, 20.5f}, {540, 960}, {1080, 1920}, {21.0f, 1879.0f}},
      {{270.0f, 0.0f}, {540, 960}, {810, 1200}, {405.0f, 1200.0f}},  // unequal scales
      // A minimised window reports no size: no scaling, still flipped.
      {{5.0f, 6.0f}, {0, 0}, {100, 200}, {5.0f, 194.0f}},
  };
  for (const Case& c : cases) {
    const Vector2 mapped = engine::WindowToDrawablePoint(c.point, c.window, c.drawable);
    EXPECT_FLOAT_EQ(mapped.x, c.expected.x) << c.point.x << ", " << c.point.y;
    EXPECT_FLOAT_EQ(mapped.y, c.expected.y) << c.point.x << ", " << c.point.y;
  }
}

class SdlInputTest : public testing::Test {
 protected:
  static constexpr int WIDTH = 64;
  static constexpr int HEIGHT = 96;

  void SetUp() override {
    // The last argument keeps a driver that is already set in the environment, so the tests can
    // still be run on a real display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::WindowSettings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    std::string error;
    window = engine::Window::Create(settings, &error);
    // A fatal failure in `SetUp` makes gtest skip the test body, so the tests may use `window`
    // without checking it.
    ASSERT_NE(window, nullptr) << error;
    input = std::make_unique<engine::SdlInput>(*world, *window);
    // Opening a window queues events of its own. They are pumped and polled away here, then the
    // frame is reset, so that a test sees only the edges it causes itself.
    input->Pump();  // what the window system said on opening
    input->Poll(frame);
    frame = {};
  }

  void TearDown() override {
    // The input was built on the window, so it goes first. The world is a member and outlives
    // both.
    input.reset();
    window.reset();
  }

  // Pushes an event through SDL's queue and pumps it.
  void Push(SDL_Event event) {
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
    // error. Pumping at once means that the effects are there when the helper returns.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    input->Pump();
  }
  void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
             Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    // Motion and button events are different members of SDL's event union with their own layouts,
    // so only the one that matches the type may be filled in.
    if (type == SDL_MOUSEMOTION) {
      event.motion.windowID = window->Id();
      event.motion.which = which;
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.windowID = window->Id();
      event.button.which = which;
      event.button.button = button;
      event.button.x = x;
      event.button.y = y;
    }
    Push(event);
  }
  void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.windowID = window->Id();
    // SDL gives finger positions as fractions of the window from its top-left corner, not as
    // pixels.
    event.tfinger.x = x;
    event.tfinger.y = y;
    Push(event);
  }
  void Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = window->Id();
    // SDL sets this to non-zero on the extra key-down events sent while a key is held.
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    Push(event);
  }
  void WindowEvent(SDL_WindowEventID id, Uint32 windowId = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    // Zero stands for the fixture's own window, as SDL never gives a window the id 0.
    event.window.windowID = windowId != 0 ? windowId : window->Id();
    Push(event);
  }
  const engine::InputFrame& NextFrame() {
    // Edges cover what was pumped since the last poll. The result is a reference to the one
    // `frame` member, so the next call changes what an earlier reference shows.
    input->Poll(frame);
    return frame;
  }
  [[nodiscard]] const engine::InputFrame::Key& KeyState(engine::KeyCode key) const {
    // Reads the last polled frame, so `NextFrame` must be called after pushing keys and before
    // looking here.
    return frame.keys[static_cast<std::size_t>(key)];
  }

  // Declared before the world so that it is still there when the world shuts down its behaviours,
  // which write to it.
  test::Journal journal;
  test::TestWorld world;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::SdlInput> input;
  engine::InputFrame frame;
};

TEST_F(SdlInputTest, LeftMouseButtonDrivesThePointerAndTouchCopiesAreIgnored) {
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  Mouse(SDL_MOUSEMOTION, 50, 50, 0, SDL_TOUCH_MOUSEID);          // made by SDL from a touch
  Mouse(SDL_MOUSEBUTTONDOWN, 40, 40, SDL_BUTTON_RIGHT);          // not the primary button
  const engine::InputFrame::Pointer& pointer = NextFrame().pointer;
  // Only the first event counts. The position stays that of the left press, (10, 20), and not (50,
  // 50) or (40, 40): half a pixel is added to reach the centre, and y becomes 96 - 20.5 = 75.5.
  EXPECT_TRUE(pointer.wentDown);
  EXPECT_TRUE(pointer.held);
  EXPECT_FALSE(pointer.wentUp);
  // Pixel centres, measured from the bottom.
  EXPECT_FLOAT_EQ(pointer.position.x, 10.5f);
  EXPECT_FLOAT_EQ(pointer.position.y, static_cast<float>(HEIGHT) - 20.5f);

  Mouse(SDL_MOUSEMOTION, 30, 40);
  NextFrame();
  EXPECT_FALSE(frame.pointer.wentDown);
  EXPECT_TRUE(frame.pointer.held);
  EXPECT_FLOAT_EQ(frame.pointer.position.x, 30.5f);

  Mouse(SDL_MOUSEBUTTONUP, 31, 41, SDL_BUTTON_RIGHT);
  EXPECT_TRUE(NextFrame().pointer.held) << "releasing another button must not end the press";
  Mouse(SDL_MOUSEBUTTONUP, 31, 41);
  NextFrame();
  EXPECT_TRUE(frame.pointer.wentUp);
  EXPECT_FALSE(frame.pointer.held);
  // A release carries a position too, and the pointer moves there: 96 - 41.5 = 54.5.
  EXPECT_FLOAT_EQ(frame.pointer.position.y, static_cast<float>(HEIGHT) - 41.5f);
}

TEST_F(SdlInputTest, FirstFingerDrivesThePointerUntilItLifts) {
  Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
  Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger is not the primary pointer
  Mouse(SDL_MOUSEBUTTONDOWN, 1, 1);       // nor is the mouse while a finger is down
  NextFrame();
  EXPECT_TRUE(frame.pointer.wentDown);
  // A quarter of 64 is 16. The finger is 0.75 down from the top, which is 0.25 up from the bottom,
  // so y is 24. Unlike the mouse, no half pixel is added.
  EXPECT_FLOAT_EQ(frame.pointer.position.x, 0.25f * WIDTH);
  EXPECT_FLOAT_EQ(frame.pointer.position.y, 0.25f * HEIGHT);

  // The second finger moves and lifts without any effect, so both position and press still belong
  // to finger 7.
  Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
  Finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
  NextFrame();
  EXPECT_TRUE(frame.pointer.held);
  EXPECT_FALSE(frame.pointer.wentUp);
  EXPECT_FLOAT_EQ(frame.pointer.position.x, 0.25f * WIDTH);

  // Lifting and touching again within one frame gives both edges.
  Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  Finger(SDL_FINGERDOWN, 9, 0.5f, 0.0f);
  NextFrame();
  // Both edges are kept within one frame, while `held` tells the state at its end. Finger 9 may
  // take over because finger 7 has lifted, and its y of 0 at the top maps to the full height.
  EXPECT_TRUE(frame.pointer.wentUp);
  EXPECT_TRUE(frame.pointer.wentDown);
  EXPECT_TRUE(frame.pointer.held);
  EXPECT_FLOAT_EQ(frame.pointer.position.y, static_cast<float>(HEIGHT));
}

TEST_F(SdlInputTest, KeysGiveOneEdgeEachAndRepeatsAreIgnored) {
  Key(SDL_KEYDOWN, SDLK_SPACE);
  Key(SDL_KEYDOWN, SDLK_SPACE, 1);
  Key(SDL_KEYDOWN, SDLK_CAPSLOCK);  // not a key the engine reads
  // Keypad Enter is read as Return.
  Key(SDL_KEYDOWN, SDLK_KP_ENTER);
  NextFrame();
  EXPECT_TRUE(KeyState(engine::KeyCode::Space).wentDown);
  EXPECT_TRUE(KeyState(engine::KeyCode::Return).held);

  // The press was already reported by the last poll, so a repeat must not give a second edge. The
  // key simply stays held.
  Key(SDL_KEYDOWN, SDLK_SPACE, 1);
  NextFrame();
  EXPECT_FALSE(KeyState(engine::KeyCode::Space).wentDown);
  EXPECT_TRUE(KeyState(engine::KeyCode::Space).held);

  Key(SDL_KEYUP, SDLK_SPACE);
  NextFrame();
  EXPECT_TRUE(KeyState(engine::KeyCode::Space).wentUp);
  EXPECT_FALSE(KeyState(engine::KeyCode::Space).held);
  EXPECT_TRUE(KeyState(engine::KeyCode::Return).held);
}

TEST_F(SdlInputTest, FocusAndMinimisingPauseAndResumeTheApplication) {
  world->CreateGameObject("Probe")->AddComponent<test::RecordingBehaviour>(journal, "Probe");
  // Drops what the probe wrote while being created, so that the journal holds only pauses and
  // resumes.
  journal.clear();

  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, window->Id() + 100);  // another window's
  EXPECT_TRUE(journal.empty());

  Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  Key(SDL_KEYDOWN, SDLK_w);
  // Polls the presses away first, so that the edges seen after the loss of focus are the releases
  // made by it.
  NextFrame();
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(world->IsApplicationPaused());
  // The releases would go to another window: nothing stays held.
  NextFrame();
  EXPECT_TRUE(frame.pointer.wentUp);
  EXPECT_FALSE(frame.pointer.held);
  EXPECT_TRUE(KeyState(engine::KeyCode::W).wentUp);

  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  // Minimising pauses by itself, without a loss of focus before it, and restoring resumes. That
  // gives the second pair in the journal.
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(input->Minimised());
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(input->Minimised());
  EXPECT_FALSE(world->IsApplicationPaused());
  EXPECT_EQ(journal, (test::Journal{"Probe.Pause", "Probe.Resume", "Probe.Pause", "Probe.Resume"}));
}

TEST_F(SdlInputTest, QuitRequestsEndThePumpForGood) {
  struct Case {
    const char* name;
    Uint32 type;
    SDL_WindowEventID windowEvent;
  };
  const Case cases[] = {
      {"quit", SDL_QUIT, SDL_WINDOWEVENT_NONE},
      {"terminating", SDL_APP_TERMINATING, SDL_WINDOWEVENT_NONE},
      {"window closed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Quitting is final for an input object, so each case needs a new one.
    input = std::make_unique<engine::SdlInput>(*world, *window);
    EXPECT_TRUE(input->Pump());
    SDL_Event event{};
    event.type = c.type;
    // The two application-wide quit events have no window fields, so these values matter only for
    // the close event.
    event.window.windowID = window->Id();
    event.window.event = static_cast<Uint8>(c.windowEvent);
    Push(event);
    EXPECT_TRUE(input->QuitRequested());
    // `Push` has already pumped the event. This further pump finds no new request and must still
    // answer false.
    EXPECT_FALSE(input->Pump());
  }
}

TEST_F(SdlInputTest, ResizingUpdatesTheScreen) {
  EXPECT_EQ(world->GetScreen().width, window->DrawableSize().x);
  EXPECT_EQ(world->GetScreen().height, window->DrawableSize().y);
  EXPECT_GT(world->GetScreen().dpi, 0.0f);

  window->SetSize(40, 50);
  // The new size reaches the world's screen through the event pump, so the screen is only compared
  // after this call.
  input->Pump();
  const Vector2Int drawable = window->DrawableSize();
  EXPECT_EQ(drawable, Vector2Int(40, 50));
  EXPECT_EQ(world->GetScreen().width, drawable.x);
  EXPECT_EQ(world->GetScreen().height, drawable.y);

  // Pointer coordinates follow the new size.
  Mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
  // The top row's centre lies half a pixel down, so y is 50 - 0.5 = 49.5. The old height of 96
  // would have given 95.5.
  EXPECT_FLOAT_EQ(NextFrame().pointer.position.y, 50.0f - 0.5f);
}

}  // namespace
