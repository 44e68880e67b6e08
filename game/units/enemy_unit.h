// Every enemy on the board: an opponent sliced or thrown in the sword and weapon modes, a money
// bag in the money mode, a stone block in the mining mode. Pooled; Init and Release bracket
// each level it serves in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/template.h"
#include "game/action.h"
#include "game/units/breakable.h"
#include "game/units/sliceable.h"
#include "game/units/throwable.h"
#include "game/units/unit_base.h"

namespace engine {
class Animator;
class Camera;
class Collider;
class GameObject;
class Material;
class Renderer;
class Rigidbody;
class Transform;
}  // namespace engine

class MiningEnergy;

namespace Tessellon::Common {

class Board;
class Cell;
class ExpPanel;
class LevelPanel;
class PlayerUnit;
class StackedCoin;
struct CellInfo;

/// The parts of an enemy's template, handed over at once by EnemyUnit::Wire. Every mode's
/// template has the same layout; the bag look and its material exist in the money mode only,
/// the energy pickup in stones only, and a part used but missing is reported once per enemy.
struct EnemyUnitDef {
  LevelPanel* levelPanel = nullptr;
  engine::Animator* animator = nullptr;
  /// The boss panel's colours while the hero is weaker, and from when it is strong enough.
  engine::Color warnColor{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Color passColor{0.0f, 1.0f, 0.0f, 1.0f};
  /// The pieces of the broken model that fly off, and those that stay and shrink.
  std::vector<engine::Ref<engine::Rigidbody>> movableFragments;
  std::vector<engine::Ref<engine::Rigidbody>> fixedFragments;
  engine::GameObject* model = nullptr;
  engine::GameObject* ragdoll = nullptr;
  engine::GameObject* particle_Slice = nullptr;
  /// The thrown body, its collider, its flying material and the mesh that takes it.
  engine::Rigidbody* throwRigid = nullptr;
  engine::Collider* throwCol = nullptr;
  std::shared_ptr<engine::Material> throwMat;
  engine::Renderer* throwChangedMesh = nullptr;
  engine::GameObject* particle_Throw = nullptr;
  engine::Transform* effectParent = nullptr;
  ExpPanel* expPanel = nullptr;
  engine::Transform* coinParent = nullptr;
  engine::TemplateRef stackedCoin_KeyPrefab;
  engine::GameObject* miningEffect = nullptr;
  /// A boss stone's pieces that crack in place before they fly.
  std::vector<engine::Ref<engine::Transform>> breakFragments;
  engine::GameObject* moneyBag = nullptr;
  std::shared_ptr<engine::Material> moneyGameMat;
  MiningEnergy* energy = nullptr;
};

class EnemyUnit : public UnitBase, public ISliceable, public IThrowable, public IBreakable {
 public:
  // Seconds between a money boss's burst and the first / towards the last coin's homing.
  static constexpr float COIN_FARAWAY_INTERVAL_MIN = 0.05f;
  static constexpr float COIN_FARAWAY_INTERVAL_MAX = 0.2f;
  // A thrown enemy flies at least this long before it may shrink, then shrinks for this long.
  static constexpr float THROW_WAIT_TIME = 0.7f;
  static constexpr float THROW_DISAPPEAR_TIME = 0.7f;
  // Mining shatter: the pieces rest this long, then shrink for this long.
  static constexpr float FRAGMENT_DISAPPEAR_TIME = 0.7f;
  static constexpr float FRAGMENT_SCALE_DOWN_TIME = 0.4f;
  // Slice: the pieces fly after the first delay, rest for the second, shrink for the third.
  static constexpr float FALL_DELAY_AFTER_SLICE = 0.25f;
  static constexpr float DISAPEAR_DELAY_AFTER_SLICE = 0.8f;
  static constexpr float SLICED_FRAGMENT_DISAPEAR_TIME = 0.5f;
  // Minimum time between the two cracks of a boss stone.
  static constexpr float MINING_BOSS_BREAK_TIME = 0.25f;
  // Delay between the end of the hero's mining move and the pickups' flight.
  static constexpr float MINING_ENERGY_MOVE_DELAY = 0.6f;

  /// Per-mode set-up for one level, by the current game mode: level, boss flag, cell, pool key
  /// (swapped to the mode's template in the money and mining modes), panels tilted like
  /// `mainCamera`, rest poses; a money boss builds its coin stack.
  void Init(const CellInfo& cellInfo, Cell* cell, Board* board, engine::Camera* mainCamera);
  /// Sets level and boss flag and initialises the panels with a pitch of 0.
  void Init(bool isBoss, int level);
  /// Per-mode reset for the pool: stops the death routines and puts every part back.
  void Release();

