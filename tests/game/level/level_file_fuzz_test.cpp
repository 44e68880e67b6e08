// Seeded mutations of the shipped level files: the loader never throws, and every file it
// accepts meets the rules, reads back unchanged after writing, and plays without undefined
// behaviour through the board's swipe rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/temp_dir.h"
#include "game/board/board_fixture.h"
#include "game/level/level_file.h"
#include "game/game_test_support.h"

namespace {

using namespace Tessellon::Common;
using nlohmann::json;

// A small generator of our own, so that the mutants are the same on every standard library.
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : _state(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  /// 0 to n - 1 (n > 0).
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  std::uint64_t _state;
};

// Numbers at and around every limit the loader and the game care about.
constexpr std::string_view EXTREME_NUMBERS[] = {
    "1E400", "-1e309", "1e-400", "-0", "0", "1", "2", "3", "7", "-1", "20", "21", "400",
    "1000000", "1000001", "2147483647", "2147483648", "-2147483648", "-2147483649",
    "9223372036854775807", "18446744073709551616", "99999999999999999999999", "0.5",
    "3.4028235e38", "3.4028236e38", "-3.4028235e38", "3.4028234663852886e38", "1e38", "1.4e-45", "4.9e-324", "1e9",
};

// The start of every number in `text` outside strings, with its length.
std::vector<std::pair<std::size_t, std::size_t>> Numbers(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) continue;
    std::size_t end = i;
    while (end < text.size() && std::string_view("0123456789.eE+-").find(text[end]) !=
                                    std::string_view::npos) {
      ++end;
    }
    found.emplace_back(i, end - i);
    i = end - 1;
  }
  return found;
}

