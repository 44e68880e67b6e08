// The progress plate of the idle purchase block.
#include "game/modes/money/acade_idle_info.h"

#include <iterator>

#include <fmt/format.h>

#include "engine/log.h"

namespace Tessellon::Common {

// Shows how much of a price has been paid, as text and as a bar. Starting a plate is a refresh
// with nothing paid, and the two widgets are handled separately, so a missing one does not stop
// the other.
void AcadeIdleInfo::Init(int maxCoin) { RefreshProgress(0, maxCoin); }

void AcadeIdleInfo::RefreshProgress(int curCoin, int maxCoin) {
  if (engine::Label* label = TMP_Progress.Get(); label != nullptr) {
    _textBuffer.clear();
    fmt::format_to(std::back_inserter(_textBuffer), fmt::runtime(PROGRESS_FORMAT), curCoin,
                   maxCoin);
    label->SetText(_textBuffer);
  } else if (!_reportedLabel) {
    // Set once and not cleared on Release, so a missing label logs one error per plate instead of
    // one per refresh.
    _reportedLabel = true;
    engine::Debug::LogErrorFormat("[AcadeIdleInfo - RefreshProgress] TMP_Progress is null on {}",
                                  GetGameObject()->Name());
  }
  if (engine::Image* bar = IMG_Frame.Get(); bar != nullptr) {
    // The casts come before the division: 30 of 120 fills 0.25, where integer division would give
    // 0.
    bar->SetFillAmount(maxCoin > 0 ? static_cast<float>(curCoin) / static_cast<float>(maxCoin)
                                   : 0.0f);
  } else if (!_reportedBar) {
    _reportedBar = true;
    engine::Debug::LogErrorFormat("[AcadeIdleInfo - RefreshProgress] IMG_Frame is null on {}",
                                  GetGameObject()->Name());
  }
}

void AcadeIdleInfo::Release() {}

}  // namespace Tessellon::Common
