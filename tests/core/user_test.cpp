// The user profile: its file byte for byte against an independent decoder, a round trip of
// every field, files that cannot be read kept aside, failed saves kept pending, and the
// counters' rules (coins, skins, banners by day of the month).
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "core/core_extension_method.h"
#include "core/file_save_util.h"
#include "user_test_access.h"

namespace {

namespace fs = std::filesystem;
using Corvantis::Core::ExtensionMethod;
using Corvantis::Core::FileSaveUtil;
using Corvantis::Core::User;
using Corvantis::Core::UserTestAccess;
using engine::LogType;

// --- An independent reading of the file: Base64, then UTF-16LE restricted to ASCII ----------

std::string DecodeBase64ForTest(const std::string& text) {
  // A character's position in this string is its six-bit value, which is what find returns below.
  static const std::string ALPHABET =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    // Fill ends the data; bits still waiting in the accumulator are padding and are dropped.
    if (c == '=') break;
    const std::size_t v = ALPHABET.find(c);
    if (v == std::string::npos) {
      ADD_FAILURE() << "not Base64: " << c;
      return {};
    }
    // Older bits shift out of the top of the unsigned value harmlessly, since at most the lowest
    // twelve are still needed.
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    // For "Zg==" the values 25 and 32 make 1632 with count 12; shifting right by 4 gives 102, the
    // letter 'f', and leaves four padding bits.
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFFu));
    }
  }
  return out;
}

// UTF-16LE bytes of ASCII text back to the text; any other unit is a failure.
std::string AsciiFromUtf16LeForTest(const std::string& bytes) {
  // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value and
  // cannot be used in a function that returns a string.
  EXPECT_EQ(bytes.size() % 2, 0u);
  std::string out;
  // Testing i + 1 keeps the loop inside the string when the byte count is odd; the last byte is
  // then left out.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = static_cast<unsigned char>(bytes[i + 1]);
    EXPECT_TRUE(high == 0 && low < 0x80) << "unit " << i / 2 << " is not ASCII";
    out.push_back(static_cast<char>(low));
  }
  return out;
}

// Builds a JSON array without spaces: Repeat("0", 3) gives [0,0,0], and zero times gives [].
std::string Repeat(const std::string& item, int times) {
  std::string out = "[";
  for (int i = 0; i < times; ++i) out += (i > 0 ? "," : "") + item;
  return out + "]";
}

// The expected text is compared as a whole, so member order, the lack of spaces and the array
// lengths (11 for banners, 101 for skins) are all part of the file format. Changing any of them in
// the profile means changing this text too.
std::string NewProfileJson(const std::string& createTime, const std::string& updateTime) {
  const std::string banners = Repeat("0", 11);
  return R"({"score":0,"last_ranking":0,"fb_id":"","color":-1,"skin":-1,"item":-1,"coin":0,)"
         R"("key":0,"stage":1,"adimpressionCount":0,"nick_name":"","country":"US",)"
         R"("createTime":")" +
         createTime + R"(","updateTime":")" + updateTime + R"(","banner_total_cnt":)" + banners +
         R"(,"banner_daily_cnt":)" + banners + R"(,"banner_daily_time":)" + banners +
         R"(,"skin_piece_cnt":)" + Repeat("0", 101) + R"(,"skin_unlock":)" + Repeat("false", 101) +
         R"(,"skin_find":)" + Repeat("false", 101) +
         R"(,"is_country_unlocked":false,"is_reward_shown":false,"roundCoin":0})";
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order, so the names are sorted to make the comparison
  // stable.
  std::sort(names.begin(), names.end());
  return names;
}

// --- The file ------------------------------------------------------------------------------

using UserFile = test::UserFixture;

