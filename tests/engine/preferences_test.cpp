// The preference store: round trips through the file, type rules, dirty tracking, damaged
// files, failing saves (including a real file-size limit), a writer killed mid-save or after
// any file call of a save, and things other than a file in the file's place.
#include "engine/preferences.h"

#include <bit>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/kill_after_file_call.h"
#include "common/log_capture.h"
#include "common/output_target.h"
#include "common/pipe_io.h"
#include "common/run_in_child.h"
#include "common/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using engine::LogType;
using engine::PreferenceStore;
using engine::Preferences;

using Value = std::variant<int, float, std::string>;

constexpr int INT_SENTINEL = -424242;
constexpr float FLOAT_SENTINEL = -4.25e7f;
constexpr const char* TEXT_SENTINEL = "<default>";

void Set(PreferenceStore& store, const std::string& key, const Value& value) {
  if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
  if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
  if (const std::string* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

// The key holds exactly `value`: its own getter returns it (floats compared bit for bit) and
// the getters of the two other types return their defaults.
void ExpectHolds(const PreferenceStore& store, const std::string& key, const Value& value) {
  SCOPED_TRACE("key " + key);
  EXPECT_TRUE(store.HasKey(key));
  const int i = store.GetInt(key, INT_SENTINEL);
  const float f = store.GetFloat(key, FLOAT_SENTINEL);
  const std::string s = store.GetString(key, TEXT_SENTINEL);
  if (const int* expected = std::get_if<int>(&value)) {
    EXPECT_EQ(i, *expected);
  } else {
    EXPECT_EQ(i, INT_SENTINEL);
  }
  if (const float* expected = std::get_if<float>(&value)) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(*expected))
        << f << " != " << *expected;
  } else {
    EXPECT_EQ(f, FLOAT_SENTINEL);
  }
  if (const std::string* expected = std::get_if<std::string>(&value)) {
    EXPECT_EQ(s, *expected);
  } else {
    EXPECT_EQ(s, TEXT_SENTINEL);
  }
}

struct Entry {
  std::string key;
  Value value;
};

const std::vector<Entry>& MixedEntries() {
  static const std::vector<Entry> entries = {
      {"zero", 0},
      {"negative", -17},
      {"intMin", INT_MIN},
      {"intMax", INT_MAX},
      {"tenth", 0.1f},
      {"one", 1.0f},  // integral value: must stay a float
      {"negativeZero", -0.0f},
      {"third", 1.0f / 3.0f},
      {"smallestDenormal", std::numeric_limits<float>::denorm_min()},
      {"floatMax", FLT_MAX},
      {"lowest", -FLT_MAX},
      {"empty", std::string()},
      {"korean", std::string("안녕하세요, 테셀론")},
      {"chinese", std::string("你好，世界")},
      {"emoji", std::string("\xF0\x9F\xA7\xA9 puzzle")},
      {"escapes", "quote \" backslash \\ newline \n tab \t nul \0 after"s},
      {"최고점수", 98765},
      {"音量", 0.75f},
      {"", std::string("the empty key")},
  };
  return entries;
}

TEST(PreferencesTest, ValuesRoundTripThroughTheFile) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  test::LogCapture log;
  {
    PreferenceStore store(file);
    for (const Entry& e : MixedEntries()) Set(store, e.key, e.value);
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.IsDirty());
  }
  PreferenceStore reloaded(file);
  for (const Entry& e : MixedEntries()) ExpectHolds(reloaded, e.key, e.value);
  EXPECT_FALSE(reloaded.IsDirty());
  EXPECT_FALSE(reloaded.HasKey("missing"));
  EXPECT_TRUE(log.Entries().empty());
}

TEST(PreferencesTest, FileIsReadableJsonTypedByPreference) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  PreferenceStore store(file);
  store.SetInt("count", 3);
  store.SetFloat("whole", 2.0f);
  store.SetString("name", "테셀론");
  ASSERT_TRUE(store.Save());

  const std::string text = test::ReadFileText(file);
  const nlohmann::json root = nlohmann::json::parse(text);
  ASSERT_TRUE(root.is_object());
  EXPECT_EQ(root.size(), 3u);
  EXPECT_TRUE(root["count"].is_number_integer());
  EXPECT_TRUE(root["whole"].is_number_float());
  EXPECT_TRUE(root["name"].is_string());
  EXPECT_NE(text.find("\n  \"count\": 3"), std::string::npos) << text;
  EXPECT_NE(text.find("테셀론"), std::string::npos) << "text is kept readable, not escaped";
}

