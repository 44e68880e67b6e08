// The hero's life over a level: per-mode set-up, the panel that follows it, turns and slides,
// level-ups, death, the failed-drill tint and the reset for the next level. The coin stack of
// the money mode lives in player_unit_coins.cpp.
#include "game/units/player_unit.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "engine/animation/animator.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/transform.h"
#include "game/presentation/audio_helper.h"
#include "game/board/board.h"
#include "game/presentation/directing_manager.h"
#include "game/game_manager.h"
#include "game/presentation/level_panel.h"
#include "game/modes/money/money_game_pool.h"
#include "game/presentation/shaking_option.h"
#include "game/modes/money/stacked_coin.h"

namespace Tessellon::Common {

namespace {

// One bit per reference that can be missing, so each is reported once per hero.
enum MissingBit : std::uint32_t {
  // The values must stay distinct powers of two, since _reported gathers them in one word; two
  // fields sharing a bit would let the first warning silence the second. Bits 0 to 23 are taken,
  // which leaves eight of the 32.
  MISSING_ANIMATOR = 1u << 0,
  MISSING_PANEL = 1u << 1,
  MISSING_MODEL_RIGID = 1u << 2,
  MISSING_CAMERA = 1u << 3,
  MISSING_TRAIL = 1u << 4,
  MISSING_MODEL_COL = 1u << 5,
  MISSING_BOARD = 1u << 6,
  MISSING_DIRECTOR = 1u << 7,
  MISSING_BASE_MESH = 1u << 8,
  MISSING_SABREL = 1u << 9,
  MISSING_MONEY_BAG = 1u << 10,
  MISSING_WEAPON_MODEL = 1u << 11,
  MISSING_WEAPON_ANIMATOR = 1u << 12,
  MISSING_DRILL_MODEL = 1u << 13,
  MISSING_DRILL_RAGDOLL = 1u << 14,
  MISSING_DRILL_HEAD = 1u << 15,
  MISSING_DRILL_ANIMATOR = 1u << 16,
  MISSING_BEING_RED = 1u << 17,
  MISSING_FRAGMENT = 1u << 18,
  MISSING_OFF_MONEY = 1u << 19,
  MISSING_OFF_WEAPON = 1u << 20,
  MISSING_OFF_MINING = 1u << 21,
  MISSING_COIN_POOL = 1u << 22,
  MISSING_COIN = 1u << 23,
};

// Offset of the level panel from the model body.
constexpr engine::Vector3 PANEL_OFFSET{0.0f, 0.56f, 0.5f};
// Distance of one drill creep into a boss stone.
constexpr float MINING_STEP_DISTANCE = 0.1f;
// Backward push of the body at death.
constexpr float DEATH_PUSH = 10.0f;
// Bounds of the random factor for drill parts and coins flung at death. Points of the unit sphere
// are no longer than one, so no impulse exceeds the upper bound.
constexpr float FLING_FORCE_MIN = 15.0f;
constexpr float FLING_FORCE_MAX = 20.0f;
constexpr float SLASH_VOLUME = 0.5f;
constexpr float SLASH_PITCH = 1.8f;
// Room for a full coin stack and then some, so stacking does not grow the list mid-slide.
constexpr std::size_t STACK_CAPACITY = 64;

// A random point in the unit sphere scaled by a random force, thrown upwards.
engine::Vector3 RandomFlingImpulse() {
  // The vertical part loses its sign, so nothing is thrown into the floor, and the length stays
  // the same. A point (0.3, -0.6, 0.2) with f = 18 gives (5.4, 10.8, 3.6).
  const engine::Vector3 p = engine::Random::InsideUnitSphere();
  const float f = engine::Random::Range(FLING_FORCE_MIN, FLING_FORCE_MAX);
  return {p.x * f, std::fabs(p.y) * f, p.z * f};
}

// The constraints must go first: a body still frozen would not respond to the impulse. Release
// freezes the drill parts again with FreezeAll.
void Fling(engine::Rigidbody& body) {
  body.SetConstraints(engine::RigidbodyConstraints::None);
  body.AddForce(RandomFlingImpulse(), engine::ForceMode::Impulse);
}

const char* ObjectName(const engine::Component& component) {
  return component.GetGameObject()->Name().c_str();
}

}  // namespace

// The switch has no default, so a compiler can point out a mode that was added without a format.
// None yields an empty view, which formats to an empty level text.
std::string_view PlayerUnit::LevelFormat(GameMode mode) {
  switch (mode) {
    case GameMode::Sabrel:
    case GameMode::Weapon:
      return LEVEL_FORMAT;
    case GameMode::Money:
      return MONEY_LEVEL_FORMAT;
    case GameMode::Mining:
      return MINING_LEVEL_FORMAT;
    case GameMode::None:
      break;
  }
  return {};
}

// Passes the presence test through and, on the first miss, logs and sets the bit. Nothing here
// clears the bit again, so the warning names the method that met the gap first and later ones stay
// silent. Without it, a missing camera would log from Update on every frame.
bool PlayerUnit::HasRef(bool present, std::uint32_t bit, const char* method, const char* field) {
  if (present) return true;
  if ((_reported & bit) == 0) {
    _reported |= bit;
    engine::Debug::LogWarning(
        fmt::format("[PlayerUnit - {}] {} is not set on '{}'", method, field, ObjectName(*this)));
  }
  return false;
}

// The whole list shares one bit: three missing entries give one warning, and the entries that
// exist are still switched. An empty list does nothing and reports nothing.
void PlayerUnit::SetActiveAll(const std::vector<engine::Ref<engine::GameObject>>& objects,
                              bool active, std::uint32_t bit, const char* method,
                              const char* field) {
  for (const auto& ref : objects) {
    if (engine::GameObject* go = ref.Get(); HasRef(go != nullptr, bit, method, field)) {
      go->SetActive(active);
    }
  }
}

// Returns null when the body is missing and reports nothing itself; the callers decide whether
// that deserves a warning.
engine::Transform* PlayerUnit::ModelBody() const {
  engine::Rigidbody* body = _modelRigid.Get();
  return body != nullptr ? body->GetTransform() : nullptr;
}

// --- Init -------------------------------------------------------------------------------------

void PlayerUnit::Init(Cell* cell) {
  // The mode is read once so that the steps below agree on it. Init_Common has to come first,
  // because Init_UI prints the _level it resets to 1.
  const GameMode mode = GameManager::CurrentMode();
  Init_Common(cell);
  Init_UI(mode);
  Init_Model(mode);
  Init_Unique(mode);
}

void PlayerUnit::Init_Common(Cell* cell) {
  _expectedLevel = 1;
  _level = 1;
  _cell = cell;
  if (engine::Transform* body = ModelBody(); HasRef(body != nullptr, MISSING_MODEL_RIGID, "Init",
                                                    "_modelRigid")) {
    // Release puts this pose back. It is recorded anew on each Init, so the hero must have been
    // released after a death; otherwise the fallen pose would become the rest pose.
    _originalModelRot = body->LocalRotation();
    _originalModelPos = body->LocalPosition();
  }
}

void PlayerUnit::Init_UI(GameMode mode) {
  LevelPanel* panel = _levelPanel.Get();
  if (!HasRef(panel != nullptr, MISSING_PANEL, "Init_UI", "_levelPanel")) return;
  fmt::memory_buffer text;
  // The format is chosen at run time, so fmt checks it here and not at compile time; each mode's
  // format has to accept one integer. The buffer carries no terminating zero, hence the view built
  // from data and size.
  fmt::format_to(std::back_inserter(text), fmt::runtime(LevelFormat(mode)), _level);
  panel->RefreshLevelText(std::string_view(text.data(), text.size()));
}

void PlayerUnit::Init_Model(GameMode mode) {
  // Switches a single object and reports a missing one under its field's name. The lists go
  // through SetActiveAll instead.
  const auto show = [this](const engine::Ref<engine::GameObject>& ref, bool active,
                           std::uint32_t bit, const char* field) {
    if (engine::GameObject* go = ref.Get(); HasRef(go != nullptr, bit, "Init_Model", field)) {
      go->SetActive(active);
    }
  };
  switch (mode) {
    case GameMode::Sabrel:
      show(_sabrelGO, true, MISSING_SABREL, "_sabrelGO");
      show(_moneyBagGO, false, MISSING_MONEY_BAG, "_moneyBagGO");
      // Release does not switch the Weapon mode's objects back, so this case does: the hidden
      // models return and the weapon model goes away.
      SetActiveAll(_offModelsForWeaponGame, true, MISSING_OFF_WEAPON, "Init_Model",
                   "_offModelsForWeaponGame");
      show(_weaponModel, false, MISSING_WEAPON_MODEL, "_weaponModel");
      break;
    // Release reverses these switches when the level ends in Money mode: the sword and the hidden
    // models return and the bag goes.
    case GameMode::Money:
      show(_sabrelGO, false, MISSING_SABREL, "_sabrelGO");
      show(_moneyBagGO, true, MISSING_MONEY_BAG, "_moneyBagGO");
      SetActiveAll(_offModelsForMoneyGame, false, MISSING_OFF_MONEY, "Init_Model",
                   "_offModelsForMoneyGame");
      if (engine::Renderer* mesh = _baseMesh.Get();
          HasRef(mesh != nullptr, MISSING_BASE_MESH, "Init_Model", "_baseMesh")) {
        mesh->SetColor(_baseMeshColor);
      }
      break;
    case GameMode::Weapon:
      SetActiveAll(_offModelsForWeaponGame, false, MISSING_OFF_WEAPON, "Init_Model",
                   "_offModelsForWeaponGame");
      show(_weaponModel, true, MISSING_WEAPON_MODEL, "_weaponModel");
      break;
    case GameMode::Mining:
      SetActiveAll(_offModelsForMiningGame, false, MISSING_OFF_MINING, "Init_Model",
                   "_offModelsForMiningGame");
      // Only the intact drill is shown here. Its ragdoll stays as it is until Death swaps the two.
      show(_drillModel, true, MISSING_DRILL_MODEL, "_drillModel");
      break;
    case GameMode::None:
      break;
  }
}

void PlayerUnit::Init_Unique(GameMode mode) {
  if (mode == GameMode::Mining) {
    // Rest poses of the drill parts are taken once per run, before anything has flung them.
    if (_originalFragmentLocalPos.has_value()) return;
    // The early return above guards the whole block, so the drill head's pose and the mesh colours
    // are also taken just once. The part lists must therefore be wired before the first Init in
    // Mining mode.
    _originalFragmentLocalPos.emplace();
    _originalFragmentLocalRot.emplace();
    _originalFragmentLocalPos->reserve(_flyAwayFragments.size());
    _originalFragmentLocalRot->reserve(_flyAwayFragments.size());
    for (const auto& ref : _flyAwayFragments) {
      engine::Rigidbody* fragment = ref.Get();
      // Called only for its warning; the result is not needed, as the fallbacks below handle the
      // missing part.
      HasRef(fragment != nullptr, MISSING_FRAGMENT, "Init_Unique", "_flyAwayFragments");
      // A missing entry keeps its slot so indices still match the fragment list.
      _originalFragmentLocalPos->push_back(fragment != nullptr
                                               ? fragment->GetTransform()->LocalPosition()
                                               : engine::VECTOR3_ZERO);
      _originalFragmentLocalRot->push_back(fragment != nullptr
                                               ? fragment->GetTransform()->LocalRotation()
                                               : engine::QuaternionIdentity());
    }
    if (engine::Rigidbody* head = _drillHead.Get();
        HasRef(head != nullptr, MISSING_DRILL_HEAD, "Init_Unique", "_drillHead")) {
      _drillHeadOriginalLocalPos = head->GetTransform()->LocalPosition();
      _drillHeadOriginalLocalRot = head->GetTransform()->LocalRotation();
    }
    if (!_beingRedOriginColor.has_value()) _beingRedOriginColor.emplace();
    // Entry i belongs to mesh i, so a missing mesh still takes a slot, filled with white. Release
    // writes the colours back by the same index. They are read here before CoMiningFail can tint
    // anything.
    if (_beingRedOriginColor->size() != _beingRedMesh.size()) {
      _beingRedOriginColor->clear();
      for (const auto& ref : _beingRedMesh) {
        engine::MeshRenderer* mesh = ref.Get();
        HasRef(mesh != nullptr, MISSING_BEING_RED, "Init_Unique", "_beingRedMesh");
        _beingRedOriginColor->push_back(mesh != nullptr ? mesh->Material()->Color()
                                                        : engine::Color::WHITE);
      }
    }
  } else if (mode == GameMode::Money) {
    // Clearing only drops references; handing the coins back to the pool is the job of Release,
    // which has to come first. The vector keeps its capacity, so the reserve costs nothing on
    // later levels.
    _stackedCoins.clear();
    _stackedCoins.reserve(STACK_CAPACITY);
  }
}

// --- Per frame --------------------------------------------------------------------------------

void PlayerUnit::Update() {
  engine::Transform* body = ModelBody();
  LevelPanel* panel = _levelPanel.Get();
  // The panel is looked at only when the body exists, so with both missing the first warning is
  // about the body alone.
  if (!HasRef(body != nullptr, MISSING_MODEL_RIGID, "Update", "_modelRigid") ||
      !HasRef(panel != nullptr, MISSING_PANEL, "Update", "_levelPanel")) {
    return;
  }
  // Without a camera the pitch stays zero: the panel still follows the hero, just untilted.
  float pitch = 0.0f;
  if (engine::Camera* camera = _mainCamera.Get();
      HasRef(camera != nullptr, MISSING_CAMERA, "Update", "_mainCamera")) {
    pitch = camera->GetTransform()->EulerAngles().x;
  }
  // The panel follows the model body and not the hero's root, so it moves along when the body is
  // lifted or pushed. The offset is added in world space and does not turn with the hero: a body
  // at (2, 0, 3) puts the panel at (2, 0.56, 3.5). Only the camera's pitch is copied, so a pitch
  // of 40 tilts the panel 40 degrees about the x axis.
  panel->UpdatePlayerPanel(body->Position() + PANEL_OFFSET,
                           engine::AngleAxis(pitch, engine::VECTOR3_RIGHT));
}

// --- Levels -----------------------------------------------------------------------------------

void PlayerUnit::LevelUp(int change) {
  // A change of zero counts as one level, so level 5 becomes 6. A negative change passes through
  // and lowers the level.
  if (change == 0) change = 1;
  _level += change;
  if (Board* board = _board.Get(); HasRef(board != nullptr, MISSING_BOARD, "LevelUp", "_board")) {
    board->RefreshBossEnemyPanel();
  }
  // The start of the count is worked back from the new level: 5 raised by 2 is 7, and the panel
  // runs from 7 - 2 = 5 to 7.
  DisplayLevelUpLerp(_level - change, _level);
}

// The format follows the mode at the time of the call, the same choice Init_UI makes, so the text
// keeps its shape while the number runs.
void PlayerUnit::DisplayLevelUpLerp(int sour, int dest) {
  LevelPanel* panel = _levelPanel.Get();
  if (!HasRef(panel != nullptr, MISSING_PANEL, "DisplayLevelUpLerp", "_levelPanel")) return;
  panel->LevelUpLerp(LevelFormat(GameManager::CurrentMode()), sour, dest);
}

// --- Moves ------------------------------------------------------------------------------------

void PlayerUnit::TriggerUnlessInState(std::string_view name, const char* method) {
  // The name serves both as state and as trigger, so the animator needs the two under the same
  // name, with the state on layer 0. Skipping the trigger when the state already plays keeps it
  // from staying pending and firing later.
  engine::Animator* animator = _animator.Get();
  if (!HasRef(animator != nullptr, MISSING_ANIMATOR, method, "_animator")) return;
  if (!animator->GetCurrentAnimatorStateInfo(0).IsName(name)) animator->SetTrigger(name);
}

void PlayerUnit::MoveAttack(engine::Vector3 dest, Action doneCallback) {
  // Starts the slide and returns at once; arrival is told only through doneCallback. The trail
  // switched on here stays on until Release.
  TriggerUnlessInState("Attack", "MoveAttack");
  if (engine::TrailRenderer* trail = _trailRenderer.Get();
      HasRef(trail != nullptr, MISSING_TRAIL, "MoveAttack", "_trailRenderer") &&
      !trail->Enabled()) {
    trail->SetEnabled(true);
  }
  static constexpr AudioHelper::AudioName SLASHES[] = {AudioHelper::AudioName::Player_Slash_1,
                                                       AudioHelper::AudioName::Player_Slash_2,
                                                       AudioHelper::AudioName::Player_Slash_3};
  // The integer range must exclude its upper bound: 0, 1 and 2 are the valid indices of SLASHES.
  const int slash = engine::Random::Range(0, 3);
  (void)AudioHelper::PlaySFX(SLASHES[static_cast<std::size_t>(slash)], SLASH_VOLUME, SLASH_PITCH);
  StartCoroutine(CoMove(dest, std::move(doneCallback)));
}

engine::Routine PlayerUnit::CoMove(engine::Vector3 dest, Action doneCallback) {
  const float speed = GameManager::CurrentMode() == GameMode::Mining ? PLAYER_MOVE_SPEED_MINING
                                                                     : PLAYER_MOVE_SPEED;
  engine::Transform* self = GetTransform();
  const engine::Vector3 initialDir = engine::Normalized(dest - self->Position());
  // A move onto the current position has no direction to flip: it ends at once.
  if (initialDir != engine::VECTOR3_ZERO) {
    engine::Vector3 currentDir = initialDir;
    while (engine::VectorsEqual(currentDir, initialDir)) {
      self = GetTransform();
      // Scaled time is used here, unlike in CoRotate, so the slide slows down with the game clock.
      self->SetPosition(self->Position() + initialDir * speed * engine::Time::DeltaTime());
      currentDir = engine::Normalized(dest - self->Position());
      co_await engine::NextFrame{};
    }
  }
  // The slide has reached or passed dest: stand exactly on it.
  GetTransform()->SetPosition(dest);
  // Called last, so the callback already finds the hero exactly on dest and may start the next
  // move from there. An empty callback is allowed.
  if (doneCallback) doneCallback();
}

void PlayerUnit::Turn(engine::Quaternion dest, Action doneCallback) {
  StartCoroutine(CoRotate(dest, std::move(doneCallback)));
}

// Every step interpolates from the rotation stored at the start and not from the current one,
// which keeps the turning speed even. Unscaled time lets the turn take ROTATE_TIME whatever the
// game's time scale.
engine::Routine PlayerUnit::CoRotate(engine::Quaternion dest, Action doneCallback) {
  float timer = 0.0f;
  const engine::Quaternion start = GetTransform()->Rotation();
  while (timer < ROTATE_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    GetTransform()->SetRotation(engine::Slerp(start, dest, timer / ROTATE_TIME));
    co_await engine::NextFrame{};
  }
  // The last step can carry the timer beyond ROTATE_TIME, so the exact target is set once more
  // before the callback runs.
  GetTransform()->SetRotation(dest);
  if (doneCallback) doneCallback();
}

void PlayerUnit::MoveMiningStep() {
  engine::Transform* self = GetTransform();
  // Moves at once, without a routine or callback. Forward has length one, so ten calls advance the
  // hero by one unit.
  self->SetPosition(self->Position() + self->Forward() * MINING_STEP_DISTANCE);
}

// --- Death and failure ------------------------------------------------------------------------

void PlayerUnit::Death() {
  if (engine::Animator* animator = _animator.Get();
      HasRef(animator != nullptr, MISSING_ANIMATOR, "Death", "_animator")) {
    // An Idle trigger still pending could pull the animator out of the death animation, so it is
    // withdrawn first.
    animator->ResetTrigger("Idle");
    animator->SetTrigger("Die");
  }
  if (DirectingManager* director = DirectingManager::Instance();
      HasRef(director != nullptr, MISSING_DIRECTOR, "Death", "DirectingManager")) {
    director->ShakeCamera(ShakingOption::Max);
  }
  if (engine::Collider* collider = _modelCol.Get();
      HasRef(collider != nullptr, MISSING_MODEL_COL, "Death", "_modelCol")) {
    // The model's collider is on only from death to Release, while the body is free to move.
    collider->SetEnabled(true);
  }
  if (engine::Rigidbody* body = _modelRigid.Get();
      HasRef(body != nullptr, MISSING_MODEL_RIGID, "Death", "_modelRigid")) {
    body->SetConstraints(engine::RigidbodyConstraints::None);
    // The push goes against the facing of the hero's root: facing (0, 0, 1) gives (0, 0, -10). The
    // constraints had to be lifted first for it to have an effect.
    body->AddForce(-DEATH_PUSH * GetTransform()->Forward(), engine::ForceMode::Impulse);
  }

  switch (GameManager::CurrentMode()) {
    case GameMode::Mining: {
      if (engine::GameObject* drill = _drillModel.Get();
          HasRef(drill != nullptr, MISSING_DRILL_MODEL, "Death", "_drillModel")) {
        drill->SetActive(false);
      }
      if (engine::GameObject* ragdoll = _drillRagdoll.Get();
          HasRef(ragdoll != nullptr, MISSING_DRILL_RAGDOLL, "Death", "_drillRagdoll")) {
        // The ragdoll is switched on before the loop below, so any flung part that belongs to it
        // is already active when its impulse arrives.
        ragdoll->SetActive(true);
      }
      for (const auto& ref : _flyAwayFragments) {
        if (engine::Rigidbody* fragment = ref.Get();
            HasRef(fragment != nullptr, MISSING_FRAGMENT, "Death", "_flyAwayFragments")) {
          Fling(*fragment);
        }
      }
      if (engine::Rigidbody* head = _drillHead.Get();
          HasRef(head != nullptr, MISSING_DRILL_HEAD, "Death", "_drillHead")) {
        Fling(*head);
      }
      break;
    }
    case GameMode::Weapon:
      if (engine::Animator* weapon = _weaponAnimator.Get();
          HasRef(weapon != nullptr, MISSING_WEAPON_ANIMATOR, "Death", "_weaponAnimator")) {
        // With the animator off the weapon stops in its current pose; Release turns it on again.
        weapon->SetEnabled(false);
      }
      break;
    case GameMode::Money:
      for (const auto& ref : _stackedCoins) {
        if (StackedCoin* coin = ref.Get();
            HasRef(coin != nullptr, MISSING_COIN, "Death", "_stackedCoins")) {
          // Without a delay and a target the coins just scatter, unlike the boss's coins, which
          // are sent to the hero. They stay listed in _stackedCoins so that Release can still
          // return them to the pool.
          coin->FarAway(RandomFlingImpulse());
        }
      }
      break;
    case GameMode::Sabrel:
    case GameMode::None:
      break;
  }
}

void PlayerUnit::MiningFailDirecting(Action callback) {
  StartCoroutine(CoMiningFail(std::move(callback)));
}

engine::Routine PlayerUnit::CoMiningFail(Action callback) {
  // White is the fallback when the first mesh is missing; any other meshes in the list then fade
  // from white.
  engine::Color origin = engine::Color::WHITE;
  engine::MeshRenderer* first = _beingRedMesh.empty() ? nullptr : _beingRedMesh.front().Get();
  // Without meshes the tint has nothing to show, but the caller still waits the full time.
  if (HasRef(first != nullptr, MISSING_BEING_RED, "MiningFailDirecting", "_beingRedMesh")) {
    // One colour serves as the start for all meshes, so they turn red in step. The separate colour
    // of each mesh comes back in Release from _beingRedOriginColor.
    origin = first->Material()->Color();
  }
  float timer = 0.0f;
  while (timer < MINING_FAIL_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    // The blend follows the elapsed share of MINING_FAIL_TIME: halfway through, the colour lies
    // midway between origin and red.
    const engine::Color color = engine::Color::Lerp(origin, engine::Color::RED,
                                                    timer / MINING_FAIL_TIME);
    for (const auto& ref : _beingRedMesh) {
      if (engine::MeshRenderer* mesh = ref.Get()) mesh->SetColor(color);
    }
    co_await engine::NextFrame{};
  }
  // The tint is removed before the callback, so whatever it starts does not see red meshes.
  for (const auto& ref : _beingRedMesh) {
    if (engine::MeshRenderer* mesh = ref.Get()) mesh->SetColor(origin);
  }
  if (callback) callback();
}

// --- Animation triggers -----------------------------------------------------------------------

void PlayerUnit::Ani_Win() {
  if (engine::Animator* animator = _animator.Get();
      HasRef(animator != nullptr, MISSING_ANIMATOR, "Ani_Win", "_animator")) {
    // A leftover Idle trigger could end the win animation early, just as it could in Death.
    animator->ResetTrigger("Idle");
    animator->SetTrigger("Win");
  }
}

void PlayerUnit::Ani_Idle() {
  if (engine::Animator* animator = _animator.Get();
      HasRef(animator != nullptr, MISSING_ANIMATOR, "Ani_Idle", "_animator")) {
    // Sets the trigger without looking at the current state, unlike Release, which goes through
    // TriggerUnlessInState.
    animator->SetTrigger("Idle");
  }
}

void PlayerUnit::Ani_MissingEnemy() {
  if (engine::Animator* animator = _animator.Get();
      HasRef(animator != nullptr, MISSING_ANIMATOR, "Ani_MissingEnemy", "_animator")) {
    animator->SetTrigger("Missing");
  }
}

void PlayerUnit::Entry_Charge() {
  if (engine::Animator* animator = _animator.Get();
      HasRef(animator != nullptr, MISSING_ANIMATOR, "Entry_Charge", "_animator")) {
    animator->SetTrigger("Charge");
  }
}

void PlayerUnit::Ani_DrillIdle() {
  if (engine::Animator* drill = _drillAnimator.Get();
      HasRef(drill != nullptr, MISSING_DRILL_ANIMATOR, "Ani_DrillIdle", "_drillAnimator")) {
    // The two drill triggers exclude each other: each method withdraws the other's before setting
    // its own, so after quick successive calls the last one wins.
    drill->ResetTrigger("Attack");
    drill->SetTrigger("Idle");
  }
}

void PlayerUnit::Ani_DrillVibrate() {
  if (engine::Animator* drill = _drillAnimator.Get();
      HasRef(drill != nullptr, MISSING_DRILL_ANIMATOR, "Ani_DrillVibrate", "_drillAnimator")) {
    // The vibration is the drill animator's Attack state; a pending Idle would cut it short.
    drill->ResetTrigger("Idle");
    drill->SetTrigger("Attack");
  }
}

// --- Release ----------------------------------------------------------------------------------

void PlayerUnit::Release() {
  // The hero's part of the reset is the same for every mode, while the switch below undoes what
  // the mode added. CurrentMode must therefore still be the mode that was played, or the wrong
  // case would run and the played mode's changes would remain.
  TriggerUnlessInState("Idle", "Release");
  if (engine::TrailRenderer* trail = _trailRenderer.Get();
      HasRef(trail != nullptr, MISSING_TRAIL, "Release", "_trailRenderer")) {
    trail->SetEnabled(false);
  }
  if (engine::Collider* collider = _modelCol.Get();
      HasRef(collider != nullptr, MISSING_MODEL_COL, "Release", "_modelCol")) {
    // Back to the state before Death, which is the place where this collider gets switched on.
    collider->SetEnabled(false);
  }
  if (engine::Rigidbody* body = _modelRigid.Get();
      HasRef(body != nullptr, MISSING_MODEL_RIGID, "Release", "_modelRigid")) {
    // Frozen first, so the body follows the pose set on its transform.
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    body->GetTransform()->SetLocalRotation(_originalModelRot);
    body->GetTransform()->SetLocalPosition(_originalModelPos);
  }

  switch (GameManager::CurrentMode()) {
    case GameMode::Mining: {
      SetActiveAll(_offModelsForMiningGame, true, MISSING_OFF_MINING, "Release",
                   "_offModelsForMiningGame");
      if (engine::GameObject* drill = _drillModel.Get();
          HasRef(drill != nullptr, MISSING_DRILL_MODEL, "Release", "_drillModel")) {
        drill->SetActive(false);
      }
      if (engine::Rigidbody* head = _drillHead.Get();
          HasRef(head != nullptr, MISSING_DRILL_HEAD, "Release", "_drillHead")) {
        head->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        // The stored pose is written without a check, so Init must have run in Mining mode before;
        // the fragments below test their optionals instead.
        head->GetTransform()->SetLocalPosition(_drillHeadOriginalLocalPos);
        head->GetTransform()->SetLocalRotation(_drillHeadOriginalLocalRot);
      }
      if (_originalFragmentLocalPos.has_value() && _originalFragmentLocalRot.has_value()) {
        const std::size_t count = _originalFragmentLocalPos->size();
        // Both bounds are needed because the fragment list can be replaced after the poses were
        // taken; the shorter one decides. Missing fragments are skipped without a warning, yet
        // their slots keep the indices aligned.
        for (std::size_t i = 0; i < count && i < _flyAwayFragments.size(); ++i) {
          engine::Rigidbody* fragment = _flyAwayFragments[i].Get();
          if (fragment == nullptr) continue;
          fragment->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
          fragment->GetTransform()->SetLocalPosition((*_originalFragmentLocalPos)[i]);
          fragment->GetTransform()->SetLocalRotation((*_originalFragmentLocalRot)[i]);
        }
      }
      if (_beingRedOriginColor.has_value()) {
        for (std::size_t i = 0; i < _beingRedMesh.size() && i < _beingRedOriginColor->size();
             ++i) {
          // This also clears a tint left behind when the failure routine did not run to its end.
          if (engine::MeshRenderer* mesh = _beingRedMesh[i].Get()) {
            mesh->SetColor((*_beingRedOriginColor)[i]);
          }
        }
      }
      if (engine::GameObject* ragdoll = _drillRagdoll.Get();
          HasRef(ragdoll != nullptr, MISSING_DRILL_RAGDOLL, "Release", "_drillRagdoll")) {
        // The ragdoll is hidden only after the head and the fragments are back in their rest
        // poses, ready for the next Death.
        ragdoll->SetActive(false);
      }
      break;
    }
    case GameMode::Weapon:
      if (engine::Animator* weapon = _weaponAnimator.Get();
          HasRef(weapon != nullptr, MISSING_WEAPON_ANIMATOR, "Release", "_weaponAnimator")) {
        weapon->SetEnabled(true);
      }
      break;
    case GameMode::Money: {
      if (engine::GameObject* sword = _sabrelGO.Get();
          HasRef(sword != nullptr, MISSING_SABREL, "Release", "_sabrelGO")) {
        // From here the case mirrors Init_Model for Money, in which the sword and the listed
        // models were hidden and the bag shown.
        sword->SetActive(true);
      }
      if (engine::GameObject* bag = _moneyBagGO.Get();
          HasRef(bag != nullptr, MISSING_MONEY_BAG, "Release", "_moneyBagGO")) {
        bag->SetActive(false);
      }
      SetActiveAll(_offModelsForMoneyGame, true, MISSING_OFF_MONEY, "Release",
                   "_offModelsForMoneyGame");
      if (engine::Renderer* mesh = _baseMesh.Get();
          HasRef(mesh != nullptr, MISSING_BASE_MESH, "Release", "_baseMesh")) {
        mesh->SetColor(_baseMeshColor);
      }
      MoneyGamePool* pool = MoneyGamePool::Instance();
      for (const auto& ref : _stackedCoins) {
        StackedCoin* coin = ref.Get();
        if (coin == nullptr) continue;
        // Each coin is reset before the pool takes it. Without a pool the coins are still reset
        // but not returned, and the shared bit keeps that to one warning for the whole stack.
        coin->Release();
        if (HasRef(pool != nullptr, MISSING_COIN_POOL, "Release", "MoneyGamePool")) {
          pool->ReturnObject(_coin_KeyPrefab, coin->GetGameObject());
        }
      }
      // The references must not survive the return: the pool may hand the same coins to another
      // stack, and a later Death or Release would then disturb them.
      _stackedCoins.clear();
      // The stack had lifted the hero; it stands on the floor again.
      if (engine::Transform* body = ModelBody()) body->SetLocalPosition(engine::VECTOR3_ZERO);
      break;
    }
    case GameMode::Sabrel:
    case GameMode::None:
      break;
  }
}

// --- Wiring -----------------------------------------------------------------------------------

void PlayerUnit::SetMainCamera(engine::Camera* camera) { _mainCamera = camera; }
// The setters here only store references and change nothing in the scene. Users resolve a
// reference when they need it and treat an empty one as missing.
void PlayerUnit::SetTrailRenderer(engine::TrailRenderer* trail) { _trailRenderer = trail; }
void PlayerUnit::SetCoinKeyPrefab(engine::TemplateRef coinTemplate) {
  _coin_KeyPrefab = std::move(coinTemplate);
}
// Has to be set before Init, which records this body's rest pose for Release.
void PlayerUnit::SetModelRigid(engine::Rigidbody* body) { _modelRigid = body; }
void PlayerUnit::SetModelCol(engine::Collider* collider) { _modelCol = collider; }
void PlayerUnit::SetCoinParent(engine::Transform* parent) { _coinParent = parent; }
// Replaces the whole list without touching the objects' active state. Swapping it between Init and
// Release would leave the old objects hidden, since Release shows only those in the current list.
void PlayerUnit::SetOffModelsForMoneyGame(std::vector<engine::Ref<engine::GameObject>> objects) {
  _offModelsForMoneyGame = std::move(objects);
}
void PlayerUnit::SetBaseMesh(engine::Renderer* mesh) { _baseMesh = mesh; }
void PlayerUnit::SetSabrelGO(engine::GameObject* sword) { _sabrelGO = sword; }
void PlayerUnit::SetMoneyBagGO(engine::GameObject* moneyBag) { _moneyBagGO = moneyBag; }
void PlayerUnit::SetWeaponModel(engine::GameObject* weapon) { _weaponModel = weapon; }
void PlayerUnit::SetOffModelsForWeaponGame(std::vector<engine::Ref<engine::GameObject>> objects) {
  _offModelsForWeaponGame = std::move(objects);
}
void PlayerUnit::SetWeaponAnimator(engine::Animator* animator) { _weaponAnimator = animator; }
void PlayerUnit::SetDrillModel(engine::GameObject* drill) { _drillModel = drill; }
void PlayerUnit::SetDrillRagdoll(engine::GameObject* ragdoll) { _drillRagdoll = ragdoll; }
void PlayerUnit::SetOffModelsForMiningGame(std::vector<engine::Ref<engine::GameObject>> objects) {
  _offModelsForMiningGame = std::move(objects);
}
// Rest poses are recorded once, by index, on the first Init in Mining mode. A list set after that
// would be restored to the poses of the earlier parts.
void PlayerUnit::SetFlyAwayFragments(std::vector<engine::Ref<engine::Rigidbody>> fragments) {
  _flyAwayFragments = std::move(fragments);
}
// The same order holds for the head: its pose is taken together with those of the fragments and
// not again.
void PlayerUnit::SetDrillHead(engine::Rigidbody* head) { _drillHead = head; }
void PlayerUnit::SetDrillAnimator(engine::Animator* animator) { _drillAnimator = animator; }
// The first entry also provides the start colour for CoMiningFail, so the order of the meshes
// matters.
void PlayerUnit::SetBeingRedMesh(std::vector<engine::Ref<engine::MeshRenderer>> meshes) {
  _beingRedMesh = std::move(meshes);
}

}  // namespace Tessellon::Common
