// Builds the game scene: makes the templates, lays out every scene object and wires each
// reference the game's behaviours expect to be set in the scene.
#include "game/game_scene.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/modes/money/acade_idle_block.h"
#include "game/board/board.h"
#include "game/presentation/directing_manager.h"
#include "game/units/enemy_pool.h"
#include "game/presentation/fade_ui.h"
#include "game/game_manager.h"
#include "game/game_settings.h"
#include "game/input_controller.h"
#include "game/presentation/hint_arrow.h"
#include "game/presentation/main_ui.h"
#include "game/presentation/settings_panel.h"
#include "game/presentation/par_view.h"
#include "game/presentation/swipe_hint.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_manager.h"
#include "game/modes/money/money_game_pool.h"
#include "game/board/move_manager.h"
#include "game/board/path_drawer.h"
#include "game/units/player_unit.h"
#include "game/prefab_swaper.h"
#include "game/templates/coin_template.h"
#include "game/templates/enemy_templates.h"
#include "game/templates/hero_template.h"
#include "game/templates/model_kit.h"
#include "game/templates/purchase_templates.h"
#include "game/templates/symbol_textures.h"
#include "game/templates/wall_templates.h"
#include "game/board/wall_pool.h"
#include "game/board/walls.h"

namespace Tessellon::Common {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::TemplateRef;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// Every template the scene uses.
struct Templates {
  // The one coin template is shared: the enemy templates are made from it, the money pool lists it
  // as a key, and the hero receives it in BuildGameScene.
  TemplateRef coin;
  EnemyTemplates::Set enemies;
  TemplateRef hero;
  TemplateRef wall;
  TemplateRef block;
  std::vector<TemplateRef> purchased;
};

Templates MakeTemplates(const GameSettings& settings) {
  Templates t;
  // The coin comes first because EnemyTemplates::Create takes it as an argument; moving this line
  // below the next one would pass an empty reference.
  t.coin = CoinTemplate::Create(settings);
  t.enemies = EnemyTemplates::Create(settings, t.coin);
  t.hero = HeroTemplate::Create(settings);
  t.wall = WallTemplates::CreateWall(settings);
  t.block = PurchaseTemplates::CreateBlock(settings);
  t.purchased = PurchaseTemplates::CreatePurchased(settings);
  return t;
}

template <std::size_t N>
std::vector<TemplateRef> List(const std::array<TemplateRef, N>& templates) {
  // Each call copies the references into a fresh vector, so a caller can append to the list or
  // move it into a pool without touching the template set it came from.
  return {templates.begin(), templates.end()};
}

// A screen-space canvas scaled from the settings' reference resolution.
GameObject* ScreenCanvas(engine::World& world, const char* name, int sortingOrder,
                         const GameSettings::HudSettings& hud) {
  // The canvas object is returned with no graphics on it. The callers hang their rects under its
  // transform and add their view component to the same object. Sizes below it are in units of the
  // reference resolution, which is why full-width rects use referenceResolution.x.
  GameObject* object = world.CreateGameObject(name);
  auto* canvas = object->AddComponent<engine::Canvas>();
  canvas->SetSortingOrder(sortingOrder);
  auto* scaler = object->AddComponent<engine::CanvasScaler>();
  scaler->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution(hud.referenceResolution);
  scaler->SetMatchWidthOrHeight(hud.matchWidthOrHeight);
  return object;
}

// A result panel: coloured card, title and one button.
struct ResultPanel {
  // These pointers only observe parts of the scene. BuildHud copies them into MainUI, and
  // BuildParView uses the panel to add its own children.
  GameObject* panel = nullptr;
  engine::Label* title = nullptr;
  engine::Button* button = nullptr;
};

// `extraHeight` makes room between the title and the button (the clear panel's par line).
ResultPanel BuildResultPanel(Transform* hud, const char* name, engine::Color color,
                             const std::string& title, const std::string& buttonText,
                             const GameSettings::HudSettings& look, float extraHeight = 0.0f) {
  ResultPanel result;
  // Only the card grows with extraHeight. The title hangs from the top edge and the button from
  // the bottom edge, and both offsets use the plain panelSize.y, so the extra room opens between
  // them. With a height of 400 and 60 extra, the title sits 108 below the top and the button 112
  // above the bottom, leaving 240 between the two points instead of 180.
  const Vector2 size(look.panelSize.x, look.panelSize.y + extraHeight);
  engine::RectTransform* card =
      ModelKit::Rect(hud, name, Vector2(0.5f, 0.5f), Vector2(0.0f, -look.panelDrop), size);
  ModelKit::AddImage(*card, color, true);
  result.panel = card->GetGameObject();
  result.title = ModelKit::AddLabel(*ModelKit::Rect(card->GetTransform(), "Title", Vector2(0.5f, 1.0f),
                                                    Vector2(0.0f, -look.panelSize.y * 0.27f),
                                                    Vector2(look.panelSize.x, look.resultFontSize * 1.5f)),
                                    title, look.resultFontSize, look.textColor);
  engine::RectTransform* buttonRect =
      ModelKit::Rect(card->GetTransform(), "Button", Vector2(0.5f, 0.0f),
                     Vector2(0.0f, look.panelSize.y * 0.28f), look.buttonSize);
  engine::Image* face = ModelKit::AddImage(*buttonRect, look.buttonColor, true);
  result.button = buttonRect->GetGameObject()->AddComponent<engine::Button>();
  // The image on the button's own rect is its target graphic; the caption is a separate child that
  // fills the same rect.
  result.button->SetTargetGraphic(face);
  ModelKit::AddLabel(*ModelKit::FillRect(buttonRect->GetTransform(), "Text"), buttonText,
                     look.buttonFontSize, look.buttonTextColor);
  // The panel is hidden only once its children exist. It starts hidden, and BuildHud passes it to
  // MainUI as the clear or the fail panel.
  result.panel->SetActive(false);
  return result;
}

struct Hud {
  MainUI* mainUI = nullptr;
  // The object named "Plane" that carries the how-to text. It belongs to the HUD canvas, but the
  // board receives it as its plane reference.
  GameObject* hint = nullptr;
  // Stays nullptr when hints are disabled in the settings; BuildGameScene tests it before it
  // builds the arrow.
  SwipeHint* swipeHint = nullptr;
};

// Room the par line takes on the clear panel: two lines of its font.
float ParLineRoom(const GameSettings::ParSettings& par) { return par.fontSize * 3.0f; }

// The clear panel's par line: swipes against par, the best below it, a star each side of the
// title.
ParView* BuildParView(const ResultPanel& clear, const GameSettings& settings) {
  const GameSettings::ParSettings& par = settings.par;
  const GameSettings::HudSettings& look = settings.hud;
  Transform* card = clear.panel->GetTransform();
  const float width = look.panelSize.x;
  // The two lines are placed around lineRise so that they do not overlap. With a font size of 40
  // and a lineRise of 10, this one is offset by 36 and the next by -20. They are 56 apart and 52
  // tall, which leaves a gap of 4. Both texts start empty.
  engine::Label* swipes = ModelKit::AddLabel(
      *ModelKit::Rect(card, "ParSwipes", Vector2(0.5f, 0.5f),
                      Vector2(0.0f, par.lineRise + par.fontSize * 0.65f),
                      Vector2(width, par.fontSize * 1.3f)),
      "", par.fontSize, look.textColor);
  engine::Label* best = ModelKit::AddLabel(
      *ModelKit::Rect(card, "ParBest", Vector2(0.5f, 0.5f),
                      Vector2(0.0f, par.lineRise - par.fontSize * 0.75f),
                      Vector2(width, par.fontSize * 1.3f)),
      "", par.fontSize * 0.8f, look.textColor);
  // Both stars hang under one group that fills the card, so a single SetActive shows or hides the
  // pair, and the star offsets are measured from the card's own edges.
  GameObject* stars = ModelKit::FillRect(card, "ParStars")->GetGameObject();
  // The texture is drawn at one and a half times the displayed size, truncated to a whole number
  // and held between 16 and 256 pixels. A star size of 60 gives 90 pixels, 200 would give 300 and
  // is cut to 256, and 8 would give 12 and is raised to 16. The size on the card stays starSize,
  // and both stars use the same sprite.
  const engine::Sprite star = SymbolTextures::SpriteOf(SymbolTextures::Star(
      static_cast<int>(std::clamp(par.starSize * 1.5f, 16.0f, 256.0f)), par.starColor,
      look.shadowColor));
  // This must match the title offset in BuildResultPanel, including its use of the plain
  // panelSize.y rather than the taller card. Changing the factor in only one place would move the
  // stars off the title's line.
  const float titleY = -look.panelSize.y * 0.27f;
  // The sign mirrors the offset: on a card 600 wide the left star is at -216 and the right one at
  // 216 from the middle.
  for (const float side : {-1.0f, 1.0f}) {
    engine::RectTransform* rect =
        ModelKit::Rect(stars->GetTransform(), side < 0.0f ? "StarLeft" : "StarRight",
                       Vector2(0.5f, 1.0f), Vector2(side * width * 0.36f, titleY),
                       Vector2(par.starSize, par.starSize));
    // The image is tinted white so that the colours drawn into the star texture show unchanged.
    ModelKit::AddImage(*rect, engine::Color::WHITE, false)->SetSprite(star);
  }
  stars->SetActive(false);
  auto* view = clear.panel->AddComponent<ParView>();
  view->SetTMP_Swipes(swipes);
  view->SetTMP_Best(best);
  view->SetGO_Stars(stars);
  view->Hide();
  return view;
}

// The hint button at the bottom right and its message over the bottom of the board.
SwipeHint* BuildSwipeHint(GameObject* root, const GameSettings& settings) {
  const GameSettings::HintSettings& look = settings.hint;
  const GameSettings::HudSettings& hud = settings.hud;
  Transform* parent = root->GetTransform();
  // The rect is anchored to the bottom right corner, so x is negated to make a positive inset move
  // the button inwards on both axes. An inset of (30, 40) becomes an offset of (-30, 40).
  engine::RectTransform* buttonRect =
      ModelKit::Rect(parent, "HintButton", Vector2(1.0f, 0.0f),
                     Vector2(-look.buttonInset.x, look.buttonInset.y), look.buttonSize);
  engine::Image* face = ModelKit::AddImage(*buttonRect, hud.buttonColor, true);
  auto* button = buttonRect->GetGameObject()->AddComponent<engine::Button>();
  button->SetTargetGraphic(face);
  ModelKit::AddLabel(*ModelKit::FillRect(buttonRect->GetTransform(), "Text"), look.buttonText,
                     look.buttonFontSize, hud.buttonTextColor);
  engine::RectTransform* messageRect = ModelKit::Rect(
      parent, "HintMessage", Vector2(0.5f, 0.0f), Vector2(0.0f, look.messageBottom),
      Vector2(hud.referenceResolution.x, look.messageFontSize * 1.6f));
  ModelKit::AddImage(*messageRect, hud.shadowColor, false);
  engine::Label* message = ModelKit::AddLabel(*ModelKit::FillRect(messageRect->GetTransform(), "Text"),
                                              "", look.messageFontSize, hud.textColor);
  // The backing image is on this object and the text is its child, so switching this one object
  // off hides both. That is why SwipeHint receives the object as well as the label.
  messageRect->GetGameObject()->SetActive(false);
  // The component sits on the canvas root and not on the message, so hiding the message does not
  // deactivate the behaviour that has to show it again.
  auto* hint = root->AddComponent<SwipeHint>();
  hint->SetBTN_Hint(button);
  hint->SetTMP_Message(message, messageRect->GetGameObject());
  hint->BindButton(button);
  return hint;
}

// The hint's arrow: a world-space canvas over the board, hidden until a hint shows.
HintArrow* BuildHintArrow(Transform* boardRoot, const GameSettings& settings) {
  const GameSettings::HintSettings& look = settings.hint;
  GameObject* object = ModelKit::Group(boardRoot, "HintArrow", engine::VECTOR3_ZERO,
                                       engine::VECTOR3_ZERO, Vector3(HintArrow::CANVAS_SCALE));
  auto* canvas = object->AddComponent<engine::Canvas>();
  canvas->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
  // Without the depth test the walls and units standing on the board cannot cover the arrow.
  canvas->SetDepthTested(false);
  canvas->SetSortingOrder(0);
  object->AddComponent<engine::RectTransform>();
  const engine::Color outline = settings.hud.shadowColor;
  // The shaft and the head start as 1 by 1 rects with no offset. Their final layout is not set
  // here; Wire passes both rects and the arrow width to HintArrow.
  engine::RectTransform* shaft =
      ModelKit::Rect(object->GetTransform(), "Shaft", Vector2(0.0f, 0.5f), Vector2(0.0f), Vector2(1.0f));
  ModelKit::AddImage(*shaft, engine::Color::WHITE, false)
      ->SetSprite(SymbolTextures::SpriteOf(SymbolTextures::ArrowShaft(32, look.arrowColor, outline)));
  engine::RectTransform* head =
      ModelKit::Rect(object->GetTransform(), "Head", Vector2(1.0f, 0.5f), Vector2(0.0f), Vector2(1.0f));
  ModelKit::AddImage(*head, engine::Color::WHITE, false)
      ->SetSprite(SymbolTextures::SpriteOf(SymbolTextures::ArrowHead(128, look.arrowColor, outline)));
  auto* arrow = object->AddComponent<HintArrow>();
  arrow->Wire(shaft, head, look.arrowWidth);
  object->SetActive(false);
  return arrow;
}

// Shows the top banner and the remaining-swipes label exactly while the stage label shows. The
// money mode hides the stage label and counts no swipes, so the top of its board stays clear
// instead of showing an empty banner or the swipes of an earlier level.
class HudTopFollowsStage final : public engine::Behaviour {
 public:
  // The objects are kept as Refs and looked up again on each update instead of being held as raw
  // pointers. Until this is called the stage reference is empty and LateUpdate does nothing.
  void Follow(GameObject* stage, GameObject* banner, GameObject* remain) {
    _stage = stage;
    _banner = banner;
    _remain = remain;
  }