TEST(PreferencesTest, SettingAnotherTypeReplacesTheValue) {
  const Value samples[] = {42, 2.5f, std::string("text")};
  for (const Value& first : samples) {
    for (const Value& second : samples) {
      if (first.index() == second.index()) continue;
      SCOPED_TRACE(fmt::format("type {} then type {}", first.index(), second.index()));
      test::TempDir dir;
      PreferenceStore store(dir / "prefs.json");
      Set(store, "key", first);
      ExpectHolds(store, "key", first);
      Set(store, "key", second);
      ExpectHolds(store, "key", second);
      ASSERT_TRUE(store.Save());
      ExpectHolds(PreferenceStore(dir / "prefs.json"), "key", second);
    }
  }
}

TEST(PreferencesTest, DeletionsPersist) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  PreferenceStore store(file);
  store.SetInt("a", 1);
  store.SetFloat("b", 2.0f);
  store.SetString("c", "three");
  ASSERT_TRUE(store.Save());

  store.DeleteKey("missing");
  EXPECT_FALSE(store.IsDirty()) << "deleting nothing is no change";
  store.DeleteKey("b");
  EXPECT_TRUE(store.IsDirty());
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_EQ(store.GetFloat("b", 9.0f), 9.0f);
  ASSERT_TRUE(store.FlushIfDirty());
  {
    PreferenceStore reloaded(file);
    ExpectHolds(reloaded, "a", 1);
    EXPECT_FALSE(reloaded.HasKey("b"));
    ExpectHolds(reloaded, "c", std::string("three"));
  }

  store.DeleteAll();
  EXPECT_TRUE(store.IsDirty());
  ASSERT_TRUE(store.FlushIfDirty());
  PreferenceStore emptied(file);
  for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(emptied.HasKey(key)) << key;
  EXPECT_EQ(nlohmann::json::parse(test::ReadFileText(file)), nlohmann::json::object());
}

TEST(PreferencesTest, FlushWritesOnlyAfterAChange) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  PreferenceStore store(file);
  EXPECT_TRUE(store.FlushIfDirty());
  EXPECT_FALSE(fs::exists(file)) << "a store that never changed writes nothing";

  store.SetInt("level", 4);
  store.SetFloat("volume", 0.5f);
  store.SetString("name", "Ana");
  ASSERT_TRUE(store.FlushIfDirty());
  ASSERT_TRUE(fs::exists(file));

  // Removed behind the store's back: flushes without a change must not bring it back,
  // including after setting values to what they already are.
  fs::remove(file);
  EXPECT_TRUE(store.FlushIfDirty());
  store.SetInt("level", 4);
  store.SetFloat("volume", 0.5f);
  store.SetString("name", "Ana");
  EXPECT_FALSE(store.IsDirty());
  EXPECT_TRUE(store.FlushIfDirty());
  EXPECT_FALSE(fs::exists(file));

  store.SetInt("level", 5);
  EXPECT_TRUE(store.IsDirty());
  ASSERT_TRUE(store.FlushIfDirty());
  EXPECT_FALSE(store.IsDirty());
  ExpectHolds(PreferenceStore(file), "level", 5);
}