TEST_F(UserFile, FirstStartWritesTheNewProfileByteForByte) {
  User::Init();
  ASSERT_TRUE(User::IsInitialize());
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{test::PROFILE_FILE_NAME})
      << "one file under the Base64 name, no temporaries left";

  const std::string raw = test::ReadFileText(ProfilePath());
  ASSERT_FALSE(raw.empty());
  // The decoder above stops at the first '=' and would not notice anything after it, so the raw
  // characters are checked separately.
  EXPECT_EQ(
      raw.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
      std::string::npos)
      << "Base64 only: no byte-order mark, no line break";
  EXPECT_EQ(raw.size() % 4, 0u);

  // The test's own decoders are used here, so a mistake made alike in the program's encoder and
  // decoder cannot cancel itself out.
  const std::string json = AsciiFromUtf16LeForTest(DecodeBase64ForTest(raw));
  EXPECT_EQ(json, NewProfileJson("12/17/2026 6:42:43 PM", "12/17/2026 6:42:43 PM"));
  // Init has already written the new profile, so nothing is left pending.
  EXPECT_FALSE(UserTestAccess::IsDirty());
}

TEST_F(UserFile, EveryFieldSurvivesASaveAndALoad) {
  User::Init();
  User::SetScore(120);
  User::SetLastRanking(7);
  // Quotes and a backslash need JSON escapes; the nickname further down adds a newline, a tab and
  // a character that takes a surrogate pair.
  User::SetFIREBASE_UID("uid-\"quoted\"\\");
  User::SetColor(3);
  User::SetSkin(4);
  User::SetItem(5);
  User::SetCoin(1500);
  User::SetKey(2);
  User::SetStage(42);
  User::SetAdImpressionCount(9);
  User::SetNickName("\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98 \xF0\x9F\x8E\xAE\n\ttab");  // 김철수 🎮
  User::SetCountry("KR");
  User::IncreaseBannerCount(0);
  User::IncreaseBannerCount(10);
  User::IncreaseBannerCount(10);
  // Index 150 needs 151 entries. SetSkinFound(120) then grows its own array to 121, while the
  // unlock array keeps its 101, so the file must carry three different lengths.
  User::IncreaseSkinCnt(150, 2);  // grows one array only
  User::SetSkinUnlocked(3);
  User::SetSkinFound(120);
  User::SetIsCountryUnlocked(true);
  User::SetIsRewardShown(true);
  User::SetRoundCoin(33);
  UserTestAccess::Data().createTime = "1/2/2025 3:04:05 AM";
  // The clock moves before the save, so updateTime must differ from the time of the first write.
  // Hour 0 must come out as 12 AM.
  now = {2027, 1, 9, 0, 5, 6};
  ASSERT_TRUE(User::Save());
  EXPECT_EQ(UserTestAccess::Data().updateTime, "1/9/2027 12:05:06 AM");
  // This is a copy, not a reference, so it still holds the saved values once Reset and Init have
  // changed the live record.
  const User::UserData saved = UserTestAccess::Data();

  UserTestAccess::Reset();
  // The lambda captures the fixture, so a later assignment to now changes the time the profile
  // sees.
  UserTestAccess::SetNow([this] { return now; });
  ASSERT_FALSE(User::IsInitialize());
  User::Init();
  EXPECT_TRUE(UserTestAccess::Data() == saved);
  EXPECT_EQ(User::NickName(), saved.nick_name);
  EXPECT_EQ(UserTestAccess::Data().skin_piece_cnt.size(), 151u);
  EXPECT_EQ(UserTestAccess::Data().skin_find.size(), 121u);
  EXPECT_EQ(UserTestAccess::Data().skin_unlock.size(), 101u);
  EXPECT_EQ(log.Count(LogType::Error) + log.Count(LogType::Warning), 0);

  // Init loads once: a later change on disk is not read again.
  ASSERT_TRUE(FileSaveUtil::Save("UserData", "{\"coin\":1}", true, true));
  User::Init();
  EXPECT_EQ(User::Coin(), 1500);
}

