// FileSaveUtil: names and contents with and without Base64, the refusals and their messages,
// and keeping a file aside under numbered names; plus the en-US time text of the profile.
#include "core/file_save_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/temp_dir.h"
#include "core/core_extension_method.h"
#include "core/local_date_time.h"
#include "user_test_access.h"

namespace {

namespace fs = std::filesystem;
using CoreExtensionMethod = Corvantis::Core::ExtensionMethod;
using Corvantis::Core::FileSaveUtil;
using Corvantis::Core::LocalDateTime;
using engine::LogType;
using LoadStatus = FileSaveUtil::LoadStatus;

using FileSaveUtilTest = test::UserFixture;

TEST_F(FileSaveUtilTest, EncodedAndPlainRoundTrips) {
  const std::string text = "{\"nick\":\"\xEA\xB9\x80\"}";
  ASSERT_TRUE(FileSaveUtil::Save("Notes", text, true, true));
  // The third argument of Save encodes the file name and the fourth the contents, each on its own.
  // Looking at the disk directly proves this, as a round trip alone would also pass with no
  // encoding.
  const fs::path encoded = dir / CoreExtensionMethod::EncodeToBase64("Notes");
  EXPECT_EQ(test::ReadFileText(encoded), CoreExtensionMethod::EncodeToBase64(text));
  EXPECT_EQ(FileSaveUtil::Load("Notes", true, true), text);

  ASSERT_TRUE(FileSaveUtil::Save("plain.txt", text, false, false));
  EXPECT_EQ(test::ReadFileText(dir / "plain.txt"), text) << "written as given";
  EXPECT_EQ(FileSaveUtil::Load("plain.txt", false, false), text);
  // Load must be given the flags used by Save: the brace that opens this text is outside the
  // Base64 alphabet, so decoding fails, logs one error and gives an empty text.
  EXPECT_EQ(FileSaveUtil::Load("plain.txt", false, true), "") << "not Base64";
  EXPECT_EQ(log.Count(LogType::Error, "[FileSaveUtil - Load] "), 1);

  log.Clear();
  // The old value shows that TryLoad empties its output even when there is no file.
  std::string data = "stale";
  EXPECT_EQ(FileSaveUtil::TryLoad("absent", true, true, data), LoadStatus::Missing);
  EXPECT_EQ(data, "");
  EXPECT_TRUE(log.Entries().empty()) << "a missing file is not an error";

  EXPECT_TRUE(FileSaveUtil::Save("empty", "", false, true));
  EXPECT_EQ(
      log.Count(LogType::Warning, "[Corvantis.Core.FileSaveUtil.Save] 저장할 정보가 비어있습니다."),
      1);
  EXPECT_TRUE(fs::exists(dir / "empty"));
  EXPECT_EQ(test::ReadFileText(dir / "empty"), "");
  // An empty file counts as Loaded, not Missing, which is how callers tell the two apart when the
  // text is empty in both cases.
  EXPECT_EQ(FileSaveUtil::TryLoad("empty", false, true, data), LoadStatus::Loaded);
  EXPECT_EQ(data, "");
}

TEST_F(FileSaveUtilTest, RefusesNamesThatAreNotOnePlainFileName) {
  EXPECT_FALSE(FileSaveUtil::Save("", "x", false, false));
  EXPECT_EQ(FileSaveUtil::Load("", true, true), "");
  EXPECT_EQ(log.Count(LogType::Error, "[Corvantis.Core.FileSaveUtil.Save] 파일명이 비어있습니다."),
            1);
  EXPECT_EQ(log.Count(LogType::Error, "[Corvantis.Core.FileSaveUtil.Load] 파일명이 비어있습니다."),
            1);

  struct Case {
    std::string name;
    bool encode;
  };
  // The explicit length 5 keeps the zero byte inside the name; from the bare literal the string
  // would end at nul. For ÿ, the Base64 input is the bytes FF 00, its little-endian UTF-16 form,
  // which gives the slash.
  const Case cases[] = {
      {"a/b", false},     {"/etc/passwd", false}, {".", false},
      {"..", false},      {"../escape", false},   {std::string("nul\0x", 5), false},
      {"\xC3\xBF", true},  // "ÿ" encodes to "/wA=": the name on disk is what counts
  };
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_FALSE(FileSaveUtil::Save(c.name, "x", c.encode, false)) << c.name;
    EXPECT_EQ(log.Count(LogType::Error, "[Corvantis.Core.FileSaveUtil.Save]"), 1) << c.name;
    std::string data;
    // A refused name reports Failed, while Missing is kept for an acceptable name with no file.
    EXPECT_EQ(FileSaveUtil::TryLoad(c.name, c.encode, false, data), LoadStatus::Failed);
  }
  EXPECT_TRUE(fs::is_empty(dir.Path())) << "nothing written anywhere";
  // The name ../escape would land in the parent folder, which the emptiness check above does not
  // see.
  EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "escape"));
  // A slash in the plain name is fine when the encoded name has none.
  EXPECT_TRUE(FileSaveUtil::Save("a/b", "x", true, false));
}