TEST(PreferencesTest, RefusesValuesTheFileCannotHold) {
  test::TempDir dir;
  PreferenceStore store(dir / "prefs.json");
  store.SetString("kept", "original");
  ASSERT_TRUE(store.Save());

  struct Case {
    const char* name;
    void (*apply)(PreferenceStore&);
    const char* key;  // must not exist afterwards, or still hold "original" for "kept"
  };
  const Case cases[] = {
      {"infinite float", [](PreferenceStore& s) { s.SetFloat("inf", INFINITY); }, "inf"},
      {"nan float", [](PreferenceStore& s) { s.SetFloat("nan", NAN); }, "nan"},
      {"invalid UTF-8 text",
       [](PreferenceStore& s) { s.SetString("kept", "bad \xC3\x28 byte"); }, "kept"},
      {"overlong encoding",
       [](PreferenceStore& s) { s.SetString("kept", "\xC0\xAF"); }, "kept"},
      {"surrogate half", [](PreferenceStore& s) { s.SetString("kept", "\xED\xA0\x80"); }, "kept"},
      {"truncated sequence",
       [](PreferenceStore& s) { s.SetString("kept", "\xE4\xBD"); }, "kept"},
      {"invalid UTF-8 key", [](PreferenceStore& s) { s.SetInt("k\xFF", 1); }, "k\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    c.apply(store);
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    EXPECT_FALSE(store.IsDirty());
    if (std::string_view(c.key) == "kept") {
      EXPECT_EQ(store.GetString("kept"), "original");
    } else {
      EXPECT_FALSE(store.HasKey(c.key));
    }
  }
}

TEST(PreferencesTest, CorruptFileIsSetAsideOnce) {
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  const std::string cases[] = {
      "",
      "   \n",
      "{\"a\": 1",
      "{\"a\": 1}}",
      "{\"a\": 1,}",
      "[1, 2, 3]",
      "42",
      "\"just text\"",
      "null",
      "{\"a\": \"bad \xFF byte\"}",
      std::string("\x00\x01\x02garbage", 10),
      deep,
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE("contents: " + bytes.substr(0, 24));
    test::TempDir dir;
    const fs::path file = dir / "prefs.json";
    const fs::path aside = dir / "prefs.json.corrupt";
    test::WriteFileText(file, bytes);

    test::LogCapture log;
    PreferenceStore store(file);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_EQ(log.Count(LogType::Error, file.string()), 1);
    EXPECT_EQ(log.Count(LogType::Error, "corrupt"), 1);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.IsDirty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(test::ReadFileText(aside), bytes);

    // The store works normally afterwards and the set-aside copy stays.
    store.SetInt("a", 2);
    ASSERT_TRUE(store.Save());
    ExpectHolds(PreferenceStore(file), "a", 2);
    EXPECT_EQ(test::ReadFileText(aside), bytes);
    EXPECT_EQ(log.Count(LogType::Error), 1);
  }
}

// Entries the store cannot hold are not used, but the next save would drop them: the file as
// it was is kept aside first (after any earlier copy), then rewritten without them.
TEST(PreferencesTest, EntriesOfUnsupportedTypesAreKeptAsideBeforeTheFileLosesThem) {
  for (const bool earlierCopy : {false, true}) {
    SCOPED_TRACE(earlierCopy ? "after an earlier set-aside copy" : "first copy");
    test::TempDir dir;
    const fs::path file = dir / "prefs.json";
    const fs::path aside = dir / (earlierCopy ? "prefs.json.corrupt.1" : "prefs.json.corrupt");
    if (earlierCopy) test::WriteFileText(dir / "prefs.json.corrupt", "earlier");
    const std::string text = R"({
      "keepInt": 7, "keepFloat": 1.5, "keepText": "ok", "unsigned": 2147483647,
      "object": {"x": 1}, "array": [1, 2], "flag": true, "nothing": null,
      "bigInt": 2147483648, "smallInt": -2147483649, "bigFloat": 1e300
    })";
    test::WriteFileText(file, text);

    test::LogCapture log;
    {
      PreferenceStore store(file);
      EXPECT_EQ(log.Count(LogType::Error), 0);
      EXPECT_EQ(log.Count(LogType::Warning), 1);
      EXPECT_EQ(log.Count(LogType::Warning, "7 entries"), 1);
      EXPECT_EQ(log.Count(LogType::Warning, file.string()), 1);
      EXPECT_EQ(log.Count(LogType::Warning, aside.string()), 1);
      ExpectHolds(store, "keepInt", 7);
      ExpectHolds(store, "keepFloat", 1.5f);
      ExpectHolds(store, "keepText", std::string("ok"));
      ExpectHolds(store, "unsigned", INT_MAX);
      for (const char* key :
           {"object", "array", "flag", "nothing", "bigInt", "smallInt", "bigFloat"}) {
        EXPECT_FALSE(store.HasKey(key)) << key;
      }
      EXPECT_EQ(test::ReadFileText(aside), text);
      EXPECT_EQ(test::ReadFileText(file), text) << "loading alone never rewrites the file";
      EXPECT_TRUE(store.IsDirty()) << "the file still holds what the store does not";
      ASSERT_TRUE(store.FlushIfDirty());
    }
    EXPECT_EQ(nlohmann::json::parse(test::ReadFileText(file)),
              nlohmann::json::parse(R"({"keepInt": 7, "keepFloat": 1.5, "keepText": "ok",
                                        "unsigned": 2147483647})"));
    if (earlierCopy) {
      EXPECT_EQ(test::ReadFileText(dir / "prefs.json.corrupt"), "earlier");
    }

    // Nothing is left to keep aside, so the next load neither warns nor copies again.
    log.Clear();
    PreferenceStore reloaded(file);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(reloaded.IsDirty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()),
              earlierCopy ? 3 : 2);
  }
}

