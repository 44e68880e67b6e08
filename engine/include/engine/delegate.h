// Delegates that compare by identity and a multicast event built on them.
//
// A Delegate bound to (object, member function) equals another bound to the same object and
// the same function, so a handler can be unregistered by constructing it again. When the
// target is an engine object, calls stop once that object is destroyed: a delegate never
// calls into freed memory.
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

template <class Signature>
class Delegate;
template <class... Args>
class Event;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  /// A free function or a captureless lambda converted to a function pointer.
  Delegate(R (*function)(Args...)) {  // NOLINT(google-explicit-constructor)
    if (function == nullptr) return;
    StoreBytes(function);
    _invoker = &InvokeFunction;
  }

  /// A member function of `target`. Identity: the same target and the same function.
  template <class C>
  Delegate(C* target, R (C::*method)(Args...)) {
    if (target == nullptr || method == nullptr) return;
    Bind(target, method, &InvokeMember<C, R (C::*)(Args...)>);
  }
  template <class C>
  Delegate(const C* target, R (C::*method)(Args...) const) {
    if (target == nullptr || method == nullptr) return;
    Bind(const_cast<C*>(target), method, &InvokeMember<C, R (C::*)(Args...) const>);
  }

  /// Any callable. Its identity is this delegate and its copies; pass `owner` to make calls
  /// stop once that object is destroyed (for lambdas that capture it).
  template <class F>
  static Delegate FromCallable(F&& callable, const Object* owner = nullptr) {
    using Stored = std::decay_t<F>;
    Delegate d;
    auto holder = std::make_shared<Stored>(std::forward<F>(callable));
    d._target = holder.get();
    d._holder = std::move(holder);
    d._invoker = &InvokeCallable<Stored>;
    if (owner != nullptr) d._targetId = owner->Id();
    return d;
  }

  /// Calls the target. A delegate that is empty, or whose target object is gone, does nothing
  /// and returns a default value.
  R operator()(Args... args) const {
    if (!IsAlive()) {
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        return R{};
      }
    }
    return _invoker(*this, std::forward<Args>(args)...);
  }

  [[nodiscard]] bool IsBound() const { return _invoker != nullptr; }
  /// Bound, and its target object (if it has one) still exists.
  [[nodiscard]] bool IsAlive() const {
    return _invoker != nullptr && (_targetId.IsNone() || Object::Resolve(_targetId) != nullptr);
  }
  explicit operator bool() const { return IsBound(); }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a._invoker == b._invoker && a._target == b._target &&
           std::memcmp(a._bytes, b._bytes, sizeof a._bytes) == 0;
  }

 private:
  template <class...>
  friend class Event;
  using Invoker = R (*)(const Delegate&, Args&&...);

  /// One liveness check per call, for events: false when nothing was called (dead target).
  /// Nothing of this delegate is read once the target is running.
  bool CallIfAlive(Args... args) const {
    if (!IsAlive()) return false;
    _invoker(*this, std::forward<Args>(args)...);
    return true;
  }

  template <class P>
  void StoreBytes(P pointer) {
    static_assert(sizeof(P) <= sizeof(_bytes), "pointer does not fit the delegate");
    std::memcpy(_bytes, &pointer, sizeof(P));
  }
  template <class P>
  P LoadBytes() const {
    P pointer;
    std::memcpy(&pointer, _bytes, sizeof(P));
    return pointer;
  }

  template <class C, class M>
  void Bind(C* target, M method, Invoker invoker) {
    _target = target;
    StoreBytes(method);
    _invoker = invoker;
    if constexpr (std::is_base_of_v<Object, C>) _targetId = target->Id();
  }

  static R InvokeFunction(const Delegate& d, Args&&... args) {
    return d.LoadBytes<R (*)(Args...)>()(std::forward<Args>(args)...);
  }
  template <class C, class M>
  static R InvokeMember(const Delegate& d, Args&&... args) {
    C* target = static_cast<C*>(d._target);
    return (target->*d.LoadBytes<M>())(std::forward<Args>(args)...);
  }
  template <class F>
  static R InvokeCallable(const Delegate& d, Args&&... args) {
    return (*static_cast<F*>(d._target))(std::forward<Args>(args)...);
  }

  Invoker _invoker = nullptr;
  void* _target = nullptr;               // member target, or the stored callable
  alignas(void*) unsigned char _bytes[2 * sizeof(void*)] = {};  // function or member pointer
  ObjectId _targetId;                    // liveness of an engine-object target
  std::shared_ptr<void> _holder;         // keeps a stored callable alive across copies
};

/// A multicast event with void handlers. Handlers run in the order they were added.
///
/// Changing the event from a handler is safe. Handlers added during an invocation run from the
/// next invocation that starts after it ends; handlers removed during it are not called any
/// more, and one that removes itself keeps running to its end (its storage is only marked, and
/// freed when the outermost invocation returns). A handler may even destroy the event: the
/// invocation then stops after that handler without touching the event again.
///
/// Handlers whose target object has been destroyed are dropped when an invocation ends and
/// before the list grows, so an event does not fill up with the handlers of objects long gone.
/// Invoking copies no handler and allocates nothing. Not thread-safe.
template <class... Args>
class Event {
 public:
  using Handler = Delegate<void(Args...)>;

