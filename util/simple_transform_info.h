// A pose for the keyed tweens: the transform of the object this sits on, named by its key.
#pragma once

#include <string>
#include <utility>

#include "engine/behaviour.h"

namespace Corvantis::Util::SimpleTF {

class SimpleTransformInfo : public engine::Behaviour {
 public:
  SimpleTransformInfo() = default;
  explicit SimpleTransformInfo(std::string key) : _key(std::move(key)) {}

  [[nodiscard]] const std::string& Key() const { return _key; }
  void SetKey(std::string key) { _key = std::move(key); }

 private:
  std::string _key;
};

}  // namespace Corvantis::Util::SimpleTF