// Each case is a file that holds no profile. All are written in turn into the same folder, so
// the kept copies are numbered and none replaces an earlier one.
struct BadFile {
  const char* what;
  std::string bytes;
};

std::vector<BadFile> BadFiles() {
  // The JSON is 21 characters, so 42 UTF-16 bytes and 56 Base64 characters. The torn half of 28 is
  // still valid Base64, but decodes to 21 bytes, an odd count that cannot be UTF-16.
  const std::string whole = ExtensionMethod::EncodeToBase64(R"({"coin":77,"stage":3})");
  // The rows fail at different layers: Base64, UTF-16, JSON syntax and the JSON type. An empty
  // file counts as unreadable too, and is kept aside rather than treated as a first start.
  return {
      {"torn in the middle", whole.substr(0, whole.size() / 2)},
      {"not Base64", "this is not Base64!"},
      {"Base64 of text that is not JSON", ExtensionMethod::EncodeToBase64("coin=77")},
      {"a JSON array", ExtensionMethod::EncodeToBase64("[1,2,3]")},
      {"an odd number of bytes", "QUJD"},
      {"a lone surrogate", "PNg="},
      {"empty", ""},
  };
}

TEST_F(UserFile, AFileThatHoldsNoProfileIsKeptAsideBeforeANewOneIsWritten) {
  const std::vector<BadFile> cases = BadFiles();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    // Without the reset, Init would keep the profile already in memory and never look at the next
    // bad file.
    UserTestAccess::Reset();
    UserTestAccess::SetNow([this] { return now; });
    log.Clear();
    // Overwrites the good profile that the previous round's Init left under this name.
    test::WriteFileText(ProfilePath(), cases[i].bytes);

    User::Init();
    EXPECT_EQ(User::Coin(), 0) << "a new profile";
    // The first copy ends in .corrupt, the second in .corrupt.1, the third in .corrupt.2 and so
    // on.
    const std::string kept = std::string(test::PROFILE_FILE_NAME) + ".corrupt" +
                             (i == 0 ? std::string() : "." + std::to_string(i));
    EXPECT_EQ(test::ReadFileText(dir / kept), cases[i].bytes) << "the old bytes, untouched";
    EXPECT_EQ(AsciiFromUtf16LeForTest(DecodeBase64ForTest(test::ReadFileText(ProfilePath()))),
              NewProfileJson("12/17/2026 6:42:43 PM", "12/17/2026 6:42:43 PM"));
    EXPECT_EQ(log.Count(LogType::Warning, kept), 1) << "where the old file went is logged";
  }
  // Seven bad files give seven kept copies plus the current profile.
  EXPECT_EQ(FilesIn(dir.Path()).size(), cases.size() + 1);
  // Every earlier copy is still what it was.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string kept = std::string(test::PROFILE_FILE_NAME) + ".corrupt" +
                             (i == 0 ? std::string() : "." + std::to_string(i));
    EXPECT_EQ(test::ReadFileText(dir / kept), cases[i].bytes) << cases[i].what;
  }
}

