// ClipInfo: the chain of sources playing a cached clip and its play count.
#include "core/audio/clip_info.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"

namespace Corvantis::Core::Audio {

ClipInfo::ClipInfo(std::string path, std::shared_ptr<const engine::AudioClip> clip,
                   std::size_t chainCapacity)
    : _path(std::move(path)), _clip(std::move(clip)), _chain(std::in_place) {
  _chain->reserve(chainCapacity);
}

void ClipInfo::UpdateChain() {
  if (!_chain) return;
  std::erase_if(*_chain, [this](const engine::Ref<engine::AudioSource>& ref) {
    const engine::AudioSource* source = ref.Get();
    return source == nullptr || !source->IsPlaying() || source->Clip() != _clip;
  });
}

void ClipInfo::Chain(engine::AudioSource* source) {
  if (source == nullptr) {
    engine::Debug::LogWarning("[ClipInfo - Chain] AudioSource is null !");
    return;
  }
  if (!_chain) {
    engine::Debug::LogWarning("[ClipInfo - Chain] Linked is null !");
    return;
  }
  UpdateChain();
  // A source restarted on this clip before the chain was refreshed is still in it.
  const bool chained = std::any_of(_chain->begin(), _chain->end(),
                                   [source](const auto& ref) { return ref.Get() == source; });
  if (!chained) _chain->emplace_back(source);
  ++_priority;
}

void ClipInfo::Finalized() {
  if (_clip != nullptr) _clip->UnloadAudioData();
  _clip = nullptr;
  _priority = 0;
  _chain.reset();
}

bool ClipInfo::HasValidChain() {
  UpdateChain();
  return _chain && !_chain->empty();
}

}  // namespace Corvantis::Core::Audio
