// The loading sequence runs on the scaled game clock, one step per frame.
#include "core/loader.h"

#include <memory>

#include "core/app.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace Corvantis::Core {
namespace {

// Made at type initialisation, dropped once its listeners have been called.
std::unique_ptr<engine::Event<>>& CompleteEvent() {
  static std::unique_ptr<engine::Event<>> event = std::make_unique<engine::Event<>>();
  return event;
}

}  // namespace

int Loader::NextSceneIdx = 1;
bool Loader::_isDone = false;

// The event stays owned by this file. The pointer dies once CoStart has called the listeners, or
// on ResetState, so callers should fetch it anew and test for null.
engine::Event<>* Loader::OnLoadComplete() { return CompleteEvent().get(); }

void Loader::ResetState() {
  NextSceneIdx = 1;
  _isDone = false;
  CompleteEvent() = std::make_unique<engine::Event<>>();
}

void Loader::Start() { StartCoroutine(CoStart()); }

engine::Routine Loader::CoStart() {
  // The topmost object is made persistent so that the whole loading screen, with this routine on
  // it, outlives the LoadScene call in CO_Loading.
  engine::Transform* root = GetTransform();
  while (root->Parent() != nullptr) root = root->Parent();
  GetWorld().SetPersistent(root->GetGameObject());

  co_await CO_Loading();

  // Moving the event out first leaves the holder null, so a listener that asks for OnLoadComplete
  // already gets nullptr. IsDone is still false while the listeners run.
  if (std::unique_ptr<engine::Event<>> event = std::move(CompleteEvent())) {
    event->Invoke();
    event->Clear();
  }
  _isDone = true;
  GetWorld().Destroy(root->GetGameObject());
}

engine::Routine Loader::CO_Loading() {
  float loadingTimer = LOADING_SECONDS;
  if (engine::Image* logo = _logo.Get()) logo->SetEnabled(true);
  co_await engine::WaitForSeconds{LOGO_SECONDS};

  float p = 0.0f;
  const engine::Color c_s{1.0f, 1.0f, 1.0f, 1.0f};
  const engine::Color c_e{1.0f, 1.0f, 1.0f, 0.0f};
  // p grows by game seconds, so the fade takes about one second at any frame rate.
  while (p <= 1.0f) {
    p += engine::Time::DeltaTime();
    if (engine::Image* logo = _logo.Get()) logo->SetColor(engine::Color::Lerp(c_s, c_e, p));
    co_await engine::NextFrame{};
  }

  if (engine::GameObject* bar = _bar.Get()) bar->SetActive(true);
  if (engine::Image* logo = _logo.Get()) logo->SetEnabled(false);
  p = 0.0f;

  // There is no time limit. Past five seconds loadingTimer turns negative, the clamp in
  // updateGauge holds the gauge full, and the finishing loop below is skipped.
  while (!App::IsInitialized()) {
    loadingTimer -= engine::Time::DeltaTime();
    updateGauge(loadingTimer);
    co_await engine::NextFrame{};
  }

  engine::World& world = GetWorld();
  // Looked up before the load, so the object destroyed afterwards is the old scene's and not one
  // the new scene brings.
  engine::EventSystem* eventSystem = engine::EventSystem::Current(world);
  if (eventSystem != nullptr) eventSystem->SetEnabled(false);
  world.GetScenes().LoadScene(NextSceneIdx);
  if (eventSystem != nullptr) world.Destroy(eventSystem->GetGameObject());

  // Drains what is left at five times the speed: if App was ready after 2 s, the remaining 3 s
  // take about 0.6 s.
  while (loadingTimer > 0.0f) {
    loadingTimer -= FINISH_SPEED * engine::Time::DeltaTime();
    updateGauge(loadingTimer);
    co_await engine::NextFrame{};
  }

  if (engine::RectTransform* gauge = _loadingGauge.Get()) gauge->SetSizeDelta(GAUGE_END_SIZE);
  co_await engine::NextFrame{};
}

void Loader::updateGauge(float loadingTimer) {
  engine::RectTransform* gauge = _loadingGauge.Get();
  if (gauge == nullptr) return;
  // loadingTimer is the time left. With 2 s left, t = 1 - 2/5 = 0.6 and the width is 15 + 0.6 *
  // 300 = 195.
  const float t = engine::Clamp01(1.0f - loadingTimer / LOADING_SECONDS);
  gauge->SetSizeDelta(GAUGE_START_SIZE + t * (GAUGE_END_SIZE - GAUGE_START_SIZE));
}

}  // namespace Corvantis::Core