// The deepest nesting of arrays and objects in `text`, counted outside strings.
std::size_t Depth(const std::string& text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Every value in `root`, containers included.
void Collect(json& value, std::vector<json*>& out) {
  out.push_back(&value);
  if (value.is_structured()) {
    for (json& child : value) Collect(child, out);
  }
}

std::string Nested(std::size_t depth, std::string_view inner) {
  std::string text(depth, '[');
  text += inner;
  text.append(depth, ']');
  return text;
}

// One mutation of `text`, described in `what`.
std::string Mutate(std::string text, SplitMix& rng, std::string& what) {
  switch (rng.Below(7)) {
    case 0:
    case 1: {  // a number replaced by an extreme one
      const auto numbers = Numbers(text);
      if (numbers.empty()) break;
      const auto [at, length] = numbers[rng.Below(numbers.size())];
      const std::string_view to = rng.Pick(EXTREME_NUMBERS);
      what += fmt::format("number at {} -> {}; ", at, to);
      text.replace(at, length, to);
      break;
    }
    case 2: {  // cut short
      const std::size_t at = rng.Below(text.size() + 1);
      what += fmt::format("cut at {}; ", at);
      text.resize(at);
      break;
    }
    case 3:
    case 4: {  // a value of another kind, or a member deleted
      // A tree as deep as an earlier mutation may have made is more than a walk should take.
      if (Depth(text) > 64) break;
      json root = json::parse(text, nullptr, false);
      if (root.is_discarded()) break;
      std::vector<json*> values;
      Collect(root, values);
      json* target = values[rng.Below(values.size())];
      if (target->is_object() && !target->empty() && rng.Below(2) == 0) {
        auto member = target->begin();
        std::advance(member, static_cast<std::ptrdiff_t>(rng.Below(target->size())));
        what += fmt::format("member '{}' deleted; ", member.key());
        target->erase(member);
      } else {
        const json kinds[] = {nullptr, true, "Enemy", "Orc", json::array(), json::object(),
                              0, 2, -1, 1.5, json::array({1, 2, 3}), json::array({0, 0})};
        const json& kind = rng.Pick(kinds);
        what += fmt::format("a value -> {}; ", kind.dump());
        *target = kind;
      }
      text = root.dump();
      break;
    }
    case 5: {  // a number wrapped in deep nesting
      const auto numbers = Numbers(text);
      if (numbers.empty()) break;
      const auto [at, length] = numbers[rng.Below(numbers.size())];
      constexpr std::size_t DEPTHS[] = {1, 2, 28, 29, 30, 31, 200, 100000};
      const std::size_t depth = rng.Pick(DEPTHS);
      what += fmt::format("number at {} nested {} deep; ", at, depth);
      text.replace(at, length, Nested(depth, text.substr(at, length)));
      break;
    }
    default: {  // one byte replaced by punctuation or a digit
      if (text.empty()) break;
      const std::size_t at = rng.Below(text.size());
      constexpr char BYTES[] = {'{', '}', '[', ']', ',', ':', '"', '0', '9', '-', 'e', '.', ' '};
      const char to = rng.Pick(BYTES);
      what += fmt::format("byte {} -> '{}'; ", at, to);
      text[at] = to;
      break;
    }
  }
  return text;
}

std::vector<std::string> ShippedTexts() {
  std::vector<std::string> texts;
  const std::filesystem::path assets = test::GameAssetsDir();
  if (assets.empty()) return texts;
  for (int n = 1;; ++n) {
    const auto file = assets / fmt::format("LevelInfos/Level{}.json", n);
    if (!std::filesystem::exists(file)) break;
    texts.push_back(test::ReadFileText(file));
  }
  return texts;
}

TEST(LevelFileFuzz, MutantsOfTheShippedLevelsLoadCleanlyOrGiveOneErrorLine) {
  const std::vector<std::string> shipped = ShippedTexts();
  if (shipped.empty()) GTEST_SKIP() << "the test build does not know the staged assets";

  const engine::TemplateRef enemy = engine::Template::Create("Enemy", [](engine::GameObject&) {});
  const engine::TemplateRef boss = engine::Template::Create("Boss", [](engine::GameObject&) {});
  const TemplateResolver resolver = [&](std::string_view name) -> engine::TemplateRef {
    if (name == "Enemy") return enemy;
    if (name == "Boss") return boss;
    return nullptr;
  };

  constexpr int MUTANTS = 3000;
  SplitMix rng(20240611);
  int accepted = 0;
  int rejected = 0;
  for (int m = 0; m < MUTANTS; ++m) {
    std::string what;
    std::string text = shipped[rng.Below(shipped.size())];
    const std::size_t edits = 1 + rng.Below(3);
    for (std::size_t e = 0; e < edits; ++e) text = Mutate(std::move(text), rng, what);
    SCOPED_TRACE(fmt::format("mutant {}: {}", m, what));

    const std::string name = fmt::format("mutant{}.json", m);
    std::string error;
    std::optional<LevelInfo> info;
    try {
      info = LevelFile::Parse(text, name, resolver, &error);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "threw: " << e.what();
      continue;
    }
    if (!info) {
      ++rejected;
      EXPECT_TRUE(error.starts_with(fmt::format("[LevelFile] {}: ", name))) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      continue;
    }
    ++accepted;
    EXPECT_EQ(LevelFile::Validate(*info), "");
    std::string backError;
    const std::optional<LevelInfo> back =
        LevelFile::Parse(LevelFile::Serialize(*info), name, resolver, &backError);
    ASSERT_TRUE(back.has_value()) << backError;
    EXPECT_EQ(*back, *info) << "written and read back";
  }
  // Both outcomes are well represented, or the mutations would be testing little.
  EXPECT_GT(accepted, MUTANTS / 20);
  EXPECT_GT(rejected, MUTANTS / 2);

  // Read goes through the same checks from a file.
  const test::TempDir dir;
  test::WriteFileText(dir / "Level1.json", Nested(100000, "0"));
  std::string error;
  EXPECT_FALSE(LevelFile::Read(dir / "Level1.json", resolver, &error).has_value());
  EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
}

// Levels that pass the loader with numbers at the ends of their ranges, played through the
// swipe rule: the hero ends inside the board, its level only grows, and (under the sanitizers)
// nothing overflows.
TEST(LevelFileFuzz, AcceptedMutantsPlayThroughTheSwipeRule) {
  const std::vector<std::string> shipped = ShippedTexts();
  if (shipped.empty()) GTEST_SKIP() << "the test build does not know the staged assets";

  // Whole numbers go where whole numbers stand (levels, types, sizes, counts), fractions where
  // fractions stand (the poses): most mutants pass, and those at the int limits must not.
  constexpr std::string_view WHOLE[] = {"0", "1", "3", "7", "999999", "1000000", "2147483647",
                                         "-2147483648"};
  constexpr std::string_view FRACTIONS[] = {"-1e30", "3.4028235e38", "1e-400", "0.5"};
  constexpr GameMode MODES[] = {GameMode::Sabrel, GameMode::Money, GameMode::Mining};
  constexpr InputEvent SWIPES[] = {InputEvent::Swipe_Left, InputEvent::Swipe_Right,
                                   InputEvent::Swipe_Up, InputEvent::Swipe_Down};
  constexpr int PLAYED = 9;
  const engine::TemplateRef enemy = engine::Template::Create("Enemy", [](engine::GameObject&) {});
  const TemplateResolver standIn = [&](std::string_view) { return enemy; };
  SplitMix rng(77);
  int played = 0;
  for (int attempt = 0; played < PLAYED && attempt < 500; ++attempt) {
    std::string text = shipped[rng.Below(shipped.size())];
    std::string what;
    for (int e = 0; e < 12; ++e) {
      const auto numbers = Numbers(text);
      const auto [at, length] = numbers[rng.Below(numbers.size())];
      const bool whole = text.substr(at, length).find_first_of(".eE") == std::string::npos;
      const std::string_view to = whole ? rng.Pick(WHOLE) : rng.Pick(FRACTIONS);
      what += fmt::format("number at {} -> {}; ", at, to);
      text.replace(at, length, to);
    }
    std::string error;
    if (!LevelFile::Parse(text, "mutant.json", standIn, &error)) continue;
    const GameMode mode = MODES[static_cast<std::size_t>(played) % std::size(MODES)];
    SCOPED_TRACE(fmt::format("{} in {}", what, GameModeName(mode)));
    ++played;
    test::BoardScene scene(mode);
    const std::optional<LevelInfo> info = LevelFile::Parse(
        text, "mutant.json", [&](std::string_view) { return scene.Key(); });
    ASSERT_TRUE(info.has_value());

    scene.Build(*info);
    const int width = info->Width;
    const int height = info->Height;
    for (int s = 0; s < 6; ++s) {
      const InputEvent swipe = rng.Pick(SWIPES);
      const int before = scene.player->ExpectedLevel();
      engine::Vector2 dest;
      int level = 0;
      scene.board->ResolveSwipe(swipe, dest, level);
      EXPECT_GE(level, before);
      EXPECT_GE(dest.x, 0.0f);
      EXPECT_LE(dest.x, static_cast<float>(height - 1));
      EXPECT_GE(dest.y, 0.0f);
      EXPECT_LE(dest.y, static_cast<float>(width - 1));
      for (const auto& claimed : scene.board->EnemyOnPath()) claimed->SetIsCount(false);

      // Then played for real: the deaths, the level-ups and the panels count up.
      scene.Swipe(swipe);
      scene.tw.driver->RunUntil(
          [&] { return scene.State() == GameState::InGame || scene.State() == GameState::EndGame; },
          900);
      EXPECT_GE(scene.player->ExpectedLevel(), before);
      if (scene.State() == GameState::EndGame) break;
    }
  }
  EXPECT_EQ(played, PLAYED);
}

// The largest levels the loader accepts, summed along a whole board: a 20 x 20 ring of bosses
// that doubles the hero's level along the first edge and adds the largest level at every later
// step. Cleared in every mode with the exact sum, the finales and the money mode's price
// included (and, under the sanitizers, without an overflow anywhere).
TEST(LevelFileFuzz, ARingOfTheLargestLevelsClearsWithTheExactSum) {
  constexpr int SIDE = LevelFile::MAX_SIDE;
  constexpr int TOP = LevelFile::MAX_LEVEL;
  std::vector<std::string> rows(SIDE);
  for (int r = 0; r < SIDE; ++r) {
    for (int c = 0; c < SIDE; ++c) {
      std::string token = ".";
      if (r == 0 && c == 0) {
        token = "P";
      } else if (r == 0) {
        token = fmt::format("b{}", 1 << (c - 1));  // 1, 2, 4, ... 2^18
      } else if (r == 1 && c == SIDE - 1) {
        token = fmt::format("b{}", 1 << (SIDE - 1));  // equal to the hero's level by then
      } else if (r == SIDE - 1 || c == 0 || c == SIDE - 1) {
        token = fmt::format("b{}", TOP);
      }
      rows[static_cast<std::size_t>(r)] += token + " ";
    }
  }
  // 1 + (2^19 - 1) + 2^19 along the first edge and a half, then 18 + 19 + 18 bosses at the top.
  constexpr int EXPECTED = (1 << SIDE) + 55 * TOP;

  for (const GameMode mode : {GameMode::Sabrel, GameMode::Money, GameMode::Mining}) {
    SCOPED_TRACE(GameModeName(mode));
    test::BoardScene scene(mode);
    std::string error;
    const std::optional<LevelInfo> info =
        LevelFile::Parse(LevelFile::Serialize(test::MakeLevel(rows, scene.Key())), "ring.json",
                         [&](std::string_view) { return scene.Key(); }, &error);
    ASSERT_TRUE(info.has_value()) << error;
    scene.Build(*info);
    for (const InputEvent swipe : {InputEvent::Swipe_Right, InputEvent::Swipe_Up,
                                   InputEvent::Swipe_Left, InputEvent::Swipe_Down}) {
      scene.Swipe(swipe);
      ASSERT_TRUE(scene.tw.driver->RunUntil(
          [&] { return scene.State() != GameState::Wait; }, 6000));
    }
    EXPECT_EQ(scene.board->RemainEnemyCount(), 0);
    EXPECT_EQ(scene.player->ExpectedLevel(), EXPECTED);
    ASSERT_TRUE(scene.RunUntilState(GameState::EndGame, 6000));
    EXPECT_TRUE(scene.clearPanel->ActiveSelf());
    scene.tw.driver->RunFrames(2);
    EXPECT_EQ(scene.player->Level(), EXPECTED) << "every death shown raised it by its level";
  }
}

}  // namespace