// Every corrupt file is kept: a later one goes to the next free name, never over an earlier
// one. Through a link, the file it names is set aside beside itself and the link stays.
TEST(PreferencesTest, CorruptFilesAreSetAsideUnderNumberedNames) {
  for (const bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
    test::TempDir dir;
    const fs::path file = dir / "prefs.json";
    const fs::path real = throughLink ? dir / "real" / "prefs.json" : file;
    if (throughLink) {
      fs::create_directory(dir / "real");
      fs::create_symlink(fs::path("real") / "prefs.json", file);
    }
    const std::string corrupt[] = {"first {", "second [", "third \""};
    const fs::path expected[] = {fs::path(real).concat(".corrupt"),
                                 fs::path(real).concat(".corrupt.1"),
                                 fs::path(real).concat(".corrupt.2")};
    for (int i = 0; i < 3; ++i) {
      test::WriteFileText(real, corrupt[i]);
      test::LogCapture log;
      PreferenceStore store(file);
      EXPECT_EQ(log.Count(LogType::Error), 1);
      EXPECT_EQ(log.Count(LogType::Error, expected[i].string()), 1);
      EXPECT_FALSE(fs::exists(real));
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(test::ReadFileText(expected[i]), corrupt[i]);

    PreferenceStore store(file);
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(fs::is_symlink(file), throughLink);
    ExpectHolds(PreferenceStore(file), "a", 1);
  }
}

// The largest file read is the cap: one byte more and the file is set aside unread (a runaway
// file can neither fill the memory nor stall the start), and the store works on from empty.
TEST(PreferencesTest, AFileOverTheSizeCapIsSetAsideUnread) {
  const std::size_t cap = PreferenceStore::MAXIMUM_FILE_BYTES;
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  std::string atCap = "{\"a\": 1}";
  atCap.resize(cap, ' ');
  test::WriteFileText(file, atCap);
  {
    test::LogCapture log;
    ExpectHolds(PreferenceStore(file), "a", 1);
    EXPECT_TRUE(log.Entries().empty());
  }

  { std::ofstream grow(file, std::ios::app); grow << ' '; }
  test::LogCapture log;
  PreferenceStore store(file);
  EXPECT_EQ(log.Count(LogType::Error), 1);
  EXPECT_EQ(log.Count(LogType::Error, fmt::format("{} bytes, more than the {}", cap + 1, cap)), 1);
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(fs::file_size(dir / "prefs.json.corrupt"), cap + 1);
  store.SetInt("b", 2);
  ASSERT_TRUE(store.Save());
  ExpectHolds(PreferenceStore(file), "b", 2);
  EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST(PreferencesTest, FailedSaveKeepsValuesAndRetriesWithoutSpamming) {
  test::TempDir dir;
  // A regular file where the store's folder should be makes every write fail.
  const fs::path blocker = dir / "blocker";
  const fs::path file = blocker / "prefs.json";
  test::WriteFileText(blocker, "in the way");

  test::LogCapture log;
  PreferenceStore store(file);
  EXPECT_TRUE(log.Entries().empty());
  store.SetInt("level", 9);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogType::Error), 1);
  EXPECT_EQ(log.Count(LogType::Error, file.string()), 1);
  EXPECT_TRUE(store.IsDirty());
  EXPECT_FALSE(store.FlushIfDirty());
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogType::Error), 1) << "one report until a save succeeds";
  EXPECT_EQ(store.GetInt("level"), 9);

  fs::remove(blocker);
  EXPECT_TRUE(store.FlushIfDirty());
  EXPECT_FALSE(store.IsDirty());
  ExpectHolds(PreferenceStore(file), "level", 9);

  // After a success, a new failure is reported again.
  fs::remove_all(blocker);
  test::WriteFileText(blocker, "in the way again");
  store.SetInt("level", 10);
  EXPECT_FALSE(store.FlushIfDirty());
  EXPECT_EQ(log.Count(LogType::Error), 2);
}

