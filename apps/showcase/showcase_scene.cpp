// Builds the showcase scene and the small behaviours that make it move.
#include "showcase_scene.h"

#include <cmath>
#include <fmt/format.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_pose.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/billboard.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/debug_overlay.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace showcase {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Assembles the whole demo world in one pass, then leaves two behaviours to drive it: one moves
// the hero every frame, the other answers the button. The click behaviour has to exist before the
// screen panel is built, because the panel fills in some of its references and binds the button to
// it. From then on a press fans out from a single handler to the label, gauge, sound, animator,
// particles and next pooled box. Those targets are held as Ref handles and tested before use, so a
// missing one skips just the effects that depend on it.
constexpr int BOX_POOL_SIZE = 12;
constexpr float HERO_SPEED = 3.0f;  // units per second
constexpr float HERO_RANGE = 2.8f;  // slides between -range and +range on x

// Slides the hero back and forth along the front row; the trail follows it.
class Slider : public engine::Behaviour {
 public:
  // Advances by speed times frame time, so the pace does not depend on the frame rate: at 60
  // frames per second a step is 3.0 / 60 = 0.05 units.
  void Update() override {
    _x += _direction * HERO_SPEED * engine::Time::DeltaTime();
    if (std::abs(_x) > HERO_RANGE) {
      // The clamp goes with the reversal: from 2.79 a step of 0.05 gives 2.84, which becomes 2.8
      // and heads back. Without it, a long frame could overshoot so far that the next short step
      // is still outside, and the direction would flip again and trap the hero at the edge.
      _x = std::copysign(HERO_RANGE, _x);
      _direction = -_direction;
    }
    // Rewrites the whole position every frame, so a height or depth set on this object elsewhere
    // does not last. That is why the bob and the jump are applied to the child body.
    GetTransform()->SetPosition(Vector3(_x, 0.0f, -1.0f));
  }

 private:
  float _x = 0.0f;
  // Holds 1 or -1, the sign of travel along x.
  float _direction = 1.0f;
};

// What a click does: counts, moves the gauge, plays the click, bursts confetti over the hero
// and drops the next box of a fixed pool.
class ClickReaction : public engine::Behaviour {
 public:
  // The counter, gauge and gauge text are filled in by BuildScreenPanel, the remaining references
  // and the box pool by BuildScene.
  engine::Ref<engine::Label> counter;
  engine::Ref<engine::Image> gauge;
  engine::Ref<engine::Label> gaugeText;
  engine::Ref<engine::AudioSource> clickSound;
  engine::Ref<engine::ParticleBurst> confetti;
  engine::Ref<engine::Animator> heroAnimator;
  engine::Ref<engine::Transform> hero;
  std::vector<engine::Ref<engine::Rigidbody>> boxes;

  // Runs once per press. The parameter is there to fit the button's delegate type; a single button
  // is bound, so which one was pressed does not matter.
  void OnClick(engine::Button& button) {
    (void)button;
    ++_clicks;
    if (engine::Label* label = counter.Get()) label->SetText(fmt::format("taps: {}", _clicks));
    if (engine::Image* image = gauge.Get()) {
      // The modulus sits just above 1 so that a full gauge can be shown before it wraps. Starting
      // at 0.5, five taps reach 1.0, which is kept; the sixth gives 1.1, which wraps to 0.0999. A
      // modulus of exactly 1 would turn the full gauge into an empty one.
      const float amount = std::fmod(image->FillAmount() + 0.1f, 1.0001f);
      image->SetFillAmount(amount);
      if (engine::Label* label = gaugeText.Get()) {
        // Rounded rather than truncated: after a wrap 0.0999 * 100 is 9.99, which should read 10%
        // and not 9%.
        label->SetText(fmt::format("{}%", static_cast<int>(std::lround(amount * 100.0f))));
      }
    }
    if (engine::AudioSource* source = clickSound.Get()) source->Play();
    // The name must match the "Jump" set up in HeroController.
    if (engine::Animator* animator = heroAnimator.Get()) animator->SetTrigger("Jump");
    engine::Transform* heroTransform = hero.Get();
    // Both are needed, since the burst is moved to wherever the hero is at this moment. It is
    // placed before Play so that it starts 1.2 units above the hero's root.
    if (engine::ParticleBurst* burst = confetti.Get(); burst != nullptr && heroTransform) {
      burst->GetTransform()->SetPosition(heroTransform->Position() + Vector3(0.0f, 1.2f, 0.0f));
      burst->Play();
    }
    DropBox();
  }

