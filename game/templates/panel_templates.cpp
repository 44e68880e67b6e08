// Builds the level and experience labels: a world-space canvas scaled to world units, a "Pop"
// rectangle that the panel's animator scales and lifts, and the plate, mask and text on it.
#include "game/templates/panel_templates.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/animation/animation_pose.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/presentation/exp_panel.h"
#include "game/game_settings.h"
#include "game/presentation/level_panel.h"
#include "game/templates/model_kit.h"
#include "game/templates/symbol_textures.h"

namespace Tessellon::Common::PanelTemplates {
namespace {

using engine::Vector2;
using engine::Vector3;

// Path from the object that holds the Animator down to the rectangle it moves. AddCanvas supplies
// the name "Canvas", the two builders supply "Pop", and both controllers bind to this path, so a
// rename has to reach all of them.
constexpr const char* POP_PATH = "Canvas/Pop";

// A world-space canvas of `size` canvas units under `parent`, `scale` world units per unit.
engine::GameObject* AddCanvas(engine::Transform* parent, Vector2 size, float scale) {
  // The scale sits on the canvas object, so everything below it is laid out in canvas units: at a
  // scale of 0.01 under an unscaled parent, a plate 200 units wide is 2 world units wide.
  engine::GameObject* object = ModelKit::Group(parent, "Canvas", engine::VECTOR3_ZERO,
                                               engine::VECTOR3_ZERO, Vector3(scale));
  auto* canvas = object->AddComponent<engine::Canvas>();
  canvas->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
  // Levels decide every swipe, so they stay readable over heads, walls and stones; above the
  // depth-tested panels such as the purchase block's plate.
  canvas->SetDepthTested(false);
  canvas->SetSortingOrder(1);
  // Pop and the layers that fill it take their extent from this rectangle, so the size set here
  // decides theirs too.
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta(size);
  return object;
}

// A bump that rises from 1 to `peak` and settles back to 1 over t in [0, 1].
float Bounce(float t, float peak) {
  // A sine rise over the first 35 percent, then a smoothstep back. Both halves equal `peak` at t =
  // 0.35, so there is no jump. With a peak of 1.35, t = 0.175 gives about 1.25, t = 0.675 gives
  // 1.175 and t = 1 gives 1.
  const float rise = engine::Clamp01(t / 0.35f);
  const float fall = engine::Clamp01((t - 0.35f) / 0.65f);
  return t < 0.35f ? 1.0f + (peak - 1.0f) * std::sin(rise * engine::PI * 0.5f)
                   : peak - (peak - 1.0f) * fall * fall * (3.0f - 2.0f * fall);
}

}  // namespace

// Built on the first call and shared by the later ones. The pose lambda holds its binding by value
// because it outlives the function that builds the controller.
std::shared_ptr<const engine::AnimatorController> LevelPanelController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto built = std::make_shared<engine::AnimatorController>("LevelPanel");
    const engine::TransformBinding pop = built->BindTransform(POP_PATH);
    built->AddState("Idle", 1.0f, true);
    built->AddState("Boing", 0.25f, false, [pop](const engine::AnimationPose& pose) {
      pose.ScaleFromRest(pop, Vector3(Bounce(pose.NormalizedTime(), 1.35f)));
    });
    engine::AnimatorController::TriggerTransition boing;
    boing.trigger = "Boing";
    boing.to = "Boing";
    // Lets a trigger that arrives in mid-bounce start the bounce over.
    boing.canTransitionToSelf = true;
    built->AddTransition(boing);
    // Bounce ends at 1, the rest scale, so the return to Idle shows no jump.
    built->AddExitTransition("Boing", "Idle");
    return std::shared_ptr<const engine::AnimatorController>(std::move(built));
  }();
  return controller;
}

std::shared_ptr<const engine::AnimatorController> ExpPanelController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto built = std::make_shared<engine::AnimatorController>("ExpPanel");
    const engine::TransformBinding pop = built->BindTransform(POP_PATH);
    built->AddState("Idle", 1.0f, true);
    built->AddState("Show", 0.9f, false, [pop](const engine::AnimationPose& pose) {
      // Bounce starts at 1, so `grow` needs its second factor to bring the label in from nothing.
      // The bounce is squeezed into the first 30 percent: it peaks at 1.3 near t = 0.105 and has
      // settled by t = 0.3.
      const float t = pose.NormalizedTime();
      // Pops in, drifts up, then shrinks away before the pose holds.
      const float grow = Bounce(engine::Clamp01(t / 0.3f), 1.3f) * engine::Clamp01(t / 0.08f);
      // Full size until t = 0.78, half at 0.89 and zero at 1.
      const float shrink = 1.0f - engine::Clamp01((t - 0.78f) / 0.22f);
      pose.ScaleFromRest(pop, Vector3(grow * shrink));
      // The square root makes the lift fast at first and slow later: 60 canvas units by t = 0.25,
      // 120 at the end.
      pose.OffsetFromRest(pop, Vector3(0.0f, 120.0f * std::sqrt(t), 0.0f));
    });
    // There is no exit transition here, unlike in the level panel's controller: Show ends at scale
    // zero, and leaving that state takes another trigger.
    built->AddTransition("Show", "Show");
    built->AddTransition("Idle", "Idle");
    return std::shared_ptr<const engine::AnimatorController>(std::move(built));
  }();
  return controller;
}

