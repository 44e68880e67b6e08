// PlayOption3D: the spatial settings an effect source is given before it starts.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/math.h"

namespace Corvantis::Core::Audio {

/// Spatial settings for one effect. The all-zero `Empty` value means "use the defaults"
/// (GenerateDefaultOption) when passed to AudioManager::PlaySFX.
struct PlayOption3D {
  engine::Vector3 WorldPosition{0.0f, 0.0f, 0.0f};
  float SpatialBlend = 0.0f;
  float DopplerLevel = 0.0f;
  /// Degrees.
  int Spread = 0;
  engine::AudioRolloffMode RolloffMode = engine::AudioRolloffMode::Logarithmic;
  float MinDistance = 0.0f;
  float MaxDistance = 0.0f;

  /// Every field zero (logarithmic rolloff).
  static const PlayOption3D Empty;

  /// Position at the origin, 2D (blend 0), Doppler 1, spread 0, logarithmic rolloff,
  /// distances 1 to 500.
  [[nodiscard]] static PlayOption3D GenerateDefaultOption();

  /// Moves the source's object to WorldPosition (world space) and gives the source the
  /// settings, with the Doppler level clamped to [0, 5] and the spread to [0, 360] degrees.
  /// False when `source` is null.
  bool ApplyOption(engine::AudioSource* source) const;

  /// Positions compare with the engine's vector tolerance, every other field exactly.
  friend bool operator==(const PlayOption3D& a, const PlayOption3D& b);
};

inline const PlayOption3D PlayOption3D::Empty{};

}  // namespace Corvantis::Core::Audio