  /// Bosses only: the panel shows the warn colour while `playerLevel` is below this level,
  /// the pass colour from then on.
  void RefreshPanelColor(int playerLevel);
  /// Stores the death sound's pitch and, outside the mining mode, shows the death in the first
  /// frame after the hero has passed (or reached) this enemy.
  void ReserveDeath(float soundPitch);
  /// Shows the death in the current mode's manner: label, hit sound, boss shake, then a slice,
  /// throw, coin burst or the mining shatter. In the mining mode `doneCallback` runs once the
  /// pieces are flung and `miningStepAction` (the hero's creep) at each crack of a boss stone.
  void ShowDeath(engine::Vector3 lookPlayerVec, Action doneCallback, Action miningStepAction);

  void Attacked_Slice() override;
  void Attack_Throw() override;
  /// Money mode: an ordinary bag vanishes and feeds the hero one level and one coin; a boss
  /// bursts its coins towards the hero and is thrown away from it.
  void Attacked_Money(engine::Vector3 lookPlayerVec);
  /// Shows the drilling effect and runs the panel's progress display; `callback` runs at its end.
  void Mining_Directing(int playerLevel, Action callback);
  /// After MINING_ENERGY_MOVE_DELAY lets the hovering energy pickup fly to the hero.
  void Mining_Done();
  void BreakStepOne() override;
  void BreakStepTwo() override;
  void SetActivateMiningEffect(bool isActivate);

  [[nodiscard]] bool IsCount() const { return _isCount; }
  void SetIsCount(bool isCount) { _isCount = isCount; }
  [[nodiscard]] engine::TemplateRef KeyPrefab() const { return _keyPrefab; }
  [[nodiscard]] bool IsBoss() const { return _isBoss; }
  [[nodiscard]] engine::Camera* MainCamera() const;

  // Template wiring. The template builder hands over every part with Wire; a setter replaces
  // one (tests build partial enemies).
  void Wire(EnemyUnitDef def);
  void SetWarnColor(engine::Color color) { _warnColor = color; }
  void SetPassColor(engine::Color color) { _passColor = color; }
  void SetMovableFragments(std::vector<engine::Ref<engine::Rigidbody>> fragments);
  void SetFixedFragments(std::vector<engine::Ref<engine::Rigidbody>> fragments);
  void SetModel(engine::GameObject* model);
  void SetRagdoll(engine::GameObject* ragdoll);
  void SetParticleSlice(engine::GameObject* particle);
  void SetThrowRigid(engine::Rigidbody* rigid);
  void SetThrowCol(engine::Collider* collider);
  void SetThrowMat(std::shared_ptr<engine::Material> material);
  void SetThrowChangedMesh(engine::Renderer* mesh);
  void SetParticleThrow(engine::GameObject* particle);
  void SetEffectParent(engine::Transform* parent);
  void SetExpPanel(ExpPanel* panel);
  void SetStackedCoinKeyPrefab(engine::TemplateRef keyPrefab);
  void SetMoneyBag(engine::GameObject* moneyBag);
  void SetCoinParent(engine::Transform* parent);
  void SetMoneyGameMat(std::shared_ptr<engine::Material> material);
  void SetBreakFragments(std::vector<engine::Ref<engine::Transform>> fragments);
  void SetMiningEffect(engine::GameObject* effect);
  void SetEnergy(MiningEnergy* energy);

  // Read access for the presentation and for checks.
  [[nodiscard]] engine::Color WarnColor() const { return _warnColor; }
  [[nodiscard]] engine::Color PassColor() const { return _passColor; }
  [[nodiscard]] float EffectSoundPitch() const { return _effectSoundPitch; }
  [[nodiscard]] const std::vector<engine::Ref<StackedCoin>>& StackedCoins() const {
    return _stackedCoins;
  }

 private:
  friend struct EnemyUnitTestAccess;

  PlayerUnit* Hero() const;
  float CameraPitch(const engine::Camera* camera) const;

  void Init_UI(float panelRotationX);
  void Init_Slice();
  void CaptureThrowBodyRest();
  void CaptureModelPose();
  void BuildCoinStack();
  /// Piles the boss's coins from height `y` up, leaving `y` at the top of the pile.
  void StackCoins(float& y);

  void Release_Mining();
  void Release_Money();
  void Release_Other();
  void ResetCommonState();
  void RestoreMovableFragments();
  /// Shows again the pieces a finished break took out of the world; called once the ragdoll is
  /// hidden, so that no piece rejoins the simulation on the way.
  void ShowMovableFragments();
  void RestoreThrowBody();
  /// The thrown body back at its rest pose and scale under the enemy (it is frozen first).
  void PutThrowBodyAtRest(engine::Rigidbody& body);

