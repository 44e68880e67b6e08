// A one-shot burst of particles for hit effects and confetti, simulated on the CPU in world
// space: every particle starts at the object, flies out, falls with gravity, shrinks and
// fades, and is drawn as a camera-facing square. Showing the object (or enabling the burst)
// plays it once; hiding it stops and clears it. Particle storage is kept between plays, so a
// warm burst allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/random.h"
#include "engine/render/mesh.h"
#include "engine/render/effect_renderer.h"

namespace engine {

/// Where particles fly: all directions, or within a cone around the object's up axis.
enum class ParticleShape { Sphere, Cone };

class ParticleBurst : public EffectRenderer {
 public:
  static constexpr int MAX_PARTICLES = 4096;

  ParticleBurst();
  ~ParticleBurst() override;

  /// Particles per play, clamped to 0..MAX_PARTICLES.
  [[nodiscard]] int Count() const { return _count; }
  void SetCount(int count);
  /// Each particle lives a random time in [min, max] seconds.
  [[nodiscard]] float LifetimeMin() const { return _lifetimeMin; }
  [[nodiscard]] float LifetimeMax() const { return _lifetimeMax; }
  void SetLifetime(float min, float max);
  void SetLifetime(float seconds) { SetLifetime(seconds, seconds); }
  /// Starting speed, random in [min, max] units per second.
  [[nodiscard]] float SpeedMin() const { return _speedMin; }
  [[nodiscard]] float SpeedMax() const { return _speedMax; }
  void SetSpeed(float min, float max);
  /// Multiplies the world gravity (0, −9.81, 0); 0 floats.
  [[nodiscard]] float GravityModifier() const { return _gravityModifier; }
  void SetGravityModifier(float modifier) { _gravityModifier = modifier; }
  /// Edge length of a particle at birth and at death (linear in between).
  [[nodiscard]] float StartSize() const { return _startSize; }
  [[nodiscard]] float EndSize() const { return _endSize; }
  void SetSize(float start, float end);
  void SetSize(float size) { SetSize(size, size); }
  /// The colour of every particle, unless random colours are set.
  [[nodiscard]] Color StartColor() const { return _startColor; }
  void SetStartColor(Color color) { _startColor = color; }
  /// When not empty, each particle takes one of these at random (confetti).
  [[nodiscard]] std::span<const Color> RandomColors() const { return _randomColors; }
  void SetRandomColors(std::span<const Color> colors);
  /// Alpha falls to 0 over each particle's life (on by default).
  [[nodiscard]] bool FadeOut() const { return _fadeOut; }
  void SetFadeOut(bool fade) { _fadeOut = fade; }

  [[nodiscard]] ParticleShape Shape() const { return _shape; }
  void SetShape(ParticleShape shape) { _shape = shape; }
  /// Half the opening angle of the cone, in degrees (0..180).
  [[nodiscard]] float ConeAngle() const { return _coneAngle; }
  void SetConeAngle(float degrees);
  /// Particles start up to this far from the object, in their flight direction.
  [[nodiscard]] float Radius() const { return _radius; }
  void SetRadius(float radius) { _radius = radius < 0.0f ? 0.0f : radius; }

  /// Plays on becoming active and enabled (on by default). The play then starts at the next
  /// Update, so settings made in the same frame apply.
  [[nodiscard]] bool PlayOnEnable() const { return _playOnEnable; }
  void SetPlayOnEnable(bool play) { _playOnEnable = play; }
  /// Restarts the sequence of random draws (directions, speeds, colours).
  void SetSeed(std::uint64_t seed) { _random.SetSeed(seed); }

  /// Emits Count particles now, replacing any still flying. Ignored while hidden or disabled.
  void Play();
  /// Removes every particle.
  void Stop();
  /// Particles are flying, or a play is about to start.
  [[nodiscard]] bool IsPlaying() const { return _alive > 0 || _playPending; }
  [[nodiscard]] int AliveCount() const { return static_cast<int>(_alive); }
  /// World position of live particle `index` (the origin when out of range).
  [[nodiscard]] Vector3 ParticlePosition(int index) const;

 protected:
  void Update() override;
  void RendererEnabled() override;
  void RendererDisabled() override { Stop(); }
  bool ComputeWorldBounds(engine::Bounds& out) const override;
  const engine::Mesh* PrepareMesh(const Camera& camera) override;

 private:
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    Color color;
    float age;
    float lifetime;
  };

  void Emit();
  [[nodiscard]] Vector3 RandomDirection();

  std::vector<Particle> _particles;  // the first _alive entries are live
  std::size_t _alive = 0;
  std::vector<Color> _randomColors;
  RandomGenerator _random;
  engine::Mesh _mesh;
  int _count = 30;
  float _lifetimeMin = 1.0f;
  float _lifetimeMax = 1.0f;
  float _speedMin = 2.0f;
  float _speedMax = 5.0f;
  float _gravityModifier = 1.0f;
  float _startSize = 0.2f;
  float _endSize = 0.0f;
  Color _startColor = Color::WHITE;
  bool _fadeOut = true;
  ParticleShape _shape = ParticleShape::Cone;
  float _coneAngle = 30.0f;
  float _radius = 0.0f;
  bool _playOnEnable = true;
  bool _playPending = false;
};

}  // namespace engine
