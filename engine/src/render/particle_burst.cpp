// Particle bursts: emission, the per-frame flight and the camera-facing squares.
#include "engine/render/particle_burst.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/transform.h"
#include "engine/visual_changes.h"
#include "engine/world.h"

namespace engine {
namespace {

// Emits particles all at once, flies them under gravity and draws each as a square facing the
// camera. Play, directly or through a pending flag that Update picks up, calls Emit, which fills
// the first slots of a reused array. Only the first _alive slots hold live particles, and Update,
// the bounds and PrepareMesh all stop there. PrepareMesh rebuilds the one member mesh for each
// camera, so its result lasts until the next call.
constexpr Vector3 kGravity{0.0f, -9.81f, 0.0f};

// Bursts made one after another get different streams unless seeded.
std::uint64_t NextSeed() {
  static std::atomic<std::uint64_t> counter{0x9E3779B97F4A7C15ull};
  // The step is odd, so repeated adding modulo 2^64 visits each value once before a seed repeats.
  return counter.fetch_add(0x632BE59BD9B4E019ull);
}

}  // namespace

// The particles get their room when the count is set, so that the first burst of a pooled
// effect allocates nothing in the frame it plays.
ParticleBurst::ParticleBurst() : _random(NextSeed()) {
  _mesh.name = "Particles";
  _particles.resize(static_cast<std::size_t>(_count));
}
ParticleBurst::~ParticleBurst() = default;

void ParticleBurst::SetCount(int count) {
  // Affects the next Emit; particles already flying stay. The array grows here but does not
  // shrink.
  _count = std::clamp(count, 0, MAX_PARTICLES);
  if (_particles.size() < static_cast<std::size_t>(_count)) {
    _particles.resize(static_cast<std::size_t>(_count));
  }
}

void ParticleBurst::SetLifetime(float min, float max) {
  // Accepts the limits in either order: (3, 1) becomes 1 to 3, and negative limits become 0.
  _lifetimeMin = std::max(0.0f, std::min(min, max));
  _lifetimeMax = std::max(0.0f, std::max(min, max));
}

void ParticleBurst::SetSpeed(float min, float max) {
  _speedMin = std::min(min, max);
  _speedMax = std::max(min, max);
}

void ParticleBurst::SetSize(float start, float end) {
  _startSize = std::max(start, 0.0f);
  _endSize = std::max(end, 0.0f);
}

void ParticleBurst::SetRandomColors(std::span<const Color> colors) {
  _randomColors.assign(colors.begin(), colors.end());
}

void ParticleBurst::SetConeAngle(float degrees) { _coneAngle = std::clamp(degrees, 0.0f, 180.0f); }

void ParticleBurst::Play() {
  // While inactive or disabled the call does nothing and leaves a pending play as it was.
  if (!IsActiveAndEnabled()) return;
  _playPending = false;
  Emit();
}

void ParticleBurst::Stop() {
  if (_alive > 0) VisualChanges::Note();
  _alive = 0;
  _playPending = false;
}

void ParticleBurst::RendererEnabled() {
  if (_alive > 0) VisualChanges::Note();
  _alive = 0;
  // The burst itself waits for the next Update; particles left from before are dropped at once.
  _playPending = _playOnEnable;
}

Vector3 ParticleBurst::ParticlePosition(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= _alive) return Vector3(0.0f);
  return _particles[static_cast<std::size_t>(index)].position;
}

Vector3 ParticleBurst::RandomDirection() {
  if (_shape == ParticleShape::Sphere) return _random.OnUnitSphere();
  // Uniform over the cap of the cone around local up, then turned with the object.
  const float cosLimit = std::cos(_coneAngle * DEG2RAD);
  // Equal steps of the cosine cover equal areas of a sphere, so picking the cosine evenly avoids
  // crowding at the axis. A cone angle of 60 degrees gives 0.5 to 1; 0 degrees gives straight up.
  const float cosTheta = _random.Range(cosLimit, 1.0f);
  // Rounding could push the difference just below zero, and the root would be NaN.
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = _random.Range(0.0f, 2.0f * PI);
  const Vector3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
  return GetTransform()->Rotation() * local;
}

void ParticleBurst::Emit() {
  const auto count = static_cast<std::size_t>(_count);
  if (_particles.size() < count) _particles.resize(count);
  const Vector3 origin = GetTransform()->Position();
  for (std::size_t i = 0; i < count; ++i) {
    Particle& p = _particles[i];
    const Vector3 direction = RandomDirection();
    // The same direction serves offset and velocity, so with positive speeds particles fly away
    // from the origin.
    p.position = origin + direction * _random.Range(0.0f, _radius);
    p.velocity = direction * _random.Range(_speedMin, _speedMax);
    p.color = _randomColors.empty() ? _startColor
                                    : _randomColors[static_cast<std::size_t>(_random.Range(
                                          0, static_cast<int>(_randomColors.size())))];
    p.age = 0.0f;
    p.lifetime = _random.Range(_lifetimeMin, _lifetimeMax);
  }
  _alive = count;
  VisualChanges::Note();
}