// KeepAside moves the file to Doc.corrupt, or to the first free numbered name after it. The loop
// fills the bare name, .1 and .2; with .4 already taken, the fourth copy goes to .3 and the fifth
// skips to .5.
TEST_F(FileSaveUtilTest, KeepAsideNeverReplacesAnEarlierCopy) {
  for (const char* contents : {"first", "second", "third"}) {
    ASSERT_TRUE(FileSaveUtil::Save("Doc", contents, false, false));
    ASSERT_TRUE(FileSaveUtil::KeepAside("Doc", false).has_value());
  }
  test::WriteFileText(dir / "Doc.corrupt.4", "squatter");
  ASSERT_TRUE(FileSaveUtil::Save("Doc", "fourth", false, false));
  EXPECT_EQ(FileSaveUtil::KeepAside("Doc", false), dir / "Doc.corrupt.3");
  ASSERT_TRUE(FileSaveUtil::Save("Doc", "fifth", false, false));
  EXPECT_EQ(FileSaveUtil::KeepAside("Doc", false), dir / "Doc.corrupt.5");

  EXPECT_EQ(test::ReadFileText(dir / "Doc.corrupt"), "first");
  EXPECT_EQ(test::ReadFileText(dir / "Doc.corrupt.1"), "second");
  EXPECT_EQ(test::ReadFileText(dir / "Doc.corrupt.2"), "third");
  EXPECT_EQ(test::ReadFileText(dir / "Doc.corrupt.3"), "fourth");
  EXPECT_EQ(test::ReadFileText(dir / "Doc.corrupt.4"), "squatter");
  EXPECT_EQ(test::ReadFileText(dir / "Doc.corrupt.5"), "fifth");
  EXPECT_FALSE(fs::exists(dir / "Doc"));

  EXPECT_FALSE(FileSaveUtil::KeepAside("Doc", false).has_value()) << "nothing left to move";
  // The count spans the whole test, so it also shows that the successful moves logged no such
  // error.
  EXPECT_EQ(log.Count(LogType::Error, "KeepAside"), 1);
}

TEST(LocalDateTimeText, EnUsGeneralForm) {
  struct Case {
    LocalDateTime time;
    const char* text;
  };
  // Hours 0 and 12 both print as 12, told apart by AM and PM, and 23 becomes 11 PM. Month, day and
  // hour have no leading zero; minutes and seconds have two digits.
  const Case cases[] = {
      {{2026, 12, 17, 18, 42, 43}, "12/17/2026 6:42:43 PM"},
      {{2026, 1, 5, 0, 3, 7}, "1/5/2026 12:03:07 AM"},
      {{2026, 7, 4, 12, 0, 0}, "7/4/2026 12:00:00 PM"},
      {{2026, 7, 4, 11, 59, 59}, "7/4/2026 11:59:59 AM"},
      {{2026, 7, 4, 23, 9, 5}, "7/4/2026 11:09:05 PM"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.time.ToEnUsGeneralString(), c.text);

  // The real clock goes through the local time zone; a local noon reads back as noon.
  std::tm noon{};
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March.
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = 2;
  noon.tm_mday = 14;
  noon.tm_hour = 12;
  // A negative value lets mktime work out whether daylight saving applies; a fixed 0 could move
  // noon by an hour in zones already on summer time that day.
  noon.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&noon));
  EXPECT_EQ(LocalDateTime::FromTimePoint(when).ToEnUsGeneralString(), "3/14/2026 12:00:00 PM");
}

}  // namespace