 private:
  // Takes boxes from the pool in turn. With 12 boxes the 13th click picks up the first box again,
  // wherever it has come to rest, and drops it anew.
  void DropBox() {
    // Also guards the modulo below against a division by zero.
    if (boxes.empty()) return;
    engine::Rigidbody* body = boxes[_nextBox % boxes.size()].Get();
    // Advanced before the null check, so a box that no longer exists costs one click instead of
    // stopping the pool at its slot.
    ++_nextBox;
    if (body == nullptr) return;
    GameObject* object = body->GetGameObject();
    object->SetActive(true);
    // Spreads the drops over five columns. The counter has already been advanced, so the first
    // clicks give x = -1, 0, 1, 2, -2. As 12 is not a multiple of 5, a reused box comes down in
    // another column: the first box falls at -1, then at 1. The subtraction is done in float
    // because the counter is unsigned.
    const float x = static_cast<float>(_nextBox % 5) - 2.0f;
    body->GetTransform()->SetPosition(Vector3(x, 4.0f, 1.0f));
    // A reused box may still carry speed from its last drop, and the impulse below would add to
    // it.
    body->SetVelocity(Vector3(0.0f));
    // With a mass of 1 this impulse is a change of speed of 1 unit per second upwards and 0.5
    // along z, so the box hops a little before it falls.
    body->AddForce(Vector3(0.0f, 1.0f, 0.5f), engine::ForceMode::Impulse);
  }

  int _clicks = 0;
  std::size_t _nextBox = 0;
};

// Makes a new material on each call, so recolouring one object's material leaves the other
// primitives as they are.
std::shared_ptr<engine::Material> Lit(Color color) {
  return std::make_shared<engine::Material>(color);
}

// Position and scale are set after parenting, as local values, so they count in the parent's
// space. Without a parent they are world values.
GameObject* AddPrimitive(engine::World& world, engine::PrimitiveType type, const char* name,
                         Vector3 position, Vector3 scale, Color color,
                         engine::Transform* parent = nullptr) {
  GameObject* object = engine::Primitives::CreateObject(world, type, name);
  if (parent != nullptr) object->GetTransform()->SetParent(parent, false);
  object->GetTransform()->SetLocalPosition(position);
  object->GetTransform()->SetLocalScale(scale);
  object->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(Lit(color));
  return object;
}

// A short rising blip, synthesised so the showcase ships no sound files.
std::shared_ptr<engine::AudioClip> ClickClip() {
  constexpr int RATE = 44100;
  // Integer division gives 5512 samples, about an eighth of a second.
  std::vector<float> samples(RATE / 8);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(RATE);
    // The fade has dropped to exp(-3.75), about 0.02, by the last sample, so the clip does not end
    // in an audible snap.
    const float envelope = std::exp(-t * 30.0f);
    // Because this value is multiplied by t again inside the sine, the pitch heard rises twice as
    // fast as the formula suggests: 660 + 1760 * t, from 660 Hz to about 880 Hz at the end.
    const float frequency = 660.0f + 880.0f * t;
    samples[i] = 0.5f * envelope * std::sin(2.0f * 3.14159265f * frequency * t);
  }
  return engine::AudioClip::Create("click", samples, 1, RATE);
}

