// The hero: placed on its start cell, turned and slid along swipe paths by the mover, levelled
// up as enemies die, and dressed per game mode (sword, money bag and coins, weapon, drill).
// One instance serves every level; Init and Release bracket each level.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/template.h"
#include "game/action.h"
#include "game/units/attack_type.h"
#include "game/game_mode.h"
#include "game/units/unit_base.h"

namespace engine {
class Camera;
class Collider;
class GameObject;
class MeshRenderer;
class Renderer;
class Rigidbody;
class TrailRenderer;
class Transform;
}  // namespace engine

namespace Tessellon::Common {

class Cell;
class StackedCoin;

class PlayerUnit : public UnitBase {
 public:
  /// World units per second of the slide (mining mode: the drill is slower).
  static constexpr float PLAYER_MOVE_SPEED = 30.0f;
  static constexpr float PLAYER_MOVE_SPEED_MINING = 15.0f;
  /// Seconds of a turn towards a new path.
  static constexpr float ROTATE_TIME = 0.1f;
  /// Seconds of the red tint of a failed drill attempt.
  static constexpr float MINING_FAIL_TIME = 1.5f;
  /// Seconds within which every stacked coin leaves for the purchase block.
  static constexpr float RELEASE_COIN_FOR_PURCHASE_TIME = 1.0f;
  /// Height of the coins' arc to the purchase block, in world units.
  static constexpr float RELEASE_COIN_FOR_PURCHASE_BEZIER_HEIGHT = 10.0f;

  /// Level label formats; {0} is the level.
  static constexpr std::string_view LEVEL_FORMAT = "<size=70>{0}</size> 等级";
  static constexpr std::string_view MONEY_LEVEL_FORMAT = "<size=70>{0}</size>";
  static constexpr std::string_view MINING_LEVEL_FORMAT = "<size=70>等级 {0}</size>";

  /// The level format of a mode: sword and weapon LEVEL_FORMAT, money MONEY_LEVEL_FORMAT,
  /// mining MINING_LEVEL_FORMAT, anything else empty.
  [[nodiscard]] static std::string_view LevelFormat(GameMode mode);

  /// Prepares the hero for a level on `cell`: Level and ExpectedLevel 1, the panel shows level 1
  /// in the current mode's format, the mode's models are switched on.
  void Init(Cell* cell);
  /// Resets the hero after a level (animation, trail, model body, the mode's models and coins).
  /// Level, ExpectedLevel and the panel stay until the next Init.
  void Release();

  /// Raises Level by `change` (0 counts as 1), recolours the board's boss panels, then counts
  /// the panel up from the old level to the new one.
  void LevelUp(int change);
  /// Counts the panel from `sour` to `dest` in the current mode's format.
  void DisplayLevelUpLerp(int sour, int dest);
  /// Plays the attack (animation, trail, slash sound) and slides to `dest` at constant speed on
  /// the scaled clock; `doneCallback` runs once on arrival.
  void MoveAttack(engine::Vector3 dest, Action doneCallback);
  /// Turns to `dest` in ROTATE_TIME of unscaled time; `doneCallback` runs once at the end.
  void Turn(engine::Quaternion dest, Action doneCallback);
  /// Dies in the current mode's manner: falls back, camera shakes, drill, weapon or coins fly.
  void Death();
  /// Tints the being-red meshes towards red over MINING_FAIL_TIME, then calls back.
  void MiningFailDirecting(Action callback);
  /// Creeps 0.1 world units forward (the drill working into a boss stone).
  void MoveMiningStep();

  void Ani_Win();
  void Ani_Idle();
  void Ani_MissingEnemy();
  void Entry_Charge();
  void Ani_DrillIdle();
  void Ani_DrillVibrate();

  /// Money mode: adds up to `coinCount` coins under the hero (the stack is capped by level).
  void StackCoin(int coinCount);
  /// Money mode: flies the stacked coins into the board's purchase block, then calls back.
  void CoinMoveForPurchase(Action doneCallback);

  /// The level the hero will have once the current slide has played out.
  [[nodiscard]] int ExpectedLevel() const { return _expectedLevel; }
  void SetExpectedLevel(int level) { _expectedLevel = level; }
  [[nodiscard]] Common::AttackType AttackType() const { return _attackType; }
  void SetAttackType(Common::AttackType type) { _attackType = type; }
  /// The coins under the hero, bottom first.
  [[nodiscard]] const std::vector<engine::Ref<StackedCoin>>& StackedCoins() const {
    return _stackedCoins;
  }
  /// The transform of the model body (the rigid body the panel follows), or nullptr.
  [[nodiscard]] engine::Transform* ModelBody() const;