// The animator poses Pop alone, which leaves the transforms of the root and the canvas free for
// the code that places the panel.
LevelPanel* BuildLevelPanel(engine::Transform* parent, Vector3 localPosition,
                            const GameSettings& settings, const LevelPanelStyle& style) {
  const GameSettings::PanelSettings& look = settings.panels;
  engine::GameObject* root = ModelKit::Group(parent, "LevelPanel", localPosition);
  engine::GameObject* canvas = AddCanvas(root->GetTransform(), look.plateSize, look.canvasScale);
  engine::RectTransform* pop = ModelKit::FillRect(canvas->GetTransform(), "Pop");

  engine::Image* plate =
      ModelKit::AddImage(*ModelKit::FillRect(pop->GetTransform(), "Plate"), style.plateColor, false);
  engine::Image* mask = nullptr;
  if (style.withMask) {
    mask = ModelKit::AddImage(*ModelKit::FillRect(pop->GetTransform(), "Mask"), look.maskColor,
                              false);
    // The fill is anchored at the right edge and starts full, covering the whole plate. Lowering
    // the amount uncovers the plate from the left.
    mask->SetType(engine::ImageType::Filled);
    mask->SetFillMethod(engine::FillMethod::Horizontal);
    mask->SetFillOrigin(engine::OriginHorizontal::Right);
    mask->SetFillAmount(1.0f);
  }
  engine::Label* text = ModelKit::AddLabel(*ModelKit::FillRect(pop->GetTransform(), "Level"), "",
                                           look.levelFontSize, look.textColor);
  engine::Image* symbol = nullptr;
  if (style.withSymbol) {
    // A round badge over the plate's right end, beside the number, at the plate's height.
    const GameSettings::BossSymbolSettings& badge = settings.bossSymbol;
    // Anchored at the middle of the right edge. For a badge of 40 units the centre lies 6 units
    // beyond that edge, so 14 units overlap the plate and 26 stick out.
    engine::RectTransform* rect = ModelKit::Rect(
        pop->GetTransform(), "Symbol", Vector2(1.0f, 0.5f), Vector2(badge.size * 0.15f, 0.0f),
        Vector2(badge.size, badge.size));
    symbol = ModelKit::AddImage(*rect, engine::Color::WHITE, false);
    rect->GetGameObject()->SetActive(false);
  }

  auto* animator = root->AddComponent<engine::Animator>();
  animator->SetController(LevelPanelController());
  auto* panel = root->AddComponent<LevelPanel>();
  panel->SetIMG_Panel(plate);
  panel->SetTMP_Level(text);
  panel->SetTF_Canvas(canvas->GetTransform());
  panel->SetAnimator(animator);
  if (mask != nullptr) panel->SetIMG_Mask(mask);
  if (symbol != nullptr) {
    const GameSettings::BossSymbolSettings& badge = settings.bossSymbol;
    // Drawn at twice the badge's canvas size, so it stays sharp where the panel is near.
    const int pixels = static_cast<int>(std::clamp(badge.size * 2.0f, 16.0f, 256.0f));
    // The clamp turns a badge of 40 units into 80 pixels, and one of 200 into 256. Panels with
    // equal settings ask for the same size and colours, so they share the cached textures.
    panel->SetIMG_Symbol(
        symbol,
        SymbolTextures::SpriteOf(SymbolTextures::CheckBadge(pixels, badge.badgeColor, badge.checkColor)),
        SymbolTextures::SpriteOf(SymbolTextures::CrossBadge(pixels, badge.badgeColor, badge.crossColor)));
  }
  root->SetActive(style.visible);
  return panel;
}

// The same canvas and Pop layout as the level panel, since both controllers bind the same path,
// but with text alone and no plate.
ExpPanel* BuildExpPanel(engine::Transform* parent, Vector3 localPosition,
                        const GameSettings& settings) {
  const GameSettings::PanelSettings& look = settings.panels;
  engine::GameObject* root = ModelKit::Group(parent, "ExpPanel", localPosition);
  engine::GameObject* canvas = AddCanvas(root->GetTransform(), look.plateSize, look.canvasScale);
  engine::RectTransform* pop = ModelKit::FillRect(canvas->GetTransform(), "Pop");
  engine::Label* text = ModelKit::AddLabel(*ModelKit::FillRect(pop->GetTransform(), "Exp"), "",
                                           look.expFontSize, look.expTextColor);

  auto* animator = root->AddComponent<engine::Animator>();
  animator->SetController(ExpPanelController());
  auto* panel = root->AddComponent<ExpPanel>();
  panel->SetAMT_Panel(animator);
  panel->SetTMP_Level(text);
  panel->SetTF_Canvas(canvas->GetTransform());
  root->SetActive(false);
  return panel;
}

}  // namespace Tessellon::Common::PanelTemplates
