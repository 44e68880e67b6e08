// The editor's picked object.
#include "engine/selection.h"

namespace engine {

void Selection::Select(GameObject* object) {
  if (_active.Get() == object) return;
  _active = object;
  changed.Invoke(object);
}

}  // namespace engine
