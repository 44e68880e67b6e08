// Member names of the analytics vocabulary.
#include "core/analytics_string.h"

#include <array>

namespace Corvantis::Core {
namespace {

// Turns enum values into the text that is sent, by using each value as an index into a table of
// names. The four public overloads differ only in the table they hand to one shared lookup.
// Position is the only link between enum and table, so a new member needs its name at the matching
// index.
constexpr std::array<std::string_view, 23> AD_PLACEMENT_NAMES = {
    "none",          "flag",          "shopcoin",    "shopopen_cool_", "levelend",
    "unlock_cool_",  "treasurebox",   "colorchange", "levelend_ad3x",  "shop_coin",
    "shop_item_",    "shadow_open",   "undo",        "redo",           "skinshop",
    "ThemePurchase", "special_enter", "magic_mid",   "magic_end",      "bonus_enter",
    "jump_daily",    "ThemeUnlock",   "ThemeAdCo",
};
constexpr std::array<std::string_view, 3> ITEM_TYPE_NAMES = {"buy", "reward", "holiday_item"};
constexpr std::array<std::string_view, 10> ITEM_ID_NAMES = {
    "LevelEnd",     "RoundEnd",     "LevelendAd3x", "LevelendAd",   "Shop",
    "SkinShop",     "LevelendPlay", "RandomUnlock", "TreasureShop", "BonusGame",
};
// Numbered separately from AD_PLACEMENT_NAMES: levelend_ad3x is 5 here but 8 there.
constexpr std::array<std::string_view, 11> FB_PLACEMENT_NAMES = {
    "flag",          "shopcoin",      "shopopen_cool_", "levelend",
    "unlock_cool_",  "levelend_ad3x", "skinshop",       "levelend_play",
    "skinshop_cute", "random_unlock", "app_start",
};

template <class E, std::size_t N>
std::string NameIn(E value, const std::array<std::string_view, N>& names) {
  const auto index = static_cast<std::int32_t>(value);
  // The sign test comes first because a negative index cast to size_t would become huge. With
  // ITEM_TYPE_NAMES (N = 3), 2 gives "holiday_item", while 3 and -1 fall through to "3" and "-1".
  if (index >= 0 && static_cast<std::size_t>(index) < N) {
    return std::string(names[static_cast<std::size_t>(index)]);
  }
  return std::to_string(index);
}

}  // namespace

std::string AnalyticsString::Name(AD_Placement value) { return NameIn(value, AD_PLACEMENT_NAMES); }
std::string AnalyticsString::Name(ItemType value) { return NameIn(value, ITEM_TYPE_NAMES); }
std::string AnalyticsString::Name(ItemID value) { return NameIn(value, ITEM_ID_NAMES); }
std::string AnalyticsString::Name(FB_Placement value) { return NameIn(value, FB_PLACEMENT_NAMES); }

}  // namespace Corvantis::Core