// Clears the facade's store when the test ends, whatever happens.
struct CurrentStoreGuard {
  ~CurrentStoreGuard() { Preferences::SetCurrent(nullptr); }
};

TEST(PreferencesTest, FacadeForwardsToTheCurrentStore) {
  CurrentStoreGuard guard;
  test::TempDir dir;
  test::LogCapture log;

  Preferences::SetCurrent(nullptr);
  Preferences::SetInt("a", 1);
  Preferences::SetFloat("b", 2.0f);
  Preferences::SetString("c", "x");
  Preferences::DeleteKey("a");
  Preferences::DeleteAll();
  EXPECT_FALSE(Preferences::Save());
  EXPECT_EQ(log.Count(LogType::Warning), 1) << "one warning, not one per call";
  EXPECT_EQ(Preferences::GetInt("a", 5), 5);
  EXPECT_EQ(Preferences::GetFloat("b", 0.5f), 0.5f);
  EXPECT_EQ(Preferences::GetString("c", "fallback"), "fallback");
  EXPECT_FALSE(Preferences::HasKey("a"));

  PreferenceStore store(dir / "prefs.json");
  Preferences::SetCurrent(&store);
  EXPECT_EQ(Preferences::Current(), &store);
  Preferences::SetInt("a", 3);
  Preferences::SetFloat("b", 0.25f);
  Preferences::SetString("c", "你好");
  Preferences::SetString("d", "gone soon");
  Preferences::DeleteKey("d");
  EXPECT_EQ(store.GetInt("a"), 3);
  EXPECT_EQ(Preferences::GetFloat("b"), 0.25f);
  EXPECT_EQ(Preferences::GetString("c"), "你好");
  EXPECT_FALSE(store.HasKey("d"));
  EXPECT_TRUE(Preferences::HasKey("a"));
  EXPECT_TRUE(Preferences::Save());
  EXPECT_FALSE(store.IsDirty());
  Preferences::DeleteAll();
  EXPECT_FALSE(store.HasKey("a"));

  // Setting the store again re-arms the warning for the next gap.
  Preferences::SetCurrent(nullptr);
  Preferences::SetInt("a", 1);
  EXPECT_EQ(log.Count(LogType::Warning), 2);
}

TEST(PreferencesTest, DestroyedStoreStopsBeingCurrent) {
  CurrentStoreGuard guard;
  test::TempDir dir;
  PreferenceStore kept(dir / "kept.json");
  {
    PreferenceStore temporary(dir / "prefs.json");
    Preferences::SetCurrent(&temporary);
  }
  EXPECT_EQ(Preferences::Current(), nullptr);

  Preferences::SetCurrent(&kept);
  { PreferenceStore other(dir / "other.json"); }
  EXPECT_EQ(Preferences::Current(), &kept) << "only the current store detaches itself";
}

// Reads a child's report until it closes the pipe or the time limit passes.
std::string ReadReport(int fd, std::chrono::seconds limit, std::size_t stopAfter = SIZE_MAX) {
  std::string out;
  test::ReadFromPipe(fd, out, std::chrono::steady_clock::now() + limit, stopAfter);
  return out;
}

constexpr int KEYS_PER_VERSION = 300;
constexpr std::size_t BLOB_BYTES = 256 * 1024;

std::string EntryText(int v, int k) {
  return fmt::format("v{}-k{}-단어-{:>{}}", v, k, "", k % 40);
}

