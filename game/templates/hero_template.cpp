// Builds the hero. It faces +z and stands on its origin about 0.9 units tall; the model body
// carries the animated rig, while the drill, its ragdoll, the coin parent, the trail and the
// level panel hang off the root so physics and stacking can move the body on its own.
#include "game/templates/hero_template.h"

#include <cmath>
#include <vector>

#include "engine/animation/animation_pose.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "game/game_settings.h"
#include "game/units/player_unit.h"
#include "game/templates/model_kit.h"
#include "game/templates/panel_templates.h"

namespace Tessellon::Common::HeroTemplate {
namespace {

using engine::GameObject;
using engine::PrimitiveType;
using engine::Ref;
using engine::Vector3;
using ModelKit::Lit;
using ModelKit::Shape;

// One full turn in radians. A sine of NormalizedTime() times this has the same value at 0 and at
// 1, so the looping poses below join without a jump.
constexpr float TWO_PI = 2.0f * engine::PI;

// Eases in and out with 3c² - 2c³, whose slope is zero at both ends. Input outside 0..1 is clamped
// first, because the cubic turns back beyond that range. Example: 0.25 gives 0.0625 * 2.5 = 0.156,
// and 0.5 stays 0.5.
float Smooth(float t) {
  const float c = engine::Clamp01(t);
  return c * c * (3.0f - 2.0f * c);
}

// Plain pointers to the parts that Create later hands to PlayerUnit. The objects are made through
// the world, so nothing here deletes them.
struct Built {
  GameObject* modelBody = nullptr;
  engine::Animator* animator = nullptr;
  engine::MeshRenderer* torso = nullptr;
  GameObject* swordRoot = nullptr;
  GameObject* sword = nullptr;
  GameObject* shield = nullptr;
  GameObject* feet = nullptr;
  GameObject* moneyBag = nullptr;
  GameObject* weapon = nullptr;
  engine::Animator* weaponAnimator = nullptr;
};

// The knight: feet, body, head with helmet, sword and shield, the hidden money bag and weapon.
Built BuildModel(GameObject& root, const GameSettings::HeroSettings& look) {
  Built built;
  // ModelBody takes the rigid body, collider and animator, while the animation states move only
  // its child Rig. Keeping the two transforms apart lets a pose and a physics fall add up instead
  // of overwriting each other.
  built.modelBody = ModelKit::Group(root.GetTransform(), "ModelBody");
  // HeroController binds this group by the name "Rig", so the two strings must stay equal. The
  // model scale is applied here and not on ModelBody, so the collider added to ModelBody further
  // down does not grow with it.
  engine::Transform* rig = ModelKit::Group(built.modelBody->GetTransform(), "Rig",
                                           engine::VECTOR3_ZERO, engine::VECTOR3_ZERO,
                                           Vector3(look.modelScale))
                               ->GetTransform();

  // The feet get a group of their own so the mining mode can switch both off through one object.
  built.feet = ModelKit::Group(rig, "Feet");
  for (float side : {-1.0f, 1.0f}) {
    Shape(built.feet->GetTransform(), "Foot", PrimitiveType::Cube, Vector3(0.11f * side, 0.05f, 0.03f),
          Vector3(0.14f, 0.1f, 0.2f), Lit(look.drillTrimColor));
  }
  // The torso's renderer is kept because PlayerUnit receives it as the base mesh, together with
  // the body colour.
  built.torso = ModelKit::RendererOf(Shape(rig, "Torso", ModelKit::Prism(8),
                                           Vector3(0.0f, 0.33f, 0.0f),
                                           Vector3(0.5f, 0.42f, 0.44f), Lit(look.bodyColor)));
  Shape(rig, "Belt", ModelKit::Prism(8), Vector3(0.0f, 0.2f, 0.0f), Vector3(0.52f, 0.07f, 0.46f),
        Lit(look.hiltColor));
  Shape(rig, "Head", PrimitiveType::Sphere, Vector3(0.0f, 0.7f, 0.0f), Vector3(0.4f),
        Lit(look.skinColor));
  for (float side : {-1.0f, 1.0f}) {
    Shape(rig, "Eye", PrimitiveType::Cube, Vector3(0.08f * side, 0.72f, 0.18f),
          Vector3(0.06f, 0.09f, 0.04f), Lit(look.eyeColor));
  }
  Shape(rig, "Helmet", ModelKit::Prism(8), Vector3(0.0f, 0.86f, -0.02f),
        Vector3(0.44f, 0.14f, 0.44f), Lit(look.helmetColor));
  Shape(rig, "Plume", ModelKit::Wedge(), Vector3(0.0f, 0.98f, -0.04f), Vector3(0.06f, 0.14f, 0.3f),
        Lit(look.shieldColor));

  // The sword is modelled upright along y, and this mount tips it 60 degrees about x so that it
  // points forward and up. The tip at height 0.66 moves to 0.33 up and 0.57 forward of the hand,
  // about (0.3, 0.65, 0.65) in Rig.
  built.swordRoot = ModelKit::Group(rig, "SwordHand", Vector3(0.3f, 0.32f, 0.08f),
                                    Vector3(60.0f, 0.0f, 0.0f));
  // A second level under the mount: the weapon and mining modes list the mount among their objects
  // to hide, while PlayerUnit gets this inner object as the sword itself, so each can be switched
  // without the other.
  built.sword = ModelKit::Group(built.swordRoot->GetTransform(), "Sword");
  engine::Transform* sword = built.sword->GetTransform();
  Shape(sword, "Hilt", PrimitiveType::Cube, Vector3(0.0f, 0.02f, 0.0f), Vector3(0.05f, 0.14f, 0.05f),
        Lit(look.hiltColor));
  Shape(sword, "Guard", PrimitiveType::Cube, Vector3(0.0f, 0.1f, 0.0f), Vector3(0.2f, 0.04f, 0.06f),
        Lit(look.helmetColor));
  Shape(sword, "Blade", PrimitiveType::Cube, Vector3(0.0f, 0.37f, 0.0f), Vector3(0.08f, 0.5f, 0.025f),
        Lit(look.bladeColor));
  // The pieces stack without gaps along y: the guard ends at 0.12, the blade runs from 0.37 - 0.25
  // = 0.12 to 0.62, and the tip from 0.62 to 0.70. Changing the blade's length means moving the
  // tip too.
  Shape(sword, "Tip", ModelKit::Wedge(), Vector3(0.0f, 0.66f, 0.0f), Vector3(0.08f, 0.08f, 0.025f),
        Lit(look.bladeColor));

  // The prism stands along y by default; 90 degrees about z lays that axis along x, so the hexagon
  // faces sideways and 0.06 is its thickness. The boss is a child, so hiding the shield hides
  // both.
  built.shield = Shape(rig, "Shield", ModelKit::Prism(6), Vector3(-0.3f, 0.34f, 0.06f),
                       Vector3(0.32f, 0.06f, 0.32f), Lit(look.shieldColor),
                       Vector3(0.0f, 0.0f, 90.0f));
  Shape(built.shield->GetTransform(), "Boss", PrimitiveType::Sphere, Vector3(0.0f, -0.6f, 0.0f),
        Vector3(0.35f), Lit(look.helmetColor));

  built.moneyBag = ModelKit::Group(rig, "MoneyBag", Vector3(0.3f, 0.3f, 0.06f));
  engine::Transform* bag = built.moneyBag->GetTransform();
  Shape(bag, "Sack", PrimitiveType::Sphere, Vector3(0.0f), Vector3(0.3f, 0.27f, 0.3f),
        Lit(look.moneyBagColor));
  Shape(bag, "Tie", ModelKit::Prism(8), Vector3(0.0f, 0.15f, 0.0f), Vector3(0.12f, 0.05f, 0.12f),
        Lit(look.shieldColor));
  // Turned 90 degrees about x so its flat side looks along z. Its front lies at 0.145 + 0.01 =
  // 0.155, just proud of the sack's surface at 0.15; a smaller z would sink it into the sack.
  Shape(bag, "Emblem", ModelKit::Prism(10), Vector3(0.0f, 0.0f, 0.145f),
        Vector3(0.13f, 0.02f, 0.13f), Lit(look.helmetColor), Vector3(90.0f, 0.0f, 0.0f));
  built.moneyBag->SetActive(false);

  built.weapon = ModelKit::Group(rig, "WeaponModel", Vector3(0.32f, 0.34f, 0.1f));
  // WeaponController turns this inner group, found by the name "Spin", so the offset that places
  // the weapon beside the body stays on the outer group and is not disturbed.
  engine::Transform* spin = ModelKit::Group(built.weapon->GetTransform(), "Spin")->GetTransform();
  Shape(spin, "Handle", PrimitiveType::Cylinder, Vector3(0.0f, 0.18f, 0.0f),
        Vector3(0.05f, 0.2f, 0.05f), Lit(look.hiltColor));
  Shape(spin, "Head", PrimitiveType::Cube, Vector3(0.0f, 0.4f, 0.0f), Vector3(0.26f, 0.16f, 0.16f),
        Lit(look.weaponColor));
  built.weaponAnimator = built.weapon->AddComponent<engine::Animator>();
  built.weaponAnimator->SetController(WeaponController());
  built.weapon->SetActive(false);

  // The body falls by physics at death; its collider only joins in then.
  ModelKit::AddFrozenBody(*built.modelBody, 2.0f);
  // The box spans 0.45 - 0.45 = 0 to 0.9 in height, from the ground to the top of the hero. It is
  // passed as disabled.
  ModelKit::AddBox(*built.modelBody, Vector3(0.0f, 0.45f, 0.0f), Vector3(0.5f, 0.9f, 0.5f), false);
  built.animator = built.modelBody->AddComponent<engine::Animator>();
  built.animator->SetController(HeroController());
  return built;
}

// Unlike the hero's parts this one holds vectors, which Create moves into PlayerUnit.
struct BuiltDrill {
  GameObject* drill = nullptr;
  engine::Animator* animator = nullptr;
  std::vector<Ref<engine::MeshRenderer>> beingRed;
  GameObject* ragdoll = nullptr;
  // The six loose boxes, four from the cart and two treads. The drill head is not among them; it
  // is returned separately in `head`.
  std::vector<Ref<engine::Rigidbody>> fragments;
  engine::Rigidbody* head = nullptr;
};

// The drill cart around the hero's legs, and the same cart in loose pieces for the crash.
BuiltDrill BuildDrill(GameObject& root, const GameSettings::HeroSettings& look) {
  BuiltDrill built;
  built.drill = ModelKit::Group(root.GetTransform(), "Drill");
  // DrillController shakes only this group, bound by the name "Pivot", and leaves the Drill
  // object's own transform alone.
  engine::Transform* pivot = ModelKit::Group(built.drill->GetTransform(), "Pivot")->GetTransform();
  // Only the cart and nose renderers are collected for the reddening; the treads and the bit keep
  // their colours.
  built.beingRed.emplace_back(ModelKit::RendererOf(
      Shape(pivot, "Cart", PrimitiveType::Cube, Vector3(0.0f, 0.14f, 0.0f),
            Vector3(0.68f, 0.26f, 0.7f), Lit(look.drillBodyColor))));
  built.beingRed.emplace_back(ModelKit::RendererOf(
      Shape(pivot, "Nose", PrimitiveType::Cube, Vector3(0.0f, 0.17f, 0.38f),
            Vector3(0.44f, 0.22f, 0.12f), Lit(look.drillBodyColor))));
  for (float side : {-1.0f, 1.0f}) {
    Shape(pivot, "Tread", PrimitiveType::Cube, Vector3(0.38f * side, 0.1f, 0.0f),
          Vector3(0.13f, 0.2f, 0.8f), Lit(look.drillTrimColor));
  }
  // 90 degrees about x lays the cone's axis along z, the way the hero faces.
  Shape(pivot, "Bit", PrimitiveType::Cone, Vector3(0.0f, 0.17f, 0.62f),
        Vector3(0.34f, 0.4f, 0.34f), Lit(look.drillBitColor), Vector3(90.0f, 0.0f, 0.0f));
  built.animator = built.drill->AddComponent<engine::Animator>();
  built.animator->SetController(DrillController());
  built.drill->SetActive(false);

  built.ragdoll = ModelKit::Group(root.GetTransform(), "DrillRagdoll");
  engine::Transform* ragdoll = built.ragdoll->GetTransform();
  // Makes one loose box and records its body. The collider has size one because it is measured in
  // the piece's local space, where the piece's own scale already stretches it to fit. Each body
  // starts frozen, so the pieces hold the cart's shape until their constraints are lifted.
  auto fragment = [&](const char* name, Vector3 position, Vector3 scale, engine::Color color) {
    GameObject* piece = Shape(ragdoll, name, PrimitiveType::Cube, position, scale, Lit(color));
    ModelKit::AddBox(*piece, engine::VECTOR3_ZERO, engine::VECTOR3_ONE);
    built.fragments.emplace_back(ModelKit::AddFrozenBody(*piece, 0.3f));
  };
  // Four quarters fill exactly the volume of the whole cart: x reaches 0.17 + 0.17 = 0.34, half of
  // 0.68, and z reaches 0.175 + 0.175 = 0.35, half of 0.7. A change to the cart's size has to be
  // repeated here, or the swap to loose pieces will show.
  for (float x : {-0.17f, 0.17f}) {
    for (float z : {-0.175f, 0.175f}) {
      fragment("CartPiece", Vector3(x, 0.14f, z), Vector3(0.34f, 0.26f, 0.35f), look.drillBodyColor);
    }
  }
  for (float side : {-1.0f, 1.0f}) {
    fragment("TreadPiece", Vector3(0.38f * side, 0.1f, 0.0f), Vector3(0.13f, 0.2f, 0.8f),
             look.drillTrimColor);
  }
  // Same place, scale and turn as the drill's "Bit", so exchanging one for the other does not make
  // it jump.
  GameObject* head = Shape(ragdoll, "DrillHead", PrimitiveType::Cone, Vector3(0.0f, 0.17f, 0.62f),
                           Vector3(0.34f, 0.4f, 0.34f), Lit(look.drillBitColor),
                           Vector3(90.0f, 0.0f, 0.0f));
  // Measured before the piece's scale: 0.8 * 0.34 = 0.272 across, narrower than the cone's base
  // since a cone does not fill its box.
  ModelKit::AddBox(*head, engine::VECTOR3_ZERO, Vector3(0.8f, 1.0f, 0.8f));
  built.head = ModelKit::AddFrozenBody(*head, 0.3f);
  built.ragdoll->SetActive(false);
  return built;
}

// The trail sits on its own object at 0.3 above the ground, tapers from the set width to nothing
// and starts disabled, so it draws nothing until PlayerUnit's side enables it.
engine::TrailRenderer* BuildTrail(GameObject& root, const GameSettings::HeroSettings& look) {
  GameObject* object = ModelKit::Group(root.GetTransform(), "Trail", Vector3(0.0f, 0.3f, 0.0f));
  auto* trail = object->AddComponent<engine::TrailRenderer>();
  trail->SetTime(look.trailTime);
  trail->SetStartWidth(look.trailWidth);
  trail->SetEndWidth(0.0f);
  trail->SetStartColor(look.trailStartColor);
  trail->SetEndColor(look.trailEndColor);
  trail->SetMinVertexDistance(0.05f);
  trail->SetEnabled(false);
  return trail;
}

}  // namespace

// Built once, on the first call, and shared by every hero. That works because the states keep
// nothing between frames: each works out its pose from the time it is handed and a binding
// captured by value, which outlives this initialiser.
std::shared_ptr<const engine::AnimatorController> HeroController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto built = std::make_shared<engine::AnimatorController>("Hero");
    const engine::TransformBinding rig = built->BindTransform("Rig");
    built->AddState("Idle", 1.2f, true, [rig](const engine::AnimationPose& pose) {
      const float s = std::sin(pose.NormalizedTime() * TWO_PI);
      // Adding 1 keeps the bob between 0 and 0.04, so the hero rises from its rest height and
      // never dips below the ground.
      pose.OffsetFromRest(rig, Vector3(0.0f, 0.02f * (s + 1.0f), 0.0f));
    });
    built->AddState("Attack", 0.4f, true, [rig](const engine::AnimationPose& pose) {
      const float s = std::sin(pose.NormalizedTime() * TWO_PI);
      // The forward lean swings between 12 and 20 degrees and never returns upright while the
      // state loops.
      pose.RotateFromRest(rig, engine::Euler(16.0f + 4.0f * s, 0.0f, 0.0f));
      pose.OffsetFromRest(rig, Vector3(0.0f, 0.0f, 0.06f));
    });
    built->AddState("Win", 0.5f, true, [rig](const engine::AnimationPose& pose) {
      const float t = pose.NormalizedTime();
      // t(1 - t) is a parabola that is zero at both ends, so each loop is one hop; the top is at t
      // = 0.5, where 1.3 * 0.25 = 0.325.
      pose.OffsetFromRest(rig, Vector3(0.0f, 1.3f * t * (1.0f - t), 0.0f));
      pose.RotateFromRest(rig, engine::Euler(0.0f, 0.0f, 10.0f * std::sin(t * TWO_PI)));
    });
    built->AddState("Die", 0.45f, false, [rig](const engine::AnimationPose& pose) {
      const float t = Smooth(pose.NormalizedTime());
      // A negative turn about x tips the head towards -z, so the hero falls on its back, stopping
      // at 80 degrees. The state does not loop and has no exit transition.
      pose.RotateFromRest(rig, engine::Euler(-80.0f * t, 0.0f, 0.0f));
    });
    built->AddState("Missing", 0.7f, false, [rig](const engine::AnimationPose& pose) {
      const float t = pose.NormalizedTime();
      // Two full left-right swings under a fading factor (1 - t). The first peak, at t = 0.125,
      // reaches 25 * 0.875 = 21.9 degrees, and the last value is zero, so the return to Idle
      // starts from an upright pose.
      pose.RotateFromRest(rig, engine::Euler(0.0f, 25.0f * std::sin(t * 2.0f * TWO_PI) * (1.0f - t), 0.0f));
    });
    built->AddState("Charge", 0.5f, true, [rig](const engine::AnimationPose& pose) {
      // Shifted into 0..1 so the body only squashes and never stretches: at s = 1 it is 1.08 wide
      // and 0.88 high, which keeps the volume almost the same (1.08 * 1.08 * 0.88 = 1.03).
      const float s = 0.5f + 0.5f * std::sin(pose.NormalizedTime() * TWO_PI);
      pose.ScaleFromRest(rig, Vector3(1.0f + 0.08f * s, 1.0f - 0.12f * s, 1.0f + 0.08f * s));
    });
    // Trigger and state share one name, so a new state needs an entry in this list as well or no
    // trigger will reach it.
    for (const char* name : {"Idle", "Attack", "Win", "Die", "Missing", "Charge"}) {
      built->AddTransition(name, name, 0.06f);
    }
    built->AddExitTransition("Missing", "Idle", 0.1f);
    return std::shared_ptr<const engine::AnimatorController>(std::move(built));
  }();
  return controller;
}