void ParticleBurst::Update() {
  if (_playPending) {
    Play();
    return;  // the new particles start moving next frame
  }
  if (_alive > 0) VisualChanges::Note();  // flying particles move, shrink and fade
  const float dt = GetWorld().GetClock().DeltaTime();
  // With no time passing, particles neither age nor move.
  if (dt <= 0.0f) return;
  const Vector3 gravity = kGravity * _gravityModifier;
  for (std::size_t i = 0; i < _alive;) {
    Particle& p = _particles[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Fills the gap with the last live particle. The index stays put so that the moved particle
      // gets its own step this frame; slot order is not kept.
      p = _particles[_alive - 1];
      --_alive;
      continue;
    }
    // Velocity is updated first, so the move below already uses the new speed.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
}

bool ParticleBurst::ComputeWorldBounds(engine::Bounds& out) const {
  if (_alive == 0) return false;
  Vector3 lo = _particles[0].position;
  Vector3 hi = lo;
  for (std::size_t i = 1; i < _alive; ++i) {
    lo = glm::min(lo, _particles[i].position);
    hi = glm::max(hi, _particles[i].position);
  }
  // Half the diagonal of the largest square, whichever way it faces.
  const float margin = std::max(_startSize, _endSize) * 0.7072f;
  out = engine::Bounds::MinMax(lo - Vector3(margin), hi + Vector3(margin));
  return true;
}

const Mesh* ParticleBurst::PrepareMesh(const Camera& camera) {
  std::vector<Vector3>& vertices = _mesh.MutableVertices();
  std::vector<Vector3>& normals = _mesh.MutableNormals();
  std::vector<Vector2>& uv = _mesh.MutableUv();
  std::vector<Color32>& colors = _mesh.MutableColors();
  std::vector<std::uint32_t>& triangles = _mesh.MutableTriangles();
  vertices.resize(_alive * 4);
  normals.resize(_alive * 4);
  uv.resize(_alive * 4);
  colors.resize(_alive * 4);
  triangles.resize(_alive * 6);

  const Transform* eye = camera.GetTransform();
  const Vector3 right = eye->Right();
  const Vector3 up = eye->Up();
  const Vector3 facing = -eye->Forward();
  for (std::size_t i = 0; i < _alive; ++i) {
    const Particle& p = _particles[i];
    // Age 0.5 of lifetime 2 gives 0.25, leaving 75% of the alpha when fading. A zero lifetime
    // counts as finished instead of dividing by zero.
    const float t = p.lifetime > 0.0f ? Clamp01(p.age / p.lifetime) : 1.0f;
    const float half = LerpUnclamped(_startSize, _endSize, t) * 0.5f;
    Color color = p.color;
    if (_fadeOut) color.a *= 1.0f - t;
    const Color32 packed = ToColor32(color);
    const Vector3 r = right * half;
    const Vector3 u = up * half;
    const std::size_t v = i * 4;
    // Bottom left, top left, top right, bottom right: clockwise as the camera sees it.
    vertices[v] = p.position - r - u;
    vertices[v + 1] = p.position - r + u;
    vertices[v + 2] = p.position + r + u;
    vertices[v + 3] = p.position + r - u;
    uv[v] = Vector2(0.0f, 0.0f);
    uv[v + 1] = Vector2(0.0f, 1.0f);
    uv[v + 2] = Vector2(1.0f, 1.0f);
    uv[v + 3] = Vector2(1.0f, 0.0f);
    for (std::size_t k = 0; k < 4; ++k) {
      normals[v + k] = facing;
      colors[v + k] = packed;
    }
    const auto base = static_cast<std::uint32_t>(v);
    // Particle 2 owns vertices 8 to 11 and writes indices 12 to 17: 8, 9, 10 and 8, 10, 11.
    std::uint32_t* tri = &triangles[i * 6];
    tri[0] = base, tri[1] = base + 1, tri[2] = base + 2;
    tri[3] = base, tri[4] = base + 2, tri[5] = base + 3;
  }
  // The arrays were written directly, so the largest index and the bounds must both be refreshed
  // before the mesh is used.
  _mesh.MarkChanged();
  _mesh.RecalculateBounds();
  return &_mesh;
}

}  // namespace engine