std::string BlobText(int v) {
  std::string blob = fmt::format("blob of version {}:", v);
  const std::string filler = fmt::format(" {}", v);
  while (blob.size() < BLOB_BYTES) blob += filler;
  return blob;
}

// Version `v` of a large preference set: every entry derives from v, so a file mixing two
// versions, or missing entries, is detected. The large text value makes each write long
// enough for kills to land inside it.
void WriteVersion(PreferenceStore& store, int v) {
  store.SetInt("version", v);
  store.SetFloat("ratio", static_cast<float>(v) * 0.001f);
  store.SetString("blob", BlobText(v));
  for (int k = 0; k < KEYS_PER_VERSION; ++k) {
    store.SetString(fmt::format("entry{:04}", k), EntryText(v, k));
  }
}

// Empty when `store` holds exactly version `v`, else the first difference.
std::string VersionMismatch(const PreferenceStore& store, int v) {
  if (store.GetFloat("ratio", -1.0f) != static_cast<float>(v) * 0.001f) return "ratio";
  if (store.GetString("blob") != BlobText(v)) return "blob";
  for (int k = 0; k < KEYS_PER_VERSION; ++k) {
    const std::string key = fmt::format("entry{:04}", k);
    if (store.GetString(key) != EntryText(v, k)) return key;
  }
  return {};
}

// Saves version 0 of the large set to `file`.
void SaveInitialVersion(const fs::path& file) {
  PreferenceStore store(file);
  WriteVersion(store, 0);
  ASSERT_TRUE(store.Save());
}

// `file` loads without complaint and holds one complete version; returns it, or -1.
int LoadCompleteVersion(const fs::path& file) {
  test::LogCapture log;
  PreferenceStore reloaded(file);
  EXPECT_TRUE(log.Entries().empty()) << "the file must load cleanly";
  const int version = reloaded.GetInt("version", -1);
  const std::string mismatch = VersionMismatch(reloaded, version);
  EXPECT_EQ(mismatch, "") << "version " << version;
  return mismatch.empty() ? version : -1;
}

TEST(PreferencesTest, StoreKilledDuringSavesLeavesACompleteVersion) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  SaveInitialVersion(file);

  constexpr int ITERATIONS = 30;
  constexpr int VERSIONS_PER_CHILD = 100000;
  for (int iteration = 0; iteration < ITERATIONS; ++iteration) {
    SCOPED_TRACE(fmt::format("iteration {}", iteration));
    const int first = (iteration + 1) * VERSIONS_PER_CHILD;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      PreferenceStore store(file);
      // Saves versions back to back until killed. After the first, reports how long one
      // change-and-save cycle takes, so the parent can aim its kills across a whole cycle.
      for (int v = first; v < first + VERSIONS_PER_CHILD; ++v) {
        const auto start = std::chrono::steady_clock::now();
        WriteVersion(store, v);
        if (!store.Save()) ::_exit(1);
        if (v == first) {
          const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(
              std::chrono::steady_clock::now() - start);
          test::WriteToPipe(fds[1], fmt::format("W{:011}", cycle.count()));
        }
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    const std::string started = ReadReport(fds[0], std::chrono::seconds(30), 12);
    if (started.size() == 12 && started[0] == 'W') {
      // Kill at a different fraction of a cycle each time: 0/30, 7/30, 14/30, ... of it.
      const long cycle = std::stol(started.substr(1));
      std::this_thread::sleep_for(
          std::chrono::microseconds(cycle * ((iteration * 7) % ITERATIONS) / ITERATIONS));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fds[0]);
    ASSERT_EQ(started.substr(0, 1), "W") << "the child did not complete its first save";

    const int version = LoadCompleteVersion(file);
    EXPECT_GE(version, first);
    EXPECT_LT(version, first + VERSIONS_PER_CHILD);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(PreferencesTest, StoreCrashingMidWriteKeepsThePreviousVersion) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  SaveInitialVersion(file);
  const auto size = static_cast<rlim_t>(fs::file_size(file));

  // A file-size limit with SIGXFSZ left at its default kills the child inside its write, at
  // a chosen byte: a crash at the worst moment, placed at a different point each time.
  constexpr int ITERATIONS = 12;
  for (int iteration = 0; iteration < ITERATIONS; ++iteration) {
    const rlim_t crashAt = size * static_cast<rlim_t>(iteration + 1) / (ITERATIONS + 1);
    SCOPED_TRACE(fmt::format("crash after {} of {} bytes", crashAt, size));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::signal(SIGXFSZ, SIG_DFL);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      PreferenceStore store(file);
      WriteVersion(store, iteration + 1);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = crashAt;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      (void)store.Save();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(LoadCompleteVersion(file), 0);
  }

  // The next store removes what the crashed writers left behind.
  { PreferenceStore store(file); }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
}

// One save cut after each of its file calls in turn (open, write, sync, rename, ...): every cut
// leaves version 0 or version 1 whole, and a save that runs through leaves version 1.
TEST(PreferencesTest, SaveCutAfterAnyFileCallKeepsACompleteVersion) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  SaveInitialVersion(file);
  std::optional<PreferenceStore> store;
  const auto prepare = [&] {
    store.emplace(file);
    WriteVersion(*store, 1);
  };
  const auto save = [&] {
    if (!store->Save()) ::_exit(3);
  };
  constexpr int MOST_CALLS = 200;  // a save makes a handful
  int n = 1;
  for (; n <= MOST_CALLS; ++n) {
    SCOPED_TRACE(fmt::format("killed after file call {}", n));
    const test::TracedRun run = test::KillAfterFileCall(n, prepare, save);
    if (run.problem == "system calls cannot be traced here") GTEST_SKIP() << run.problem;
    ASSERT_EQ(run.problem, "");
    const int version = LoadCompleteVersion(file);
    EXPECT_TRUE(version == 0 || version == 1) << "version " << version;
    if (!run.killed) {
      EXPECT_EQ(version, 1);
      break;
    }
    if (version == 1) SaveInitialVersion(file);  // the next cut starts from version 0 again
  }
  EXPECT_LE(n, MOST_CALLS) << "the save never ran through";
  EXPECT_GT(n, 2) << "a save writes, syncs and renames";
}

