// User: the static facade over the one user profile of the process (User::UserData, see
// core/user_data.h), loaded from and saved to the local profile file.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "core/local_date_time.h"
#include "engine/delegate.h"

namespace Corvantis::Core {

struct UserTestAccess;

/// Every accessor works on the loaded profile; one used before Init loads it first (as Stage
/// does), so nothing reads an absent profile. Setters store the value and mark the profile as
/// changed; Save writes it when it has changed. Main thread only.
class User {
 public:
  class UserData;
  /// Listeners take the new coin value.
  using ChangedCoinEvent = engine::Event<int>;

  User() = delete;

  /// Highest skin id of a new record (its skin arrays have 101 entries).
  static constexpr int SKIN_ID_MAX = 100;
  /// Highest banner id of a new record (its banner arrays have 11 entries).
  static constexpr int BANNER_ID_MAX = 10;
  /// Highest skin id the skin arrays grow to. An id above it is refused with a logged error,
  /// so a wild id cannot make the profile (and its file) grow without bound.
  static constexpr int SKIN_ID_GROW_LIMIT = 4095;

  /// Loads the profile if none is loaded yet (UserData::LoadFromLocal); otherwise nothing.
  static void Init();
  /// A profile is loaded.
  [[nodiscard]] static bool IsInitialize();
  /// Writes the profile when it changed since the last save. Returns false when that write
  /// failed: the changes then stay pending, so a later Save tries again. True otherwise.
  static bool Save();

  /// Coins, never negative: a negative value is stored as 0. Every set fires
  /// OnChangedCoinEvent with the stored value.
  [[nodiscard]] static int Coin();
  static void SetCoin(int value);
  /// Coins of the current round, never negative; no event.
  [[nodiscard]] static int RoundCoin();
  static void SetRoundCoin(int value);
  /// Keys, never negative.
  [[nodiscard]] static int Key();
  static void SetKey(int value);
  /// Coins lost last: kept for the process only, not stored, no change mark.
  [[nodiscard]] static int LastLoseCoin();
  static void SetLastLoseCoin(int value);
  [[nodiscard]] static ChangedCoinEvent& OnChangedCoinEvent();

  [[nodiscard]] static int Stage();
  static void SetStage(int value);
  [[nodiscard]] static std::string NickName();
  static void SetNickName(std::string value);
  [[nodiscard]] static std::string Country();
  static void SetCountry(std::string value);
  [[nodiscard]] static int Skin();
  static void SetSkin(int value);
  [[nodiscard]] static int Item();
  static void SetItem(int value);
  [[nodiscard]] static bool IsCountryUnlocked();
  static void SetIsCountryUnlocked(bool value);
  [[nodiscard]] static int Color();
  static void SetColor(int value);
  [[nodiscard]] static int AdImpressionCount();
  static void SetAdImpressionCount(int value);
  [[nodiscard]] static int Score();
  static void SetScore(int value);
  [[nodiscard]] static int LastRanking();
  static void SetLastRanking(int value);
  [[nodiscard]] static bool IsRewardShown();
  static void SetIsRewardShown(bool value);
  /// The backend user id (`fb_id`).
  [[nodiscard]] static std::string FIREBASE_UID();
  static void SetFIREBASE_UID(std::string value);

  /// Time of the last advertisement, for the callers' own use; starts as the time the program
  /// started. Not stored.
  [[nodiscard]] static std::chrono::system_clock::time_point LastAdTime();
  static void SetLastAdTime(std::chrono::system_clock::time_point value);

  /// Pieces of a skin; 0 for an id outside the array.
  [[nodiscard]] static int GetSkinCnt(int skinID);
  [[nodiscard]] static bool IsSkinFound(int skinID);
  [[nodiscard]] static bool IsSkinUnlocked(int skinID);
  /// Adds `val` pieces (saturating at the int range), growing the array with zeros up to
  /// skinID when it is shorter. A negative id or one above SKIN_ID_GROW_LIMIT that the array
  /// does not already hold is refused with a logged error.
  static void IncreaseSkinCnt(int skinID, int val);
  /// Sets the flag, growing the array with false entries as IncreaseSkinCnt does.
  static void SetSkinFound(int skinID);
  static void SetSkinUnlocked(int skinID);
  static void SetSkinUnlockedAll();

  /// Times the banner was shown today, by day of the month: a counter last used on another
  /// day of the month is reset to 0 first. 0 for an id outside `banner_total_cnt`.
  [[nodiscard]] static int GetDailyBannerCount(int bannerID);
  /// Times the banner was shown in total; 0 for an id outside the array.
  [[nodiscard]] static int GetBannerCount(int bannerID);
  /// Counts one showing in the total and in today's count; ids outside the array do nothing.
  static void IncreaseBannerCount(int bannerID);

 private:
  friend struct UserTestAccess;

  static UserData& Data();
  static void MarkDirty();
  // For UserTestAccess: the state of a fresh process (no profile, nothing pending, no event
  // handlers, the real clock), a replacement clock, and the pending flag.
  static void ResetState();
  static void SetNowFunction(std::function<LocalDateTime()> now);
  static bool IsDirty();
  /// The local wall-clock time, from the clock that tests may replace.
  static LocalDateTime Now();
  static bool CanGrowSkinArray(int skinID, std::size_t size, const char* operation);
};

}  // namespace Corvantis::Core