TEST_F(UserFile, MembersAreMatchedByNameWithNewRecordValuesForTheRest) {
  // Mixes an unknown member, a wrong type, a shorter array, an empty array and an array with one
  // bad element, while coin and stage are valid and must still be read.
  const std::string json = R"({"coin":12,"mystery":{"a":1},"stage":4,"key":"lots",)"
                           R"("banner_total_cnt":[5,6],"banner_daily_cnt":[],)"
                           R"("skin_piece_cnt":[1,2,3],"skin_find":[true,1]})";
  ASSERT_TRUE(FileSaveUtil::Save("UserData", json, true, true));
  User::Init();
  EXPECT_EQ(User::Coin(), 12);
  EXPECT_EQ(User::Stage(), 4);
  EXPECT_EQ(User::Country(), "US") << "absent: the new record's value";
  EXPECT_EQ(User::Color(), -1);
  EXPECT_EQ(User::Key(), 0) << "a member of the wrong type is ignored";
  EXPECT_EQ(log.Count(LogType::Warning, "key"), 1);
  EXPECT_EQ(log.Count(LogType::Warning, "skin_find"), 1) << "one bad element spoils the array";
  EXPECT_EQ(UserTestAccess::Data().skin_find.size(), 101u);
  EXPECT_EQ(UserTestAccess::Data().skin_piece_cnt, (std::vector<int>{1, 2, 3}))
      << "an array of any length replaces the whole array";
  // Id 2 is the last of the three loaded entries; id 3 lies past the end and reads as 0.
  EXPECT_EQ(User::GetSkinCnt(2), 3);
  EXPECT_EQ(User::GetSkinCnt(3), 0);
  EXPECT_EQ(UserTestAccess::Data().banner_total_cnt, (std::vector<int>{5, 6}));
  // The daily counts follow the totals' length instead of reading past a shorter array.
  User::IncreaseBannerCount(1);
  // The loaded total of 6 becomes 7, while the daily count starts from 0 although the file held an
  // empty array for it.
  EXPECT_EQ(User::GetBannerCount(1), 7);
  EXPECT_EQ(User::GetDailyBannerCount(1), 1);
  EXPECT_EQ(User::GetDailyBannerCount(2), 0);
  // An object with some unusable members is still a profile, so the file is not set aside.
  EXPECT_FALSE(fs::exists(dir / (std::string(test::PROFILE_FILE_NAME) + ".corrupt")));

  // No banner totals at all: InitCPBannerInfo gives the three arrays their eleven zeros.
  UserTestAccess::Reset();
  ASSERT_TRUE(FileSaveUtil::Save("UserData", R"({"banner_total_cnt":null,"coin":1})", true, true));
  User::Init();
  EXPECT_EQ(UserTestAccess::Data().banner_total_cnt, std::vector<int>(11, 0));
  EXPECT_EQ(UserTestAccess::Data().banner_daily_cnt, std::vector<int>(11, 0));
  EXPECT_EQ(UserTestAccess::Data().banner_daily_time, std::vector<int>(11, 0));
}

// --- Saving --------------------------------------------------------------------------------

using UserSave = test::UserFixture;

TEST_F(UserSave, AFailedWriteKeepsTheChangesPendingAndSaysSo) {
  // A file where the data folder should be: no write can succeed there, even as root.
  const fs::path blocked = dir / "data";
  test::WriteFileText(blocked, "not a folder");
  // The path has to change before Init, whose first save must already run into the blocked folder.
  info.persistentDataPath = blocked;

  User::Init();
  EXPECT_TRUE(User::IsInitialize()) << "a new profile in memory";
  EXPECT_EQ(log.Count(LogType::Error, "[FileSaveUtil - Save] "), 1) << "its first save failed";
  log.Clear();

  User::SetCoin(5);
  EXPECT_FALSE(User::Save());
  EXPECT_TRUE(UserTestAccess::IsDirty()) << "the change is still pending";
  // A failed save must not leave a new time stamp in the record, or memory would claim a write
  // that never happened.
  EXPECT_EQ(UserTestAccess::Data().updateTime, "") << "never saved";
  ASSERT_EQ(log.Count(LogType::Error, "[FileSaveUtil - Save] "), 1);
  const std::string& message = log.Entries().back().condition;
  // Searching backwards from position 0 can match at the very start and nowhere else, so this is a
  // prefix check.
  EXPECT_EQ(message.rfind("[FileSaveUtil - Save] ", 0), 0u);
  EXPECT_NE(message.find("\n\n"), std::string::npos) << "the reason, then the stack trace";

  // Once the folder can be written, the next Save writes what was pending.
  fs::remove(blocked);
  fs::create_directory(blocked);
  // No setter runs between the failed save and this one, so the coins reach the disk only if the
  // change stayed pending.
  EXPECT_TRUE(User::Save());
  EXPECT_FALSE(UserTestAccess::IsDirty());
  // Dropping the record and loading it again shows that the 5 came from the file and not from
  // memory.
  UserTestAccess::Reset();
  User::Init();
  EXPECT_EQ(User::Coin(), 5);
}

