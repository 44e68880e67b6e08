// A polyline drawn as a flat strip that turns to face the camera, with width and colour
// running from the start to the end along its length. Drawn unlit and blended by default.
#pragma once

#include <span>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/effect_renderer.h"
#include "engine/visual_changes.h"

namespace engine {

struct RibbonPoint;

class LineRenderer : public EffectRenderer {
 public:
  LineRenderer();
  ~LineRenderer() override;

  [[nodiscard]] int PositionCount() const { return static_cast<int>(_positions.size()); }
  /// Grows (new points at the origin) or shrinks the point list; negative counts mean 0.
  void SetPositionCount(int count);
  /// Out-of-range indices log an error and change nothing.
  void SetPosition(int index, Vector3 position);
  /// The point at `index`; out of range: a logged error and the origin.
  [[nodiscard]] Vector3 GetPosition(int index) const;
  /// Replaces every point; the count becomes positions.size().
  void SetPositions(std::span<const Vector3> positions);
  [[nodiscard]] std::span<const Vector3> Positions() const { return _positions; }

  [[nodiscard]] float StartWidth() const { return _startWidth; }
  void SetStartWidth(float width) { SetDrawnValue(_startWidth, width); }
  [[nodiscard]] float EndWidth() const { return _endWidth; }
  void SetEndWidth(float width) { SetDrawnValue(_endWidth, width); }
  /// Both widths at once.
  void SetWidth(float width) {
    SetDrawnValue(_startWidth, width);
    SetDrawnValue(_endWidth, width);
  }
  [[nodiscard]] Color StartColor() const { return _startColor; }
  void SetStartColor(Color color) { SetDrawnValue(_startColor, color); }
  [[nodiscard]] Color EndColor() const { return _endColor; }
  void SetEndColor(Color color) { SetDrawnValue(_endColor, color); }
  /// Points in world space (true, the default) or in the object's local space.
  [[nodiscard]] bool UseWorldSpace() const { return _useWorldSpace; }
  void SetUseWorldSpace(bool world) { SetDrawnValue(_useWorldSpace, world); }
  /// Joins the last point back to the first.
  [[nodiscard]] bool Loop() const { return _loop; }
  void SetLoop(bool loop) { SetDrawnValue(_loop, loop); }

  /// Point `index` in world space (the origin when out of range).
  [[nodiscard]] Vector3 WorldPosition(int index) const;

 protected:
  bool ComputeWorldBounds(engine::Bounds& out) const override;
  const engine::Mesh* PrepareMesh(const Camera& camera) override;

 private:
  std::vector<Vector3> _positions;
  std::vector<RibbonPoint> _scratch;
  engine::Mesh _mesh;
  float _startWidth = 0.1f;
  float _endWidth = 0.1f;
  Color _startColor = Color::WHITE;
  Color _endColor = Color::WHITE;
  bool _useWorldSpace = true;
  bool _loop = false;
};

}  // namespace engine
