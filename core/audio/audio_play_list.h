// AudioPlayList: the register of started sounds by key, so that sounds started for one owner
// can be stopped together.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/audio/audio_play_info.h"

namespace Corvantis::Core::Audio {

/// Handles of started sounds, grouped by an opaque key (any object's address), in start
/// order. A key's list is reserved for `listCapacity` handles when the key is first seen and
/// keeps its storage when pruned or stopped, so registering under a known key allocates
/// nothing while no more sounds than that are listed at once.
class AudioPlayList {
 public:
  explicit AudioPlayList(std::size_t listCapacity = 0);

  /// Registers a handle under `key`. Adding to a key that already has a list prunes every
  /// list of the handles that stopped playing.
  void AddPlayDict(const void* key, const AudioPlayInfo& playInfo);
  /// Removes every handle that is no longer playing, in every list.
  void UpdatePlayDict();
  /// Stops every registered sound that still plays and empties every list (keys stay).
  void StopAudio_All();
  /// The same for the list of one key; a null key does nothing.
  void StopAudio_TargetKey(const void* key);

  /// Handles registered under `key` right now (0 for an unknown key).
  [[nodiscard]] std::size_t Count(const void* key) const;

 private:
  static void StopList(std::vector<AudioPlayInfo>& list);

  std::unordered_map<const void*, std::vector<AudioPlayInfo>> _dict;
  std::size_t _listCapacity;
};

}  // namespace Corvantis::Core::Audio
