// The sprite animator at work: eight frames drawn at start-up (a clock face whose hand turns
// and whose colour shifts) play in a loop on a sprite renderer in the world and, resized to
// each frame, on a user-interface image; the strip below shows every frame with the current
// one marked.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/windowed_sample.h"

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "util/simple_rotation.h"
#include "util/sprite_animator.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::Vector2;
using engine::Vector3;

// Draws a set of clock-face frames in code and plays them through one animator on two targets at
// once, a world sprite and a canvas image. BuildScene makes the frames first, because both the
// animator and the strip use them, then builds the targets and connects the animator while its
// object is inactive. Readout polls the animator's frame index and highlights the strip cell with
// the same index, so the order of frames and the order of cells must agree.
constexpr int FRAME_COUNT = 8;
constexpr int FRAME_PIXELS = 64;
constexpr float INTERVAL = 0.12f;

/// Frame `index`: a disc of a shifting hue with a white hand at index / FRAME_COUNT of a turn.
engine::Sprite MakeFrame(int index) {
  auto texture = std::make_shared<engine::Texture2D>(FRAME_PIXELS, FRAME_PIXELS);
  texture->name = fmt::format("frame{}", index);
  // Divided by the count and not by count - 1, so the last frame is at 7/8 of a turn and the loop
  // returns to frame 0 without showing one picture twice.
  const float hue = static_cast<float>(index) / FRAME_COUNT;
  // Three cosines a third of a cycle apart, each shifted from -1..1 into 0..1. Frame 0 gives red
  // 1.0 and about 0.26 for green and blue.
  const Color tint{0.5f + 0.5f * std::cos(6.2832f * hue), 0.5f + 0.5f * std::cos(6.2832f * (hue - 0.33f)),
                   0.5f + 0.5f * std::cos(6.2832f * (hue - 0.67f)), 1.0f};
  const float angle = 6.2832f * hue;
  // A unit vector, with sine in x and cosine in y so that frame 0 points along +y; frame 2, a
  // quarter turn, points along +x.
  const Vector2 hand(std::sin(angle), std::cos(angle));
  // With 64 pixels the centre is 31.5, between the two middle pixels, which keeps the disc
  // symmetric. Pixels in the outermost rows and columns are at least 31.5 away and stay
  // transparent.
  const float centre = (FRAME_PIXELS - 1) * 0.5f;
  for (int y = 0; y < FRAME_PIXELS; ++y) {
    for (int x = 0; x < FRAME_PIXELS; ++x) {
      const Vector2 p(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
      const float r = engine::Magnitude(p);
      Color32 pixel{0, 0, 0, 0};
      // The tests run from back to front, each overwriting the one before: tinted disc, then a
      // white rim from 28.5 to 31.5, then the hand.
      if (r < centre) pixel = engine::ToColor32(tint);
      if (r >= centre - 3.0f && r < centre) pixel = Color32{255, 255, 255, 255};
      // Splits the offset into the distance along the hand and, by the cross product, the distance
      // to either side of it. Requiring along > 0 leaves one hand instead of a line through the
      // centre; it stops at 25.5, three pixels short of the rim. In frame 0 it covers four
      // columns, x = 30 to 33.
      const float along = engine::Dot(p, hand);
      const float across = std::abs(p.x * hand.y - p.y * hand.x);
      if (along > 0.0f && along < centre - 6.0f && across < 2.5f) pixel = Color32{255, 255, 255, 255};
      texture->SetPixel(x, y, pixel);
    }
  }
  // Called once, after all the pixels are written.
  texture->Apply();
  engine::Sprite sprite;
  sprite.texture = texture;
  sprite.pixelsPerUnit = FRAME_PIXELS / 2.0f;  // two world units across
  return sprite;
}

// Leaves the anchors at the RectTransform's defaults, so positions on the canvas are offsets from
// there.
engine::RectTransform* AddRect(engine::World& world, const std::string& name,
                               engine::Transform* parent, Vector2 position, Vector2 size) {
  auto* rect = world.CreateGameObject(name, parent)->AddComponent<engine::RectTransform>();
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

/// Marks the strip's current frame and writes the readout.
class Readout : public engine::Behaviour {
 public:
  engine::Ref<Corvantis::Util::SpriteAnimator> animator;
  engine::Ref<engine::Label> label;
  std::vector<engine::Ref<engine::Image>> strip;

 protected:
  void Update() override {
    const Corvantis::Util::SpriteAnimator* source = animator.Get();
    // Without an animator the label and strip keep their last state.
    if (source == nullptr) return;
    const int frame = source->FrameIndex();
    if (engine::Label* text = label.Get()) {
      // The count and interval are printed from the constants, not read from the animator, so they
      // are right as long as Wire is given the same INTERVAL and the sprite list has FRAME_COUNT
      // entries.
      text->SetText(fmt::format("SpriteAnimator   frame {} / {}   every {:.2f} s", frame + 1,
                                FRAME_COUNT, INTERVAL));
    }
    for (std::size_t i = 0; i < strip.size(); ++i) {
      if (engine::Image* image = strip[i].Get()) {
        image->SetColor(static_cast<int>(i) == frame ? Color::WHITE : Color{1, 1, 1, 0.35f});
      }
    }
  }
};

void BuildScene(engine::World& world) {
  auto* cameraObject = world.CreateGameObject("Main Camera");
  cameraObject->GetTransform()->SetPosition(Vector3(0, 0, -10));
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetIsMain(true);
  camera->SetOrthographic(true);
  // Half the visible height, so the view is 10 units tall and, at 540 by 960, about 5.6 wide.
  camera->SetOrthographicSize(5.0f);
  camera->SetBackgroundColor(Color{0.12f, 0.12f, 0.16f, 1.0f});

  std::vector<engine::Sprite> frames;
  std::vector<std::string> names;
  for (int i = 0; i < FRAME_COUNT; ++i) {
    frames.push_back(MakeFrame(i));
    names.push_back(fmt::format("clock_{}", i));
  }

  // In the world: a sprite renderer, turning slowly about z as a whole.
  engine::GameObject* worldSprite = world.CreateGameObject("World sprite");
  worldSprite->GetTransform()->SetPosition(Vector3(0, 1.6f, 0));
  // Two units times 2.2 makes the sprite 4.4 units across, which fits that width.
  worldSprite->GetTransform()->SetLocalScale(Vector3(2.2f));
  auto* renderer = worldSprite->AddComponent<engine::SpriteRenderer>();
  worldSprite->AddComponent<Corvantis::Util::SimpleRotation>()->Wire({.z = true, .speedZ = 20.0f});

  // On the canvas: an image resized to each frame, and the strip of all frames.
  engine::GameObject* root = world.CreateGameObject("Canvas");
  root->AddComponent<engine::Canvas>();
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution(Vector2(1080.0f, 1920.0f));
  scaler->SetMatchWidthOrHeight(0.5f);
  engine::Transform* canvas = root->GetTransform();
  auto* image = AddRect(world, "UI sprite", canvas, Vector2(0, -420), Vector2(64, 64))
                    ->GetGameObject()
                    ->AddComponent<engine::Image>();
  // The enlargement is in the scale because the animator resets the rect to each frame's size; 64
  // units become 192 on the canvas.
  image->GetTransform()->SetLocalScale(Vector3(3.0f));

  auto* animatorObject = world.CreateGameObject("Animator");
  animatorObject->SetActive(false);  // wired before it wakes, so it plays on enable
  auto* animator = animatorObject->AddComponent<Corvantis::Util::SpriteAnimator>();
  // Frames and names are parallel lists, entry i of one belonging to entry i of the other. They
  // are copied, not moved, because the strip below still reads frames.
  animator->m_Sprites = frames;
  animator->m_Names = names;
  // One animator gets both the image and the renderer, so the two cannot drift apart.
  animator->Wire({.setNativeSize = true, .loop = true, .playOnAwake = true, .image = image,
                  .renderer = renderer, .interval = INTERVAL});
  animatorObject->SetActive(true);

  auto* readout = world.CreateGameObject("Readout")->AddComponent<Readout>();
  readout->animator = animator;
  for (int i = 0; i < FRAME_COUNT; ++i) {
    // Cells 120 apart run from x = -420 to 420, centred for eight frames; 420 is 3.5 steps and has
    // to change with FRAME_COUNT.
    auto* cell = AddRect(world, fmt::format("Strip{}", i), canvas,
                         Vector2(static_cast<float>(i) * 120.0f - 420.0f, -760), Vector2(100, 100))
                     ->GetGameObject()
                     ->AddComponent<engine::Image>();
    cell->SetSprite(frames[static_cast<std::size_t>(i)]);
    // Cell i must land at index i, since Readout compares that index with the animator's frame.
    readout->strip.emplace_back(cell);
  }
  auto* label = AddRect(world, "Label", canvas, Vector2(0, 820), Vector2(1040, 100))
                    ->GetGameObject()
                    ->AddComponent<engine::Label>();
  label->SetFontSize(48);
  label->SetColor(Color::WHITE);
  label->SetAlignment(engine::TextAnchor::MiddleCenter);
  readout->label = label;
}

}  // namespace

int main(int argc, char** argv) {
  return samples::RunWindowedSample(argc, argv, {"sprite_animation_demo", 540, 960, BuildScene});
}