 protected:
  void LateUpdate() override {
    const GameObject* stage = _stage.Get();
    // With no stage label there is nothing to follow, so the banner and the swipes label keep the
    // state they had.
    if (stage == nullptr) return;
    // This reads the label's own flag, which is the one written when the label itself is hidden.
    // The state is polled, so whoever toggles the stage label need not know about its followers.
    const bool shown = stage->ActiveSelf();
    for (const Ref<GameObject>& follower : {_banner, _remain}) {
      GameObject* object = follower.Get();
      // SetActive is called only on a change, so frames in which nothing changed cost two
      // comparisons and cause no activation work.
      if (object != nullptr && object->ActiveSelf() != shown) object->SetActive(shown);
    }
  }

 private:
  Ref<GameObject> _stage;
  Ref<GameObject> _banner;
  Ref<GameObject> _remain;
};

Hud BuildHud(engine::World& world, const GameSettings& settings) {
  const GameSettings::HudSettings& look = settings.hud;
  GameObject* root = ScreenCanvas(world, "MainUI", 0, look);
  Transform* hud = root->GetTransform();

  // The banner hangs midway between the two labels and is as tall as remainTop. With stageTop at
  // 60 and remainTop at 140 its offset is 100 below the top edge and its height 140. Changing
  // either setting therefore moves the backing along with the text.
  engine::RectTransform* banner = ModelKit::Rect(hud, "Banner", Vector2(0.5f, 1.0f),
                                                 Vector2(0.0f, -(look.stageTop + look.remainTop) * 0.5f),
                                                 Vector2(look.referenceResolution.x, look.remainTop));
  ModelKit::AddImage(*banner, look.shadowColor, false);
  engine::Label* stage = ModelKit::AddLabel(
      *ModelKit::Rect(hud, "Stage", Vector2(0.5f, 1.0f), Vector2(0.0f, -look.stageTop),
                      Vector2(look.referenceResolution.x, look.stageFontSize * 1.4f)),
      "", look.stageFontSize, look.textColor);
  engine::Label* remain = ModelKit::AddLabel(
      *ModelKit::Rect(hud, "Remain", Vector2(0.5f, 1.0f), Vector2(0.0f, -look.remainTop),
                      Vector2(look.referenceResolution.x, look.remainFontSize * 1.4f)),
      "", look.remainFontSize, look.textColor);

  // The card is made taller only when the par line will be built. The same flag guards
  // BuildParView further down, so the room and its contents come and go together.
  const ResultPanel clear =
      BuildResultPanel(hud, "ClearPanel", look.clearPanelColor, look.clearText, look.nextLevelText,
                       look, settings.par.enabled ? ParLineRoom(settings.par) : 0.0f);
  const ResultPanel fail = BuildResultPanel(hud, "FailPanel", look.failPanelColor, look.failText,
                                            look.retryText, look);

  Hud built;
  // The text goes on the rect itself instead of a child, so the object given to the board is the
  // one that carries the label.
  built.hint = ModelKit::Rect(hud, "Plane", Vector2(0.5f, 0.0f), Vector2(0.0f, look.hintBottom),
                              Vector2(look.referenceResolution.x, look.hintFontSize * 1.5f))
                   ->GetGameObject();
  ModelKit::AddLabel(*built.hint->GetComponent<engine::RectTransform>(), look.hintText,
                     look.hintFontSize, look.textColor);

  root->AddComponent<HudTopFollowsStage>()->Follow(stage->GetGameObject(), banner->GetGameObject(),
                                                   remain->GetGameObject());

  built.mainUI = root->AddComponent<MainUI>();
  built.mainUI->SetBTN_NextLevel(clear.button);
  built.mainUI->SetBTN_Retry(fail.button);
  built.mainUI->SetGO_ClearPanel(clear.panel);
  built.mainUI->SetGO_FailPanel(fail.panel);
  built.mainUI->SetTMP_Stage(stage);
  built.mainUI->SetTMP_Remain(remain);
  // MainUI receives only the clear panel's title as its result label. The fail panel's title is
  // not handed over and keeps the text it was built with.
  built.mainUI->SetTMP_Result(clear.title);
  built.mainUI->BindButton(clear.button);
  built.mainUI->BindButton(fail.button);
  // Both extras are optional. When one is disabled its setter is not called, so MainUI has to cope
  // without a par view or a swipe hint.
  if (settings.par.enabled) built.mainUI->SetParView(BuildParView(clear, settings));
  if (settings.hint.enabled) {
    built.swipeHint = BuildSwipeHint(root, settings);
    built.mainUI->SetSwipeHint(built.swipeHint);
  }
  return built;
}

FadeUI* BuildFade(engine::World& world, const GameSettings& settings) {
  // A sorting order of 100 against the main UI's 0 puts this canvas on top, so the fade and the
  // warning cover the HUD as well as the board.
  GameObject* root = ScreenCanvas(world, "FadeUI", 100, settings.hud);
  engine::Image* warning =
      ModelKit::AddImage(*ModelKit::FillRect(root->GetTransform(), "Warning"), settings.hud.warningColor, false);
  engine::Image* fade =
      ModelKit::AddImage(*ModelKit::FillRect(root->GetTransform(), "Fade"), settings.hud.fadeColor, false);
  auto* view = root->AddComponent<FadeUI>();
  view->SetIMG_Warning(warning);
  view->SetIMG_Fade(fade);
  return view;
}

engine::Camera* BuildCamera(Transform* director, const GameSettings::CameraSettings& look) {
  // The camera is a child of the director's object, so the start position and rotation from the
  // settings are relative to it, and moving the director carries the camera along.
  GameObject* object = ModelKit::Group(director, "Main Camera", look.startPosition, look.startRotation);
  auto* camera = object->AddComponent<engine::Camera>();
  camera->SetIsMain(true);
  // The director frames the board by backing the camera off along its view: only a
  // perspective projection brings far points towards the centre of the view.
  camera->SetOrthographic(false);
  camera->SetFieldOfView(look.fieldOfView);
  camera->SetClipPlanes(look.nearClip, look.farClip);
  camera->SetBackgroundColor(look.background);
  return camera;
}

void BuildLight(engine::World& world, const GameSettings::LightSettings& look) {
  // Ambient light is a property of the world's render system, not of the sun object, so deleting
  // or turning the sun leaves it unchanged.
  engine::RenderSystem::Of(world).SetAmbientLight(look.ambient);
  GameObject* sun = world.CreateGameObject("Directional Light");
  sun->GetTransform()->SetRotation(engine::Euler(look.rotation));
  auto* light = sun->AddComponent<engine::Light>();
  light->SetColor(look.color);
  light->SetIntensity(look.intensity);
}

template <class Pool>
Pool* AddPool(Transform* parent, const char* name, int count, std::vector<TemplateRef> keys) {
  // Any behaviour with SetPoolCount and SetKeyPrefabs fits this template. The key list is taken by
  // value and moved into the pool, so callers may pass a temporary or give up their own vector.
  auto* pool = ModelKit::Group(parent, name)->AddComponent<Pool>();
  pool->SetPoolCount(count);
  pool->SetKeyPrefabs(std::move(keys));
  return pool;
}

}  // namespace

