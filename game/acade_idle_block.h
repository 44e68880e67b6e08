// The idle purchase block of the money mode: the price plate, the purchased object and its
// appear effect.
#pragma once

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/ref.h"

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
  /// Destroys this level's purchased object, if any.
  void Release();

  [[nodiscard]] int MaxCoin() const { return _maxCoin; }
  /// This level's purchased object, or nullptr.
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
};

}  // namespace Tessellon::Common
