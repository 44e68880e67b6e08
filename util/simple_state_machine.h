// A small keyed state machine for a behaviour: the owner hands it the states (which the
// machine then owns) and a behaviour to run their routines on, forwards its per-frame update,
// and states switch the machine by asking for another key.
//
//   SimpleStateMachine<Phase>::StateSet states;
//   states.emplace(Phase::Idle, std::make_unique<IdleState>());
//   states.emplace(Phase::Run, std::make_unique<RunState>());
//   _machine.Init(std::move(states), this, {});
//   _machine.ChangeState(Phase::Idle);
//
// A change asked for while a state is being set up, started or finished waits until that call
// returns, then runs in the order asked: every state's Finish and Start come whole, one after
// the other, never nested inside each other.
#pragma once

#include <any>
#include <concepts>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "util/simple_state.h"

namespace Corvantis::Util::SimpleFSM {

/// How a key is written in the machine's messages: `ToString(key)` when the key's namespace
/// has one, else its fmt text, else an enum's number.
template <class TKey>
std::string StateKeyText(const TKey& key) {
  if constexpr (requires { std::string(ToString(key)); }) {
    return std::string(ToString(key));
  } else if constexpr (fmt::is_formattable<TKey>::value) {
    return fmt::format("{}", key);
  } else if constexpr (std::is_enum_v<TKey>) {
    return fmt::format("{}", static_cast<std::underlying_type_t<TKey>>(key));
  } else {
    return "?";
  }
}

template <class TKey>
class SimpleStateMachine {
 public:
  using State = SimpleState<TKey>;
  /// The states by key, visited in key order when they are set up and released.
  using StateSet = std::map<TKey, std::unique_ptr<State>>;

  SimpleStateMachine() = default;
  /// Releases the states (their Release_ hooks run) and frees them.
  virtual ~SimpleStateMachine() { SimpleStateMachine::Release(); }
  SimpleStateMachine(const SimpleStateMachine&) = delete;
  SimpleStateMachine& operator=(const SimpleStateMachine&) = delete;

  [[nodiscard]] virtual State* CurrentState() const { return _currentState; }
  /// The current state's key, or TKey{} when there is none.
  [[nodiscard]] virtual TKey CurrentStateKey() const {
    return _currentState != nullptr ? _currentState->StateKey() : TKey{};
  }
  [[nodiscard]] bool IsInited() const { return _isInited; }

  /// Releases what the machine held, then takes `stateSet` and sets up each state with the
  /// owner, this machine's ChangeState and `initParam`. No state becomes current. Without
  /// states or without an owner it logs an error and stays released.
  virtual void Init(StateSet stateSet, engine::Behaviour* coroutineOwner,
                    const std::any& initParam = {}) {
    Release();
    if (stateSet.empty()) {
      engine::Debug::LogError("[SimpleFSM.SimpleStateMachine.Init] 사용할 상태가 하나도 없습니다.");
      return;
    }
    if (coroutineOwner == nullptr) {
      engine::Debug::LogError(
          "[SimpleFSM.SimpleStateMachine.Init] coroutineOwner 가 없습니다. 상태 내부에서 코루틴을 "
          "사용하지 못할 수 있습니다.");
      return;
    }
    _stateSet = std::move(stateSet);
    _coroutineOwner = coroutineOwner;
    _isInited = true;
    const std::uint64_t serial = _serial;
    {
      const CallScope scope(*this, true);
      for (auto& [key, state] : *_stateSet) {
        if (state == nullptr) continue;
        state->Init(coroutineOwner,
                    [this](const TKey& next, std::any param) { ChangeState(next, std::move(param)); },
                    initParam);
        if (_serial != serial) return;  // released by a state's set-up
      }
    }
    RunPendingChanges();
  }

  /// Calls Update on the current state, if any.
  virtual void Update() {
    if (_currentState == nullptr) return;
    const CallScope scope(*this, false);
    _currentState->Update();
  }

  /// No current state, not initialised; every state is released, then freed, in key order.
  virtual void Release() {
    _currentState = nullptr;
    _isInited = false;
    _coroutineOwner = nullptr;
    _pendingChanges.clear();
    if (!_stateSet) return;
    ++_serial;
    for (auto& [key, state] : *_stateSet) {
      if (state != nullptr) state->Release();
    }
    // Freed in key order, or, while a call into one of them is under way further up the
    // stack, once it has returned.
    for (auto& [key, state] : *_stateSet) {
      if (_callDepth > 0) {
        _retired.push_back(std::move(state));
      } else {
        state.reset();
      }
    }
    _stateSet.reset();
  }

  /// Finishes the current state (if any) with the next key, makes the state of `key` current
  /// and starts it with the previous key (TKey{} when there was none) and `param`. Changing to
  /// the current state finishes and starts it again. Asked for from inside a state's set-up,
  /// start or finish, the change runs once that call has returned.
  virtual void ChangeState(const TKey& key, std::any param = {}) {
    if (_hookDepth > 0) {
      _pendingChanges.emplace_back(key, std::move(param));
      return;
    }
    Change(key, param);
    RunPendingChanges();
  }

 private:
  // Counts the calls into states under way (and, with `defers`, the set-ups, starts and
  // finishes, during which changes wait); when the outermost ends, frees the states released
  // meanwhile.
  class CallScope {
   public:
    CallScope(SimpleStateMachine& machine, bool defers) : _machine(&machine), _defers(defers) {
      ++machine._callDepth;
      if (defers) ++machine._hookDepth;
    }
    ~CallScope() {
      if (_defers) --_machine->_hookDepth;
      if (--_machine->_callDepth == 0) _machine->_retired.clear();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

   private:
    SimpleStateMachine* _machine;
    bool _defers;
  };

  void Change(const TKey& key, const std::any& param) {
    if (!_stateSet) {
      engine::Debug::LogError(
          "[SimpleFSM.SimpleStateMachine.ChangeState] 사용할 상태가 하나도 없습니다.");
      return;
    }
    const auto found = _stateSet->find(key);
    if (found == _stateSet->end()) {
      engine::Debug::LogError(
          "[SimpleFSM.SimpleStateMachine.ChangeState] 변경할 상태를 찾을 수 없습니다. 변경할 상태: " +
          StateKeyText(key));
      return;
    }
    if (found->second == nullptr) {
      engine::Debug::LogError(
          "[SimpleFSM.SimpleStateMachine.ChangeState] 변경할 상태가 정상이 아닙니다. 변경할 상태: " +
          StateKeyText(key));
      return;
    }
    State* next = found->second.get();
    const std::uint64_t serial = _serial;
    const CallScope scope(*this, true);
    TKey previous{};
    if (_currentState != nullptr) {
      previous = _currentState->StateKey();
      _currentState->Finish(next->StateKey());
      if (_serial != serial) return;  // the finish released the machine
    }
    _currentState = next;
    next->Start(previous, param);
  }

  void RunPendingChanges() {
    while (!_pendingChanges.empty()) {
      auto [key, param] = std::move(_pendingChanges.front());
      _pendingChanges.pop_front();
      Change(key, param);
    }
  }

  bool _isInited = false;
  engine::Ref<engine::Behaviour> _coroutineOwner;
  std::optional<StateSet> _stateSet;
  State* _currentState = nullptr;
  int _hookDepth = 0;  // set-ups, starts and finishes under way
  int _callDepth = 0;  // any call into a state under way
  std::uint64_t _serial = 0;  // moves on at every release
  std::deque<std::pair<TKey, std::any>> _pendingChanges;
  std::vector<std::unique_ptr<State>> _retired;
};

}  // namespace Corvantis::Util::SimpleFSM