TEST_F(UserSave, WritesOnlyWhenSomethingChanged) {
  User::Init();
  // With the file gone, its return or absence tells whether Save wrote. Having nothing to write
  // still counts as success.
  fs::remove(ProfilePath());
  EXPECT_TRUE(User::Save());
  EXPECT_FALSE(fs::exists(ProfilePath())) << "no change, no write";

  User::SetLastLoseCoin(4);
  EXPECT_TRUE(User::Save());
  EXPECT_FALSE(fs::exists(ProfilePath())) << "LastLoseCoin is not stored";

  User::SetKey(1);
  EXPECT_TRUE(User::Save());
  EXPECT_TRUE(fs::exists(ProfilePath()));
}

// --- Counters --------------------------------------------------------------------------------

using UserCounters = test::UserFixture;

TEST_F(UserCounters, CoinsAndKeysAreNeverNegativeAndOnlyCoinsFireTheEvent) {
  User::Init();
  std::vector<int> fired;
  User::OnChangedCoinEvent().Add(
      engine::Delegate<void(int)>::FromCallable([&fired](int coin) { fired.push_back(coin); }));
  // A new profile already holds 0 coins and -5 is stored as 0, yet the event fires: it follows the
  // call, not a change of value.
  User::SetCoin(-5);
  User::SetCoin(30);
  EXPECT_EQ(fired, (std::vector<int>{0, 30})) << "the stored value";
  EXPECT_EQ(User::Coin(), 30);
  User::SetRoundCoin(-1);
  User::SetKey(-3);
  EXPECT_EQ(User::RoundCoin(), 0);
  EXPECT_EQ(User::Key(), 0);
  // Still two entries, so neither the round coins nor the keys reached the coin event.
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_TRUE(UserTestAccess::IsDirty());
}

