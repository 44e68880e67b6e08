// User::UserData: the user profile record and its file, "UserData" saved with a Base64 name
// (VQBzAGUAcgBEAGEAdABhAA==) and Base64 contents of the UTF-16 little-endian compact JSON of
// every field, in declaration order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/user.h"

namespace Corvantis::Core {

/// The public fields are the stored record, in file order; the values given here are those of
/// a new record (its constructor also sizes the arrays and sets createTime). Records are made
/// only by LoadFromLocal.
class User::UserData {
 public:
  /// The name the profile is saved under, before name encoding.
  static constexpr std::string_view FILE_NAME = "UserData";

  int score = 0;
  int last_ranking = 0;
  std::string fb_id;
  int color = -1;
  int skin = -1;
  int item = -1;
  int coin = 0;
  int key = 0;
  int stage = 1;
  int adimpressionCount = 0;
  std::string nick_name;
  std::string country = "US";
  std::string createTime;  // en-US general form, e.g. "12/17/2026 6:42:43 PM"
  std::string updateTime;  // likewise; empty until the first save
  std::vector<int> banner_total_cnt;
  std::vector<int> banner_daily_cnt;
  std::vector<int> banner_daily_time;  // day of the month of banner_daily_cnt; 0 never shown
  std::vector<int> skin_piece_cnt;
  std::vector<bool> skin_unlock;
  std::vector<bool> skin_find;
  bool is_country_unlocked = false;
  bool is_reward_shown = false;
  int roundCoin = 0;

  /// The stored profile, or a new one. A new profile is written at once, so a first start
  /// leaves a file behind. A file that exists but cannot be read or decoded into a record is
  /// first moved aside (FileSaveUtil::KeepAside), never written over; if it cannot be moved
  /// the new profile is not written. A record without banner totals gets InitCPBannerInfo.
  [[nodiscard]] static UserData LoadFromLocal();
  /// Sets updateTime to now and writes the record. Returns false when the write failed; the
  /// record then keeps its earlier updateTime.
  bool SaveToLocal();
  /// Gives entries 0 to BANNER_ID_MAX of the three banner arrays the value 0, first replacing
  /// any array shorter than that by one of BANNER_ID_MAX + 1 zeros.
  void InitCPBannerInfo();

  /// The record as compact JSON, one member per field in declaration order.
  [[nodiscard]] std::string ToJson() const;

  friend bool operator==(const UserData&, const UserData&) = default;

 private:
  friend class User;
  friend struct UserTestAccess;

  /// A new record.
  UserData();
  /// The record that JSON text describes, starting from a new record's values: members are
  /// matched by name, unknown ones ignored, and one whose value has the wrong type is ignored
  /// with a warning. nullopt when the text is not a JSON object.
  static std::optional<UserData> FromJson(std::string_view json);
};

}  // namespace Corvantis::Core
