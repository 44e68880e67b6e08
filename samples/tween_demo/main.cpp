// Keyed tweening at work: a box glides from pose to pose ("Left" → "Top" → "Right" → …), each
// leg along another named curve and turning and scaling to the pose, leaving a trail; on
// reaching "Right" it shakes. Each time it sets off from "Left" the camera glides to its other
// keyed pose. The pale boxes are the poses. --screenshot FILE captures a frame and exits.
#include <array>
#include <memory>
#include <vector>
#include <string_view>

#include <fmt/format.h>

#include "common/windowed_sample.h"
#include "engine/animation/animation_curve.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/gui.h"
#include "engine/world.h"
#include "util/camera_controller.h"
#include "util/simple_transformer2.h"

namespace {

using Corvantis::Util::SimpleCC::CameraController;
using Corvantis::Util::SimpleCC::CameraInfo;
using Corvantis::Util::SimpleTF::SimpleTransformer2;
using Corvantis::Util::SimpleTF::SimpleTransformInfo;
using engine::Color;
using engine::GameObject;
using engine::Vector3;
using EOption = SimpleTransformer2::EOption;

// Runs an endless lap of a box around three keyed poses, driven by completion callbacks instead of
// a per-frame state check. NextLeg starts a tween for the current leg, its callback runs Arrived,
// and Arrived advances the leg and either starts the next one or shakes the box and lets a
// coroutine do so after a pause. Build registers the poses, curves and camera views under string
// keys, and Tour refers to them by those keys alone, so the names must match in both places.
constexpr float LEG_SECONDS = 1.4f;
// The order is the route, wrapping from the last pose to the first. The strings are also the keys
// given to addPose in Build.
constexpr std::array<const char*, 3> POSES = {"Left", "Top", "Right"};
// Entry i is the curve for the leg that leaves pose i: Left to Top eases, Top to Right overshoots,
// Right to Left is linear. Each name must be in the curve list passed to the tweener.
constexpr std::array<const char*, 3> CURVES = {"EaseInOut", "Overshoot", "Linear"};

GameObject* AddBox(engine::World& world, const char* name, Vector3 position, Vector3 euler,
                   float scale, Color color) {
  GameObject* object = engine::Primitives::CreateObject(world, engine::PrimitiveType::Cube, name);
  object->GetTransform()->SetPositionAndRotation(position, engine::Euler(euler));
  object->GetTransform()->SetLocalScale(Vector3(scale));
  object->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(
      std::make_shared<engine::Material>(color));
  return object;
}

// Sends the box round the poses, one Change per leg, and writes what it is doing.
class Tour : public engine::Behaviour {
 public:
  engine::Ref<SimpleTransformer2> tweener;
  engine::Ref<CameraController> cameraController;
  engine::Ref<engine::Transform> box;

 protected:
  // Starts the chain; from here on each leg leads to the next through Arrived.
  void Start() override { NextLeg(); }

  void Update() override { _legTime += engine::Time::DeltaTime(); }

  void OnGUI() override {
    const engine::ScreenInfo& screen = GetWorld().GetScreen();
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    engine::GuiStyle title;
    title.fontSize = height * 0.03f;
    title.alignment = engine::TextAnchor::UpperCenter;
    // Formats into a member array, so no string is built per call. The text is well within its 160
    // bytes, even with the arrow and dot taking several bytes each; longer text needs a larger
    // array, because header.size is the full, untruncated length.
    const auto header = fmt::format_to_n(
        _text.data(), _text.size(), "SimpleTransformer2.Change\n{} → {}  ·  {}\nt = {:.2f} s",
        POSES[_leg], POSES[(_leg + 1) % POSES.size()], _shaking ? "Shake" : CURVES[_leg],
        static_cast<double>(_legTime));
    engine::Gui::Label(engine::Rect{0.0f, height * 0.06f, width, height * 0.2f},
                       std::string_view(_text.data(), header.size), title);

    // Each pose's key beside it.
    engine::Camera* camera = engine::Camera::Main(GetWorld());
    SimpleTransformer2* tf = tweener.Get();
    // The header is already drawn by now, so without a camera or tweener just the pose tags are
    // missing.
    if (camera == nullptr || tf == nullptr) return;
    engine::GuiStyle tag;
    tag.fontSize = height * 0.025f;
    tag.alignment = engine::TextAnchor::MiddleCenter;
    tag.textColor = Color{1.0f, 0.95f, 0.7f, 1.0f};
    for (const char* key : POSES) {
      // Just under the pose's box.
      const float below = tf->GetScale(key).y * 0.5f + 0.35f;
      // Half the pose's height plus a 0.35 gap. For "Right" that is 0.65 + 0.35 = 1.0 below y =
      // 0.65, for "Left" 0.85 below y = 0.5, so both tags sit at y = -0.35.
      const Vector3 at = camera->WorldToScreenPoint(tf->GetPosition(key) - Vector3(0.0f, below, 0.0f));
      // Screen points count y from the bottom and the GUI from the top, hence height - at.y. The
      // 150 and 30 are half the label's size and centre it on the point.
      engine::Gui::Label(engine::Rect{at.x - 150.0f, height - at.y - 30.0f, 300.0f, 60.0f}, key,
                         tag);
    }
  }

