// The banner is a screen-space canvas of its own, drawn over the game's HUD.
#include "tessellon/load_error_banner.h"

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/game_manager.h"

namespace tessellon {

// Polls the game manager every frame and, once it reports a failed level load, builds a message
// screen from new objects in the same world. While there is no manager, or no failure, it does
// nothing and looks again on the next frame. The _shown flag ends the polling for good after the
// first failure, so a later one does not change the text.
void LoadErrorBanner::Update() {
  if (_shown) return;
  const Tessellon::Common::GameManager* manager = Tessellon::Common::GameManager::Instance();
  if (manager == nullptr || !manager->LevelLoadFailed()) return;
  _shown = true;
  Show(manager->LevelLoadError().c_str());
}

// The objects nest as root, then backdrop and panel, then the message inside the panel. No pointer
// to them is kept, so nothing here updates or removes them later.
void LoadErrorBanner::Show(const char* message) {
  engine::World& world = GetGameObject()->GetWorld();
  engine::GameObject* root = world.CreateGameObject("LoadError");
  // The loading screen's canvas has the same order, 1000; a change to either alters which of them
  // is drawn on top.
  root->AddComponent<engine::Canvas>()->SetSortingOrder(1000);
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->SetReferenceResolution(engine::Vector2(1080.0f, 1920.0f));
  scaler->SetMatchWidthOrHeight(0.5f);

  // A dim backdrop over the whole screen: the empty scene behind a failed load is no game.
  engine::GameObject* backdrop = world.CreateGameObject("Backdrop", root->GetTransform());
  auto* backdropRect = backdrop->AddComponent<engine::RectTransform>();
  // Anchors at opposite corners with a zero size delta make the rectangle follow its parent's size
  // at any resolution.
  backdropRect->SetAnchors(engine::Vector2(0.0f, 0.0f), engine::Vector2(1.0f, 1.0f));
  backdropRect->SetSizeDelta(engine::Vector2(0.0f, 0.0f));
  backdrop->AddComponent<engine::Image>()->SetColor(engine::Color{0.08f, 0.09f, 0.12f, 0.92f});

  engine::GameObject* panel = world.CreateGameObject("Panel", root->GetTransform());
  auto* rect = panel->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta(engine::Vector2(980.0f, 560.0f));
  panel->AddComponent<engine::Image>()->SetColor(engine::Color{0.7f, 0.1f, 0.12f, 0.94f});

  engine::GameObject* text = world.CreateGameObject("Message", panel->GetTransform());
  auto* textRect = text->AddComponent<engine::RectTransform>();
  // Smaller than the 980 by 560 panel by 60 units each way, which leaves a margin of 30 on every
  // side of the centred text.
  textRect->SetSizeDelta(engine::Vector2(920.0f, 500.0f));
  auto* label = text->AddComponent<engine::Label>();
  label->SetFontSize(40.0f);
  label->SetAlignment(engine::TextAnchor::MiddleCenter);
  // The reason is shown literally: a '<' in it must not be taken for markup.
  label->SetRichText(false);
  label->SetText(std::string("The level cannot be loaded.\n\n") + message);
}

}  // namespace tessellon