TEST(PreferencesTest, FileSizeLimitMakesSaveFailWithoutHarm) {
  // true: the child lifts the limit and its own next flush succeeds;
  // false: the child gives up and a fresh store in this process writes the values.
  for (const bool liftInChild : {true, false}) {
    SCOPED_TRACE(liftInChild ? "limit lifted in the child" : "fresh store in the parent");
    test::TempDir dir;
    const fs::path file = dir / "prefs.json";
    {
      PreferenceStore store(file);
      store.SetString("name", "old");
      ASSERT_TRUE(store.Save());
    }
    const std::string oldBytes = test::ReadFileText(file);
    const std::string blob(20000, 'b');

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::signal(SIGXFSZ, SIG_IGN);
      test::LogCapture log;
      PreferenceStore store(file);
      store.SetString("blob", blob);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      const rlimit small{4096, limit.rlim_max};
      ::setrlimit(RLIMIT_FSIZE, &small);
      const bool saved = store.Save();
      const bool flushed = store.FlushIfDirty();
      const bool oldIntact = test::ReadFileText(file) == oldBytes;
      std::string report = fmt::format(
          "saved={} flushed={} dirty={} blob={} oldIntact={} errors={} tooLarge={}", saved,
          flushed, store.IsDirty(), store.GetString("blob") == blob, oldIntact,
          log.Count(LogType::Error), log.Count(LogType::Error, std::strerror(EFBIG)));
      if (liftInChild) {
        ::setrlimit(RLIMIT_FSIZE, &limit);
        report += fmt::format(" afterLift={}", store.FlushIfDirty());
      }
      test::WriteToPipe(fds[1], report);
      ::_exit(0);
    }
    ::close(fds[1]);
    const std::string report = ReadReport(fds[0], std::chrono::seconds(60));
    ::close(fds[0]);
    int status = 0;
    ::kill(child, SIGKILL);  // no effect unless it outlived the deadline
    ::waitpid(child, &status, 0);

    std::string expected =
        "saved=false flushed=false dirty=true blob=true oldIntact=true errors=1 tooLarge=1";
    if (liftInChild) expected += " afterLift=true";
    EXPECT_EQ(report, expected);

    if (liftInChild) {
      EXPECT_EQ(PreferenceStore(file).GetString("blob"), blob);
    } else {
      EXPECT_EQ(test::ReadFileText(file), oldBytes);
      PreferenceStore store(file);
      store.SetString("blob", blob);
      ASSERT_TRUE(store.Save());
      EXPECT_EQ(PreferenceStore(file).GetString("blob"), blob);
    }
    EXPECT_EQ(PreferenceStore(file).GetString("name"), "old");
  }
}