std::shared_ptr<const engine::AnimatorController> HeroController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  // Found by name, so it must stay the same as the child that BuildScene adds under the hero.
  const engine::TransformBinding body = controller->BindTransform("Body");
  // The binding is captured by value because the pose function outlives this call.
  controller->AddState("Idle", 1.0f, true, [body](const engine::AnimationPose& pose) {
    // One full sine wave per pass: the offset is 0 at both ends, so the loop has no visible seam,
    // and it peaks at 0.05 a quarter of the way through.
    const float phase = pose.NormalizedTime() * 2.0f * 3.14159265f;
    pose.OffsetFromRest(body, Vector3(0.0f, 0.05f * std::sin(phase), 0.0f));
  });
  controller->AddState("Jump", 0.45f, false, [body](const engine::AnimationPose& pose) {
    const float t = pose.NormalizedTime();
    // A parabola that is 0 at t = 0 and t = 1 and peaks at 4 * 0.5 * 0.5 = 1 unit halfway, so the
    // body lands where it took off.
    pose.OffsetFromRest(body, Vector3(0.0f, 4.0f * t * (1.0f - t), 0.0f));
    // A whole turn over the jump, so the body ends facing the way it started.
    pose.RotateFromRest(body, engine::Euler(0.0f, 360.0f * t, 0.0f));
  });
  controller->AddTransition("Jump", "Jump", 0.05f);
  // The jump does not loop, so this is what brings the hero back to bobbing.
  controller->AddExitTransition("Jump", "Idle", 0.1f);
  return controller;
}

