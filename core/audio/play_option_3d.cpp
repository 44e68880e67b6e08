// PlayOption3D: defaults, comparison and application to an effect source.
#include "core/audio/play_option_3d.h"

#include <algorithm>

#include "engine/transform.h"

namespace Corvantis::Core::Audio {

// Builds the stock spatial settings, pushes a set of settings onto an audio source and compares
// two sets. An option is a plain value: applying it changes the source and the transform the
// source sits on, and leaves the option itself as it was.
PlayOption3D PlayOption3D::GenerateDefaultOption() {
  PlayOption3D option;
  option.WorldPosition = engine::VECTOR3_ZERO;
  option.SpatialBlend = 0.0f;
  option.DopplerLevel = 1.0f;
  option.Spread = 0;
  option.RolloffMode = engine::AudioRolloffMode::Logarithmic;
  option.MinDistance = 1.0f;
  option.MaxDistance = 500.0f;
  return option;
}

bool PlayOption3D::ApplyOption(engine::AudioSource* source) const {
  if (source == nullptr) return false;
  source->GetTransform()->SetPosition(WorldPosition);
  source->SetSpatialBlend(SpatialBlend);
  // Clamping happens only on the way to the source, so an option with DopplerLevel 8 still holds
  // and compares as 8 after it was applied.
  source->SetDopplerLevel(std::clamp(DopplerLevel, 0.0f, engine::AudioSource::MAX_DOPPLER_LEVEL));
  source->SetSpread(static_cast<float>(std::clamp(Spread, 0, 360)));
  source->SetRolloffMode(RolloffMode);
  source->SetMinDistance(MinDistance);
  source->SetMaxDistance(MaxDistance);
  return true;
}

bool operator==(const PlayOption3D& a, const PlayOption3D& b) {
  return engine::VectorsEqual(a.WorldPosition, b.WorldPosition) &&
         a.SpatialBlend == b.SpatialBlend && a.DopplerLevel == b.DopplerLevel &&
         a.Spread == b.Spread && a.RolloffMode == b.RolloffMode &&
         a.MinDistance == b.MinDistance && a.MaxDistance == b.MaxDistance;
}

}  // namespace Corvantis::Core::Audio