using test::OutputTarget;

// What loading and saving a store at `file` did, run in a child so that a store waiting on a
// FIFO or reading a device without end fails the test instead of hanging it.
std::string LoadAndSaveInChild(const fs::path& file) {
  return test::RunInChild(
      [&] {
        test::LogCapture log;
        PreferenceStore store(file);
        const int errorsAtLoad = log.Count(LogType::Error);
        const bool empty = !store.HasKey("a");
        store.SetInt("a", 1);
        const bool saved = store.Save();
        const bool flushed = store.FlushIfDirty();
        return fmt::format("errors={} naming={} empty={} saved={} flushed={} logged={}",
                           errorsAtLoad, log.Count(LogType::Error, file.string()), empty, saved,
                           flushed, log.Entries().size());
      },
      std::chrono::seconds(20));
}

class PreferencesOddFile : public testing::TestWithParam<OutputTarget::Kind> {};

// A FIFO would stall the start, a device could be read without end, and neither may be
// replaced: one line says so, the store runs on defaults, and nothing is written there.
TEST_P(PreferencesOddFile, IsReportedOnceLeftAloneAndNeverWritten) {
  test::TempDir dir;
  OutputTarget target(GetParam(), dir.Path(), "prefs.json");
  if (!target.Unavailable().empty()) GTEST_SKIP() << target.Unavailable();
  EXPECT_EQ(LoadAndSaveInChild(target.Path()),
            "errors=1 naming=1 empty=true saved=false flushed=false logged=1");
  EXPECT_EQ(target.Received(), "");
  EXPECT_EQ(target.Changed(), "");
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, PreferencesOddFile,
                         testing::Values(OutputTarget::Kind::Fifo, OutputTarget::Kind::DeviceNode,
                                         OutputTarget::Kind::LinkToTerminal,
                                         OutputTarget::Kind::LinkToFifo),
                         [](const testing::TestParamInfo<OutputTarget::Kind>& param) {
                           return std::string(test::KindName(param.param));
                         });

TEST(PreferencesTest, AFolderInPlaceOfTheFileIsLeftAlone) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  fs::create_directory(file);
  test::WriteFileText(file / "inside", "kept");
  EXPECT_EQ(LoadAndSaveInChild(file),
            "errors=1 naming=1 empty=true saved=false flushed=false logged=1");
  EXPECT_EQ(test::ReadFileText(file / "inside"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A FIFO or device put in the file's place after loading is not written to either: the save
// fails with one line naming what is there, and a reader of the FIFO gets nothing.
TEST(PreferencesTest, SavingRefusesAFifoOrDevicePutThereLater) {
  for (const auto kind : {OutputTarget::Kind::Fifo, OutputTarget::Kind::LinkToTerminal}) {
    SCOPED_TRACE(test::KindName(kind));
    test::TempDir dir;
    const fs::path file = dir / "prefs.json";
    test::WriteFileText(file, R"({"a": 1})");
    const std::string report = test::RunInChild(
        [&] {
          test::LogCapture log;
          PreferenceStore store(file);
          fs::remove(file);
          OutputTarget target(kind, dir.Path(), "prefs.json");
          store.SetInt("a", 2);
          const bool saved = store.Save();
          return fmt::format("saved={} errors={} named={} received={} changed={}", saved,
                             log.Count(LogType::Error),
                             log.Count(LogType::Error, kind == OutputTarget::Kind::Fifo
                                                           ? "a FIFO, not a regular file"
                                                           : "a character device"),
                             target.Received().size(), target.Changed());
        },
        std::chrono::seconds(20));
    EXPECT_EQ(report, "saved=false errors=1 named=1 received=0 changed=");
  }
}

}  // namespace
