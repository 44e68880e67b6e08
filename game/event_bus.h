// A small dispatcher from keys to ordered lists of handlers; the game manager owns one keyed by
// InputEvent, on which the input controller raises swipes and the board listens.
#pragma once

#include <any>
#include <cstddef>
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
    if (!_eventDict) _eventDict = std::make_unique<std::map<T, std::vector<Handler>>>();
    (*_eventDict)[eventKey].push_back(std::move(onEvent));
  }

  /// Removes the last occurrence of `onEvent` from the key's list; the key stays, possibly
  /// with an empty list. Unknown keys and handlers are ignored.
  void Unregist(T eventKey, const Handler& onEvent) {
    if (!onEvent.IsBound() || !_eventDict) return;
    const auto found = _eventDict->find(eventKey);
    if (found == _eventDict->end()) return;
    std::vector<Handler>& list = found->second;
    for (std::size_t i = list.size(); i-- > 0;) {
      if (list[i] == onEvent) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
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

  /// Calls the key's handlers in registration order with `param`. Nothing is caught: a
  /// throwing handler stops the ones after it. Handlers may change the bus while it runs:
  /// those added meanwhile run from the next event on, and a cleared list stops the loop.
  void DoEvent(T eventKey, const std::any& param) {
    if (!_eventDict) return;
    auto found = _eventDict->find(eventKey);
    if (found == _eventDict->end()) return;
    const std::size_t count = found->second.size();
    for (std::size_t i = 0; i < count; ++i) {
      found = _eventDict->find(eventKey);
      if (found == _eventDict->end() || i >= found->second.size()) return;
      const Handler handler = found->second[i];  // the call may edit the list
      handler(param);
    }
  }

  /// Handlers registered on the key (0 for an absent key).
  [[nodiscard]] std::size_t HandlerCount(T eventKey) const {
    if (!_eventDict) return 0;
    const auto found = _eventDict->find(eventKey);
    return found == _eventDict->end() ? 0 : found->second.size();
  }
  /// Whether the key is present (it stays after its last handler is unregistered).
  [[nodiscard]] bool HasKey(T eventKey) const {
    return _eventDict && _eventDict->find(eventKey) != _eventDict->end();
  }

 private:
  // Made on the first registration.
  std::unique_ptr<std::map<T, std::vector<Handler>>> _eventDict;
};

}  // namespace Tessellon::Common