std::shared_ptr<const engine::AnimatorController> DrillController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto built = std::make_shared<engine::AnimatorController>("Drill");
    const engine::TransformBinding pivot = built->BindTransform("Pivot");
    built->AddState("Idle", 0.6f, true, [pivot](const engine::AnimationPose& pose) {
      const float s = std::sin(pose.NormalizedTime() * TWO_PI);
      pose.OffsetFromRest(pivot, Vector3(0.0f, 0.008f * s, 0.0f));
    });
    built->AddState("Attack", 0.12f, true, [pivot](const engine::AnimationPose& pose) {
      const float t = pose.NormalizedTime() * TWO_PI;
      // The three axes run at whole multiples of the base rate, 2, 3 and 1, so all of them return
      // to zero together at the end of the 0.12 second loop. The unequal rates make the path a
      // rattle instead of a straight line.
      pose.OffsetFromRest(pivot, Vector3(0.025f * std::sin(t * 2.0f), 0.015f * std::sin(t * 3.0f),
                                         0.02f * std::sin(t)));
    });
    built->AddTransition("Idle", "Idle", 0.05f);
    built->AddTransition("Attack", "Attack", 0.02f);
    return std::shared_ptr<const engine::AnimatorController>(std::move(built));
  }();
  return controller;
}