  Event() = default;
  /// Copies the handlers; an invocation under way stays with the original.
  Event(const Event& other) { other.ForEachRegistered([this](const Handler& h) { Add(h); }); }
  Event& operator=(const Event& other) {
    if (this != &other) {
      Clear();
      other.ForEachRegistered([this](const Handler& h) { Add(h); });
    }
    return *this;
  }
  ~Event() {
    // Destroyed by one of its own handlers: that handler's storage must outlive its call, so
    // the innermost invocation takes the handlers over and frees them as it returns.
    if (_invocation != nullptr) {
      _invocation->destroyed = true;
      std::swap(_invocation->orphaned, _entries);  // the buffer moves, the handlers do not
    }
  }

  void Add(Handler handler) {
    if (!handler.IsBound()) return;
    if (_invocation != nullptr) {
      _pending.push_back(std::move(handler));  // the running loop's storage must stay put
      return;
    }
    if (_entries.size() == _entries.capacity()) DropDead();
    _entries.push_back(Entry{std::move(handler), false});
  }

  /// Removes the last occurrence of `handler`. Returns false when it was not registered.
  bool Remove(const Handler& handler) {
    for (std::size_t i = _pending.size(); i-- > 0;) {
      if (_pending[i] == handler) {
        _pending.erase(_pending.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    for (std::size_t i = _entries.size(); i-- > 0;) {
      Entry& entry = _entries[i];
      if (entry.removed || !(entry.handler == handler)) continue;
      if (_invocation != nullptr) {
        entry.removed = true;  // it may be the handler running right now
        _needsCompact = true;
      } else {
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return true;
    }
    return false;
  }

  void Clear() {
    _pending.clear();
    if (_invocation != nullptr) {
      for (Entry& entry : _entries) entry.removed = true;
      _needsCompact = true;
    } else {
      _entries.clear();
    }
  }

  void Invoke(Args... args) {
    Invocation invocation{_invocation};
    _invocation = &invocation;
    const InvocationScope scope{this, &invocation};
    // While invoking, nothing reallocates or erases _entries (Add goes to _pending, removal
    // only marks), so the count and the references stay good.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      const Entry& entry = _entries[i];
      if (entry.removed) continue;
      if (!entry.handler.CallIfAlive(args...)) {
        _needsCompact = true;
        continue;
      }
      if (invocation.destroyed) return;  // `this` is gone; the scope hands the storage on
    }
  }

  Event& operator+=(Handler handler) {
    Add(std::move(handler));
    return *this;
  }
  Event& operator-=(const Handler& handler) {
    Remove(handler);
    return *this;
  }

  /// Handlers that would run now: registered, not removed, and with a live target.
  [[nodiscard]] std::size_t Count() const {
    std::size_t n = 0;
    ForEachRegistered([&n](const Handler& h) { n += h.IsAlive() ? 1u : 0u; });
    return n;
  }
  [[nodiscard]] bool Empty() const {
    for (const Entry& entry : _entries) {
      if (!entry.removed && entry.handler.IsAlive()) return false;
    }
    for (const Handler& handler : _pending) {
      if (handler.IsAlive()) return false;
    }
    return true;
  }

 private:
  struct Entry {
    Handler handler;
    bool removed;
  };
  // One per invocation under way, on its stack, so it outlives the event if a handler
  // destroys it.
  struct Invocation {
    explicit Invocation(Invocation* enclosing) : outer(enclosing) {}
    Invocation* outer;
    bool destroyed = false;
    std::vector<Entry> orphaned;  // the storage of an event destroyed mid-call
  };
  // Ends an invocation however it is left, a handler's exception included.
  struct InvocationScope {
    Event* event;
    Invocation* invocation;
    InvocationScope(Event* owner, Invocation* running) : event(owner), invocation(running) {}
    InvocationScope(const InvocationScope&) = delete;
    InvocationScope& operator=(const InvocationScope&) = delete;
    ~InvocationScope() {
      if (invocation->destroyed) {
        // An outer invocation of the same event has a handler running in this storage too.
        if (invocation->outer != nullptr) {
          invocation->outer->destroyed = true;
          std::swap(invocation->outer->orphaned, invocation->orphaned);
        }
        return;
      }
      event->_invocation = invocation->outer;
      if (invocation->outer == nullptr) event->EndInvocations();
    }
  };

  template <class F>
  void ForEachRegistered(F&& visit) const {
    for (const Entry& entry : _entries) {
      if (!entry.removed) visit(entry.handler);
    }
    for (const Handler& handler : _pending) visit(handler);
  }

  void DropDead() {
    std::erase_if(_entries, [](const Entry& e) { return e.removed || !e.handler.IsAlive(); });
  }

  // The outermost invocation has returned: drop what was removed or died, then take in what
  // was added meanwhile.
  void EndInvocations() {
    if (_needsCompact) {
      DropDead();
      _needsCompact = false;
    }
    for (Handler& handler : _pending) _entries.push_back(Entry{std::move(handler), false});
    _pending.clear();
  }

  std::vector<Entry> _entries;
  std::vector<Handler> _pending;       // added during an invocation
  Invocation* _invocation = nullptr;  // the innermost invocation under way
  bool _needsCompact = false;
};

}  // namespace engine
