// A small dispatcher from keys to ordered lists of handlers; the game manager owns one keyed by
// InputEvent, on which the input controller raises swipes and the board listens.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/delegate.h"

namespace Tessellon::Common {

template <class T>
class EventBus {
 public:
  /// Takes one untyped parameter (an empty std::any for none). Handlers compare by identity:
  /// the same target object and the same function.
  using Handler = engine::Delegate<void(const std::any&)>;

  /// Appends `onEvent` to the key's list (an unbound handler is ignored). Registering the same
  /// handler twice makes it run twice.
  void Regist(T eventKey, Handler onEvent) {
    if (!onEvent.IsBound()) return;
    if (!_eventDict) _eventDict = std::make_unique<std::map<T, HandlerList>>();
    HandlerList& list = (*_eventDict)[eventKey];
    if (list.serial == 0) list.serial = ++_lastSerial;
    list.handlers.push_back(std::move(onEvent));
  }

  /// Removes the last occurrence of `onEvent` from the key's list; the key stays, possibly
  /// with an empty list. Unknown keys and handlers are ignored.
  void Unregist(T eventKey, const Handler& onEvent) {
    if (!onEvent.IsBound() || !_eventDict) return;
    const auto found = _eventDict->find(eventKey);
    if (found == _eventDict->end()) return;
    std::vector<Handler>& list = found->second.handlers;
    for (std::size_t i = list.size(); i-- > 0;) {
      if (!list[i].IsBound() || !(list[i] == onEvent)) continue;
      if (_dispatching > 0) {
        // A running DoEvent walks the list by index: leave a hole, compacted once it returns.
        list[i] = Handler{};
        _needsCompact = true;
      } else {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }

  /// Removes the key and all its handlers.
  void Unregist(T eventKey) {
    if (_eventDict) _eventDict->erase(eventKey);
  }

  /// Removes every key.
  void ClearAll() {
    if (_eventDict) _eventDict->clear();
  }

  /// Calls the key's handlers in registration order with `param`. Every handler registered
  /// when the event starts is called once, unless it is removed before its turn; handlers
  /// added meanwhile run from the next event on. Nothing is caught: a throwing handler stops
  /// the ones after it.
  void DoEvent(T eventKey, const std::any& param) {
    if (!_eventDict) return;
    auto found = _eventDict->find(eventKey);
    if (found == _eventDict->end()) return;
    const std::uint64_t serial = found->second.serial;
    const std::size_t count = found->second.handlers.size();
    const DispatchScope scope(*this);
    for (std::size_t i = 0; i < count; ++i) {
      // A handler may have removed the key, cleared the bus or made the key anew.
      found = _eventDict->find(eventKey);
      if (found == _eventDict->end() || found->second.serial != serial ||
          i >= found->second.handlers.size()) {
        return;
      }
      const Handler& slot = found->second.handlers[i];
      if (!slot.IsBound()) continue;  // removed before its turn
      const Handler handler = slot;  // the call may grow the list and move its entries
      handler(param);
    }
  }

  /// Handlers registered on the key (0 for an absent key).
  [[nodiscard]] std::size_t HandlerCount(T eventKey) const {
    if (!_eventDict) return 0;
    const auto found = _eventDict->find(eventKey);
    if (found == _eventDict->end()) return 0;
    std::size_t n = 0;
    for (const Handler& h : found->second.handlers) n += h.IsBound() ? 1u : 0u;
    return n;
  }
  /// Whether the key is present (it stays after its last handler is unregistered).
  [[nodiscard]] bool HasKey(T eventKey) const {
    return _eventDict && _eventDict->find(eventKey) != _eventDict->end();
  }

 private:
  struct HandlerList {
    std::vector<Handler> handlers;  // unbound entries are holes left by removals mid-dispatch
    std::uint64_t serial = 0;       // tells a key made anew from the one a dispatch started on
  };

  // Counts nested DoEvent calls; the outermost one to return compacts the holes, also when a
  // handler throws.
  class DispatchScope {
   public:
    explicit DispatchScope(EventBus& bus) : _bus(bus) { ++_bus._dispatching; }
    ~DispatchScope() {
      if (--_bus._dispatching > 0 || !_bus._needsCompact) return;
      _bus._needsCompact = false;
      if (!_bus._eventDict) return;
      for (auto& entry : *_bus._eventDict) {
        std::erase_if(entry.second.handlers, [](const Handler& h) { return !h.IsBound(); });
      }
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

   private:
    EventBus& _bus;
  };

  // Made on the first registration.
  std::unique_ptr<std::map<T, HandlerList>> _eventDict;
  std::uint64_t _lastSerial = 0;
  int _dispatching = 0;
  bool _needsCompact = false;
};

}  // namespace Tessellon::Common