std::shared_ptr<const engine::AnimatorController> WeaponController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto built = std::make_shared<engine::AnimatorController>("Weapon");
    const engine::TransformBinding spin = built->BindTransform("Spin");
    built->AddState("Idle", 1.2f, true, [spin](const engine::AnimationPose& pose) {
      // One whole turn per loop, so the end at 360 degrees matches the start at 0.
      pose.RotateFromRest(spin, engine::Euler(0.0f, 360.0f * pose.NormalizedTime(), 0.0f));
    });
    // There is a single state and no transition to hang the name on, so the trigger is declared by
    // itself.
    built->AddTrigger("Idle");
    return std::shared_ptr<const engine::AnimatorController>(std::move(built));
  }();
  return controller;
}

// The builder captures its own copy of the settings, so the caller's object may go away before an
// instance is built. Later changes to that object do not reach the template.
engine::TemplateRef Create(const GameSettings& settings) {
  return engine::Template::Create(NAME, [settings](GameObject& root) {
    const GameSettings::HeroSettings& look = settings.hero;
    const Built model = BuildModel(root, look);
    BuiltDrill drill = BuildDrill(root, look);
    engine::Transform* coinParent = ModelKit::Group(root.GetTransform(), "CoinParent")->GetTransform();
    engine::TrailRenderer* trail = BuildTrail(root, look);
    LevelPanel* panel = PanelTemplates::BuildLevelPanel(
        root.GetTransform(), Vector3(0.0f, 1.2f, 0.4f), settings,
        PanelTemplates::LevelPanelStyle{settings.panels.heroPlateColor, false, true});

    // Added once all parts exist, since the setters below need their pointers. The Rigidbody and
    // BoxCollider fetched here are those BuildModel put on ModelBody.
    auto* hero = root.AddComponent<PlayerUnit>();
    hero->SetLevelPanel(panel);
    hero->SetAnimator(model.animator);
    hero->SetTrailRenderer(trail);
    hero->SetModelRigid(model.modelBody->GetComponent<engine::Rigidbody>());
    hero->SetModelCol(model.modelBody->GetComponent<engine::BoxCollider>());
    hero->SetCoinParent(coinParent);
    hero->SetOffModelsForMoneyGame({Ref<GameObject>(model.shield)});
    hero->SetBaseMesh(model.torso);
    hero->SetSabrelGO(model.sword);
    hero->SetMoneyBagGO(model.moneyBag);
    hero->SetBaseMeshColor(look.bodyColor);
    hero->SetWeaponModel(model.weapon);
    hero->SetOffModelsForWeaponGame({Ref<GameObject>(model.swordRoot), Ref<GameObject>(model.shield)});
    hero->SetWeaponAnimator(model.weaponAnimator);
    hero->SetDrillModel(drill.drill);
    hero->SetDrillRagdoll(drill.ragdoll);
    // The mining list adds the feet to what the weapon mode hides, because the cart surrounds the
    // legs. The money mode lists only the shield and receives the sword and bag through their own
    // setters.
    hero->SetOffModelsForMiningGame({Ref<GameObject>(model.feet), Ref<GameObject>(model.swordRoot),
                                     Ref<GameObject>(model.shield)});
    // Moving empties the vectors in `drill`, so they must not be read after this; the plain
    // pointers beside them stay usable.
    hero->SetFlyAwayFragments(std::move(drill.fragments));
    hero->SetDrillHead(drill.head);
    hero->SetDrillAnimator(drill.animator);
    hero->SetBeingRedMesh(std::move(drill.beingRed));
  });
}

}  // namespace Tessellon::Common::HeroTemplate
