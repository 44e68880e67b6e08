// The idle purchase block's progress plate: "paid/price" and a filling bar.
#pragma once

#include <string>

#include "game/modes/money/acade_idle_info_base.h"

namespace Tessellon::Common {

class AcadeIdleInfo : public AcadeIdleInfo_Base {
 public:
  static constexpr const char* PROGRESS_FORMAT = "{0}/{1}";

  /// Shows nothing paid of `maxCoin`, bar empty.
  void Init(int maxCoin);
  /// Text = PROGRESS_FORMAT with curCoin and maxCoin; bar fill = curCoin / maxCoin (0 for a
  /// price of 0 or less).
  void RefreshProgress(int curCoin, int maxCoin);
  /// Nothing to undo.
  void Release();

 private:
  std::string _textBuffer;  // reused for every refresh
  bool _reportedLabel = false;
  bool _reportedBar = false;
};

}  // namespace Tessellon::Common
