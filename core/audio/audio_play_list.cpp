// AudioPlayList: registering, pruning and stopping started sounds by key.
#include "core/audio/audio_play_list.h"

namespace Corvantis::Core::Audio {

// Groups handles by key so that one owner's sounds can be stopped together. Ended sounds are not
// removed when they end but at a later registration or stop, so lists can hold stale handles for a
// while.
AudioPlayList::AudioPlayList(std::size_t listCapacity) : _listCapacity(listCapacity) {}

void AudioPlayList::AddPlayDict(const void* key, const AudioPlayInfo& playInfo) {
  auto [entry, inserted] = _dict.try_emplace(key);
  if (inserted) entry->second.reserve(_listCapacity);
  entry->second.push_back(playInfo);
  // The first sound under a new key skips the prune; later ones clean the lists of other keys as
  // well.
  if (!inserted) UpdatePlayDict();
}

void AudioPlayList::UpdatePlayDict() {
  for (auto& [key, list] : _dict) {
    std::erase_if(list, [](const AudioPlayInfo& info) { return !info.IsPlaying(); });
  }
}

void AudioPlayList::StopList(std::vector<AudioPlayInfo>& list) {
  for (const AudioPlayInfo& info : list) info.Stop();
  list.clear();
}

void AudioPlayList::StopAudio_All() {
  for (auto& [key, list] : _dict) {
    if (!list.empty()) StopList(list);
  }
}

void AudioPlayList::StopAudio_TargetKey(const void* key) {
  if (key == nullptr) return;
  const auto found = _dict.find(key);
  if (found != _dict.end() && !found->second.empty()) StopList(found->second);
}

std::size_t AudioPlayList::Count(const void* key) const {
  // The count can include ended sounds that have not been pruned yet.
  const auto found = _dict.find(key);
  return found != _dict.end() ? found->second.size() : 0;
}

}  // namespace Corvantis::Core::Audio
