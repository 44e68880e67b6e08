// ClipInfo: one cached clip, how often it was started, and the sources that may still be
// playing it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ref.h"

namespace Corvantis::Core::Audio {

/// A clip of the cache under its resource path. The chain lists the sources the clip was
/// given, each once, so it never holds more entries than there are sources. Its storage is
/// reserved for `chainCapacity` entries up front and reused: with the number of sources that
/// can play a clip as the capacity, chaining never allocates.
class ClipInfo {
 public:
  ClipInfo(std::string path, std::shared_ptr<const engine::AudioClip> clip,
           std::size_t chainCapacity = 0);

  /// Adds `source` to the chain unless it is there already (after dropping stale entries) and
  /// counts one play. Warns
  /// "[ClipInfo - Chain] AudioSource is null !" for a null source and
  /// "[ClipInfo - Chain] Linked is null !" after Finalized.
  void Chain(engine::AudioSource* source);
  /// Drops every source that is gone, no longer playing, or now holds another clip.
  void UpdateChain();
  /// Unloads the clip's sample data and forgets the clip, the play count and the chain.
  void Finalized();

  [[nodiscard]] const std::string& Path() const { return _path; }
  [[nodiscard]] const std::shared_ptr<const engine::AudioClip>& Clip() const { return _clip; }
  /// Plays started since the clip was cached.
  [[nodiscard]] std::uint32_t Priority() const { return _priority; }
  /// After UpdateChain: whether some source still plays the clip.
  [[nodiscard]] bool HasValidChain();
  /// Sources in the chain right now, without refreshing it.
  [[nodiscard]] std::size_t ChainCount() const { return _chain ? _chain->size() : 0; }

 private:
  std::string _path;
  std::shared_ptr<const engine::AudioClip> _clip;
  std::uint32_t _priority = 0;
  std::optional<std::vector<engine::Ref<engine::AudioSource>>> _chain;
};

}  // namespace Corvantis::Core::Audio
