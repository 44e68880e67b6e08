// One state of a SimpleStateMachine: the key it answers to and hooks for set-up, release,
// entry, exit and update. A state asks its machine for another state with ChangeState and runs
// routines on the behaviour the machine was given.
#pragma once

#include <any>
#include <functional>
#include <utility>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace Corvantis::Util::SimpleFSM {

template <class TKey>
class SimpleState {
 public:
  using ChangeStateCallback = std::function<void(const TKey&, std::any)>;

  virtual ~SimpleState() = default;
  SimpleState(const SimpleState&) = delete;
  SimpleState& operator=(const SimpleState&) = delete;

  /// The key this state answers to.
  [[nodiscard]] virtual TKey StateKey() const = 0;

  /// Releases first, then keeps the routine owner and the machine's callback and runs Init_.
  void Init(engine::Behaviour* coroutineOwner, ChangeStateCallback onChangeState,
            const std::any& initParam) {
    Release();
    _coroutineOwner = coroutineOwner;
    _onChangeState = std::move(onChangeState);
    Init_(initParam);
  }
  /// Forgets the owner and the callback, then runs Release_.
  void Release() {
    _coroutineOwner = nullptr;
    _onChangeState = nullptr;
    Release_();
  }
  void Start(const TKey& preStateKey, const std::any& startParam) {
    Start_(preStateKey, startParam);
  }
  void Finish(const TKey& nextStateKey) { Finish_(nextStateKey); }
  void Update() { Update_(); }

 protected:
  SimpleState() = default;

  virtual void Init_(const std::any& initParam) { (void)initParam; }
  virtual void Release_() {}
  virtual void Start_(const TKey& preStateKey, const std::any& startParam) {
    (void)preStateKey;
    (void)startParam;
  }
  virtual void Finish_(const TKey& nextStateKey) { (void)nextStateKey; }
  virtual void Update_() {}

  /// Starts a routine on the machine's behaviour; none (and a logged error) without one.
  engine::RoutineHandle StartCoroutine(engine::Routine routine) {
    engine::Behaviour* owner = _coroutineOwner.Get();
    if (owner == nullptr) {
      engine::Debug::LogError(
          "[SimpleFSM.SimpleState.StartCoroutine] 코루틴을 사용할 수 있는 상태가 아닙니다.");
      return {};
    }
    return owner->StartCoroutine(std::move(routine));
  }
  void StopCoroutine(engine::RoutineHandle handle) {
    engine::Behaviour* owner = _coroutineOwner.Get();
    if (owner != nullptr && !handle.IsNone()) owner->StopCoroutine(handle);
  }
  /// Asks the machine to change to `key`; nothing when this state belongs to none.
  void ChangeState(const TKey& key, std::any param = {}) {
    if (!_onChangeState) return;
    // Called through a copy: the change may release this state, which drops the callback.
    const ChangeStateCallback callback = _onChangeState;
    callback(key, std::move(param));
  }

 private:
  engine::Ref<engine::Behaviour> _coroutineOwner;
  ChangeStateCallback _onChangeState;
};

}  // namespace Corvantis::Util::SimpleFSM
