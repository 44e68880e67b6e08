// Builds the purchase block and the three purchasable objects, each about 1.6 units tall on a
// footprint that fits the block's pad.
#include "game/templates/purchase_templates.h"

#include <array>

#include "engine/game_object.h"
#include "engine/ui/billboard.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/modes/money/acade_idle_block.h"
#include "game/modes/money/acade_idle_info.h"
#include "game/game_settings.h"
#include "game/templates/model_kit.h"

namespace Tessellon::Common::PurchaseTemplates {
namespace {

using engine::GameObject;
using engine::PrimitiveType;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using ModelKit::Lit;
using ModelKit::Shape;

// Height of a wall block of the inner grid.
constexpr float STAND_HEIGHT = 1.0f;

// Parts are placed from the centre of the footprint at floor level, with the front towards +z. A
// box that stands on the floor therefore has its centre at half its height, as here: 0.75 for a
// height of 1.5.
void BuildArcade(Transform* self, const GameSettings::PurchaseSettings& p) {
  Shape(self, "Cabinet", PrimitiveType::Cube, Vector3(0.0f, 0.75f, 0.0f), Vector3(0.9f, 1.5f, 0.7f),
        Lit(p.arcadeColor));
  // Wider than the cabinet but lower and shallower, so it shows as a coloured strip standing 0.03
  // out of either flank, and its front and top stay buried inside the cabinet.
  Shape(self, "Side", PrimitiveType::Cube, Vector3(0.0f, 0.75f, 0.0f), Vector3(0.96f, 1.3f, 0.6f),
        Lit(p.accentColor));
  Shape(self, "Screen", PrimitiveType::Cube, Vector3(0.0f, 1.12f, 0.33f), Vector3(0.7f, 0.48f, 0.06f),
        ModelKit::Glow(p.screenColor, 0.8f), Vector3(-12.0f, 0.0f, 0.0f));
  Shape(self, "Marquee", PrimitiveType::Cube, Vector3(0.0f, 1.52f, 0.3f), Vector3(0.86f, 0.16f, 0.1f),
        ModelKit::Glow(p.accentColor, 0.8f));
  Shape(self, "Panel", ModelKit::Wedge(), Vector3(0.0f, 0.8f, 0.42f), Vector3(0.86f, 0.18f, 0.3f),
        Lit(p.baseColor), Vector3(0.0f, 90.0f, 0.0f));
  Shape(self, "Stick", PrimitiveType::Cylinder, Vector3(-0.18f, 0.92f, 0.44f),
        Vector3(0.04f, 0.06f, 0.04f), Lit(p.plateColor));
  Shape(self, "Knob", PrimitiveType::Sphere, Vector3(-0.18f, 0.99f, 0.44f), Vector3(0.1f),
        Lit(p.arcadeColor));
  // The two buttons sit to the right of the centre line, opposite the stick at x = -0.18.
  for (float x : {0.08f, 0.22f}) {
    Shape(self, "Button", ModelKit::Prism(8), Vector3(x, 0.9f, 0.44f), Vector3(0.08f, 0.04f, 0.08f),
          Lit(p.clawColor));
  }
}

// The heights stack: the base ends at 0.6, the pillars and the glass fill 0.6 to 1.52, and the
// roof runs from there to 1.72. Changing one of them means moving the others.
void BuildClaw(Transform* self, const GameSettings::PurchaseSettings& p) {
  Shape(self, "Base", PrimitiveType::Cube, Vector3(0.0f, 0.3f, 0.0f), Vector3(1.0f, 0.6f, 1.0f),
        Lit(p.clawColor));
  // Centred on the front face of the base at z = 0.5, so half of its 0.04 depth stands proud of
  // that face.
  Shape(self, "Chute", PrimitiveType::Cube, Vector3(0.28f, 0.36f, 0.5f), Vector3(0.3f, 0.26f, 0.04f),
        Lit(p.plateColor));
  Shape(self, "Roof", PrimitiveType::Cube, Vector3(0.0f, 1.62f, 0.0f), Vector3(1.04f, 0.2f, 1.04f),
        Lit(p.clawColor));
  // Its back touches the roof's front face at z = 0.52.
  Shape(self, "Sign", PrimitiveType::Cube, Vector3(0.0f, 1.62f, 0.53f), Vector3(0.7f, 0.12f, 0.02f),
        ModelKit::Glow(p.accentColor, 0.8f));
  // The outer faces of the pillars reach 0.5, just beyond the glass at 0.49, so the two surfaces
  // do not coincide and flicker.
  for (float x : {-0.47f, 0.47f}) {
    for (float z : {-0.47f, 0.47f}) {
      Shape(self, "Pillar", PrimitiveType::Cube, Vector3(x, 1.06f, z), Vector3(0.06f, 0.92f, 0.06f),
            Lit(p.baseColor));
    }
  }
  const std::array<engine::Color, 4> prizes = {p.arcadeColor, p.accentColor, p.stallColor,
                                               p.screenColor};
  // Two rows of three: i % 3 picks x from -0.3, 0 and 0.3, and i < 3 picks the row. The colours
  // wrap after four, so prize 4 takes the first colour again.
  for (int i = 0; i < 6; ++i) {
    const float x = -0.3f + 0.3f * static_cast<float>(i % 3);
    const float z = i < 3 ? -0.2f : 0.18f;
    Shape(self, "Prize", PrimitiveType::Sphere, Vector3(x, 0.72f, z), Vector3(0.22f),
          Lit(prizes[static_cast<std::size_t>(i) % prizes.size()]));
  }
  Shape(self, "Rope", PrimitiveType::Cylinder, Vector3(0.1f, 1.36f, 0.0f), Vector3(0.02f, 0.14f, 0.02f),
        Lit(p.baseColor));
  // `side` mirrors both the offset and the tilt around the rope at x = 0.1: the fingers stand at
  // 0.03 and 0.17, with their tops leaning together and their lower ends spread.
  for (float side : {-1.0f, 1.0f}) {
    Shape(self, "Claw", PrimitiveType::Cube, Vector3(0.1f + 0.07f * side, 1.14f, 0.0f),
          Vector3(0.03f, 0.14f, 0.03f), Lit(p.accentColor), Vector3(0.0f, 0.0f, 20.0f * side));
  }
  // Encloses the prizes, the rope and the claw, so it needs the blended material: an opaque one
  // would hide them.
  Shape(self, "Glass", PrimitiveType::Cube, Vector3(0.0f, 1.06f, 0.0f), Vector3(0.98f, 0.92f, 0.98f),
        ModelKit::Clear(engine::Color{0.8f, 0.95f, 1.0f, 0.28f}));
}

void BuildStall(Transform* self, const GameSettings::PurchaseSettings& p) {
  Shape(self, "Counter", PrimitiveType::Cube, Vector3(0.0f, 0.35f, 0.1f), Vector3(1.4f, 0.7f, 0.7f),
        Lit(p.stallColor));
  // Sinks 0.01 into the counter, which ends at 0.7, and overhangs it on all four sides.
  Shape(self, "Top", PrimitiveType::Cube, Vector3(0.0f, 0.72f, 0.12f), Vector3(1.5f, 0.06f, 0.8f),
        Lit(p.baseColor));
  // The posts stand at z = -0.3 and 0.42, so their midpoint is 0.06, the depth at which the awning
  // is centred. Move them together.
  for (float x : {-0.68f, 0.68f}) {
    for (float z : {-0.3f, 0.42f}) {
      Shape(self, "Post", PrimitiveType::Cylinder, Vector3(x, 0.95f, z), Vector3(0.06f, 0.5f, 0.06f),
            Lit(p.baseColor));
    }
  }
  // A striped awning: alternate slices of one wedge.
  for (int i = 0; i < 5; ++i) {
    const float x = -0.64f + 0.32f * static_cast<float>(i);
    Shape(self, "Awning", ModelKit::Wedge(), Vector3(x, 1.58f, 0.06f), Vector3(0.32f, 0.32f, 1.0f),
          Lit(i % 2 == 0 ? p.arcadeColor : p.baseColor), Vector3(0.0f, 90.0f, 0.0f));
  }
  const std::array<engine::Color, 3> food = {p.accentColor, p.stallColor, p.arcadeColor};
  // The index goes straight into `food` without wrapping, so the loop count must not exceed the
  // number of colours.
  for (int i = 0; i < 3; ++i) {
    const float x = -0.4f + 0.4f * static_cast<float>(i);
    Shape(self, "Bun", PrimitiveType::Sphere, Vector3(x, 0.84f, 0.2f), Vector3(0.22f, 0.16f, 0.22f),
          Lit(food[static_cast<std::size_t>(i)]));
  }
  Shape(self, "Sign", PrimitiveType::Cube, Vector3(0.0f, 1.28f, -0.32f), Vector3(0.8f, 0.22f, 0.04f),
        ModelKit::Glow(p.accentColor, 0.6f));
}

// Wraps one of the build functions above in a template. The purchase settings are copied into the
// lambda, so it does not depend on the caller's `settings` staying alive.
template <class Build>
engine::TemplateRef Purchased(const char* name, const GameSettings& settings, Build build) {
  const GameSettings::PurchaseSettings look = settings.purchase;
  return engine::Template::Create(name, [look, build](GameObject& root) {
    build(root.GetTransform(), look);
  });
}

}  // namespace

// The position in this list is what ties an object to its level, so inserting one in the middle
// shifts those after it.
std::vector<engine::TemplateRef> CreatePurchased(const GameSettings& settings) {
  return {Purchased(ARCADE_CABINET, settings, BuildArcade),
          Purchased(CLAW_MACHINE, settings, BuildClaw),
          Purchased(FOOD_STALL, settings, BuildStall)};
}

// The lambda captures the whole settings object by value, because it reads the board, coin and
// effect settings besides the purchase ones. `p` refers to that captured copy.
engine::TemplateRef CreateBlock(const GameSettings& settings) {
  return engine::Template::Create(BLOCK, [settings](GameObject& root) {
    const GameSettings::PurchaseSettings& p = settings.purchase;
    Transform* self = root.GetTransform();
    // The block stands one row beyond the board, where the wall grid is solid: the pad sits on
    // a plinth as tall as a wall block, so the purchase shows on top of the walls (and on its
    // own plinth where the grid ends).
    Shape(self, "Plinth", ModelKit::Prism(10), Vector3(0.0f, STAND_HEIGHT * 0.5f, 0.0f),
          Vector3(2.0f, STAND_HEIGHT, 2.0f), Lit(p.baseColor));
    // Everything below this group measures its height from the top of the plinth, so a change of
    // STAND_HEIGHT carries the pad, the purchase and the plate along.
    Transform* stand = ModelKit::Group(self, "Stand", Vector3(0.0f, STAND_HEIGHT, 0.0f))->GetTransform();
    Shape(stand, "Pad", ModelKit::Prism(10), Vector3(0.0f, 0.05f, 0.0f), Vector3(2.2f, 0.1f, 2.2f),
          Lit(p.baseColor));
    // Covers 0.03 to 0.13 in height, so it rises 0.03 above the pad and leaves a rim of the pad
    // visible around it. The purchase group starts at 0.13, exactly on its top.
    Shape(stand, "Ring", ModelKit::Prism(10), Vector3(0.0f, 0.08f, 0.0f), Vector3(1.9f, 0.1f, 1.9f),
          Lit(p.padColor));

    // The purchases are built facing +z; turned to face the camera across the board.
    GameObject* purchased = ModelKit::Group(stand, "Purchased", Vector3(0.0f, 0.13f, 0.0f),
                                            Vector3(0.0f, 180.0f, 0.0f));
    // Hidden as a group, so whatever is placed under it stays out of sight until the group is
    // activated.
    purchased->SetActive(false);
    GameObject* appear = ModelKit::AddBurst(stand, "AppearEffect", Vector3(0.0f, 0.5f, 0.0f),
                                            settings.board.confettiCount, settings.appearEffect,
                                            p.appearColors)
                             ->GetGameObject();
    // The burst plays whenever it is shown, so it has to start inactive. Its particle count comes
    // from the board's confetti setting, while its motion comes from `appearEffect`.
    appear->SetActive(false);

    // The plate: a camera-facing canvas over the pad.
    GameObject* plate = ModelKit::Group(stand, "Plate", Vector3(0.0f, 2.6f, 0.0f),
                                        engine::VECTOR3_ZERO, Vector3(0.01f));
    auto* canvas = plate->AddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
    // At the plate's scale of 0.01 this is 3 by 1.2 world units.
    plate->AddComponent<engine::RectTransform>()->SetSizeDelta(Vector2(300.0f, 120.0f));
    plate->AddComponent<engine::Billboard>();
    Transform* face = plate->GetTransform();
    ModelKit::AddImage(*ModelKit::FillRect(face, "Background"), p.plateColor, false);
    // The track and the bar share anchor, position and size, so the dark track shows wherever the
    // bar is not filled. Keep the two rectangles equal.
    ModelKit::AddImage(*ModelKit::Rect(face, "Track", Vector2(0.5f, 0.0f), Vector2(0.0f, 24.0f),
                                       Vector2(270.0f, 22.0f)),
                       engine::Color{0.0f, 0.0f, 0.0f, 0.35f}, false);
    engine::Image* bar = ModelKit::AddImage(
        *ModelKit::Rect(face, "Frame", Vector2(0.5f, 0.0f), Vector2(0.0f, 24.0f), Vector2(270.0f, 22.0f)),
        p.frameColor, false);
    // Grows from the left and starts empty: an amount of 0.5 would colour 135 of the 270 units.
    bar->SetType(engine::ImageType::Filled);
    bar->SetFillMethod(engine::FillMethod::Horizontal);
    bar->SetFillOrigin(engine::OriginHorizontal::Left);
    bar->SetFillAmount(0.0f);
    // Icon and text sit 14 units above the middle to clear the bar along the bottom, and the text
    // is shifted right to make room for the icon. This object has the same name as the group under
    // "Stand", so a search by name alone can find either.
    engine::Image* icon = ModelKit::AddImage(
        *ModelKit::Rect(face, "Purchased", Vector2(0.0f, 0.5f), Vector2(46.0f, 14.0f), Vector2(44.0f, 44.0f)),
        settings.coin.color, false);
    engine::Label* progress = ModelKit::AddLabel(
        *ModelKit::Rect(face, "Progress", Vector2(0.5f, 0.5f), Vector2(24.0f, 14.0f), Vector2(220.0f, 70.0f)),
        "0/0", 54.0f, p.textColor);

    auto* info = plate->AddComponent<AcadeIdleInfo>();
    info->SetIMG_Frame(bar);
    info->SetIMG_Purchased(icon);
    info->SetTMP_Progress(progress);

    // The block gets the info component and not the widgets themselves, so the layout of the plate
    // can change without touching this wiring.
    auto* block = root.AddComponent<AcadeIdleBlock>();
    block->SetInfo(info);
    block->SetPurchasedGO(purchased);
    block->SetAppearEffect(appear);
  });
}

}  // namespace Tessellon::Common::PurchaseTemplates
