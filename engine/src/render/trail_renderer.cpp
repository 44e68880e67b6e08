// Trail points in a ring buffer, aged by the game clock, and the strip built for each camera.
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/transform.h"
#include "engine/visual_changes.h"
#include "engine/world.h"
#include "render/ribbon_mesh.h"

namespace engine {
namespace {

// A trail never keeps more points than this; the oldest go first.
constexpr std::size_t kMaxPoints = 16384;

}  // namespace

TrailRenderer::TrailRenderer() { _mesh.name = "Trail"; }
TrailRenderer::~TrailRenderer() = default;

double TrailRenderer::Now() const { return GetWorld().GetClock().GameTime(); }

// Keeps the ring's storage, so new points reuse it without allocating.
void TrailRenderer::Clear() {
  if (_count > 0) VisualChanges::Note();
  _first = 0;
  _count = 0;
}

// Adds the newest point. A full ring doubles, starting at 16 slots, until it reaches kMaxPoints;
// from then on the oldest point gives up its slot.
void TrailRenderer::Push(const Point& point) {
  if (_count == _ring.size()) {
    if (_ring.size() >= kMaxPoints) {
      _first = (_first + 1) % _ring.size();
      --_count;
    } else {
      std::vector<Point> grown;
      grown.reserve(std::max<std::size_t>(16, _ring.size() * 2));
      // Points are copied oldest first, which is why _first can restart at 0.
      for (std::size_t i = 0; i < _count; ++i) grown.push_back(At(i));
      // The ring's size is its number of slots, so the spare ones must exist as elements. Without
      // this the new point would wrap round onto the oldest.
      grown.resize(grown.capacity());
      _ring = std::move(grown);
      _first = 0;
    }
  }
  // With 16 slots, _first = 14 and _count = 5, the new point goes to slot 19 % 16 = 3.
  _ring[(_first + _count) % _ring.size()] = point;
  ++_count;
  VisualChanges::Note();
}

void TrailRenderer::LateUpdate() {
  const double now = Now();
  // A trail fades with time: each frame it shows points, it looks different.
  if (_count > 0) VisualChanges::Note();
  // Points are stored in order of time, so the loop can stop at the first one young enough. It
  // runs before the _emitting test, so a trail that has stopped emitting still fades.
  while (_count > 0 && now - At(0).time > static_cast<double>(_time)) {
    _first = (_first + 1) % _ring.size();
    --_count;
  }
  if (!_emitting) return;
  const Vector3 position = GetTransform()->Position();
  if (_count == 0 || Distance(At(_count - 1).position, position) >= _minVertexDistance) {
    Push(Point{position, now});
  }
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= _count) return Vector3(0.0f);
  return At(static_cast<std::size_t>(index)).position;
}

float TrailRenderer::GetAge(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= _count) return 0.0f;
  return static_cast<float>(Now() - At(static_cast<std::size_t>(index)).time);
}

// The object is usually ahead of its last stored point, so its current position serves as an extra
// one. It is left out when it equals the newest point, which would add a segment of no length.
bool TrailRenderer::DrawsHead(Vector3& head) const {
  if (!_emitting || _count == 0) return false;
  head = GetTransform()->Position();
  return !VectorsEqual(head, At(_count - 1).position);
}

bool TrailRenderer::ComputeWorldBounds(engine::Bounds& out) const {
  Vector3 head;
  const bool withHead = DrawsHead(head);
  if (_count + (withHead ? 1u : 0u) < 2) return false;
  Vector3 lo = At(0).position;
  Vector3 hi = lo;
  for (std::size_t i = 1; i < _count; ++i) {
    lo = glm::min(lo, At(i).position);
    hi = glm::max(hi, At(i).position);
  }
  if (withHead) {
    lo = glm::min(lo, head);
    hi = glm::max(hi, head);
  }
  // Half the larger width covers the strip on either side of its line: widths of 1 and 0.2 give a
  // margin of 0.5.
  const float margin = std::max(std::abs(_startWidth), std::abs(_endWidth)) * 0.5f;
  out = engine::Bounds::MinMax(lo - Vector3(margin), hi + Vector3(margin));
  return true;
}

// The mesh is a member that each call rebuilds, so the result holds for one camera until the next
// call.
const Mesh* TrailRenderer::PrepareMesh(const Camera& camera) {
  Vector3 head;
  const bool withHead = DrawsHead(head);
  const double now = Now();
  // A lifetime of zero or less is replaced by 1 to keep the division below valid.
  const double life = _time > 0.0f ? static_cast<double>(_time) : 1.0;
  _scratch.resize(_count + (withHead ? 1u : 0u));
  // Oldest first; t is the age as a fraction of the lifetime: 0 at the object, 1 when gone.
  const auto fill = [&](std::size_t slot, Vector3 position, double age) {
    // With a life of 2 and an age of 0.5, t is 0.25. The clamp covers points past their lifetime
    // that LateUpdate has not yet removed.
    const auto t = static_cast<float>(std::clamp(age / life, 0.0, 1.0));
    _scratch[slot] = RibbonPoint{position, LerpUnclamped(_startWidth, _endWidth, t),
                                 ToColor32(Color::Lerp(_startColor, _endColor, t)), t};
  };
  for (std::size_t i = 0; i < _count; ++i) fill(i, At(i).position, now - At(i).time);
  if (withHead) fill(_count, head, 0.0);
  RibbonMesh::Build(_mesh, _scratch, camera);
  return &_mesh;
}

}  // namespace engine
