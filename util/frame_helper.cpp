// FrameHelper: making the meter object, the per-frame measurement with its moving average,
// and the three-line read-out.
#include "util/frame_helper.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/gui.h"
#include "engine/world.h"

namespace Corvantis::Util {
namespace {

// Measures the frame rate through one scene object and publishes it in static fields shared by the
// whole program. Init creates that object, Start takes its copy of the averaging settings, Update
// then refreshes the rates and notifies listeners, and OnGUI only reads the results. Release
// destroys the object and resets the shared state, so Init has to be called again before measuring
// resumes.
constexpr float MARGIN = 15.0f;
constexpr float FONT_SIZE = 30.0f;
constexpr float LINE_SPACING = 0.0225f;  // of the screen height

}  // namespace

void FrameHelper::Init(bool useAvg, int avgCount) {
  // Stored even when a meter already exists, but one that has run Start keeps the copy it took
  // there.
  _useAvg = useAvg;
  _avgCount = avgCount;
  if (_comp) return;
  engine::World* world = engine::World::Current();
  engine::GameObject* object = world != nullptr ? world->CreateGameObject("[FrameHelper]") : nullptr;
  if (object == nullptr) {
    engine::Debug::LogError("[FrameHelper.Init] 프레임 헬퍼 오브젝트를 생성하지 못했습니다.");
    return;
  }
  world->SetPersistent(object);
  _comp = object->AddComponent<Comp_>();
  if (!_comp) {
    engine::Debug::LogError("[FrameHelper.Init] 프레임 헬퍼 컴포넌트를 생성하지 못했습니다.");
    // Without its component the object would be left in the world, and the next Init, finding
    // _comp empty, would add another.
    world->Destroy(object);
  }
}

void FrameHelper::Release() {
  if (Comp_* comp = _comp.Get()) comp->GetWorld().Destroy(comp->GetGameObject());
  _comp = nullptr;
  _useAvg = false;
  _avgCount = 0;
  _onChangeFrameAction.Clear();
  _visible = false;
  _fps = 0.0f;
  // Starting from the largest float lets the first measured rate become the minimum.
  _minFps = std::numeric_limits<float>::max();
  _maxFps = 0.0f;
  _oldAvgFps = 0.0f;
  _avgFps = 0.0f;
  _validAvgFps = false;
}

void FrameHelper::Clear() {
  _fps = 0.0f;
  _maxFps = 0.0f;
  _minFps = 300.0f;
}

void FrameHelper::AddOnChangeFrameListener(OnChangeFrameAction::Handler listener) {
  _onChangeFrameAction.Add(std::move(listener));
}

void FrameHelper::RemoveOnChangeFrameListener(const OnChangeFrameAction::Handler& listener) {
  _onChangeFrameAction.Remove(listener);
}

void FrameHelper::RemoveallOnChangeFrameListeners() { _onChangeFrameAction.Clear(); }

void FrameHelper::Comp_::Start() {
  // The unqualified name is the component's own copy, the qualified one the shared setting. A
  // count of 0 or less turns averaging off, since the window needs at least one slot to index and
  // divide by.
  _useAvg = FrameHelper::_useAvg && FrameHelper::_avgCount > 0;
  if (!_useAvg) return;
  _avgFpsList.clear();
  _avgFpsList.assign(static_cast<std::size_t>(FrameHelper::_avgCount), 0.0f);
  _avgIndex = 0;
  _sumFps = 0.0f;
}

void FrameHelper::Comp_::Update() {
  // A frame that took no time (or a clock that went back) has no rate: it is not measured.
  const float delta = GetWorld().GetClock().UnscaledDeltaTime();
  if (!(delta > 0.0f)) return;
  _temp = delta;
  _fps = 1.0f / _temp;
  if (_fps > _maxFps) _maxFps = _fps;
  if (_fps < _minFps) _minFps = _fps;

  if (_useAvg) {
    const auto slot = static_cast<std::size_t>(_avgIndex);
    // The slot holds the oldest rate in the window; swapping it out of the running sum avoids
    // adding up the whole window each frame.
    _sumFps -= _avgFpsList[slot];
    _avgFpsList[slot] = _fps;
    _sumFps += _fps;
    // Slots not yet filled count as 0: with 10 slots, three frames at 60 give 180 / 10 = 18. That
    // is why _validAvgFps holds events back until the window is full.
    _avgFps = _sumFps / static_cast<float>(_avgFpsList.size());
    ++_avgIndex;
    if (static_cast<std::size_t>(_avgIndex) == _avgFpsList.size()) {
      _avgIndex = 0;
      if (!_validAvgFps) {
        // The first full window: the extremes so far came from a partial average's warm-up.
        Clear();
        _validAvgFps = true;
        // Starting the reference at the current average keeps this frame from firing an event.
        _oldAvgFps = _avgFps;
      }
    }
  }

  // The comparison is with the last reported average, not the previous frame's, so slow drift adds
  // up: after 60, an average of 59.4 is silent and 58.9 fires.
  if (_validAvgFps && std::abs(_oldAvgFps - _avgFps) >= 1.0f) {
    _oldAvgFps = _avgFps;
    _onChangeFrameAction.Invoke(_avgFps);
  }
}

void FrameHelper::Comp_::OnGUI() {
  if (!_visible) return;
  const engine::ScreenInfo& screen = GetWorld().GetScreen();
  const auto width = static_cast<float>(screen.width);
  const auto height = static_cast<float>(screen.height);
  const engine::Rect safe = screen.SafeAreaOrFull();
  // The safe area is measured from the bottom; the labels go below its top inset.
  float top = engine::Approximately(safe.height, height) ? 0.0f : height - safe.y - safe.height;
  top += MARGIN;

  engine::GuiStyle style;
  style.fontSize = FONT_SIZE;
  style.alignment = engine::TextAnchor::UpperLeft;
  const float lineStep = height * LINE_SPACING;
  const auto draw = [&](float y, engine::Color color, std::string_view text) {
    style.textColor = color;
    engine::Gui::Label(engine::Rect{MARGIN, y, width * 0.1f, height * 0.02f}, text, style);
  };
  // Formatted into a fixed buffer: the read-out allocates nothing per frame.
  const std::size_t room = _line.size() - 1;
  const auto text = [this, room](const fmt::format_to_n_result<char*>& result) {
    // The result's size is the full length before truncation, so it is capped at what was written.
    // The texts share _line, so each must be drawn before the next is formatted.
    return std::string_view(_line.data(), std::min(result.size, room));
  };

  if (_useAvg) {
    draw(top, engine::Color::YELLOW,
         text(fmt::format_to_n(_line.data(), room, "{:.1f} FPS (AVG)", _avgFps)));
  } else {
    draw(top, engine::Color::BLACK, text(fmt::format_to_n(_line.data(), room, "{:.1f} FPS", _fps)));
  }
  draw(top + lineStep, engine::Color::RED,
       text(fmt::format_to_n(_line.data(), room, "{:.1f} FPS (MIN)", _minFps)));
  draw(top + lineStep * 2.0f, engine::Color::GREEN,
       text(fmt::format_to_n(_line.data(), room, "{:.1f} FPS (MAX)", _maxFps)));
}

}  // namespace Corvantis::Util