  // Scene wiring, one setter per reference.
  void SetMainCamera(engine::Camera* camera);
  void SetTrailRenderer(engine::TrailRenderer* trail);
  void SetCoinKeyPrefab(engine::TemplateRef coinTemplate);
  void SetModelRigid(engine::Rigidbody* body);
  void SetModelCol(engine::Collider* collider);
  void SetCoinParent(engine::Transform* parent);
  void SetOffModelsForMoneyGame(std::vector<engine::Ref<engine::GameObject>> objects);
  void SetBaseMesh(engine::Renderer* mesh);
  void SetSabrelGO(engine::GameObject* sword);
  void SetMoneyBagGO(engine::GameObject* moneyBag);
  void SetBaseMeshColor(engine::Color color) { _baseMeshColor = color; }
  void SetWeaponModel(engine::GameObject* weapon);
  void SetOffModelsForWeaponGame(std::vector<engine::Ref<engine::GameObject>> objects);
  void SetWeaponAnimator(engine::Animator* animator);
  void SetDrillModel(engine::GameObject* drill);
  void SetDrillRagdoll(engine::GameObject* ragdoll);
  void SetOffModelsForMiningGame(std::vector<engine::Ref<engine::GameObject>> objects);
  void SetFlyAwayFragments(std::vector<engine::Ref<engine::Rigidbody>> fragments);
  void SetDrillHead(engine::Rigidbody* head);
  void SetDrillAnimator(engine::Animator* animator);
  void SetBeingRedMesh(std::vector<engine::Ref<engine::MeshRenderer>> meshes);

 protected:
  /// Keeps the level panel over the model body, tilted like the camera.
  void Update() override;

 private:
  friend struct PlayerUnitTestAccess;

  void Init_Common(Cell* cell);
  void Init_UI(GameMode mode);
  void Init_Model(GameMode mode);
  void Init_Unique(GameMode mode);

  engine::Routine CoMove(engine::Vector3 dest, Action doneCallback);
  engine::Routine CoRotate(engine::Quaternion dest, Action doneCallback);
  engine::Routine CoMiningFail(Action callback);
  engine::Routine CoCoinMoveForPurchase(Action doneCallback);

  /// Fires `name` on the hero's animator unless its current state is already `name`.
  void TriggerUnlessInState(std::string_view name, const char* method);
  /// `present`, after logging once per object and field when it is false.
  bool HasRef(bool present, std::uint32_t bit, const char* method, const char* field);
  /// Shows or hides every object of a list; missing entries are reported once.
  void SetActiveAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active,
                    std::uint32_t bit, const char* method, const char* field);

  engine::Ref<engine::Camera> _mainCamera;
  engine::Ref<engine::TrailRenderer> _trailRenderer;
  engine::TemplateRef _coin_KeyPrefab;
  engine::Ref<engine::Rigidbody> _modelRigid;
  engine::Ref<engine::Collider> _modelCol;
  engine::Quaternion _originalModelRot = engine::QuaternionIdentity();
  engine::Vector3 _originalModelPos{0.0f};
  engine::Ref<engine::Transform> _coinParent;
  std::vector<engine::Ref<engine::GameObject>> _offModelsForMoneyGame;
  engine::Ref<engine::Renderer> _baseMesh;
  engine::Ref<engine::GameObject> _sabrelGO;
  engine::Ref<engine::GameObject> _moneyBagGO;
  engine::Color _baseMeshColor = engine::Color::WHITE;
  std::vector<engine::Ref<StackedCoin>> _stackedCoins;
  engine::Ref<engine::GameObject> _weaponModel;
  std::vector<engine::Ref<engine::GameObject>> _offModelsForWeaponGame;
  engine::Ref<engine::Animator> _weaponAnimator;
  engine::Ref<engine::GameObject> _drillModel;
  engine::Ref<engine::GameObject> _drillRagdoll;
  std::vector<engine::Ref<engine::GameObject>> _offModelsForMiningGame;
  std::vector<engine::Ref<engine::Rigidbody>> _flyAwayFragments;
  engine::Ref<engine::Rigidbody> _drillHead;
  engine::Ref<engine::Animator> _drillAnimator;
  std::vector<engine::Ref<engine::MeshRenderer>> _beingRedMesh;
  /// Rest poses of the drill parts, captured at the first mining Init of the run.
  std::optional<std::vector<engine::Vector3>> _originalFragmentLocalPos;
  std::optional<std::vector<engine::Quaternion>> _originalFragmentLocalRot;
  engine::Vector3 _drillHeadOriginalLocalPos{0.0f};
  engine::Quaternion _drillHeadOriginalLocalRot = engine::QuaternionIdentity();
  std::optional<std::vector<engine::Color>> _beingRedOriginColor;
  int _expectedLevel = 0;
  Common::AttackType _attackType = Common::AttackType::None;

  /// Missing references already reported for this object, one bit per field.
  std::uint32_t _reported = 0;
};

}  // namespace Tessellon::Common
