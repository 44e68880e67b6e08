// A directional light: lights every lit surface of its world from the direction its
// transform faces (its forward). Of several enabled lights, the one enabled first is used.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/visual_changes.h"

namespace engine {

class Light : public Behaviour {
 public:
  [[nodiscard]] engine::Color Color() const { return _color; }
  void SetColor(engine::Color color) { SetDrawnValue(_color, color); }
  [[nodiscard]] float Intensity() const { return _intensity; }
  void SetIntensity(float intensity) {
    SetDrawnValue(_intensity, intensity < 0.0f ? 0.0f : intensity);
  }
  /// The direction the light travels: the transform's forward.
  [[nodiscard]] Vector3 Direction() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Color _color = engine::Color::WHITE;
  float _intensity = 1.0f;
};

}  // namespace engine