 private:
  // Starts the leg that _leg names but does not advance it; Arrived does that. If the tweener is
  // gone it returns without a callback, which ends the tour.
  void NextLeg() {
    SimpleTransformer2* tf = tweener.Get();
    if (tf == nullptr) return;
    _legTime = 0.0f;
    _shaking = false;
    // From the second lap on, each lap glides the camera to its other pose.
    if (_leg == 0 && _laps++ > 0) {
      // _laps goes up just on departures from "Left", because the && skips the increment on other
      // legs. The first departure sees 0 and leaves the camera alone; the second sees 1 and moves
      // it.
      if (CameraController* cc = cameraController.Get()) {
        cc->CameraMoveTo(_wide ? "Wide" : "Near", "EaseInOut", 2.0f);
        _wide = !_wide;
      }
    }
    // The callback captures this, so the component must still exist when the leg ends. For the
    // legs not ending in "Right" it leads straight back here, so Change is called again from
    // within the callback of the previous one.
    tf->Change(box.Get(), EOption::Position | EOption::Rotation | EOption::Scale, LEG_SECONDS,
               POSES[_leg], POSES[(_leg + 1) % POSES.size()], CURVES[_leg], [this] { Arrived(); });
  }

  void Arrived() {
    // Advanced first, so the test below looks at the pose just reached, and during the shake the
    // header already names the coming leg, "Right → Left".
    _leg = (_leg + 1) % POSES.size();
    // Compared as a string_view because the entries are char pointers, and == on two of those
    // would compare addresses, not text.
    if (POSES[_leg] == std::string_view("Right")) {
      _shaking = true;
      // Makes the displayed time count the shake from zero; NextLeg resets it again and clears
      // _shaking.
      _legTime = 0.0f;
      tweener->Shake(box.Get(), 0.6f, 6, 0.35f, 0.7f, true);
      StartCoroutine(CoAfterShake());
    } else {
      NextLeg();
    }
  }

  // Goes on after a fixed 0.8 seconds, not when the shake reports its end, so a longer shake needs
  // a longer wait here.
  engine::Routine CoAfterShake() {
    co_await engine::WaitForSeconds{0.8f};
    NextLeg();
  }

