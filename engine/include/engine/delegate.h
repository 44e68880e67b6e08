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
  using Invoker = R (*)(const Delegate&, Args&&...);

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

/// A multicast event with void handlers. Handlers run in the order they were added. Adding or
/// removing during an invocation is safe: handlers added then run from the next invocation on,
/// handlers removed then are not called any more.
template <class... Args>
class Event {
 public:
  using Handler = Delegate<void(Args...)>;

  void Add(Handler handler) {
    if (handler.IsBound()) _handlers.push_back(std::move(handler));
  }

  /// Removes the last occurrence of `handler`. Returns false when it was not registered.
  bool Remove(const Handler& handler) {
    for (std::size_t i = _handlers.size(); i-- > 0;) {
      if (_handlers[i].IsBound() && _handlers[i] == handler) {
        if (_invoking > 0) {
          _handlers[i] = Handler{};  // compacted when the outermost invocation returns
          _needsCompact = true;
        } else {
          _handlers.erase(_handlers.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return true;
      }
    }
    return false;
  }

  void Clear() {
    if (_invoking > 0) {
      for (Handler& h : _handlers) h = Handler{};
      _needsCompact = true;
    } else {
      _handlers.clear();
    }
  }

  void Invoke(Args... args) {
    ++_invoking;
    const std::size_t count = _handlers.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (!_handlers[i].IsBound()) continue;
      // A copy keeps a stored callable alive even if it removes itself while running.
      const Handler handler = _handlers[i];
      handler(args...);
    }
    if (--_invoking == 0 && _needsCompact) {
      std::erase_if(_handlers, [](const Handler& h) { return !h.IsBound(); });
      _needsCompact = false;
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

  [[nodiscard]] std::size_t Count() const {
    std::size_t n = 0;
    for (const Handler& h : _handlers) n += h.IsBound() ? 1u : 0u;
    return n;
  }
  [[nodiscard]] bool Empty() const { return Count() == 0; }

 private:
  std::vector<Handler> _handlers;
  int _invoking = 0;
  bool _needsCompact = false;
};

}  // namespace engine
