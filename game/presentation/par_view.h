// The clear panel's par line: the swipes used against the level's par, a star on each side of
// the title for a level cleared at par, and the level's best.
#pragma once

#include <string>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/label.h"
#include "game/par_record.h"

namespace Tessellon::Common {

class ParView : public engine::Behaviour {
 public:
  static constexpr const char* SWIPES_FORMAT = "Swipes {0} / Par {1}";
  static constexpr const char* BEST_FORMAT = "Best {0}";
  static constexpr const char* NEW_BEST_FORMAT = "New best! (was {0})";
  static constexpr const char* HINTS_FORMAT = "{0} hint used";
  static constexpr const char* HINTS_PLURAL_FORMAT = "{0} hints used";

  /// Fills the panel for a clear in `swipes` swipes of a level of par `par` (a par below 1
  /// shows no par) and its best as recorded; `hints` used in this clear.
  void Show(int swipes, int par, int hints, const ParRecord::Outcome& record, bool kept);
  void Hide();

  /// Whether the stars show (cleared at par or better).
  [[nodiscard]] bool StarsShown() const;
  [[nodiscard]] std::string SwipesText() const;
  [[nodiscard]] std::string BestText() const;

  void SetTMP_Swipes(engine::Label* label) { TMP_Swipes = label; }
  void SetTMP_Best(engine::Label* label) { TMP_Best = label; }
  void SetGO_Stars(engine::GameObject* stars) { GO_Stars = stars; }

 private:
  engine::Ref<engine::Label> TMP_Swipes;
  engine::Ref<engine::Label> TMP_Best;
  engine::Ref<engine::GameObject> GO_Stars;
  // Reused for the texts: a clear once warm formats them without a heap call.
  std::string _swipesText;
  std::string _bestText;
};

}  // namespace Tessellon::Common