  // Index of the pose the box is leaving, 0 to 2, used for both POSES and CURVES.
  std::size_t _leg = 0;
  float _legTime = 0.0f;
  bool _shaking = false;
  // Names the camera's next target, not its present pose. It starts true because Build puts the
  // camera at "Near".
  bool _wide = true;
  int _laps = 0;
  std::array<char, 160> _text{};
};

void Build(engine::World& world) {
  engine::RenderSystem::Of(world).SetAmbientLight(Color{0.4f, 0.42f, 0.5f, 1.0f});
  GameObject* sun = world.CreateGameObject("Sun");
  sun->GetTransform()->SetRotation(engine::Euler(50.0f, -35.0f, 0.0f));
  sun->AddComponent<engine::Light>()->SetIntensity(1.0f);

  GameObject* floor =
      engine::Primitives::CreateObject(world, engine::PrimitiveType::Plane, "Floor");
  floor->GetTransform()->SetLocalScale(Vector3(0.8f));
  floor->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(
      std::make_shared<engine::Material>(Color{0.3f, 0.36f, 0.46f, 1.0f}));

  // Camera poses: "Near" with a field of view of 50, "Wide" given by its transform (the view
  // then keeps the field of view it has).
  GameObject* near = world.CreateGameObject("CameraNear");
  near->GetTransform()->SetPositionAndRotation(Vector3(0.0f, 3.5f, -8.5f),
                                               engine::Euler(12.0f, 0.0f, 0.0f));
  auto* nearInfo = near->AddComponent<CameraInfo>(50.0f);
  GameObject* wide = world.CreateGameObject("CameraWide");
  wide->GetTransform()->SetPositionAndRotation(Vector3(-2.5f, 6.5f, -9.5f),
                                               engine::Euler(28.0f, 14.0f, 0.0f));

  GameObject* cameraObject = world.CreateGameObject("Main Camera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetIsMain(true);
  camera->SetBackgroundColor(Color{0.1f, 0.12f, 0.2f, 1.0f});

  // The poses, drawn as pale boxes, and the box that visits them.
  std::vector<engine::Ref<SimpleTransformInfo>> poses;
  // The key serves as both the object's name and the pose's key. Poses are collected by reference,
  // so each call has to come before the list is passed to the tweener.
  const auto addPose = [&](const char* key, Vector3 position, Vector3 euler, float scale) {
    GameObject* ghost = AddBox(world, key, position, euler, scale, Color{0.75f, 0.8f, 0.9f, 1.0f});
    poses.emplace_back(ghost->AddComponent<SimpleTransformInfo>(key));
  };
  addPose("Left", Vector3(-1.6f, 0.5f, 0.0f), Vector3(0.0f), 1.0f);
  addPose("Top", Vector3(0.0f, 3.0f, 1.5f), Vector3(30.0f, 45.0f, 20.0f), 0.6f);
  addPose("Right", Vector3(1.6f, 0.65f, 0.0f), Vector3(0.0f, 60.0f, 0.0f), 1.3f);

  // Starts with exactly the position, rotation and scale of "Left", so the first leg begins
  // without a jump.
  GameObject* box = AddBox(world, "Box", Vector3(-1.6f, 0.5f, 0.0f), Vector3(0.0f), 1.0f,
                           Color{1.0f, 0.5f, 0.15f, 1.0f});
  auto* trail = box->AddComponent<engine::TrailRenderer>();
  // Shorter than a 1.4 second leg, so the trail covers about the latter half of the path and never
  // a whole leg.
  trail->SetTime(0.8f);
  trail->SetStartWidth(0.3f);
  trail->SetEndWidth(0.0f);
  trail->SetStartColor(Color{1.0f, 0.75f, 0.3f, 0.9f});
  trail->SetEndColor(Color{1.0f, 0.75f, 0.3f, 0.0f});

  GameObject* director = world.CreateGameObject("Director");
  // The overshoot curve peaks at 1.15 at 0.7 of the leg, about 0.98 seconds in, and comes back to
  // 1 at the end. All three curves start at 0 and end at 1, so every leg finishes on its pose.
  auto* tweener = director->AddComponent<SimpleTransformer2>(
      poses,
      std::vector<SimpleTransformer2::CurveInfo>{
          {"EaseInOut", engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f)},
          {"Linear", engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)},
          {"Overshoot", engine::AnimationCurve({{0.0f, 0.0f, 0.0f, 3.0f},
                                                {0.7f, 1.15f, 0.0f, 0.0f},
                                                {1.0f, 1.0f, 0.0f, 0.0f}})}});
  // Each view fills one of two slots and leaves the other null: "Near" through its CameraInfo,
  // "Wide" through a plain transform. The curve list is separate from the tweener's, so
  // "EaseInOut" has to be given here too.
  auto* cameraController = director->AddComponent<CameraController>(
      std::vector<CameraController::CameraData>{{"Near", nullptr, nearInfo},
                                                {"Wide", wide->GetTransform(), nullptr}},
      std::vector<CameraController::CurveData>{
          {"EaseInOut", engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f)}});
  // The camera object was created without a pose, and this gives it one before the first lap.
  cameraController->CameraMoveToImmediate("Near");

  auto* tour = director->AddComponent<Tour>();
  // These references must be set before Start runs: with no tweener the first NextLeg returns at
  // once and nothing calls it again.
  tour->tweener = tweener;
  tour->cameraController = cameraController;
  tour->box = box->GetTransform();
}

}  // namespace

int main(int argc, char** argv) {
  return samples::RunWindowedSample(argc, argv, {"tween_demo", 540, 960, Build});
}