void RegisterGameScene(engine::World& world) {
  // Only the builder's address is passed on; this function creates no scene objects itself.
  world.GetScenes().RegisterScene(GAME_SCENE_BUILD_INDEX, GAME_SCENE_NAME, &BuildGameScene);
}

void BuildGameScene(engine::World& world) {
  // The settings are a local value that ends with this function. Anything that runs later needs
  // its own copy, as the inner grid builders below have.
  const GameSettings settings = GameSettings::Load(world.GetResources());
  const Templates templates = MakeTemplates(settings);
  // Only the normal enemy and the boss are registered with the resources here. The other templates
  // reach their users directly as references.
  world.GetResources().RegisterTemplate(templates.enemies.enemy);
  world.GetResources().RegisterTemplate(templates.enemies.boss);

  BuildLight(world, settings.light);
  world.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();

  // The game manager and the services it initialises at start.
  GameObject* managerObject = world.CreateGameObject("GameManager");
  Transform* managers = managerObject->GetTransform();
  const GameSettings::PoolSettings& pools = settings.pools;
  auto* enemyPool = AddPool<EnemyPool>(managers, "EnemyPool", pools.enemyPoolCount,
                                       List(templates.enemies.Sword()));
  auto* wallPool = AddPool<WallPool>(managers, "WallPool", pools.wallPoolCount, {templates.wall});
  std::vector<TemplateRef> moneyKeys = List(templates.enemies.Money());
  // The coin is appended once per batch, so the key list holds the same template several times:
  // three batches add three equal entries after the enemies. Zero adds none and leaves the pool
  // without a coin key, so the pool's code must accept repeated keys.
  for (int i = 0; i < pools.coinPoolBatches; ++i) moneyKeys.push_back(templates.coin);
  auto* moneyPool = AddPool<MoneyGamePool>(managers, "MoneyGamePool", pools.moneyPoolCount,
                                           std::move(moneyKeys));
  auto* miningPool = AddPool<MiningGamePool>(managers, "MiningGamePool", pools.miningPoolCount,
                                             List(templates.enemies.Mining()));
  auto* swaper = ModelKit::Group(managers, "PrefabSwaper")->AddComponent<PrefabSwaper>();
  // The three lists come from the same sets as the keys of the enemy, money and mining pools. Keep
  // them in step, otherwise the swaper could name a template that no pool was given. The money
  // list here leaves out the coins.
  swaper->SetSabrelGamePrefabs(List(templates.enemies.Sword()));
  swaper->SetMoneyGamePrefabs(List(templates.enemies.Money()));
  swaper->SetMiningGamePrefabs(List(templates.enemies.Mining()));
  auto* input = ModelKit::Group(managers, "InputController")->AddComponent<InputController>();
  auto* money = ModelKit::Group(managers, "MoneyGameManager")->AddComponent<::MoneyGameManager>();
  money->SetPurchasedPrefabs(templates.purchased);
  FadeUI* fade = BuildFade(world, settings);

  // The board and everything it drives.
  GameObject* boardObject = world.CreateGameObject("Board");
  Transform* boardRoot = boardObject->GetTransform();
  Transform* wallParent = ModelKit::Group(boardRoot, "Walls")->GetTransform();
  Transform* enemyParent = ModelKit::Group(boardRoot, "Enemies")->GetTransform();
  // Both floors and the water are built whatever the level, because the mode is chosen only later
  // by the game manager. The board receives all three transforms.
  GameObject* floor = WallTemplates::BuildFloor(boardRoot, "Floor", settings.board.floorColor,
                                                settings.board.floorAltColor);
  GameObject* floorMining = WallTemplates::BuildFloor(boardRoot, "Floor_Mining",
                                                      settings.board.miningFloorColor,
                                                      settings.board.miningFloorAltColor);
  GameObject* water = WallTemplates::BuildWater(boardRoot, settings);

  auto* walls = wallParent->GetGameObject()->AddComponent<Walls>();
  // The inner grids (400 blocks each) are made when a level of their mode is first set up.
  const auto gridBuilder = [&settings](Transform* parent, bool mining) {
    return [parent = engine::Ref<Transform>(parent), settings, mining] {
      Transform* under = parent.Get();
      return under != nullptr ? WallTemplates::BuildInnerGrid(under, settings, mining)
                              : std::vector<engine::Ref<GameObject>>{};
    };
  };
  walls->SetInsideWallBuilder_Normal(
      gridBuilder(ModelKit::Group(wallParent, "Inside_Normal")->GetTransform(), false));
  // The outer walls are built right away and passed as finished objects, unlike the inner grids,
  // for which Walls only gets a function to call.
  walls->SetOutsideWall_Normal(WallTemplates::BuildOuterNormal(
      ModelKit::Group(wallParent, "Outside_Normal")->GetTransform(), settings));
  walls->SetInsideWallBuilder_Mining(
      gridBuilder(ModelKit::Group(wallParent, "Inside_Mining")->GetTransform(), true));
  walls->SetOutsideWall_Mining(WallTemplates::BuildOuterMining(
      ModelKit::Group(wallParent, "Outside_Mining")->GetTransform(), settings));

  GameObject* blockObject = templates.block->InstantiateIn(world, wallParent);
  auto* block = blockObject != nullptr ? blockObject->GetComponent<AcadeIdleBlock>() : nullptr;
  // Stays nullptr when the block cannot be made. The settings panel and the board then get a null
  // confetti reference, so both must treat it as optional.
  GameObject* confetti = nullptr;
  if (blockObject != nullptr) {
    // The confetti hangs on the block's "Stand" child when there is one and on the block itself
    // otherwise, so a template without that child still gets its burst.
    engine::Transform* stand = blockObject->GetTransform()->Find("Stand");
    confetti = ModelKit::AddBurst(stand != nullptr ? stand : blockObject->GetTransform(), "MoneyConfetti",
                                  Vector3(0.0f, 1.0f, 0.0f), settings.board.confettiCount,
                                  settings.moneyConfetti, settings.board.confettiColors)
                   ->GetGameObject();
    // The confetti has its own flag switched off besides the block's, so activating the block
    // later does not by itself make the burst appear.
    confetti->SetActive(false);
    blockObject->SetActive(false);
    walls->SetAcadeIdleBlock(block);
  } else {
    engine::Debug::LogError("[GameScene - Build] the purchase block could not be built");
  }

  auto* director = ModelKit::Group(boardRoot, "Director")->AddComponent<DirectingManager>();
  engine::Camera* camera = BuildCamera(director->GetTransform(), settings.camera);
  director->SetCamera(camera);
  director->SetZoomOutCurve(settings.camera.zoomOutCurve);

  auto* mover = boardObject->AddComponent<MoveManager>();
  // The line is a component of its own child object, while the PathDrawer that uses it sits on the
  // board. Equal start and end colours give the path one uniform colour.
  auto* pathLine = ModelKit::Group(boardRoot, "PathLine")->AddComponent<engine::LineRenderer>();
  pathLine->SetWidth(settings.board.pathWidth);
  pathLine->SetStartColor(settings.board.pathColor);
  pathLine->SetEndColor(settings.board.pathColor);
  boardObject->AddComponent<PathDrawer>()->SetLineRenderer(pathLine);

  GameObject* heroObject = templates.hero->InstantiateIn(world, boardRoot);
  // Null covers both a failed instantiation and an instance without a PlayerUnit. The build logs
  // it and goes on; the board then gets a null player and the hero's own wiring below is skipped.
  PlayerUnit* hero = heroObject != nullptr ? heroObject->GetComponent<PlayerUnit>() : nullptr;
  if (hero == nullptr) engine::Debug::LogError("[GameScene - Build] the hero could not be built");

  // The HUD has to exist before the board is wired, because BoardDef takes both its main UI and
  // its hint object.
  const Hud hud = BuildHud(world, settings);
  if (settings.settingsPanel.enabled) {
    const GameSettings::SettingsPanelSettings& look = settings.settingsPanel;
    SettingsPanel* panel = SettingsPanel::Build(
        world, settings, confetti != nullptr ? confetti->GetComponent<engine::ParticleBurst>() : nullptr);
    // The input controller is told which object is the settings panel. Without the panel this call
    // is skipped, and so is the reduced-motion tuning, which leaves the director with its own
    // defaults.
    input->SetBlockingPanel(panel->Panel());
    director->SetReducedMotion(ReducedMotionTuning{.shakeTime = look.reducedShakeTime,
                                                   .shakeScale = look.reducedShakeScale,
                                                   .confettiLifetime = look.reducedConfettiLifetime});
  }
  // The arrow is built here and not in BuildSwipeHint because it lives under the board's root,
  // which the HUD code does not receive.
  if (hud.swipeHint != nullptr) hud.swipeHint->SetArrow(BuildHintArrow(boardRoot, settings));

  auto* board = boardObject->AddComponent<Board>();
  // All board references go over in one call, so every part named here must already be built. A
  // new dependency of the board has to be created above this point.
  board->Wire(BoardDef{
      .plane = hud.hint,
      .wallMaker = walls,
      .player = hero,
      .director = director,
      .floor = floor->GetTransform(),
      .moveManager = mover,
      .wallParent = wallParent,
      .enemyParent = enemyParent,
      .mainUI = hud.mainUI,
      .test_Resolution_Init = true,
      .moneyConfetti = confetti,
      .floor_Mining = floorMining->GetTransform(),
      .floor_Water = water->GetTransform(),
  });

  // The hero and the board refer to each other. The board takes the hero in its definition, and
  // the hero gets the board only now that the component exists.
  if (hero != nullptr) {
    hero->SetMainCamera(camera);
    hero->SetCoinKeyPrefab(templates.coin);
    hero->SetBoard(board);
  }

  // The manager component is added last, when every service it drives exists. All nine fields of
  // the definition are filled here; one left out would stay nullptr and be reported by the
  // manager's check at scene start. Wire must therefore run before that start sequence does.
  managerObject->AddComponent<GameManager>()->Wire(GameManagerDef{
      .enemyPool = enemyPool,
      .wallPool = wallPool,
      .moneyGamePool = moneyPool,
      .miningGamePool = miningPool,
      .swaper = swaper,
      .gameBoard = board,
      .inputController = input,
      .moneyGameManager = money,
      .fadeUI = fade,
  });
}

}  // namespace Tessellon::Common