  void PutBackEffect();
  void HideLevelPanel();
  void FireUnlessInState(const char* method, const char* stateName, const char* trigger);
  void ThrowBody(const char* method, engine::Vector3 impulse);
  void SetMeshMaterial(const std::shared_ptr<engine::Material>& material);
  void StopRoutine(engine::RoutineHandle& handle);
  void StoreIfRunning(engine::RoutineHandle& slot, engine::RoutineHandle handle);
  /// Template parts whose absence is reported (each once per object).
  enum class Part : std::uint32_t {
    Model = 1u << 0,
    ThrowRigid = 1u << 1,
    ThrowCol = 1u << 2,
    ThrowChangedMesh = 1u << 3,
    EffectParent = 1u << 4,
    ExpPanel = 1u << 5,
    LevelPanel = 1u << 6,
    Animator = 1u << 7,
    StackedCoinKeyPrefab = 1u << 8,
    CoinParent = 1u << 9,
    MiningEffect = 1u << 10,
    MovableFragment = 1u << 11,
    Hero = 1u << 12,
    ParticleSlice = 1u << 13,
    ParticleThrow = 1u << 14,
    ThrowMat = 1u << 15,
  };
  static const char* PartName(Part part);
  void Warn(const char* method, Part part) const;
  /// Takes a hit effect out of the model (see PutBackEffect); a missing one is reported as `part`.
  void TakeOutEffect(const char* method, const engine::Ref<engine::GameObject>& effect, Part part);
  /// Gives the mesh the flying material; without one the mesh keeps what it has.
  void PutOnThrowMat(const char* method);

  /// Waits until `seconds` of unscaled time have been added up, the timer advancing before
  /// each one-frame wait (the starting frame counts as the first step).
  static engine::Routine WaitUnscaled(float seconds);

  engine::Routine CoReserveDeath(float soundPitch);
  engine::Routine Co_Attacked_Slice();
  engine::Routine Co_Disappear_Throw();
  engine::Routine CoAttacked_MoneyBoss(engine::Vector3 lookPlayerVec);
  engine::Routine Co_Attacked_Mining(Action callback);
  engine::Routine Co_Disappear_Fragment();
  engine::Routine Co_Attacked_Mining_Boss(Action doneCallback, Action miningStepAction);
  engine::Routine CoMining_Done();

  engine::Color _warnColor{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Color _passColor{0.0f, 1.0f, 0.0f, 1.0f};
  std::vector<engine::Ref<engine::Rigidbody>> _movableFragments;
  std::vector<engine::Ref<engine::Rigidbody>> _fixedFragments;
  engine::Ref<engine::GameObject> _model;
  engine::Ref<engine::GameObject> _ragdoll;
  engine::Ref<engine::GameObject> _particle_Slice;
  engine::RoutineHandle _co_Slicing;
  engine::Ref<engine::Rigidbody> _throwRigid;
  engine::Ref<engine::Collider> _throwCol;
  std::shared_ptr<engine::Material> _throwMat;
  engine::Ref<engine::Renderer> _throwChangedMesh;
  engine::Ref<engine::GameObject> _particle_Throw;
  engine::Vector3 _modelOriginPos{0.0f};
  engine::Quaternion _modelOriginRot{1.0f, 0.0f, 0.0f, 0.0f};
  engine::RoutineHandle _co_Throw;
  // The thrown body's rest under the enemy, taken at the first Init (a zero scale: not yet).
  engine::Vector3 _originalThrowRigidLocalPos{0.0f};
  engine::Quaternion _originalThrowRigidLocalRot{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vector3 _originalThrowRigidLocalScale{0.0f};
  engine::Ref<engine::Transform> _effectParent;
  engine::Ref<ExpPanel> _expPanel;
  std::vector<engine::Ref<StackedCoin>> _stackedCoins;
  engine::TemplateRef _stackedCoin_KeyPrefab;
  engine::Ref<engine::GameObject> _moneyBag;
  engine::Ref<engine::Transform> _coinParent;
  std::shared_ptr<engine::Material> _moneyGameMat;
  engine::RoutineHandle _co_Slicing_By_Mining;
  std::vector<engine::Ref<engine::Transform>> _breakFragments;
  engine::Ref<engine::GameObject> _miningEffect;
  engine::Ref<MiningEnergy> _energy;
  std::vector<engine::Vector3> _fragmentPos;
  std::vector<engine::Quaternion> _fragmentRot;
  std::vector<engine::Vector3> _fragmentScale;
  std::vector<engine::Vector3> _fixedFragmentScale;
  std::shared_ptr<engine::Material> _originalMat;
  engine::Ref<engine::GameObject> _curEffect;
  engine::Vector3 _effectOriginLocalPos{0.0f};
  float _effectSoundPitch = 1.0f;
  bool _isCount = false;
  engine::TemplateRef _keyPrefab;
  bool _isBoss = false;
  engine::Ref<engine::Camera> _mainCamera;

  // The boss break waits for the panel's progress display; the token tells a late callback of
  // an earlier (stopped) break from the current one.
  bool _breakWaiting = false;
  std::uint32_t _breakToken = 0;
  mutable std::uint32_t _reported = 0;  // Part bits already logged
};

}  // namespace Tessellon::Common
