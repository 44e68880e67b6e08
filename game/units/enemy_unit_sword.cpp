// The enemy's deaths of the sword and weapon modes: sliced into falling pieces, or thrown into
// the air and shrunk away after landing.
#include <cmath>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "game/units/enemy_unit.h"

namespace Tessellon::Common {

using engine::Vector3;

// The routine empties _co_Slicing as its last step, so the stored handle stands for a slice still
// playing.
void EnemyUnit::Attacked_Slice() { StoreIfRunning(_co_Slicing, StartCoroutine(Co_Attacked_Slice())); }

// The model is swapped for the ragdoll at once, the movable pieces are freed after a first wait,
// and all pieces shrink after a second. Waits and shrinking use unscaled time, so a slowed game
// clock does not stretch them.
engine::Routine EnemyUnit::Co_Attacked_Slice() {
  if (engine::GameObject* model = _model.Get(); model != nullptr) {
    model->SetActive(false);
  } else {
    Warn("Co_Attacked_Slice", Part::Model);
  }
  if (engine::GameObject* ragdoll = _ragdoll.Get(); ragdoll != nullptr) ragdoll->SetActive(true);
  TakeOutEffect("Co_Attacked_Slice", _particle_Slice, Part::ParticleSlice);
  HideLevelPanel();

  co_await WaitUnscaled(FALL_DELAY_AFTER_SLICE);

  for (const auto& fragment : _movableFragments) {
    engine::Rigidbody* body = fragment.Get();
    if (body == nullptr) continue;
    const Vector3 p = engine::Random::InsideUnitSphere();
    const float f = engine::Random::Range(3.0f, 4.0f);
    // The constraints come off before the impulse, since a frozen body would not move.
    body->SetConstraints(engine::RigidbodyConstraints::None);
    body->AddForce(Vector3(p.x * f, std::abs(p.y) * f, p.z * f), engine::ForceMode::Impulse);
  }

  co_await WaitUnscaled(DISAPEAR_DELAY_AFTER_SLICE);

  float timer = 0.0f;
  while (timer < SLICED_FRAGMENT_DISAPEAR_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    // The clamp matters on the last frame, when the timer overshoots. At 1.02 of the duration s is
    // 1 and the scale 0, where an unclamped value would give -0.02 and turn the piece inside out.
    const float s = engine::Clamp01(timer / SLICED_FRAGMENT_DISAPEAR_TIME);
    const Vector3 scale = (1.0f - s) * engine::VECTOR3_ONE;
    for (const auto& fragment : _movableFragments) {
      if (engine::Rigidbody* body = fragment.Get(); body != nullptr) body->GetTransform()->SetLocalScale(scale);
    }
    for (const auto& fragment : _fixedFragments) {
      if (engine::Rigidbody* body = fragment.Get(); body != nullptr) body->GetTransform()->SetLocalScale(scale);
    }
    co_await engine::NextFrame{};
  }
  _co_Slicing = {};
}

void EnemyUnit::Attack_Throw() {
  FireUnlessInState("Attack_Throw", "ThrowAway", "Die");
  TakeOutEffect("Attack_Throw", _particle_Throw, Part::ParticleThrow);
  HideLevelPanel();
  const Vector3 p = engine::Random::InsideUnitSphere();
  const float f = engine::Random::Range(20.0f, 30.0f);
  // Sideways parts are cut to 0.3. A point (0.5, -0.8, 0.2) with f = 25 gives (3.75, 20, 1.5).
  ThrowBody("Attack_Throw", Vector3(p.x * 0.3f * f, std::abs(p.y) * f, p.z * 0.3f * f));  // mostly upwards
  PutOnThrowMat("Attack_Throw");
  StoreIfRunning(_co_Throw, StartCoroutine(Co_Disappear_Throw()));
}

// Shared by Attack_Throw and the boss death of the money mode. The initial wait lets the body
// rise, as a body still near the ground would pass the height test below at once.
engine::Routine EnemyUnit::Co_Disappear_Throw() {
  co_await WaitUnscaled(THROW_WAIT_TIME);

  // Keep the size while the body is still high in the air.
  for (;;) {
    const engine::Rigidbody* body = _throwRigid.Get();
    if (body == nullptr || body->GetTransform()->Position().y <= 0.5f) break;
    co_await engine::NextFrame{};
  }
  engine::Rigidbody* body = _throwRigid.Get();
  if (body == nullptr) {
    _co_Throw = {};
    co_return;
  }
  // The shrink holds on to this one body, because the start scale was read from it. Resolving the
  // reference each frame also notices when the body disappears during a wait.
  const engine::Ref<engine::Rigidbody> bodyRef(body);
  const Vector3 start = body->GetTransform()->LocalScale();
  float timer = 0.0f;
  while (timer < THROW_DISAPPEAR_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    if (engine::Rigidbody* current = bodyRef.Get(); current != nullptr) {
      current->GetTransform()->SetLocalScale(start * (1.0f - engine::Clamp01(timer / THROW_DISAPPEAR_TIME)));
    }
    co_await engine::NextFrame{};
  }
  // Ends on exactly zero, also for a zero THROW_DISAPPEAR_TIME, where the loop does not run.
  if (engine::Rigidbody* current = bodyRef.Get(); current != nullptr) {
    current->GetTransform()->SetLocalScale(engine::VECTOR3_ZERO);
  }
  _co_Throw = {};
}

}  // namespace Tessellon::Common
