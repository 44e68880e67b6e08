// AnalyticsString: the vocabulary of placements and item types that callers pass to the
// analytics events, each sent by its member name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Corvantis::Core {

class AnalyticsString {
 public:
  static constexpr std::string_view COIN = "coin";

  enum class AD_Placement : std::int32_t {
    none = 0, flag = 1, shopcoin = 2, shopopen_cool_ = 3, levelend = 4, unlock_cool_ = 5,
    treasurebox = 6, colorchange = 7, levelend_ad3x = 8, shop_coin = 9, shop_item_ = 10,
    shadow_open = 11, undo = 12, redo = 13, skinshop = 14, ThemePurchase = 15,
    special_enter = 16, magic_mid = 17, magic_end = 18, bonus_enter = 19, jump_daily = 20,
    ThemeUnlock = 21, ThemeAdCo = 22,
  };
  enum class ItemType : std::int32_t { buy = 0, reward = 1, holiday_item = 2 };
  enum class ItemID : std::int32_t {
    LevelEnd = 0, RoundEnd = 1, LevelendAd3x = 2, LevelendAd = 3, Shop = 4, SkinShop = 5,
    LevelendPlay = 6, RandomUnlock = 7, TreasureShop = 8, BonusGame = 9,
  };
  enum class FB_Placement : std::int32_t {
    flag = 0, shopcoin = 1, shopopen_cool_ = 2, levelend = 3, unlock_cool_ = 4,
    levelend_ad3x = 5, skinshop = 6, levelend_play = 7, skinshop_cute = 8, random_unlock = 9,
    app_start = 10,
  };

  AnalyticsString() = delete;

  /// The member's name; the decimal value for a value outside the enumeration.
  [[nodiscard]] static std::string Name(AD_Placement value);
  [[nodiscard]] static std::string Name(ItemType value);
  [[nodiscard]] static std::string Name(ItemID value);
  [[nodiscard]] static std::string Name(FB_Placement value);
};

}  // namespace Corvantis::Core
