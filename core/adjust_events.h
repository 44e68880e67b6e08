// AdjustEvents: the data asset "Corvantis/AdjustEvents" of the attribution service's event
// tokens, one text per moment; loaded through the engine's resources on first use and cached.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Corvantis::Core {

/// The asset is one JSON object whose members are named after the fields below, each a string;
/// a member left out reads as "". No code of the game reads the tokens: they are carried for an
/// attribution SDK.
class AdjustEvents {
 public:
  static constexpr const char* RESOURCE_PATH = "Corvantis/AdjustEvents";

  struct Field {
    std::string_view name;
    std::string AdjustEvents::*member;
  };

  std::string first_open;
  std::string level_1_start;
  std::string level_1_end;
  std::string level_2_start;
  std::string level_2_end;
  std::string level_3_start;
  std::string level_3_end;
  std::string level_4_end;
  std::string level_5_end;
  std::string level_6_end;
  std::string level_7_end;
  std::string level_8_end;
  std::string level_9_end;
  std::string level_10_end;
  std::string level_20_end;
  std::string level_30_end;
  std::string level_40_end;
  std::string level_50_end;
  std::string level_60_end;
  std::string level_70_end;
  std::string level_80_end;
  std::string level_90_end;
  std::string level_100_end;
  std::string ad_impression_1;
  std::string ad_impression_3;
  std::string ad_impression_5;
  std::string ad_impression_10;
  std::string ad_impression_20;
  std::string ad_impression_30;
  std::string ad_impression_40;
  std::string ad_impression_50;
  std::string ad_impression_60;
  std::string ad_impression_70;
  std::string ad_impression_80;
  std::string ad_impression_90;
  std::string ad_impression_100;
  std::string first_visit_shop;
  std::string first_shop_ad_reward;

  /// The cached asset, loaded (again) when none is cached or the resources no longer hold the
  /// one it came from. None, with an error logged, when the asset is missing or malformed.
  [[nodiscard]] static std::shared_ptr<const AdjustEvents> singleton();
  /// Reads the asset's document; none, with the reason in `error`, when it is not an object or
  /// a member of a field's name is not a string. Other members are ignored.
  [[nodiscard]] static std::shared_ptr<const AdjustEvents> FromJson(const nlohmann::json& document,
                                                                    std::string& error);
  /// Every field in declaration order.
  [[nodiscard]] static std::span<const Field> Fields();
};

}  // namespace Corvantis::Core
