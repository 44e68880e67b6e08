// CacheAudio: clips loaded once per resource path, with eviction of idle, rarely played clips
// when the cache grows past its bound.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/audio/clip_info.h"

namespace engine {
class ResourceCache;
}

namespace Corvantis::Core::Audio {

/// The clip cache of the audio manager. Clips come from a resource cache (the world's
/// resources: "sound/bubble_hit" reads assets/sound/bubble_hit.wav). When a new clip arrives
/// and the cache holds AutoClearCondition() − 1 records or more, idle records are evicted,
/// least played first, down to AutoClearTargetCount() − 1.
class CacheAudio {
 public:
  /// The bound is at least 16 and the target at least 8, whatever is asked for. Each record's
  /// chain is reserved for `chainCapacity` sources (the sources that can play a clip).
  CacheAudio(int autoClearCondition, int autoClearTargetCount, std::size_t chainCapacity = 0);

  /// Where clips are loaded from; nothing loads without one.
  void SetResources(engine::ResourceCache* resources) { _resources = resources; }

  /// Makes sure the clip of `resourcePath` is cached (and, with `preloadData`, its samples
  /// decoded). False with the warning "[CacheAudio - OnPreloadAudio] Clip(<path>) is null !"
  /// when there is no such clip.
  bool Cache(std::string_view resourcePath, bool preloadData);
  /// The record of `resourcePath`, cached first if needed; nullptr, after the warning
  /// "[CacheAudio - GetClipInfo] Clip(<path>) is null !", when there is no such clip. The
  /// pointer is valid until the record is evicted or the cache cleared.
  ClipInfo* GetClipInfo(std::string_view resourcePath, bool preloadData);
  /// Finalizes every record (unloading its samples) and empties the cache.
  void ClearAudio_All();
  /// Evicts records until at most `targetRemaingCount` remain: idle ones first, least played
  /// first, stopping at the first record that is still being played.
  void ClearAudio_BasedOnPriority(int targetRemaingCount);

  [[nodiscard]] int AutoClearCondition() const { return _autoClearCondition; }
  [[nodiscard]] int AutoClearTargetCount() const { return _autoClearTargetCount; }
  [[nodiscard]] std::size_t Count() const { return _dict.size(); }
  /// The record of a cached path, without loading; nullptr when it is not cached.
  [[nodiscard]] ClipInfo* Find(std::string_view resourcePath);

 private:
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const noexcept {
      return std::hash<std::string_view>{}(path);
    }
  };
  struct Candidate {
    ClipInfo* info;
    bool playing;
  };

  std::unordered_map<std::string, ClipInfo, PathHash, std::equal_to<>> _dict;
  int _autoClearCondition;
  int _autoClearTargetCount;
  std::size_t _chainCapacity;
  engine::ResourceCache* _resources = nullptr;
  std::vector<Candidate> _candidates;  // reused by ClearAudio_BasedOnPriority
};

}  // namespace Corvantis::Core::Audio