// Both anchors are the same point, so the size is a fixed one and does not stretch with the
// parent. With the pivot in the middle, the position is that of the rectangle's centre: anchor
// (0.5, 1) and position (0, -230) put it 230 units below the middle of the top edge.
engine::RectTransform* AddRect(engine::World& world, const char* name, engine::Transform* parent,
                               Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject* object = world.CreateGameObject(name, parent);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->SetAnchors(anchor, anchor);
  rect->SetPivot(Vector2(0.5f, 0.5f));
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

engine::Label* AddLabel(engine::World& world, const char* name, engine::Transform* parent,
                        Vector2 anchor, Vector2 position, Vector2 size, std::string_view text,
                        float fontSize, Color color) {
  auto* label = AddRect(world, name, parent, anchor, position, size)
                    ->GetGameObject()
                    ->AddComponent<engine::Label>();
  label->SetText(text);
  label->SetFontSize(fontSize);
  label->SetColor(color);
  label->SetAlignment(engine::TextAnchor::MiddleCenter);
  // Text lets the pointer through; otherwise the label lying over the button could take the press
  // meant for it.
  label->SetRaycastTarget(false);
  return label;
}

void BuildBoard(engine::World& world) {
  engine::RenderSystem::Of(world).SetAmbientLight(Color{0.42f, 0.46f, 0.55f, 1.0f});

  GameObject* sun = world.CreateGameObject("Sun");
  sun->GetTransform()->SetRotation(engine::Euler(50.0f, -30.0f, 0.0f));
  auto* light = sun->AddComponent<engine::Light>();
  light->SetColor(Color{1.0f, 0.96f, 0.88f, 1.0f});
  light->SetIntensity(1.0f);

  GameObject* floor = AddPrimitive(world, engine::PrimitiveType::Plane, "Floor", Vector3(0.0f),
                                   Vector3(0.9f, 1.0f, 0.9f), Color{0.46f, 0.78f, 0.42f, 1.0f});
  auto* ground = floor->AddComponent<engine::BoxCollider>();
  // Half the 0.1 thickness below zero, so the collider's top face lies at y = 0, level with the
  // floor's origin. The floor has no Rigidbody and stays put when boxes land on it.
  ground->SetCenter(Vector3(0.0f, -0.05f, 0.0f));
  ground->SetSize(Vector3(10.0f, 0.1f, 10.0f));

  AddPrimitive(world, engine::PrimitiveType::Cube, "Cube", Vector3(-2.0f, 0.5f, 2.4f),
               Vector3(1.0f), Color{0.92f, 0.3f, 0.28f, 1.0f});
  AddPrimitive(world, engine::PrimitiveType::Sphere, "Sphere", Vector3(-0.3f, 0.5f, 3.4f),
               Vector3(1.0f), Color{0.26f, 0.52f, 0.95f, 1.0f});
  AddPrimitive(world, engine::PrimitiveType::Cylinder, "Cylinder", Vector3(1.2f, 0.75f, 3.0f),
               Vector3(0.8f, 0.75f, 0.8f), Color{0.98f, 0.8f, 0.22f, 1.0f});
  AddPrimitive(world, engine::PrimitiveType::Capsule, "Capsule", Vector3(3.0f, 1.0f, 2.0f),
               Vector3(0.8f), Color{0.66f, 0.4f, 0.9f, 1.0f});
  AddPrimitive(world, engine::PrimitiveType::Cone, "Cone", Vector3(0.0f, 0.5f, 1.0f),
               Vector3(0.8f), Color{1.0f, 0.55f, 0.2f, 1.0f});

  // The path line around the board, just above the floor.
  GameObject* path = world.CreateGameObject("Path");
  auto* line = path->AddComponent<engine::LineRenderer>();
  // Five points for four sides: the last repeats the first to close the loop, and the start and
  // end colours meet at that corner. The small height keeps the line from flickering against the
  // floor.
  const std::array<Vector3, 5> corners = {Vector3(-4.0f, 0.03f, -2.0f), Vector3(4.0f, 0.03f, -2.0f),
                                          Vector3(4.0f, 0.03f, 4.0f), Vector3(-4.0f, 0.03f, 4.0f),
                                          Vector3(-4.0f, 0.03f, -2.0f)};
  line->SetPositions(corners);
  line->SetWidth(0.12f);
  line->SetStartColor(Color{1.0f, 0.95f, 0.4f, 1.0f});
  line->SetEndColor(Color{1.0f, 0.6f, 0.2f, 1.0f});
}

void BuildFloatingLabel(engine::World& world) {
  // A world-space panel over the cube: 1 canvas unit is 1 cm.
  GameObject* object = world.CreateGameObject("LevelPanel");
  object->GetTransform()->SetPosition(Vector3(-2.0f, 1.75f, 2.4f));
  // At this scale the 260 by 110 panel is 2.6 by 1.1 world units. Centred at 1.75, it reaches from
  // 1.2 to 2.3 in height.
  object->GetTransform()->SetLocalScale(Vector3(0.01f));
  auto* canvas = object->AddComponent<engine::Canvas>();
  canvas->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta(Vector2(260.0f, 110.0f));
  object->AddComponent<engine::Billboard>();
  auto* panel = AddRect(world, "Panel", object->GetTransform(), Vector2(0.5f), Vector2(0.0f),
                        Vector2(260.0f, 110.0f))
                    ->GetGameObject()
                    ->AddComponent<engine::Image>();
  panel->SetColor(Color{0.1f, 0.12f, 0.2f, 0.75f});
  AddLabel(world, "Level", object->GetTransform(), Vector2(0.5f), Vector2(0.0f),
           Vector2(260.0f, 110.0f), "<size=70>12</size> 等级", 40.0f, Color::WHITE);
}

// The reaction must be the component that lives in the world, not a temporary, since the button is
// bound to that very object.
void BuildScreenPanel(engine::World& world, ClickReaction& reaction) {
  world.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
  GameObject* root = world.CreateGameObject("HUD");
  root->AddComponent<engine::Canvas>();
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
  // Positions and sizes below are in units of a 1080 by 1920 portrait screen. The match of 0.5
  // weighs width and height equally; at 540 by 960 both ratios are one half, so the 460-unit
  // button is 230 pixels wide.
  scaler->SetReferenceResolution(Vector2(1080.0f, 1920.0f));
  scaler->SetMatchWidthOrHeight(0.5f);
  engine::Transform* hud = root->GetTransform();

  auto* banner = AddRect(world, "Banner", hud, Vector2(0.5f, 1.0f), Vector2(0.0f, -230.0f),
                         Vector2(960.0f, 150.0f))
                     ->GetGameObject()
                     ->AddComponent<engine::Image>();
  banner->SetColor(Color{0.12f, 0.14f, 0.24f, 0.85f});
  // A sibling of the banner, not its child, so the two share anchor and position by value and have
  // to be moved together.
  AddLabel(world, "Title", hud, Vector2(0.5f, 1.0f), Vector2(0.0f, -230.0f),
           Vector2(940.0f, 150.0f), "Tessellon <color=#ffd24a>engine</color> showcase", 64.0f,
           Color::WHITE);

  // A radial gauge, half full.
  auto* track = AddRect(world, "GaugeTrack", hud, Vector2(0.5f, 0.0f), Vector2(-300.0f, 330.0f),
                        Vector2(220.0f, 220.0f))
                    ->GetGameObject()
                    ->AddComponent<engine::Image>();
  track->SetColor(Color{0.1f, 0.1f, 0.15f, 0.6f});
  // Centred on the track and 20 units smaller, which leaves a 10-unit rim of the track showing.
  auto* gauge = AddRect(world, "Gauge", hud, Vector2(0.5f, 0.0f), Vector2(-300.0f, 330.0f),
                        Vector2(200.0f, 200.0f))
                    ->GetGameObject()
                    ->AddComponent<engine::Image>();
  gauge->SetColor(Color{0.35f, 0.85f, 0.95f, 1.0f});
  gauge->SetType(engine::ImageType::Filled);
  gauge->SetFillMethod(engine::FillMethod::Radial360);
  gauge->SetFillOrigin(engine::Origin360::Top);
  // Must agree with the "50%" written below, because the text is not refreshed until the first
  // click.
  gauge->SetFillAmount(0.5f);
  gauge->SetRaycastTarget(false);
  engine::Label* gaugeText = AddLabel(world, "GaugeText", hud, Vector2(0.5f, 0.0f),
                                      Vector2(-300.0f, 330.0f), Vector2(200.0f, 80.0f), "50%",
                                      52.0f, Color::WHITE);

  // The button and the tap counter.
  engine::RectTransform* buttonRect = AddRect(world, "TapButton", hud, Vector2(0.5f, 0.0f),
                                              Vector2(150.0f, 330.0f), Vector2(460.0f, 170.0f));
  auto* face = buttonRect->GetGameObject()->AddComponent<engine::Image>();
  face->SetColor(Color{0.98f, 0.55f, 0.25f, 1.0f});
  auto* button = buttonRect->GetGameObject()->AddComponent<engine::Button>();
  button->SetTargetGraphic(face);
  AddLabel(world, "TapLabel", buttonRect->GetTransform(), Vector2(0.5f), Vector2(0.0f),
           Vector2(440.0f, 160.0f), "Tap me", 64.0f, Color::WHITE);
  // The starting text matches the reaction's count, which begins at 0.
  engine::Label* counter = AddLabel(world, "Counter", hud, Vector2(0.5f, 0.0f),
                                    Vector2(150.0f, 160.0f), Vector2(460.0f, 90.0f), "taps: 0",
                                    48.0f, Color{0.1f, 0.1f, 0.15f, 1.0f});

  reaction.counter = engine::Ref<engine::Label>(counter);
  reaction.gauge = engine::Ref<engine::Image>(gauge);
  reaction.gaugeText = engine::Ref<engine::Label>(gaugeText);
  // Bound last, once the references that the handler reads from this panel are in place.
  button->onClick.Add(engine::Delegate<void(engine::Button&)>(&reaction, &ClickReaction::OnClick));
}

}  // namespace

