// The facade's state lives in one struct behind a function, so it is made on first use and the
// tests can put it back to its starting values between cases.
#include "core/user.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "core/user_data.h"
#include "engine/log.h"

namespace Corvantis::Core {
namespace {

// Holds the one profile of the process and keeps it in step with its local file. Profile accessors
// go through Data, which loads on first use; setters change the value and raise the dirty flag,
// and Save writes only while that flag is up, lowering it after a successful write. The last lost
// coins, the last advertisement time, the coin event and the replaceable clock sit beside the
// profile and are not saved. Skin arrays grow on demand up to a limit, whereas banner ids must
// already fit the stored totals. Nothing here locks, so calls belong on one thread.
struct UserState {
  std::optional<User::UserData> data;
  bool dirty = false;
  int lastLoseCoin = 0;
  User::ChangedCoinEvent onChangedCoin;
  std::chrono::system_clock::time_point lastAdTime = std::chrono::system_clock::now();
  std::function<LocalDateTime()> now;  // empty: the real clock
};

// Built at the first call, which is also the moment lastAdTime starts from.
UserState& State() {
  static UserState state;
  return state;
}

// Compares against the limit minus b, because adding first would overflow, which is undefined for
// int. The largest int plus 1 stays the largest int.
int SaturatingAdd(int a, int b) {
  if (b > 0 && a > std::numeric_limits<int>::max() - b) return std::numeric_limits<int>::max();
  if (b < 0 && a < std::numeric_limits<int>::min() - b) return std::numeric_limits<int>::min();
  return a + b;
}

bool InRange(int id, std::size_t size) { return id >= 0 && static_cast<std::size_t>(id) < size; }

// The daily arrays may be shorter than the totals in a stored file; they follow its length.
void EnsureDailyEntries(User::UserData& data) {
  // Entries added here carry day 0, which matches no day of the month, so their first use goes
  // through a reset. Longer daily arrays are left as they are.
  const std::size_t size = data.banner_total_cnt.size();
  if (data.banner_daily_cnt.size() < size) data.banner_daily_cnt.resize(size, 0);
  if (data.banner_daily_time.size() < size) data.banner_daily_time.resize(size, 0);
}

// Resets the banner's daily count when it belongs to another day of the month. Returns
// whether it did.
bool ResetDailyCountIfNewDay(User::UserData& data, std::size_t id, int dayOfMonth) {
  if (data.banner_daily_time[id] == dayOfMonth) return false;
  data.banner_daily_cnt[id] = 0;
  data.banner_daily_time[id] = dayOfMonth;
  return true;
}

}  // namespace

// The reference stays valid until ResetState drops the profile, as Init does not replace a loaded
// one.
User::UserData& User::Data() {
  UserState& state = State();
  if (!state.data) Init();
  return *state.data;
}

void User::MarkDirty() { State().dirty = true; }

// Discards unsaved changes without writing them.
void User::ResetState() {
  UserState& state = State();
  state.data.reset();
  state.dirty = false;
  state.lastLoseCoin = 0;
  state.onChangedCoin.Clear();
  state.lastAdTime = std::chrono::system_clock::now();
  state.now = nullptr;
}

void User::SetNowFunction(std::function<LocalDateTime()> now) { State().now = std::move(now); }

bool User::IsDirty() { return State().dirty; }

LocalDateTime User::Now() {
  const UserState& state = State();
  return state.now ? state.now() : LocalDateTime::Now();
}

// Ids 0 to 4095 pass whatever the array's size. A higher id passes only when the array already
// holds it: with 5000 stored entries 4500 is accepted, with 101 it is refused and logged.
bool User::CanGrowSkinArray(int skinID, std::size_t size, const char* operation) {
  if (skinID < 0 || (skinID > SKIN_ID_GROW_LIMIT && static_cast<std::size_t>(skinID) >= size)) {
    engine::Debug::LogErrorFormat(
        "[Corvantis.Core.User.{}] 스킨 ID가 허용 범위(0~{})를 벗어났습니다: {}", operation,
        SKIN_ID_GROW_LIMIT, skinID);
    return false;
  }
  return true;
}

void User::Init() {
  UserState& state = State();
  if (!state.data) state.data.emplace(UserData::LoadFromLocal());
}

bool User::IsInitialize() { return State().data.has_value(); }

bool User::Save() {
  UserState& state = State();
  // Nothing pending counts as success, so callers may save as often as they like without touching
  // the file.
  if (!state.dirty || !state.data) return true;
  if (!state.data->SaveToLocal()) return false;  // still dirty: the next Save tries again
  state.dirty = false;
  return true;
}

int User::Coin() { return Data().coin; }
void User::SetCoin(int value) {
  UserData& data = Data();
  data.coin = std::max(value, 0);
  MarkDirty();
  // Fired last, so a listener that reads Coin or calls Save already finds the new value stored and
  // marked. It fires even when the value did not change.
  State().onChangedCoin.Invoke(data.coin);
}

int User::RoundCoin() { return Data().roundCoin; }
void User::SetRoundCoin(int value) {
  Data().roundCoin = std::max(value, 0);
  MarkDirty();
}

int User::Key() { return Data().key; }
void User::SetKey(int value) {
  Data().key = std::max(value, 0);
  MarkDirty();
}

int User::LastLoseCoin() { return State().lastLoseCoin; }
// Leaves the profile alone, so it neither loads it nor makes a Save necessary.
void User::SetLastLoseCoin(int value) { State().lastLoseCoin = value; }

User::ChangedCoinEvent& User::OnChangedCoinEvent() { return State().onChangedCoin; }

int User::Stage() { return Data().stage; }
void User::SetStage(int value) {
  // Data loads the profile before the store, so a setter used ahead of Init is not overwritten by
  // a later load. The value is kept as given, without the clamp that coins and keys have.
  Data().stage = value;
  MarkDirty();
}

std::string User::NickName() { return Data().nick_name; }
void User::SetNickName(std::string value) {
  Data().nick_name = std::move(value);
  MarkDirty();
}

std::string User::Country() { return Data().country; }
void User::SetCountry(std::string value) {
  Data().country = std::move(value);
  MarkDirty();
}

int User::Skin() { return Data().skin; }
void User::SetSkin(int value) {
  Data().skin = value;
  MarkDirty();
}

int User::Item() { return Data().item; }
void User::SetItem(int value) {
  Data().item = value;
  MarkDirty();
}

bool User::IsCountryUnlocked() { return Data().is_country_unlocked; }
void User::SetIsCountryUnlocked(bool value) {
  Data().is_country_unlocked = value;
  MarkDirty();
}

int User::Color() { return Data().color; }
void User::SetColor(int value) {
  Data().color = value;
  MarkDirty();
}

int User::AdImpressionCount() { return Data().adimpressionCount; }
void User::SetAdImpressionCount(int value) {
  Data().adimpressionCount = value;
  MarkDirty();
}

int User::Score() { return Data().score; }
void User::SetScore(int value) {
  Data().score = value;
  MarkDirty();
}

int User::LastRanking() { return Data().last_ranking; }
void User::SetLastRanking(int value) {
  Data().last_ranking = value;
  MarkDirty();
}

bool User::IsRewardShown() { return Data().is_reward_shown; }
void User::SetIsRewardShown(bool value) {
  Data().is_reward_shown = value;
  MarkDirty();
}

std::string User::FIREBASE_UID() { return Data().fb_id; }
void User::SetFIREBASE_UID(std::string value) {
  Data().fb_id = std::move(value);
  MarkDirty();
}

std::chrono::system_clock::time_point User::LastAdTime() { return State().lastAdTime; }
void User::SetLastAdTime(std::chrono::system_clock::time_point value) {
  State().lastAdTime = value;
}

int User::GetSkinCnt(int skinID) {
  const UserData& data = Data();
  return InRange(skinID, data.skin_piece_cnt.size())
             ? data.skin_piece_cnt[static_cast<std::size_t>(skinID)]
             : 0;
}

bool User::IsSkinFound(int skinID) {
  const UserData& data = Data();
  return InRange(skinID, data.skin_find.size()) && data.skin_find[static_cast<std::size_t>(skinID)];
}

bool User::IsSkinUnlocked(int skinID) {
  const UserData& data = Data();
  return InRange(skinID, data.skin_unlock.size()) &&
         data.skin_unlock[static_cast<std::size_t>(skinID)];
}

void User::IncreaseSkinCnt(int skinID, int val) {
  UserData& data = Data();
  if (!CanGrowSkinArray(skinID, data.skin_piece_cnt.size(), "IncreaseSkinCnt")) return;
  MarkDirty();
  const auto index = static_cast<std::size_t>(skinID);
  // Id 7 on an array of 3 grows it to 8, with the new entries starting at zero.
  if (data.skin_piece_cnt.size() <= index) data.skin_piece_cnt.resize(index + 1, 0);
  data.skin_piece_cnt[index] = SaturatingAdd(data.skin_piece_cnt[index], val);
}

void User::SetSkinFound(int skinID) {
  UserData& data = Data();
  if (!CanGrowSkinArray(skinID, data.skin_find.size(), "SetSkinFound")) return;
  MarkDirty();
  const auto index = static_cast<std::size_t>(skinID);
  if (data.skin_find.size() <= index) data.skin_find.resize(index + 1, false);
  data.skin_find[index] = true;
}

void User::SetSkinUnlocked(int skinID) {
  UserData& data = Data();
  if (!CanGrowSkinArray(skinID, data.skin_unlock.size(), "SetSkinUnlocked")) return;
  MarkDirty();
  const auto index = static_cast<std::size_t>(skinID);
  if (data.skin_unlock.size() <= index) data.skin_unlock.resize(index + 1, false);
  data.skin_unlock[index] = true;
}

void User::SetSkinUnlockedAll() {
  UserData& data = Data();
  // Covers the entries the array has now; ids past its end still read as locked until
  // SetSkinUnlocked adds them.
  std::fill(data.skin_unlock.begin(), data.skin_unlock.end(), true);
  MarkDirty();
}

int User::GetDailyBannerCount(int bannerID) {
  UserData& data = Data();
  if (!InRange(bannerID, data.banner_total_cnt.size())) return 0;
  EnsureDailyEntries(data);
  const auto index = static_cast<std::size_t>(bannerID);
  // A read that can change the profile: the stale count is zeroed in place, so the change must be
  // marked for saving.
  if (ResetDailyCountIfNewDay(data, index, Now().day)) MarkDirty();
  return data.banner_daily_cnt[index];
}

int User::GetBannerCount(int bannerID) {
  const UserData& data = Data();
  return InRange(bannerID, data.banner_total_cnt.size())
             ? data.banner_total_cnt[static_cast<std::size_t>(bannerID)]
             : 0;
}

void User::IncreaseBannerCount(int bannerID) {
  UserData& data = Data();
  if (!InRange(bannerID, data.banner_total_cnt.size())) return;
  EnsureDailyEntries(data);
  const auto index = static_cast<std::size_t>(bannerID);
  data.banner_total_cnt[index] = SaturatingAdd(data.banner_total_cnt[index], 1);
  // The reset must come before the increment, or today's first showing would be added to an old
  // count. With 4 showings stored for day 14, the first one on day 15 leaves 1. The result is not
  // needed, as the profile is marked below in any case.
  ResetDailyCountIfNewDay(data, index, Now().day);
  data.banner_daily_cnt[index] = SaturatingAdd(data.banner_daily_cnt[index], 1);
  MarkDirty();
}

}  // namespace Corvantis::Core
