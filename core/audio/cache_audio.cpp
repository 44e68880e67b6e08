// CacheAudio: loading clips by resource path and evicting idle, rarely played ones.
#include "core/audio/cache_audio.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/resources.h"

namespace Corvantis::Core::Audio {

namespace {
// Maps resource paths to clip records, loading a clip on its first request and answering later
// ones from the map. An insert that would bring the map to its limit first evicts idle,
// little-played records. Records with a valid chain are spared, so the map can grow past that
// limit. Pointers returned by Find and GetClipInfo lead into the map and last only as long as
// their record.
constexpr int MIN_AUTO_CLEAR_CONDITION = 16;
constexpr int MIN_AUTO_CLEAR_TARGET_COUNT = 8;
}  // namespace

// Small limits are raised to the minimums, so 10 and 4 become 16 and 8.
CacheAudio::CacheAudio(int autoClearCondition, int autoClearTargetCount,
                       std::size_t chainCapacity)
    : _autoClearCondition(std::max(MIN_AUTO_CLEAR_CONDITION, autoClearCondition)),
      _autoClearTargetCount(std::max(MIN_AUTO_CLEAR_TARGET_COUNT, autoClearTargetCount)),
      _chainCapacity(chainCapacity) {
  _dict.reserve(static_cast<std::size_t>(std::max(0, autoClearCondition)));
  _candidates.reserve(static_cast<std::size_t>(_autoClearCondition));
}

bool CacheAudio::Cache(std::string_view resourcePath, bool preloadData) {
  if (const auto found = _dict.find(resourcePath); found != _dict.end()) {
    const auto& clip = found->second.Clip();
    if (preloadData && clip != nullptr) clip->LoadAudioData();
    return true;
  }

  std::shared_ptr<const engine::AudioClip> clip;
  if (_resources != nullptr) clip = _resources->Load<engine::AudioClip>(resourcePath);
  if (clip == nullptr) {
    engine::Debug::LogWarningFormat("[CacheAudio - OnPreloadAudio] Clip({}) is null !",
                                    resourcePath);
    return false;
  }
  if (preloadData) clip->LoadAudioData();

  // Room is made only after the load succeeded, so a missing clip evicts nothing. With limits 64
  // and 32, the insert that finds 63 records trims them to 31 if enough are idle, then brings the
  // total to 32.
  if (static_cast<int>(_dict.size()) >= _autoClearCondition - 1) {
    ClearAudio_BasedOnPriority(_autoClearTargetCount - 1);
  }
  std::string path(resourcePath);
  _dict.try_emplace(path, path, std::move(clip), _chainCapacity);
  return true;
}

ClipInfo* CacheAudio::GetClipInfo(std::string_view resourcePath, bool preloadData) {
  if (!Cache(resourcePath, preloadData)) {
    engine::Debug::LogWarningFormat("[CacheAudio - GetClipInfo] Clip({}) is null !",
                                    resourcePath);
    return nullptr;
  }
  return Find(resourcePath);
}

ClipInfo* CacheAudio::Find(std::string_view resourcePath) {
  const auto found = _dict.find(resourcePath);
  return found != _dict.end() ? &found->second : nullptr;
}

void CacheAudio::ClearAudio_All() {
  // Unlike eviction by priority, this also drops records that are still in use.
  for (auto& [path, info] : _dict) info.Finalized();
  _dict.clear();
}

void CacheAudio::ClearAudio_BasedOnPriority(int targetRemaingCount) {
  const auto target = static_cast<std::size_t>(std::max(0, targetRemaingCount));
  if (_dict.size() <= target) return;

  _candidates.clear();
  // The playing state is read once per record, so the sort compares fixed values even if a sound
  // ends meanwhile.
  for (auto& [path, info] : _dict) _candidates.push_back({&info, info.HasValidChain()});
  // Playing records first, then the most played; the path breaks ties so runs repeat.
  std::sort(_candidates.begin(), _candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.playing != b.playing) return a.playing;
    if (a.info->Priority() != b.info->Priority()) return a.info->Priority() > b.info->Priority();
    return a.info->Path() < b.info->Path();
  });

  // From the idle, least played end; a record still playing means every earlier one plays too.
  for (auto it = _candidates.rbegin(); it != _candidates.rend(); ++it) {
    ClipInfo* info = it->info;
    if (info->HasValidChain()) break;
    if (_dict.size() <= target) break;
    // The record is erased through an iterator because the path used for the lookup belongs to the
    // record being destroyed.
    _dict.erase(_dict.find(std::string_view(info->Path())));
  }
  // Some of these pointers now lead to erased records, so the list is emptied while its storage is
  // kept for the next run.
  _candidates.clear();
}

}  // namespace Corvantis::Core::Audio