TEST_F(UserCounters, SkinArraysGrowOnDemandButNotWithoutBound) {
  User::Init();
  User::IncreaseSkinCnt(150, 2);
  EXPECT_EQ(UserTestAccess::Data().skin_piece_cnt.size(), 151u);
  EXPECT_EQ(User::GetSkinCnt(150), 2);
  EXPECT_EQ(User::GetSkinCnt(200), 0);
  EXPECT_EQ(User::GetSkinCnt(-1), 0);
  EXPECT_FALSE(User::IsSkinFound(-1));
  EXPECT_FALSE(User::IsSkinUnlocked(500));

  User::IncreaseSkinCnt(1, INT_MAX);
  // The count already stands at INT_MAX, where adding 5 would be signed overflow, undefined in
  // C++.
  User::IncreaseSkinCnt(1, 5);
  EXPECT_EQ(User::GetSkinCnt(1), INT_MAX) << "saturates instead of overflowing";

  // The limit itself is still an accepted id; the refusals below begin one past it.
  User::SetSkinFound(User::SKIN_ID_GROW_LIMIT);
  EXPECT_TRUE(User::IsSkinFound(User::SKIN_ID_GROW_LIMIT));

  log.Clear();
  // The arrays grown above were never saved, so Init loads the 101 entries written at the start,
  // which the size checks below rely on.
  UserTestAccess::Reset();  // nothing pending
  User::Init();
  // Without an upper bound, a stray id like this would ask for two billion entries.
  User::IncreaseSkinCnt(2'000'000'000, 1);
  User::IncreaseSkinCnt(-1, 1);
  User::SetSkinFound(User::SKIN_ID_GROW_LIMIT + 1);
  User::SetSkinUnlocked(-7);
  EXPECT_EQ(UserTestAccess::Data().skin_piece_cnt.size(), 101u);
  EXPECT_EQ(UserTestAccess::Data().skin_find.size(), 101u);
  EXPECT_EQ(UserTestAccess::Data().skin_unlock.size(), 101u);
  // One error for each of the four refused calls, with the log cleared beforehand.
  EXPECT_EQ(log.Count(LogType::Error, "스킨 ID"), 4);
  EXPECT_FALSE(UserTestAccess::IsDirty()) << "refused calls change nothing";

  User::SetSkinUnlockedAll();
  EXPECT_TRUE(User::IsSkinUnlocked(0));
  EXPECT_TRUE(User::IsSkinUnlocked(100));
}

TEST_F(UserCounters, BannerIdsBeyondTheArrayAreIgnored) {
  User::Init();
  User::IncreaseBannerCount(10);
  EXPECT_EQ(User::GetBannerCount(10), 1);
  EXPECT_EQ(User::GetDailyBannerCount(10), 1);
  // 11 is the first id past the end. INT_MAX would overflow in a check that adds one to the id,
  // and INT_MIN in one that negates it.
  for (const int id : {11, -1, INT_MAX, INT_MIN}) {
    User::IncreaseBannerCount(id);
    EXPECT_EQ(User::GetBannerCount(id), 0);
    EXPECT_EQ(User::GetDailyBannerCount(id), 0);
  }
  // Unlike the skin arrays, the banner arrays do not grow to fit an id.
  EXPECT_EQ(UserTestAccess::Data().banner_total_cnt.size(), 11u);
}

TEST_F(UserCounters, DailyBannerCountsResetOnAnotherDayOfTheMonth) {
  now = {2026, 3, 3, 23, 59, 0};
  User::Init();
  User::IncreaseBannerCount(2);
  User::IncreaseBannerCount(2);
  EXPECT_EQ(User::GetDailyBannerCount(2), 2);
  // Saving clears the pending state, so the dirty flag checked below can only come from the read
  // on the next day.
  ASSERT_TRUE(User::Save());

  now = {2026, 3, 4, 0, 0, 1};
  // The read itself does the reset: it finds day 3 stored, sets the count to 0 and records day 4.
  EXPECT_EQ(User::GetDailyBannerCount(2), 0);
  EXPECT_TRUE(UserTestAccess::IsDirty()) << "the reset is a change";
  EXPECT_EQ(UserTestAccess::Data().banner_daily_time[2], 4);
  User::IncreaseBannerCount(2);
  EXPECT_EQ(User::GetDailyBannerCount(2), 1);
  EXPECT_EQ(User::GetBannerCount(2), 3) << "the total is not reset";

  // Only the day of the month counts: the 4th of the next month reads as the same day.
  now = {2026, 4, 4, 12, 0, 0};
  // The stored day is 4 and the new date is also a 4th, so yesterday's rule sees no change and the
  // count of 1 stays.
  EXPECT_EQ(User::GetDailyBannerCount(2), 1);
  // A day's first showing starts from 0 even without a read in between.
  now = {2026, 4, 5, 12, 0, 0};
  // The stored day is still 4 here, so the increment has to reset the count before adding;
  // otherwise the result would be 2.
  User::IncreaseBannerCount(2);
  EXPECT_EQ(User::GetDailyBannerCount(2), 1);
}

TEST_F(UserCounters, AccessorsBeforeInitLoadTheProfileFirst) {
  // A stored profile with values other than the defaults shows that the accessor loaded the file
  // and did not just create a new record.
  ASSERT_TRUE(FileSaveUtil::Save("UserData", R"({"stage":9,"coin":4})", true, true));
  EXPECT_EQ(User::Stage(), 9);
  UserTestAccess::Reset();
  EXPECT_EQ(User::Coin(), 4) << "instead of reading an absent profile";
  EXPECT_TRUE(User::IsInitialize());
}

}  // namespace
