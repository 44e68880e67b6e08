// The par line's texts.
#include "game/presentation/par_view.h"

#include <iterator>
#include <string_view>

#include <fmt/format.h>

namespace Tessellon::Common {

namespace {

// Formats a clear's swipes, best and hint count into two reused strings and hands them to the
// labels. An empty text also switches its label's object off, and the getters read an inactive
// label back as an empty string. References that resolve to null are skipped.
void SetStarsShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* go = object.Get(); go != nullptr) go->SetActive(shown);
}

void SetLabel(const engine::Ref<engine::Label>& label, std::string_view text) {
  if (engine::Label* l = label.Get(); l != nullptr) {
    l->SetText(text);
    l->GetGameObject()->SetActive(!text.empty());
  }
}

std::string TextOf(const engine::Ref<engine::Label>& label) {
  const engine::Label* l = label.Get();
  return l != nullptr && l->GetGameObject()->ActiveSelf() ? l->Text() : std::string();
}

}  // namespace

void ParView::Show(int swipes, int par, int hints, const ParRecord::Outcome& record, bool kept) {
  _swipesText.clear();
  if (par >= 1) {
    fmt::format_to(std::back_inserter(_swipesText), fmt::runtime(SWIPES_FORMAT), swipes, par);
  } else {
    fmt::format_to(std::back_inserter(_swipesText), "Swipes {}", swipes);
  }
  SetLabel(TMP_Swipes, _swipesText);
  // A par below 1 can never earn the stars, whatever the swipe count. With par 5, 5 swipes show
  // them and 6 do not.
  SetStarsShown(GO_Stars, par >= 1 && swipes <= par);
  _bestText.clear();
  if (kept) {
    // Without a previous record there is no old count to quote, so an improvement then reads as a
    // plain best.
    if (record.improved && record.previous) {
      fmt::format_to(std::back_inserter(_bestText), fmt::runtime(NEW_BEST_FORMAT), record.previous->swipes);
    } else {
      fmt::format_to(std::back_inserter(_bestText), fmt::runtime(BEST_FORMAT), record.best.swipes);
    }
  }
  if (hints > 0) {
    // The separator needs a best in front of it: "Best 7  -  2 hints used", but just "2 hints
    // used" when no best was kept.
    if (!_bestText.empty()) _bestText += "  -  ";
    fmt::format_to(std::back_inserter(_bestText),
                   fmt::runtime(hints == 1 ? HINTS_FORMAT : HINTS_PLURAL_FORMAT), hints);
  }
  SetLabel(TMP_Best, _bestText);
}

void ParView::Hide() {
  SetLabel(TMP_Swipes, "");
  SetLabel(TMP_Best, "");
  SetStarsShown(GO_Stars, false);
}

bool ParView::StarsShown() const {
  const engine::GameObject* stars = GO_Stars.Get();
  return stars != nullptr && stars->ActiveSelf();
}

std::string ParView::SwipesText() const { return TextOf(TMP_Swipes); }

std::string ParView::BestText() const { return TextOf(TMP_Best); }

}  // namespace Tessellon::Common