// Order matters in two places: the hero, sound and confetti come before the reaction that refers
// to them, and the reaction comes before the screen panel.
void BuildScene(engine::World& world) {
  GameObject* cameraObject = world.CreateGameObject("Main Camera");
  cameraObject->GetTransform()->SetPosition(Vector3(0.0f, 7.5f, -8.5f));
  cameraObject->GetTransform()->SetRotation(engine::Euler(38.0f, 0.0f, 0.0f));
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetIsMain(true);
  camera->SetFieldOfView(55.0f);
  camera->SetBackgroundColor(Color{0.62f, 0.8f, 0.95f, 1.0f});
  cameraObject->AddComponent<engine::AudioListener>();
  // On the same object as the listener, so the click is played from where it is heard.
  auto* clickSound = cameraObject->AddComponent<engine::AudioSource>();
  // Keeps the click silent until a press asks for it.
  clickSound->SetPlayOnAwake(false);
  clickSound->SetClip(ClickClip());

  BuildBoard(world);

  // The hero: a capsule body on a root that slides, with a trail and a bobbing animator.
  GameObject* hero = world.CreateGameObject("Hero");
  hero->AddComponent<Slider>();
  // A child of the sliding root, so the animator's offsets add to the slide instead of being
  // overwritten by it. It is made before the controller that looks it up by name is set.
  AddPrimitive(world, engine::PrimitiveType::Capsule, "Body", Vector3(0.0f, 0.5f, 0.0f),
               Vector3(0.5f), Color{0.96f, 0.96f, 0.98f, 1.0f}, hero->GetTransform());
  auto* animator = hero->AddComponent<engine::Animator>();
  animator->SetController(HeroController());
  // Sits on the root, so the trail stays at floor height while the body jumps.
  auto* trail = hero->AddComponent<engine::TrailRenderer>();
  // At 3 units per second, 0.6 seconds of trail is about 1.8 units long.
  trail->SetTime(0.6f);
  trail->SetStartWidth(0.35f);
  trail->SetEndWidth(0.0f);
  trail->SetStartColor(Color{0.3f, 0.95f, 1.0f, 0.9f});
  trail->SetEndColor(Color{0.3f, 0.95f, 1.0f, 0.0f});

  GameObject* confettiObject = world.CreateGameObject("Confetti");
  auto* confetti = confettiObject->AddComponent<engine::ParticleBurst>();
  confetti->SetCount(80);
  confetti->SetLifetime(0.8f, 1.4f);
  confetti->SetSpeed(2.0f, 5.0f);
  confetti->SetGravityModifier(0.6f);
  confetti->SetSize(0.12f, 0.05f);
  const std::array<Color, 4> colours = {Color{1.0f, 0.3f, 0.35f, 1.0f},
                                        Color{1.0f, 0.85f, 0.2f, 1.0f},
                                        Color{0.3f, 0.8f, 1.0f, 1.0f}, Color{0.5f, 1.0f, 0.4f, 1.0f}};
  confetti->SetRandomColors(colours);

  GameObject* reactionObject = world.CreateGameObject("ClickReaction");
  auto* reaction = reactionObject->AddComponent<ClickReaction>();
  reaction->clickSound = engine::Ref<engine::AudioSource>(clickSound);
  reaction->confetti = engine::Ref<engine::ParticleBurst>(confetti);
  reaction->heroAnimator = engine::Ref<engine::Animator>(animator);
  reaction->hero = engine::Ref<engine::Transform>(hero->GetTransform());
  // The pool is created up front, so a click reuses objects instead of creating them.
  for (int i = 0; i < BOX_POOL_SIZE; ++i) {
    GameObject* box = AddPrimitive(world, engine::PrimitiveType::Cube, "Box", Vector3(0.0f),
                                   Vector3(0.45f), Color{0.85f, 0.62f, 0.38f, 1.0f});
    box->AddComponent<engine::BoxCollider>();
    auto* body = box->AddComponent<engine::Rigidbody>();
    body->SetMass(1.0f);
    // All the boxes are built at the same spot; switched off, they stay out of sight and out of
    // each other's way until DropBox places them.
    box->SetActive(false);
    reaction->boxes.emplace_back(body);
  }

  BuildFloatingLabel(world);
  // Needs the reaction made above, whose label and gauge references are still unset here.
  BuildScreenPanel(world, *reaction);
  world.CreateGameObject("DebugOverlay")->AddComponent<engine::DebugOverlay>(true);
}

}  // namespace showcase
