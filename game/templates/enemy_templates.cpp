// Builds the enemies. Every template shares one layout, so the units, panels and animator find
// the same parts in every mode:
//
//   root (EnemyUnit, Animator)
//     Body (thrown rigid body in the sword and money modes)
//       ThrowCollider (hidden until thrown)
//       Model / Rig (the look; the animator poses Rig, the unit moves Model)
//     Ragdoll (hidden: the pieces that fly off and shrink)
//     Effects / SliceEffect, ThrowEffect (hidden bursts, shown to play)
//     LevelPanel, ExpPanel, CoinParent, MiningEffect (shown by stones only)
#include "game/templates/enemy_templates.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/animation_pose.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/units/enemy_unit.h"
#include "game/game_settings.h"
#include "game/presentation/level_panel.h"
#include "game/modes/mining/mining_energy.h"
#include "game/templates/model_kit.h"
#include "game/templates/panel_templates.h"

namespace Tessellon::Common::EnemyTemplates {
namespace {

using engine::GameObject;
using engine::PrimitiveType;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using ModelKit::Lit;
using ModelKit::MaterialRef;
using ModelKit::Shape;

// Builds all six enemy templates through one routine, with a kind and a boss flag choosing the
// look. `Create` asks `MakeTemplate` for each pairing, which prepares the materials and captures
// them, with the settings, in a builder. That builder runs `BuildEnemy`: it lays out the groups,
// lets the kind's own function fill a `Parts` record, adds physics, effects, panels and animator,
// and finally passes everything to the EnemyUnit. The groups must exist before the look is built,
// because the look functions attach to them. The animation controllers are shared and reach the
// rig by its path.
constexpr float TWO_PI = 2.0f * engine::PI;
// Must match the group names that `BuildEnemy` gives to the body, model and rig, since the
// animation binding looks the rig up by this path from the root.
constexpr const char* RIG_PATH = "Body/Model/Rig";

enum class Kind { Sword, Money, Mining };

// `scale` stays 1 for ordinary enemies; `MakeTemplate` replaces it for bosses.
struct Look {
  Kind kind = Kind::Sword;
  bool boss = false;
  float scale = 1.0f;
};

// What the builders hand back to the wiring.
struct Parts {
  GameObject* body = nullptr;
  GameObject* throwCollider = nullptr;
  GameObject* model = nullptr;
  engine::Renderer* mainMesh = nullptr;
  // Set by `BuildBag` alone; null for the other kinds.
  GameObject* moneyBag = nullptr;
  // Created before the look functions run, and null for money bags, so code shared by all kinds
  // has to check it.
  GameObject* ragdoll = nullptr;
  std::vector<Ref<engine::Rigidbody>> movable;
  std::vector<Ref<engine::Rigidbody>> fixed;
  // Transforms of pieces that are also listed in `movable`, filled for boss stones and empty
  // otherwise.
  std::vector<Ref<Transform>> breakFragments;
  ::MiningEnergy* energy = nullptr;
};

// `center` is the midpoint between the eyes and `spacing` the offset to either side, so 0.12 puts
// them 0.24 apart.
void AddEyes(Transform* rig, Vector3 center, float spacing, const GameSettings& settings) {
  for (float side : {-1.0f, 1.0f}) {
    GameObject* eye = Shape(rig, "Eye", PrimitiveType::Sphere, center + Vector3(spacing * side, 0.0f, 0.0f),
                            Vector3(0.15f, 0.17f, 0.1f), Lit(engine::Color::WHITE));
    // Parented to the eye, so its position and scale are fractions of the eye's size: a width of
    // 0.45 on an eye 0.15 wide gives 0.0675.
    Shape(eye->GetTransform(), "Pupil", PrimitiveType::Cube, Vector3(0.0f, -0.05f, 0.42f),
          Vector3(0.45f, 0.5f, 0.3f), Lit(settings.enemies.eyeColor));
  }
}

void AddCrown(Transform* rig, float height, const GameSettings& settings) {
  GameObject* crown = Shape(rig, "Crown", ModelKit::Crown(), Vector3(0.0f, height, 0.0f),
                            Vector3(0.4f, 0.26f, 0.4f), Lit(settings.enemies.crownColor));
  Shape(crown->GetTransform(), "Gem", ModelKit::Gem(), Vector3(0.0f, -0.2f, 0.52f),
        Vector3(0.3f, 0.45f, 0.12f), ModelKit::Glow(settings.enemies.gemColor));
}

// A loose piece of the broken model: shaped, with a collider and a frozen body.
engine::Rigidbody* AddPiece(Transform* parent, const std::shared_ptr<engine::Mesh>& mesh,
                            Vector3 position, Vector3 scale, const MaterialRef& material,
                            Vector3 euler = engine::VECTOR3_ZERO) {
  GameObject* piece = Shape(parent, "Piece", mesh, position, scale, material, euler);
  // The box covers 85% of the piece, which keeps neighbours from starting in contact. Stone chunks
  // 0.42 wide sit 0.42 apart, so their 0.357 wide boxes leave a gap of 0.063.
  ModelKit::AddBox(*piece, engine::VECTOR3_ZERO, Vector3(0.85f));
  return ModelKit::AddFrozenBody(*piece, 0.25f);
}

// Builds the visible creature under `rig` and its broken pieces under `parts.ragdoll`, which must
// already exist. Both use the same local coordinates, so the pieces appear where the model stood.
void BuildCreature(Transform* rig, Parts& parts, const Look& look, const GameSettings& settings) {
  const GameSettings::EnemySettings& e = settings.enemies;
  const engine::Color body = look.boss ? e.swordBossBodyColor : e.swordBodyColor;
  // The blob is the mesh that later gets wired as `throwChangedMesh`, the partner of the throw
  // material.
  parts.mainMesh = ModelKit::RendererOf(Shape(rig, "Blob", PrimitiveType::Sphere,
                                              Vector3(0.0f, 0.36f, 0.0f),
                                              Vector3(0.64f, 0.62f, 0.6f), Lit(body)));
  AddEyes(rig, Vector3(0.0f, 0.46f, 0.25f), 0.12f, settings);
  Shape(rig, "Mouth", PrimitiveType::Cube, Vector3(0.0f, 0.28f, 0.29f), Vector3(0.14f, 0.035f, 0.02f),
        Lit(e.eyeColor));
  for (float side : {-1.0f, 1.0f}) {
    Shape(rig, "Horn", PrimitiveType::Cone, Vector3(0.17f * side, 0.7f, 0.0f),
          Vector3(0.12f, 0.2f, 0.12f), Lit(e.hornColor), Vector3(0.0f, 0.0f, -20.0f * side));
    Shape(rig, "Foot", PrimitiveType::Cube, Vector3(0.14f * side, 0.04f, 0.06f),
          Vector3(0.16f, 0.08f, 0.2f), Lit(e.hornColor));
  }
  if (look.boss) AddCrown(rig, 0.86f, settings);

  // The sliced look: four body chunks and the horns fly, the feet stay and shrink.
  Transform* ragdoll = parts.ragdoll->GetTransform();
  // Chunks 0.3 wide centred at -0.15 and 0.15 meet in the middle and span -0.3 to 0.3, close to
  // the blob's width of 0.64.
  for (float x : {-0.15f, 0.15f}) {
    for (float y : {0.2f, 0.5f}) {
      parts.movable.emplace_back(AddPiece(ragdoll, ModelKit::Prism(6), Vector3(x, y, 0.0f),
                                          Vector3(0.3f, 0.28f, 0.56f), Lit(body)));
    }
  }
  for (float side : {-1.0f, 1.0f}) {
    parts.movable.emplace_back(AddPiece(ragdoll, engine::Primitives::Cone(),
                                        Vector3(0.17f * side, 0.7f, 0.0f),
                                        Vector3(0.12f, 0.2f, 0.12f), Lit(e.hornColor)));
    // Position and scale repeat those of the model's feet, so keep the two in step when changing
    // either.
    parts.fixed.emplace_back(AddPiece(ragdoll, engine::Primitives::Cube(),
                                      Vector3(0.14f * side, 0.04f, 0.06f),
                                      Vector3(0.16f, 0.08f, 0.2f), Lit(e.hornColor)));
  }
}

// Builds the bag inside a group of its own, so that the unit can be given the whole bag as one
// object. It leaves the ragdoll and fragment lists alone, as money enemies have none.
void BuildBag(Transform* rig, Parts& parts, const Look& look, const GameSettings& settings) {
  const GameSettings::EnemySettings& e = settings.enemies;
  const engine::Color bag = look.boss ? e.bossBagColor : e.bagColor;
  parts.moneyBag = ModelKit::Group(rig, "Bag");
  Transform* group = parts.moneyBag->GetTransform();
  parts.mainMesh = ModelKit::RendererOf(Shape(group, "Sack", PrimitiveType::Sphere,
                                              Vector3(0.0f, 0.32f, 0.0f),
                                              Vector3(0.66f, 0.6f, 0.66f), Lit(bag)));
  Shape(group, "Neck", ModelKit::Prism(8), Vector3(0.0f, 0.64f, 0.0f), Vector3(0.26f, 0.12f, 0.26f),
        Lit(bag));
  Shape(group, "Frill", ModelKit::Prism(8), Vector3(0.0f, 0.72f, 0.0f), Vector3(0.36f, 0.07f, 0.36f),
        Lit(bag));
  Shape(group, "Tie", ModelKit::Prism(8), Vector3(0.0f, 0.6f, 0.0f), Vector3(0.3f, 0.05f, 0.3f),
        Lit(e.bagTieColor));
  // The quarter turn about x stands the flat disc upright so that it faces forward, and it takes
  // the coin's colour to match the stack.
  Shape(group, "Emblem", ModelKit::Prism(10), Vector3(0.0f, 0.27f, 0.32f),
        Vector3(0.22f, 0.03f, 0.22f), Lit(settings.coin.color), Vector3(90.0f, 0.0f, 0.0f));
  AddEyes(group, Vector3(0.0f, 0.47f, 0.27f), 0.11f, settings);
  // The crown hangs from the rig rather than the bag group, so it is not part of what `moneyBag`
  // refers to.
  if (look.boss) AddCrown(rig, 0.88f, settings);
}

// Needs `root` as well as the rig because the energy gem is attached outside the body. Like
// `BuildCreature`, it expects `parts.ragdoll` to exist.
void BuildStone(GameObject& root, Transform* rig, Parts& parts, const Look& look,
                const GameSettings& settings) {
  const GameSettings::EnemySettings& e = settings.enemies;
  const engine::Color stone = look.boss ? e.bossStoneColor : e.stoneColor;
  const int variant = look.boss ? 2 : 0;
  parts.mainMesh = ModelKit::RendererOf(Shape(rig, "Block", ModelKit::Block(variant),
                                              Vector3(0.0f, 0.4f, 0.0f),
                                              Vector3(0.86f, 0.8f, 0.86f), Lit(stone)));
  // Ore studs on the top and the front, where the camera sees them.
  const Vector3 studs[] = {Vector3(0.22f, 0.8f, 0.18f), Vector3(-0.2f, 0.8f, -0.16f),
                           Vector3(0.05f, 0.81f, -0.24f), Vector3(-0.22f, 0.46f, 0.43f),
                           Vector3(0.2f, 0.28f, 0.43f)};
  // Even indices take the ore colour and odd ones the gem colour, giving three and two of them.
  // The tilt grows by 20 degrees per stud, from 0 to 80, so no two look alike.
  for (std::size_t i = 0; i < std::size(studs); ++i) {
    Shape(rig, "Ore", ModelKit::Gem(), studs[i], Vector3(0.2f, 0.17f, 0.2f),
          ModelKit::Glow(i % 2 == 0 ? e.oreColor : e.gemColor, 0.3f),
          Vector3(20.0f * static_cast<float>(i), 45.0f, 0.0f));
  }
  if (look.boss) {
    for (float side : {-1.0f, 1.0f}) {
      Shape(rig, "Crystal", ModelKit::Gem(), Vector3(0.28f * side, 0.6f, 0.22f),
            Vector3(0.14f, 0.3f, 0.14f), ModelKit::Glow(settings.board.crystalColor),
            Vector3(0.0f, 0.0f, -25.0f * side));
    }
    AddCrown(rig, 0.9f, settings);
  }

  // Eight chunks in a 2 × 2 × 2 block; a boss stone cracks them in place before they fly.
  Transform* ragdoll = parts.ragdoll->GetTransform();
  int variantIndex = 0;
  for (float y : {0.2f, 0.56f}) {
    for (float x : {-0.21f, 0.21f}) {
      for (float z : {-0.21f, 0.21f}) {
        // Counts up through the loops, so the eight chunks ask for block variants 0 to 7.
        engine::Rigidbody* piece = AddPiece(ragdoll, ModelKit::Block(variantIndex++), Vector3(x, y, z),
                                            Vector3(0.42f, 0.38f, 0.42f), Lit(stone));
        parts.movable.emplace_back(piece);
        // The same eight pieces go into both lists: as bodies to throw and as transforms to crack
        // in place.
        if (look.boss) parts.breakFragments.emplace_back(piece->GetTransform());
      }
    }
  }

  // The energy gem waits inside the block.
  GameObject* gem = Shape(root.GetTransform(), "Energy", ModelKit::Gem(), Vector3(0.0f, 0.4f, 0.0f),
                          Vector3(0.3f, 0.44f, 0.3f) * look.scale, ModelKit::Glow(e.energyColor, 0.7f));
  // The gem hangs from the root and so misses the rig's scale, which is why its size is multiplied
  // by `look.scale` above. It is switched off after the pickup component has been added.
  parts.energy = gem->AddComponent<::MiningEnergy>();
  gem->SetActive(false);
}

// Assembles one enemy on `root`. Only the rig and ragdoll carry the boss scale, so whatever is
// attached elsewhere multiplies its own offsets or sizes by `scale`.
void BuildEnemy(GameObject& root, const Look& look, const GameSettings& settings,
                const engine::TemplateRef& coin, const MaterialRef& throwMaterial,
                const MaterialRef& moneyMaterial) {
  const GameSettings::EnemySettings& e = settings.enemies;
  Transform* self = root.GetTransform();
  const float scale = look.scale;

  Parts parts;
  // The nesting splits the movement: physics throws the body, the unit moves the model and the
  // animator poses the rig, so none of them overwrites another's transform.
  parts.body = ModelKit::Group(self, "Body");
  parts.model = ModelKit::Group(parts.body->GetTransform(), "Model");
  // Enemies face the camera, which looks along +z.
  Transform* rig = ModelKit::Group(parts.model->GetTransform(), "Rig", engine::VECTOR3_ZERO,
                                   Vector3(0.0f, 180.0f, 0.0f), Vector3(scale))
                       ->GetTransform();
  if (look.kind != Kind::Money) {
    // Takes the rig's turn and scale, without which the pieces would appear mirrored or at the
    // wrong size when they replace the model.
    parts.ragdoll = ModelKit::Group(self, "Ragdoll", engine::VECTOR3_ZERO,
                                    Vector3(0.0f, 180.0f, 0.0f), Vector3(scale));
  }
  switch (look.kind) {
    case Kind::Sword: BuildCreature(rig, parts, look, settings); break;
    case Kind::Money: BuildBag(rig, parts, look, settings); break;
    case Kind::Mining: BuildStone(root, rig, parts, look, settings); break;
  }
  if (parts.ragdoll != nullptr) parts.ragdoll->SetActive(false);

  // Thrown bodies (sword and money): the body flies, its collider joins only while it does.
  engine::Rigidbody* throwBody = nullptr;
  engine::BoxCollider* throwCollider = nullptr;
  if (look.kind != Kind::Mining) {
    throwBody = ModelKit::AddFrozenBody(*parts.body, 1.0f);
    parts.throwCollider = ModelKit::Group(parts.body->GetTransform(), "ThrowCollider");
    // Half the height equals the centre offset, so the box rests on the ground at any scale: at
    // 1.5 the centre is 0.57 and the height 1.14.
    throwCollider = ModelKit::AddBox(*parts.throwCollider, Vector3(0.0f, 0.38f * scale, 0.0f),
                                     Vector3(0.62f, 0.76f, 0.62f) * scale);
    parts.throwCollider->SetActive(false);
  }

  // Hit effects.
  GameObject* effects = ModelKit::Group(self, "Effects", Vector3(0.0f, 0.45f * scale, 0.0f));
  // For creatures and bags both slice colours come out the same; stones mix in the stone colour.
  const engine::Color bodyColour = look.kind == Kind::Mining ? e.stoneColor : e.sliceEffectColor;
  const engine::Color sliceColours[] = {e.sliceEffectColor, bodyColour};
  GameObject* slice = ModelKit::AddBurst(effects->GetTransform(), "SliceEffect", engine::VECTOR3_ZERO,
                                         e.effectParticles, settings.sliceEffect, sliceColours)
                          ->GetGameObject();
  const engine::Color throwColours[] = {e.throwEffectColor,
                                        look.kind == Kind::Money ? settings.coin.color : e.crownColor};
  GameObject* thrown = ModelKit::AddBurst(effects->GetTransform(), "ThrowEffect", engine::VECTOR3_ZERO,
                                          e.effectParticles, settings.throwEffect, throwColours)
                           ->GetGameObject();
  slice->SetActive(false);
  thrown->SetActive(false);

  // Every template carries the drilling sparks, as every enemy expects them; only the mining
  // mode ever shows them.
  const engine::Color sparkColours[] = {e.miningEffectColor, engine::Color::WHITE};
  GameObject* miningEffect = ModelKit::AddBurst(self, "MiningEffect", Vector3(0.0f, 0.6f * scale, 0.0f),
                                                e.effectParticles, settings.miningEffect, sparkColours)
                                 ->GetGameObject();
  miningEffect->SetActive(false);

  GameObject* coinParent = ModelKit::Group(self, "CoinParent");
  // A money boss's bag rides on top of its coin stack, and its panel with it; elsewhere the
  // panel stays up while the model is hidden (a boss stone shows its progress on it). Every
  // panel carries the boss symbol: a tile makes its enemy a boss whatever template it names.
  Transform* panelParent = look.kind == Kind::Money ? parts.model->GetTransform() : self;
  // For money the parent is the model and not the rig, so the panel follows the bag up its stack
  // but is spared the half turn and the breathing.
  LevelPanel* levelPanel = PanelTemplates::BuildLevelPanel(
      panelParent, Vector3(0.0f, settings.panels.enemyPanelHeight * scale, 0.3f), settings,
      PanelTemplates::LevelPanelStyle{e.warnColor, look.kind == Kind::Mining && look.boss, false,
                                      settings.bossSymbol.enabled});
  ExpPanel* expPanel = PanelTemplates::BuildExpPanel(
      self, Vector3(0.0f, settings.panels.expPanelHeight * scale, 0.0f), settings);

  auto* animator = root.AddComponent<engine::Animator>();
  // Both controllers offer the same states and triggers, so the unit can drive any kind without
  // knowing which one it has.
  animator->SetController(look.kind == Kind::Mining ? StoneController() : CreatureController());

  // The bag look (and so its material) exists in the money mode only, the energy pickup in
  // stones only: the other modes' templates hand over none.
  root.AddComponent<EnemyUnit>()->Wire(EnemyUnitDef{
      .levelPanel = levelPanel,
      .animator = animator,
      .warnColor = e.warnColor,
      .passColor = e.passColor,
      .movableFragments = std::move(parts.movable),
      .fixedFragments = std::move(parts.fixed),
      .model = parts.model,
      .ragdoll = parts.ragdoll,
      .particle_Slice = slice,
      .throwRigid = throwBody,
      .throwCol = throwCollider,
      .throwMat = throwMaterial,
      .throwChangedMesh = parts.mainMesh,
      .particle_Throw = thrown,
      .effectParent = effects->GetTransform(),
      .expPanel = expPanel,
      .coinParent = coinParent->GetTransform(),
      .stackedCoin_KeyPrefab = coin,
      .miningEffect = miningEffect,
      .breakFragments = std::move(parts.breakFragments),
      .moneyBag = parts.moneyBag,
      .moneyGameMat = look.kind == Kind::Money ? moneyMaterial : nullptr,
      .energy = parts.energy,
  });
}

// Takes `look` by value because it fills in the boss scale before the builder captures it.
engine::TemplateRef MakeTemplate(const char* name, Look look, const GameSettings& settings,
                                 const engine::TemplateRef& coin) {
  if (look.boss) look.scale = settings.enemies.bossScale;
  // Made here and not inside the builder, so every run of the builder wires the same material
  // objects.
  const MaterialRef throwMaterial =
      ModelKit::Own(settings.enemies.throwMaterialColor, std::string(name) + " Throw");
  // Made for all kinds to keep the builder's signature uniform; `BuildEnemy` passes it on for
  // money enemies and wires null for the rest.
  const MaterialRef moneyMaterial = ModelKit::Own(
      look.boss ? settings.enemies.bossBagColor : settings.enemies.moneyMaterialColor,
      std::string(name) + " Money");
  // Everything is captured by value, including the settings, so the builder stays valid after the
  // caller's objects are gone.
  return engine::Template::Create(
      name, [look, settings, coin, throwMaterial, moneyMaterial](GameObject& root) {
        BuildEnemy(root, look, settings, coin, throwMaterial, moneyMaterial);
      });
}

// Idle (breathing for creatures and bags, still for stones) and the tumbling throw.
std::shared_ptr<const engine::AnimatorController> BuildController(const char* name, bool breathes) {
  auto built = std::make_shared<engine::AnimatorController>(name);
  const engine::TransformBinding rig = built->BindTransform(RIG_PATH);
  engine::AnimatorState::PoseFunction idle;
  // Without breathing, `idle` stays an empty function. The state is still added, so stones answer
  // the same triggers.
  if (breathes) {
    idle = [rig](const engine::AnimationPose& pose) {
      const float s = std::sin(pose.NormalizedTime() * TWO_PI);
      // Squash and stretch: at a quarter of the cycle `s` is 1, giving 1.04 wide and 0.95 tall; at
      // three quarters it is 0.96 wide and 1.05 tall. The sine is zero at both ends, so the cycle
      // joins smoothly. Scaling from rest keeps the boss's larger rig.
      pose.ScaleFromRest(rig, Vector3(1.0f + 0.04f * s, 1.0f - 0.05f * s, 1.0f + 0.04f * s));
    };
  }
  built->AddState("Idle", 1.0f, true, std::move(idle));
  built->AddState("ThrowAway", 0.45f, true, [rig](const engine::AnimationPose& pose) {
    const float t = pose.NormalizedTime();
    // At `t` = 0.5 the rig has turned 180 degrees about x and 90 about z. The rotation is relative
    // to rest, which preserves the turn that makes the model face the camera.
    pose.RotateFromRest(rig, engine::Euler(360.0f * t, 0.0f, 180.0f * t));
  });
  // The trigger and the state have different names here: code fires "Die" to enter "ThrowAway".
  built->AddTransition("Die", "ThrowAway", 0.0f);
  built->AddTransition("Idle", "Idle", 0.1f);
  return built;
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> CreatureController() {
  // Built on the first call and shared from then on by creatures and bags. The pose functions must
  // therefore hold no data of a single enemy; they capture just the rig binding.
  static const std::shared_ptr<const engine::AnimatorController> controller =
      BuildController("Creature", true);
  return controller;
}

std::shared_ptr<const engine::AnimatorController> StoneController() {
  // Kept apart from the creature controller because the idle pose is fixed when a controller is
  // built.
  static const std::shared_ptr<const engine::AnimatorController> controller =
      BuildController("Stone", false);
  return controller;
}

// The looks leave `scale` at its default, as `MakeTemplate` sets it from the boss flag. All six
// templates receive `coin`, since the unit's coin key is wired for every kind.
Set Create(const GameSettings& settings, engine::TemplateRef coin) {
  Set set;
  set.enemy = MakeTemplate(ENEMY, Look{Kind::Sword, false}, settings, coin);
  set.boss = MakeTemplate(BOSS, Look{Kind::Sword, true}, settings, coin);
  set.enemyMoney = MakeTemplate(ENEMY_MONEY, Look{Kind::Money, false}, settings, coin);
  set.bossMoney = MakeTemplate(BOSS_MONEY, Look{Kind::Money, true}, settings, coin);
  set.enemyMining = MakeTemplate(ENEMY_MINING, Look{Kind::Mining, false}, settings, coin);
  set.bossMining = MakeTemplate(BOSS_MINING, Look{Kind::Mining, true}, settings, coin);
  return set;
}

}  // namespace Tessellon::Common::EnemyTemplates
