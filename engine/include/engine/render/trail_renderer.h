// A ribbon left behind a moving object: a point is dropped each time the object has moved
// MinVertexDistance, and each point fades out and is removed Time seconds (game time) after it
// was dropped. Width and colour run from start (the newest end, at the object) to end (the
// oldest). Disabling or hiding the trail clears it, so it reappears empty.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/effect_renderer.h"

namespace engine {

struct RibbonPoint;

class TrailRenderer : public EffectRenderer {
 public:
  TrailRenderer();
  ~TrailRenderer() override;

  /// How long a point lives, in seconds of game time; at least 0.
  [[nodiscard]] float Time() const { return _time; }
  void SetTime(float seconds) { _time = seconds > 0.0f ? seconds : 0.0f; }
  [[nodiscard]] float MinVertexDistance() const { return _minVertexDistance; }
  void SetMinVertexDistance(float distance) { _minVertexDistance = distance; }
  [[nodiscard]] float StartWidth() const { return _startWidth; }
  void SetStartWidth(float width) { _startWidth = width; }
  [[nodiscard]] float EndWidth() const { return _endWidth; }
  void SetEndWidth(float width) { _endWidth = width; }
  [[nodiscard]] Color StartColor() const { return _startColor; }
  void SetStartColor(Color color) { _startColor = color; }
  [[nodiscard]] Color EndColor() const { return _endColor; }
  void SetEndColor(Color color) { _endColor = color; }
  /// While false no new points are dropped; the existing ones age out.
  [[nodiscard]] bool Emitting() const { return _emitting; }
  void SetEmitting(bool emitting) { _emitting = emitting; }

  /// Removes every point.
  void Clear();
  /// The points dropped and not yet expired.
  [[nodiscard]] int PositionCount() const { return static_cast<int>(_count); }
  /// Point `index`, 0 being the oldest; the origin when out of range.
  [[nodiscard]] Vector3 GetPosition(int index) const;
  /// Seconds since point `index` was dropped; 0 when out of range.
  [[nodiscard]] float GetAge(int index) const;

 protected:
  void LateUpdate() override;
  void RendererEnabled() override { Clear(); }
  void RendererDisabled() override { Clear(); }
  bool ComputeWorldBounds(engine::Bounds& out) const override;
  const engine::Mesh* PrepareMesh(const Camera& camera) override;

 private:
  struct Point {
    Vector3 position;
    double time;  // game time when dropped
  };

  /// Point i counted from the oldest (expects i < _count).
  [[nodiscard]] const Point& At(std::size_t i) const { return _ring[(_first + i) % _ring.size()]; }
  void Push(const Point& point);
  /// Whether the head (the object's current position) is drawn after the newest point.
  [[nodiscard]] bool DrawsHead(Vector3& head) const;
  [[nodiscard]] double Now() const;

  std::vector<Point> _ring;  // circular; grows by doubling when full
  std::size_t _first = 0;
  std::size_t _count = 0;
  std::vector<RibbonPoint> _scratch;
  engine::Mesh _mesh;
  float _time = 5.0f;
  float _minVertexDistance = 0.1f;
  float _startWidth = 1.0f;
  float _endWidth = 0.0f;
  Color _startColor = Color::WHITE;
  Color _endColor{1.0f, 1.0f, 1.0f, 0.0f};
  bool _emitting = true;
};

}  // namespace engine
