// A portrait canvas above every canvas of the game scene, so the loading screen covers the
// new scene while its gauge finishes.
#include "tessellon/loading_scene.h"

#include "core/app.h"
#include "core/loader.h"
#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace tessellon {
namespace {

using engine::Vector2;

constexpr Vector2 REFERENCE_RESOLUTION{1080.0f, 1920.0f};
constexpr int SORTING_ORDER = 1000;
constexpr engine::Color BACKGROUND{0.07f, 0.09f, 0.15f, 1.0f};
constexpr engine::Color BAR_COLOUR{0.18f, 0.21f, 0.30f, 1.0f};
constexpr engine::Color GAUGE_COLOUR{0.24f, 0.55f, 1.0f, 1.0f};
// The logo is drawn at twice its pixel size; the bar sits below it.
constexpr Vector2 LOGO_SIZE{640.0f, 400.0f};
constexpr float BAR_DROP = 420.0f;
constexpr float BAR_PADDING = 4.0f;

engine::RectTransform* MakeRect(engine::World& world, const char* name, engine::Transform* parent,
                                Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                                Vector2 position, Vector2 size) {
  engine::GameObject* object = world.CreateGameObject(name, parent);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->SetAnchors(anchorMin, anchorMax);
  rect->SetPivot(pivot);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

engine::Image* AddImage(engine::RectTransform& rect, engine::Color colour) {
  auto* image = rect.GetGameObject()->AddComponent<engine::Image>();
  image->SetColor(colour);
  image->SetRaycastTarget(false);
  return image;
}

}  // namespace

void RegisterLoadingScene(engine::World& world) {
  world.GetScenes().RegisterScene(LOADING_SCENE_BUILD_INDEX, LOADING_SCENE_NAME,
                                  &BuildLoadingScene);
}

void BuildLoadingScene(engine::World& world) {
  const Vector2 centre{0.5f, 0.5f};
  world.CreateGameObject("App")->AddComponent<Corvantis::Core::App>();

  engine::GameObject* root = world.CreateGameObject("Loading");
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->SetSortingOrder(SORTING_ORDER);
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution(REFERENCE_RESOLUTION);
  scaler->SetMatchWidthOrHeight(0.5f);
  engine::Transform* top = root->GetTransform();

  AddImage(*MakeRect(world, "Background", top, engine::VECTOR2_ZERO, engine::VECTOR2_ONE, centre,
                     engine::VECTOR2_ZERO, engine::VECTOR2_ZERO),
           BACKGROUND);

  engine::Image* logo = AddImage(
      *MakeRect(world, "Logo", top, centre, centre, centre, {0.0f, 80.0f}, LOGO_SIZE),
      engine::Color::WHITE);
  // The resources learn to read images here too: a headless world has no renderer to do it.
  engine::Texture2D::RegisterLoader(world.GetResources());
  std::shared_ptr<engine::Texture2D> texture =
      engine::Texture2D::Load(world.GetResources(), LOGO_RESOURCE);
  const bool hasLogo = texture != nullptr;
  if (hasLogo) {
    logo->SetSprite(engine::Sprite{std::move(texture)});
  } else {
    // Not handed to the loader: an image without a sprite would show as a white box while it
    // fades. The loader still waits the logo's time.
    engine::Debug::LogErrorFormat("[Loading] the logo image '{}' cannot be loaded", LOGO_RESOURCE);
  }
  logo->SetEnabled(false);

  const Vector2 gaugeEnd = Corvantis::Core::Loader::GAUGE_END_SIZE;
  engine::RectTransform* bar =
      MakeRect(world, "Bar", top, centre, centre, centre, {0.0f, 80.0f - BAR_DROP},
               gaugeEnd + Vector2{2.0f * BAR_PADDING, 2.0f * BAR_PADDING});
  AddImage(*bar, BAR_COLOUR);
  engine::RectTransform* gauge =
      MakeRect(world, "Gauge", bar->GetTransform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f},
               {BAR_PADDING, 0.0f}, Corvantis::Core::Loader::GAUGE_START_SIZE);
  AddImage(*gauge, GAUGE_COLOUR);
  bar->GetGameObject()->SetActive(false);

  auto* loader = root->AddComponent<Corvantis::Core::Loader>();
  if (hasLogo) loader->SetLogo(logo);
  loader->SetBar(bar->GetGameObject());
  loader->SetLoadingGauge(gauge);

  world.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
}

}  // namespace tessellon
