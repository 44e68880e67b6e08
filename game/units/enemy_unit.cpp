// The enemy's per-mode set-up and reset, its reserved death and the shared helpers of the death
// routines. The mode-specific deaths live in enemy_unit_sword.cpp, enemy_unit_money.cpp and
// enemy_unit_mining.cpp.
#include "game/units/enemy_unit.h"

#include <fmt/format.h>

#include "engine/animation/animator.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/transform.h"
#include "game/presentation/audio_helper.h"
#include "game/board/board.h"
#include "game/presentation/directing_manager.h"
#include "game/presentation/exp_panel.h"
#include "game/game_manager.h"
#include "game/level/level_info.h"
#include "game/presentation/level_panel.h"
#include "game/modes/mining/mining_energy.h"
#include "game/units/player_unit.h"
#include "game/prefab_swaper.h"
#include "game/presentation/shaking_option.h"

namespace Tessellon::Common {

using engine::Vector3;

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

void EnemyUnit::Init(const CellInfo& cellInfo, Cell* cell, Board* board, engine::Camera* mainCamera) {
  // The mode decides which parts get prepared. Mining and money leave through their own branches;
  // sword, weapon and no mode fall through to the end, the same split that Release makes.
  const GameMode mode = GameManager::CurrentMode();
  if (mode == GameMode::Mining || mode == GameMode::Money) {
    _isBoss = cellInfo.IsBoss;
    _level = cellInfo.Level;
    _cell = cell;
    // In these two modes the pool key is the swapped template, not the one named in the level
    // data. The sword and weapon branch below keeps the level's template.
    if (const PrefabSwaper* swaper = PrefabSwaper::Instance(); swaper != nullptr) {
      _keyPrefab = swaper->SwapPrefab(cellInfo.KeyPrefab);
    } else {
      engine::Debug::LogWarning(fmt::format(
          "[EnemyUnit - Init] no PrefabSwaper registered; {} keeps its level template as pool key",
          GetGameObject()->Name()));
      _keyPrefab = cellInfo.KeyPrefab;
    }
    _mainCamera = mainCamera;
    _isCount = false;
    _board = board;
    if (mode == GameMode::Mining) {
      // Init_UI reads _isBoss and _level, so both must be assigned before this call; otherwise a
      // pooled unit would show its panels for the values it had before.
      Init_UI(CameraPitch(mainCamera));
      Init_Slice();
      if (MiningEnergy* energy = _energy.Get(); energy != nullptr) energy->Init();
      return;
    }
    // Money mode.
    CaptureThrowBodyRest();
    // This has to come before the boss part below, which records the mesh's current material: for
    // a boss with a money material, that is the one kept as _originalMat.
    if (_moneyGameMat) SetMeshMaterial(_moneyGameMat);
    if (engine::GameObject* bag = _moneyBag.Get(); bag != nullptr) bag->SetActive(true);
    Init_UI(CameraPitch(mainCamera));
    if (_isBoss) {
      CaptureModelPose();
      if (const engine::Renderer* mesh = _throwChangedMesh.Get(); mesh != nullptr) {
        _originalMat = mesh->SharedMaterial();
      }
      BuildCoinStack();
    }
    return;
  }

  // Sword and weapon modes (and no mode at all).
  Init_Slice();
  _level = cellInfo.Level;
  _cell = cell;
  _keyPrefab = cellInfo.KeyPrefab;
  _isCount = false;
  _board = board;
  _isBoss = cellInfo.IsBoss;
  // Recorded on each Init, unlike the throw body's rest pose. The mesh must therefore already wear
  // its normal material again, which RestoreThrowBody sees to on release.
  if (const engine::Renderer* mesh = _throwChangedMesh.Get(); mesh != nullptr) {
    _originalMat = mesh->SharedMaterial();
  } else {
    Warn("Init", Part::ThrowChangedMesh);
  }
  CaptureModelPose();
  CaptureThrowBodyRest();
  // Without a camera the set-up ends here and the panels are not initialised. The mining and money
  // branches instead go on with a tilt of 0 from CameraPitch.
  if (mainCamera == nullptr) return;
  _mainCamera = mainCamera;
  Init_UI(CameraPitch(mainCamera));
}

// A reduced set-up that needs no cell, board or camera: it only fills the panels, untilted. Level
// and boss flag are stored first because Init_UI reads them.
void EnemyUnit::Init(bool isBoss, int level) {
  _level = level;
  _isBoss = isBoss;
  Init_UI(0.0f);
}

void EnemyUnit::Init_UI(float panelRotationX) {
  if (ExpPanel* exp = _expPanel.Get(); exp != nullptr) {
    exp->Init(this, panelRotationX);
  } else {
    Warn("Init_UI", Part::ExpPanel);
  }
  // The experience panel is set up for every enemy, but the level panel only for bosses, so
  // nothing below may be relied on for ordinary ones.
  if (!_isBoss) return;
  if (LevelPanel* panel = GetLevelPanel(); panel != nullptr) {
    panel->Init(panelRotationX, _level);
    // A boss starts in the warning colour, since no hero level is known here; RefreshPanelColor
    // makes the comparison later.
    panel->RefreshPanelColor(_warnColor);
    panel->ShowBossSymbol(false);  // the symbol says what the colour says
  }
}

// Fills lists that run parallel to the fragment lists: entry i holds the rest values of fragment
// i, which RestoreMovableFragments and Release_Other look up by the same index.
void EnemyUnit::Init_Slice() {
  // Rest poses and scales are captured on the object's first initialisation and kept across
  // the pool: the pieces are shaped by their scale, so a release must give back exactly that.
  if (_fragmentPos.size() == _movableFragments.size() &&
      _fragmentRot.size() == _movableFragments.size() &&
      _fragmentScale.size() == _movableFragments.size() &&
      _fixedFragmentScale.size() == _fixedFragments.size()) {
    // Matching sizes mean the capture has been done. A unit with no fragments also leaves here, as
    // all the lists are empty.
    return;
  }
  // Cleared before refilling, because entries left from an earlier list would push the new ones to
  // the wrong indices.
  _fragmentPos.clear();
  _fragmentRot.clear();
  _fragmentScale.clear();
  _fixedFragmentScale.clear();
  _fragmentPos.reserve(_movableFragments.size());
  _fragmentRot.reserve(_movableFragments.size());
  _fragmentScale.reserve(_movableFragments.size());
  _fixedFragmentScale.reserve(_fixedFragments.size());
  for (const auto& fragment : _movableFragments) {
    if (const engine::Rigidbody* body = fragment.Get(); body != nullptr) {
      _fragmentPos.push_back(body->GetTransform()->LocalPosition());
      _fragmentRot.push_back(body->GetTransform()->LocalRotation());
      _fragmentScale.push_back(body->GetTransform()->LocalScale());
    } else {
      // A missing fragment still gets an entry in each list. If fragment 1 is gone, fragment 2
      // keeps index 2 and the sizes still match, so the next Init does not capture again.
      Warn("Init_Slice", Part::MovableFragment);
      _fragmentPos.push_back(engine::VECTOR3_ZERO);
      _fragmentRot.push_back(engine::QuaternionIdentity());
      _fragmentScale.push_back(engine::VECTOR3_ONE);
    }
  }
  // Only the scale is kept for fixed fragments, as Release_Other puts back nothing else on them.
  for (const auto& fragment : _fixedFragments) {
    const engine::Rigidbody* body = fragment.Get();
    _fixedFragmentScale.push_back(body != nullptr ? body->GetTransform()->LocalScale()
                                                  : engine::VECTOR3_ONE);
  }
}

void EnemyUnit::CaptureThrowBodyRest() {
  const engine::Rigidbody* body = _throwRigid.Get();
  if (body == nullptr) return;
  // A stored scale of zero means that nothing has been captured yet. Once a real scale is stored,
  // later calls leave the rest pose alone, so a body that is still displaced can't replace it.
  if (engine::VectorsEqual(_originalThrowRigidLocalScale, engine::VECTOR3_ZERO)) {
    const engine::Transform* tf = body->GetTransform();
    _originalThrowRigidLocalPos = tf->LocalPosition();
    _originalThrowRigidLocalRot = tf->LocalRotation();
    _originalThrowRigidLocalScale = tf->LocalScale();
  }
}

// Overwrites the stored pose on each call, so the model has to be back at rest by the next Init;
// RestoreThrowBody puts it there. A missing model is reported under Init, the method that calls
// this.
void EnemyUnit::CaptureModelPose() {
  const engine::GameObject* model = _model.Get();
  if (model == nullptr) {
    Warn("Init", Part::Model);
    return;
  }
  _modelOriginPos = model->GetTransform()->LocalPosition();
  _modelOriginRot = model->GetTransform()->LocalRotation();
}

// Returns the camera's rotation about x, which the panels take as their tilt. A missing camera
// yields 0, and it is logged on each call, not once per object as Warn does.
float EnemyUnit::CameraPitch(const engine::Camera* camera) const {
  if (camera == nullptr) {
    engine::Debug::LogWarning(fmt::format(
        "[EnemyUnit - Init] {} got no main camera; its panels are not tilted", GetGameObject()->Name()));
    return 0.0f;
  }
  return camera->GetTransform()->EulerAngles().x;
}

// ---------------------------------------------------------------------------------------------
// Panels, reserved death, death
// ---------------------------------------------------------------------------------------------

void EnemyUnit::RefreshPanelColor(int playerLevel) {
  // Equal levels count as enough: against a level 5 boss, a hero of level 4 gets the warning
  // colour and no symbol, while level 5 gets the pass colour and the symbol.
  if (!_isBoss) return;
  LevelPanel* panel = GetLevelPanel();
  if (panel == nullptr) return;
  panel->RefreshPanelColor(playerLevel < _level ? _warnColor : _passColor);
  panel->ShowBossSymbol(playerLevel >= _level);
}

void EnemyUnit::ReserveDeath(float soundPitch) { StartCoroutine(CoReserveDeath(soundPitch)); }

engine::Routine EnemyUnit::CoReserveDeath(float soundPitch) {
  // Stored before the mode check, so that in mining, where this routine ends right away, a later
  // ShowDeath still plays the hit sound at this pitch.
  _effectSoundPitch = soundPitch;
  if (GameManager::CurrentMode() == GameMode::Mining) co_return;  // the mover shows the death

  PlayerUnit* hero = Hero();
  if (hero == nullptr) {
    Warn("ReserveDeath", Part::Hero);
    co_return;
  }
  // The routine spans many frames and the hero may be destroyed in between, so it holds a Ref and
  // fetches the pointer anew each frame instead of keeping the raw one.
  const engine::Ref<PlayerUnit> heroRef(hero);
  const Vector3 own = GetTransform()->Position();
  const Vector3 initialLook =
      engine::Normalized(Vector3(own.x, 0.0f, own.z) - hero->GetTransform()->Position());
  // Starting out equal makes the loop body run at least once, so the hero's position is read again
  // before any death is shown.
  Vector3 look = initialLook;
  // The hero has passed (or reached) this enemy once the direction towards it flips.
  while (engine::VectorsEqual(look, initialLook)) {
    const PlayerUnit* current = heroRef.Get();
    if (current == nullptr) co_return;
    look = engine::Normalized(GetTransform()->Position() - current->GetTransform()->Position());
    co_await engine::NextFrame{};
  }
  // Passes the direction from the start of the wait, as look has changed by now. The callbacks can
  // be null because only the mining branch uses them, and mining has already left this routine.
  ShowDeath(initialLook, nullptr, nullptr);
}

// Plays what all modes share first (experience panel, hit sound, camera shake for a boss), then
// hands over to the death of the current mode. The two callbacks reach only the mining routines.
void EnemyUnit::ShowDeath(Vector3 lookPlayerVec, Action doneCallback, Action miningStepAction) {
  if (ExpPanel* exp = _expPanel.Get(); exp != nullptr) {
    exp->Show();
  } else {
    Warn("ShowDeath", Part::ExpPanel);
  }
  AudioHelper::PlaySFX(AudioHelper::AudioName::Enemy_Hit_Bubble, 1.0f, _effectSoundPitch);
  if (_isBoss) {
    if (DirectingManager* director = DirectingManager::Instance(); director != nullptr) {
      director->ShakeCamera(ShakingOption::Min);
    }
  }

  const GameMode mode = GameManager::CurrentMode();
  if (mode == GameMode::Mining) {
    if (_isBoss) {
      // StartCoroutine runs before StoreIfRunning looks at the slot, so a routine that finishes at
      // once can't overwrite a handle stored meanwhile.
      StoreIfRunning(_co_Slicing_By_Mining,
                     StartCoroutine(Co_Attacked_Mining_Boss(std::move(doneCallback),
                                                            std::move(miningStepAction))));
    } else {
      // An ordinary enemy has no breaking steps to report, so miningStepAction is dropped here and
      // only doneCallback is passed on.
      StoreIfRunning(_co_Slicing_By_Mining, StartCoroutine(Co_Attacked_Mining(std::move(doneCallback))));
    }
    // Leaves before LevelUp, so in mining the hero's level is not changed by this method.
    return;
  }

  PlayerUnit* hero = Hero();
  // The hero gains this enemy's level before the death starts. Without a hero, money mode still
  // plays its death, whereas sword and weapon modes stop below because the hero holds the attack
  // type.
  if (hero != nullptr) {
    hero->LevelUp(_level);
  } else {
    Warn("ShowDeath", Part::Hero);
  }
  if (mode == GameMode::Money) {
    Attacked_Money(lookPlayerVec);
    return;
  }
  if (hero == nullptr) return;
  switch (hero->AttackType()) {
    case AttackType::Throw:
      Attack_Throw();
      break;
    case AttackType::Slice:
      Attacked_Slice();
      break;
    case AttackType::None:
      break;  // the enemy stays standing
  }
}

// ---------------------------------------------------------------------------------------------
// Release
// ---------------------------------------------------------------------------------------------

void EnemyUnit::Release() {
  // The mode is read again here, not remembered from Init, so a unit has to be released while the
  // mode it was set up in is still the current one.
  switch (GameManager::CurrentMode()) {
    case GameMode::Mining:
      Release_Mining();
      break;
    case GameMode::Money:
      Release_Money();
      break;
    default:
      Release_Other();
      break;
  }
}

// Clears only what each release has in common. The cell, board and pool key keep their values
// until the next full Init assigns them.
void EnemyUnit::ResetCommonState() {
  _isBoss = false;
  _isCount = false;
  _mainCamera = nullptr;
  _level = 0;
  _effectSoundPitch = 1.0f;
}

void EnemyUnit::RestoreMovableFragments() {
  for (std::size_t i = 0; i < _movableFragments.size(); ++i) {
    engine::Rigidbody* body = _movableFragments[i].Get();
    // Skipping a missing body still advances i, which keeps the remaining fragments paired with
    // their own rest values.
    if (body == nullptr) continue;
    // Frozen first, so the body follows the restored transform.
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    engine::Transform* tf = body->GetTransform();
    // The size checks cover a unit released before Init_Slice has run: position and rotation then
    // stay as they are, and the scale falls back to one.
    if (i < _fragmentPos.size()) tf->SetLocalPosition(_fragmentPos[i]);
    if (i < _fragmentRot.size()) tf->SetLocalRotation(_fragmentRot[i]);
    tf->SetLocalScale(i < _fragmentScale.size() ? _fragmentScale[i] : engine::VECTOR3_ONE);
  }
}

void EnemyUnit::ShowMovableFragments() {
  for (const auto& fragment : _movableFragments) {
    if (engine::Rigidbody* body = fragment.Get(); body != nullptr) body->GetGameObject()->SetActive(true);
  }
}

// Undoes a throw as a whole. A unit without a throw body leaves at once, so its material and model
// pose are not touched either.
void EnemyUnit::RestoreThrowBody() {
  engine::Rigidbody* body = _throwRigid.Get();
  if (body == nullptr) return;
  // Stopped before anything is put back, as a routine still running could move the body again
  // after the reset.
  StopRoutine(_co_Throw);
  // Switches off the collider object that ThrowBody switched on, so a parked enemy doesn't keep it
  // active.
  if (engine::Collider* col = _throwCol.Get(); col != nullptr) {
    col->GetGameObject()->SetActive(false);
  } else {
    Warn("Release", Part::ThrowCol);
  }
  SetMeshMaterial(_originalMat);
  if (engine::GameObject* model = _model.Get(); model != nullptr) {
    model->GetTransform()->SetLocalPosition(_modelOriginPos);
    model->GetTransform()->SetLocalRotation(_modelOriginRot);
  }
  PutThrowBodyAtRest(*body);
}

// CaptureThrowBodyRest must have run before, since until then the stored scale is zero and would
// shrink the body to nothing.
void EnemyUnit::PutThrowBodyAtRest(engine::Rigidbody& body) {
  // Frozen first, so the body follows the restored transform instead of the flight it had.
  body.SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  body.GetTransform()->SetLocalPosition(_originalThrowRigidLocalPos);
  body.GetTransform()->SetLocalRotation(_originalThrowRigidLocalRot);
  body.GetTransform()->SetLocalScale(_originalThrowRigidLocalScale);
}

void EnemyUnit::Release_Other() {
  // The slicing routine ends first, so it can't touch the fragments while they are being restored
  // below.
  StopRoutine(_co_Slicing);
  // The check comes first because FireUnlessInState warns about a missing animator, and here a
  // unit without one is accepted.
  if (_animator) FireUnlessInState("Release", "Idle", "Idle");
  if (ExpPanel* exp = _expPanel.Get(); exp != nullptr) exp->Release();
  ResetCommonState();
  RestoreMovableFragments();
  for (std::size_t i = 0; i < _fixedFragments.size(); ++i) {
    if (engine::Rigidbody* body = _fixedFragments[i].Get(); body != nullptr) {
      body->GetTransform()->SetLocalScale(i < _fixedFragmentScale.size() ? _fixedFragmentScale[i]
                                                                         : engine::VECTOR3_ONE);
    }
  }
  // Ragdoll off and model on together bring back the look of a living enemy, so the next user of
  // the pooled object doesn't start with a corpse.
  if (engine::GameObject* ragdoll = _ragdoll.Get(); ragdoll != nullptr) ragdoll->SetActive(false);
  ShowMovableFragments();
  if (engine::GameObject* model = _model.Get(); model != nullptr) model->SetActive(true);
  RestoreThrowBody();
  // Done for every enemy, boss or not, because ResetCommonState has already cleared _isBoss and it
  // can no longer tell them apart.
  if (LevelPanel* panel = GetLevelPanel(); panel != nullptr) {
    panel->RefreshPanelColor(_warnColor);
    panel->Release();
  } else {
    Warn("Release", Part::LevelPanel);
  }
  PutBackEffect();
}

// The counterpart of TakeOutEffect. With no effect taken out, or on a second call, _curEffect is
// null and nothing happens.
void EnemyUnit::PutBackEffect() {
  engine::GameObject* effect = _curEffect.Get();
  if (effect == nullptr) return;
  // Hidden before it moves, so the effect is not seen jumping back to the enemy.
  effect->SetActive(false);
  if (engine::Transform* parent = _effectParent.Get(); parent != nullptr) {
    // Attaching with true keeps the world position, so the local position saved by TakeOutEffect
    // has to be set afterwards, not before.
    effect->GetTransform()->SetParent(parent, true);
    effect->GetTransform()->SetLocalPosition(_effectOriginLocalPos);
  } else {
    Warn("Release", Part::EffectParent);
  }
  _curEffect = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------

PlayerUnit* EnemyUnit::Hero() const {
  // The hero is reached through the board, so this is null without a board as well as on a board
  // without a player; callers have to check.
  const Board* board = _board.Get();
  return board != nullptr ? board->Player() : nullptr;
}

// Counts unscaled time, so slow motion or a paused time scale does not lengthen the wait. The
// current frame's time is added before the first pause: 0.1 seconds at 0.04 per frame takes three
// frames, and zero or less ends at once.
engine::Routine EnemyUnit::WaitUnscaled(float seconds) {
  float timer = 0.0f;
  while (timer < seconds) {
    timer += engine::Time::UnscaledDeltaTime();
    co_await engine::NextFrame{};
  }
}

engine::Camera* EnemyUnit::MainCamera() const { return _mainCamera.Get(); }

void EnemyUnit::TakeOutEffect(const char* method, const engine::Ref<engine::GameObject>& effect,
                              Part part) {
  engine::GameObject* go = effect.Get();
  if (go == nullptr) {
    Warn(method, part);
    return;
  }
  // There is a single slot for the effect in use, and PutBackEffect returns only the one stored
  // here.
  _curEffect = effect;
  // Read before detaching: without a parent, the local position would be the world position and no
  // use for putting the effect back.
  _effectOriginLocalPos = go->GetTransform()->LocalPosition();
  go->GetTransform()->SetParent(nullptr, true);  // stays where it is in the world
  go->SetActive(true);
}

void EnemyUnit::HideLevelPanel() {
  // Only deactivates the panel's object. The panel's own Release is left to the release of the
  // unit.
  if (LevelPanel* panel = GetLevelPanel(); panel != nullptr) panel->GetGameObject()->SetActive(false);
}

void EnemyUnit::FireUnlessInState(const char* method, const char* stateName, const char* trigger) {
  engine::Animator* animator = GetAnimator();
  if (animator == nullptr) {
    Warn(method, Part::Animator);
    return;
  }
  // Looks at layer 0 only. An animator already in the named state gets no trigger, so releasing an
  // enemy that is idle anyway does not start the transition again.
  if (!animator->GetCurrentAnimatorStateInfo(0).IsName(stateName)) animator->SetTrigger(trigger);
}

void EnemyUnit::ThrowBody(const char* method, Vector3 impulse) {
  // The collider is active before the body is let go, so it can already hit something on the first
  // step of the flight. If it is missing, the throw still goes ahead.
  if (engine::Collider* col = _throwCol.Get(); col != nullptr) {
    col->GetGameObject()->SetActive(true);
  } else {
    Warn(method, Part::ThrowCol);
  }
  engine::Rigidbody* body = _throwRigid.Get();
  if (body == nullptr) {
    Warn(method, Part::ThrowRigid);
    return;
  }
  // The constraints go first, because an impulse on a fully frozen body would not move it.
  body->SetConstraints(engine::RigidbodyConstraints::None);
  body->AddForce(impulse, engine::ForceMode::Impulse);
}

void EnemyUnit::SetMeshMaterial(const std::shared_ptr<engine::Material>& material) {
  engine::Renderer* mesh = _throwChangedMesh.Get();
  if (mesh == nullptr) {
    Warn("SetMeshMaterial", Part::ThrowChangedMesh);
    return;
  }
  mesh->SetSharedMaterial(material);
}

void EnemyUnit::PutOnThrowMat(const char* method) {
  // Checked here because SetMeshMaterial would pass a null material on to the mesh; this way the
  // mesh keeps the one it has.
  if (!_throwMat) {
    Warn(method, Part::ThrowMat);
    return;
  }
  SetMeshMaterial(_throwMat);
}

// Takes the handle by reference and empties it, so stopping twice does no harm and the slot reads
// as free for the next routine.
void EnemyUnit::StopRoutine(engine::RoutineHandle& handle) {
  if (handle.IsNone()) return;
  StopCoroutine(handle);
  handle = {};
}

void EnemyUnit::StoreIfRunning(engine::RoutineHandle& slot, engine::RoutineHandle handle) {
  // A routine that already ran to its end while starting may have stored a follow-up routine
  // in the same slot; keep that one.
  if (IsRoutineRunning(handle)) slot = handle;
}

const char* EnemyUnit::PartName(Part part) {
  // There is no default case, so a compiler can point out a Part added without a name. The texts
  // have to read well after "has no" in the warning.
  switch (part) {
    case Part::Model: return "_model";
    case Part::ThrowRigid: return "_throwRigid";
    case Part::ThrowCol: return "_throwCol";
    case Part::ThrowChangedMesh: return "_throwChangedMesh";
    case Part::EffectParent: return "_effectParent";
    case Part::ExpPanel: return "_expPanel";
    case Part::LevelPanel: return "_levelPanel";
    case Part::Animator: return "_animator";
    case Part::StackedCoinKeyPrefab: return "_stackedCoin_KeyPrefab";
    case Part::CoinParent: return "_coinParent";
    case Part::MiningEffect: return "_miningEffect";
    case Part::MovableFragment: return "an entry of _movableFragments";
    case Part::Hero: return "hero on its board";
    case Part::ParticleSlice: return "_particle_Slice";
    case Part::ParticleThrow: return "_particle_Throw";
    case Part::ThrowMat: return "_throwMat";
  }
  return "?";
}

void EnemyUnit::Warn(const char* method, Part part) const {
  // Once per object and part: a pooled enemy serves many levels.
  const auto bit = static_cast<std::uint32_t>(part);
  // Each Part is used as a bit of the mask, so its values must not share bits. The method is not
  // part of the check: once a part is reported, the same part missing in another method stays
  // silent.
  if ((_reported & bit) != 0) return;
  _reported |= bit;
  engine::Debug::LogWarning(
      fmt::format("[EnemyUnit - {}] {} has no {}", method, GetGameObject()->Name(), PartName(part)));
}

// ---------------------------------------------------------------------------------------------
// Template wiring
// ---------------------------------------------------------------------------------------------

void EnemyUnit::Wire(EnemyUnitDef def) {
  // The definition comes in by value, so its lists and shared pointers can be moved out instead of
  // copied.
  SetLevelPanel(def.levelPanel);
  SetAnimator(def.animator);
  _warnColor = def.warnColor;
  _passColor = def.passColor;
  // The fragment lists go through their setters because those also reserve the lists of rest
  // values.
  SetMovableFragments(std::move(def.movableFragments));
  SetFixedFragments(std::move(def.fixedFragments));
  _model = def.model;
  _ragdoll = def.ragdoll;
  _particle_Slice = def.particle_Slice;
  _throwRigid = def.throwRigid;
  _throwCol = def.throwCol;
  _throwMat = std::move(def.throwMat);
  _throwChangedMesh = def.throwChangedMesh;
  _particle_Throw = def.particle_Throw;
  _effectParent = def.effectParent;
  _expPanel = def.expPanel;
  _coinParent = def.coinParent;
  _stackedCoin_KeyPrefab = std::move(def.stackedCoin_KeyPrefab);
  _miningEffect = def.miningEffect;
  _breakFragments = std::move(def.breakFragments);
  _moneyBag = def.moneyBag;
  _moneyGameMat = std::move(def.moneyGameMat);
  _energy = def.energy;
}

void EnemyUnit::SetMovableFragments(std::vector<engine::Ref<engine::Rigidbody>> fragments) {
  // Init_Slice compares only sizes, so a new list of the same length would keep the rest poses
  // captured for the old one. Set the list before the first Init.
  _movableFragments = std::move(fragments);
  // Room for the rest poses now, while the template is built, so the first Init of a pooled
  // clone allocates nothing.
  _fragmentPos.reserve(_movableFragments.size());
  _fragmentRot.reserve(_movableFragments.size());
  _fragmentScale.reserve(_movableFragments.size());
}
void EnemyUnit::SetFixedFragments(std::vector<engine::Ref<engine::Rigidbody>> fragments) {
  _fixedFragments = std::move(fragments);
  // Only scales are captured for fixed fragments, so this is the one list that needs room.
  _fixedFragmentScale.reserve(_fixedFragments.size());
}
void EnemyUnit::SetModel(engine::GameObject* model) { _model = model; }
void EnemyUnit::SetRagdoll(engine::GameObject* ragdoll) { _ragdoll = ragdoll; }
void EnemyUnit::SetParticleSlice(engine::GameObject* particle) { _particle_Slice = particle; }
void EnemyUnit::SetThrowRigid(engine::Rigidbody* rigid) { _throwRigid = rigid; }
void EnemyUnit::SetThrowCol(engine::Collider* collider) { _throwCol = collider; }
void EnemyUnit::SetThrowMat(std::shared_ptr<engine::Material> material) { _throwMat = std::move(material); }
void EnemyUnit::SetThrowChangedMesh(engine::Renderer* mesh) { _throwChangedMesh = mesh; }
void EnemyUnit::SetParticleThrow(engine::GameObject* particle) { _particle_Throw = particle; }
void EnemyUnit::SetEffectParent(engine::Transform* parent) { _effectParent = parent; }
void EnemyUnit::SetExpPanel(ExpPanel* panel) { _expPanel = panel; }
void EnemyUnit::SetStackedCoinKeyPrefab(engine::TemplateRef keyPrefab) {
  _stackedCoin_KeyPrefab = std::move(keyPrefab);
}
void EnemyUnit::SetMoneyBag(engine::GameObject* moneyBag) { _moneyBag = moneyBag; }
void EnemyUnit::SetCoinParent(engine::Transform* parent) { _coinParent = parent; }
void EnemyUnit::SetMoneyGameMat(std::shared_ptr<engine::Material> material) {
  _moneyGameMat = std::move(material);
}
void EnemyUnit::SetBreakFragments(std::vector<engine::Ref<engine::Transform>> fragments) {
  _breakFragments = std::move(fragments);
}
void EnemyUnit::SetMiningEffect(engine::GameObject* effect) { _miningEffect = effect; }
void EnemyUnit::SetEnergy(MiningEnergy* energy) { _energy = energy; }

}  // namespace Tessellon::Common
