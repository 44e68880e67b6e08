// The idle purchase block of the money mode: the price plate, the purchased object and its
// appear effect.
#pragma once

#include <utility>
#include <vector>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"

namespace Tessellon::Common {

class AcadeIdleInfo;

/// Lives for one level: Init at the walls' set-up, progress while the hero pays, the purchase
/// shown at the end, Release with the walls.
class AcadeIdleBlock : public engine::Behaviour {
 public:
  /// Sets the price, resets the plate, hides the purchase and its effect, and clones this
  /// level's purchased object (MoneyGameManager) under the hidden purchase parent.
  void Init(int level, int maxCoin);
  /// Shows maxCoin × progress coins paid (single precision, truncated).
  void ChangeProgress(float progress);
  /// Shows the appear effect, then the purchase parent with the purchased object.
  void AppearPurchase();
  /// Puts this level's purchased object away, if any. The block keeps one clone per purchased
  /// template, hidden under the purchase parent, and shows it again when a later level buys the
  /// same thing, so rebuilding a money level makes no new objects once each has been bought.
  void Release();

  [[nodiscard]] int MaxCoin() const { return _maxCoin; }
  /// This level's purchased object, or nullptr (none after Release).
  [[nodiscard]] engine::GameObject* CurPurchase() const { return _curPurchase.Get(); }

  void SetInfo(AcadeIdleInfo* info);
  void SetPurchasedGO(engine::GameObject* purchasedGO) { _purchasedGO = purchasedGO; }
  void SetAppearEffect(engine::GameObject* appearEffect) { _appearEffect = appearEffect; }

 private:
  int _curCoin = 0;  // kept for the asset layout; not used
  int _maxCoin = 0;
  engine::Ref<AcadeIdleInfo> _info;
  engine::Ref<engine::GameObject> _purchasedGO;
  engine::Ref<engine::GameObject> _appearEffect;
  engine::Ref<engine::GameObject> _curPurchase;
  /// The clones made so far, one per purchased template.
  std::vector<std::pair<engine::TemplateRef, engine::Ref<engine::GameObject>>> _madePurchases;
};

}  // namespace Tessellon::Common
