// tessellon-levels: solves, validates and generates level files by the game's own swipe rule.
//   tessellon-levels solve FILE [--json] [--max-nodes N]
//   tessellon-levels validate [FILE|DIR...]
//   tessellon-levels generate --size WxH --difficulty easy|medium|hard --seed S [--count N]
//                             [--first N] [--max-par N] --out DIR
// Exit status: 0 done, 1 a level failed (unreadable, invalid, unsolved, wrong par, nothing
// generated), 2 bad arguments.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/random.h"
#include "engine/template.h"
#include "game/level/level_file.h"
#include "game/rules/level_check.h"
#include "game/rules/level_framing.h"
#include "game/rules/level_generator.h"
#include "game/rules/level_solver.h"
#include "game/rules/rule_board.h"

namespace {

namespace fs = std::filesystem;
using namespace Tessellon::Common;

// Runs one of three commands, each a function that takes the words after its name and returns the
// exit status. Solve and Validate read a level file, build a RuleBoard from it and pass that to
// LevelSolver, while Generate gets a level and its solution from LevelGenerator and writes the
// level out. Bad arguments reach main as a thrown BadArguments and become status 2. Each command
// builds its own Templates, which supplies the enemy and boss that levels refer to.
constexpr const char* USAGE =
    "usage: tessellon-levels solve FILE [--json] [--max-nodes N] | validate [FILE|DIR...] | "
    "generate --size WxH --difficulty easy|medium|hard --seed S [--count N] [--first N] [--max-par N] --out DIR";

// Carries an argument error to main, which adds the usage text and returns 2. It has no
// std::exception base, so a handler for that type would not catch it.
struct BadArguments {
  std::string message;
};

// The level files name the sword-mode templates; these stand-ins carry the names only.
struct Templates {
  engine::TemplateRef enemy = engine::Template::Create("Enemy", {});
  engine::TemplateRef boss = engine::Template::Create("Boss", {});

  // The returned function keeps a pointer to this object, so the Templates must outlive every use
  // of it. A name other than the two yields nullptr.
  [[nodiscard]] TemplateResolver Resolver() const {
    return [this](std::string_view name) -> engine::TemplateRef {
      if (name == enemy->Name()) return enemy;
      if (name == boss->Name()) return boss;
      return nullptr;
    };
  }
};

// Reads the whole text as one number or throws, so callers get a value already inside min to max.
// Empty text, a leading plus sign and overflow of T are refused by from_chars itself, as is a
// minus sign when T is unsigned.
template <class T>
T Number(std::string_view text, std::string_view what, T min, T max) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Checking where parsing stopped turns away trailing text: '12a' parses as 12 but leaves the end
  // at the 'a'.
  if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max) {
    throw BadArguments{fmt::format("{} must be a whole number from {} to {} (got '{}')", what,
                                   min, max, text)};
  }
  return value;
}

std::string LinesText(std::uint64_t lines) {
  // Zero marks a count past the cap, so it must not be printed as a number; 1 gives '1 optimal
  // line' and 3 gives '3 optimal lines'.
  if (lines == 0) return "optimal lines not counted (past the cap)";
  return fmt::format("{} optimal line{}", lines, lines == 1 ? "" : "s");
}

const char* ResultName(LevelSolver::Result result) {
  switch (result) {
    case LevelSolver::Result::Solved: return "solved";
    case LevelSolver::Result::Unsolvable: return "unsolvable";
    case LevelSolver::Result::Unknown: return "unknown";
  }
  return "unknown";
}

int Solve(const std::vector<std::string_view>& args) {
  std::optional<std::string> file;
  bool json = false;
  std::size_t maxNodes = LevelSolver::Options{}.maxNodes;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") {
      json = true;
    } else if (args[i] == "--max-nodes") {
      if (i + 1 == args.size()) throw BadArguments{"--max-nodes needs a number"};
      maxNodes = Number<std::size_t>(args[++i], "--max-nodes", 1, 1'000'000'000);
    } else if (args[i].starts_with("--") || file) {
      // A second file name ends here as well as an unknown option, since the first one has already
      // set the file.
      throw BadArguments{fmt::format("solve: unexpected argument '{}'", args[i])};
    } else {
      file = std::string(args[i]);
    }
  }
  if (!file) throw BadArguments{"solve needs a level file"};
  const Templates templates;
  std::string error;
  const std::optional<LevelInfo> level = LevelFile::Read(*file, templates.Resolver(), &error);
  if (!level) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const LevelSolver::Solution s = LevelSolver::Solve(RuleBoard(*level), {maxNodes});
  const bool solved = s.result == LevelSolver::Result::Solved;
  if (json) {
    nlohmann::ordered_json out;
    // ordered_json keeps the keys in the order they are added. Values that need a solution are
    // null rather than absent without one, so a reader finds the same five keys in each outcome.
    out["result"] = ResultName(s.result);
    out["par"] = solved ? nlohmann::ordered_json(s.par) : nlohmann::ordered_json();
    out["line"] = solved ? nlohmann::ordered_json(LevelSolver::LineText(s.line))
                         : nlohmann::ordered_json();
    // Null as well when the count passed the cap.
    out["optimalLines"] = solved && s.optimalLines > 0 ? nlohmann::ordered_json(s.optimalLines)
                                                       : nlohmann::ordered_json();
    out["nodes"] = s.nodes;
    std::printf("%s\n", out.dump().c_str());
  } else if (solved) {
    std::printf("solved: par %d, line %s, %s, %zu states\n", s.par,
                LevelSolver::LineText(s.line).c_str(), LinesText(s.optimalLines).c_str(), s.nodes);
  } else if (s.result == LevelSolver::Result::Unsolvable) {
    std::printf("unsolvable: no line clears the level (%zu states)\n", s.nodes);
  } else {
    std::printf("unknown: the search stopped at its cap of %zu states\n", s.nodes);
  }
  return 0;
}

// The level files of a folder, Level1.json, Level2.json, ... in number order; other files too,
// after them, by name.
std::vector<fs::path> LevelFilesIn(const fs::path& dir) {
  // Pairs compare by number first and by path on a tie, so Level2 comes before Level10, which a
  // sort by name would reverse, and Level07 and Level7 keep a fixed order.
  std::vector<std::pair<long long, fs::path>> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    const std::string stem = entry.path().stem().string();
    long long number = -1;
    if (stem.starts_with("Level")) {
      const std::string_view digits = std::string_view(stem).substr(5);
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), number);
      // A partial parse has already stored a value, such as 2 for Level2b, so it is reset to count
      // as unnumbered.
      if (error != std::errc{} || end != digits.data() + digits.size()) number = -1;
    }
    // Unnumbered files get 2 to the power 62 as their key, which puts them behind any practical
    // level number; Level-3 parses as -3 and joins them.
    found.emplace_back(number < 0 ? (1LL << 62) : number, entry.path());
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> files;
  for (auto& [number, path] : found) files.push_back(std::move(path));
  return files;
}

// Empty when `file` is a valid, solvable level whose LimitCount is its par; else the failure.
std::string ValidateLevel(const fs::path& file, const Templates& templates, std::string& summary) {
  std::string error;
  const std::optional<LevelInfo> level = LevelFile::Read(file, templates.Resolver(), &error);
  if (!level) return error;
  if (std::string broken = LevelCheck::Static(*level); !broken.empty()) return broken;
  const LevelSolver::Solution s = LevelSolver::Solve(RuleBoard(*level));
  if (std::string wrong = LevelCheck::AgainstSolution(*level, s); !wrong.empty()) return wrong;
  summary = fmt::format("par {} ({}), {}, {} dead ends, {} of {} bosses pressing", s.par,
                        LevelSolver::LineText(s.line), LinesText(s.optimalLines), s.deadEnds,
                        s.bossPressure, s.bossesBeaten);
  return {};
}

// Collects the paths before checking the first level, so a mistyped option is reported before any
// solving. Levels are then checked in order, and the first failure ends the run with the rest
// unchecked.
int Validate(const std::vector<std::string_view>& args) {
  std::vector<fs::path> files;
  for (const std::string_view arg : args) {
    if (arg.starts_with("--")) throw BadArguments{fmt::format("validate: unknown option '{}'", arg)};
    const fs::path path(arg);
    std::error_code ec;
    // With the error code overload a missing path does not throw; it counts as no folder, joins
    // the list as a file and is left for the read to judge.
    if (fs::is_directory(path, ec)) {
      const std::vector<fs::path> inside = LevelFilesIn(path);
      files.insert(files.end(), inside.begin(), inside.end());
    } else {
      files.push_back(path);
    }
  }
  // An empty folder adds nothing, so naming only such folders ends here too.
  if (files.empty()) throw BadArguments{"validate needs level files or folders holding them"};
  const Templates templates;
  for (const fs::path& file : files) {
    std::string summary;
    const std::string failure = ValidateLevel(file, templates, summary);
    if (!failure.empty()) {
      std::printf("%s: FAILED: %s\n", file.filename().string().c_str(), failure.c_str());
      return 1;
    }
    std::printf("%s: ok, %s\n", file.filename().string().c_str(), summary.c_str());
  }
  return 0;
}

// Works in three stages: parse the options, prepare the output folder, then make and write the
// levels one at a time. Nothing is written until the arguments have passed, and levels written
// before a failure stay on disk.
int Generate(const std::vector<std::string_view>& args) {
  LevelGenerator::Request request;
  std::optional<std::uint64_t> seed;
  std::optional<fs::path> out;
  // Size and difficulty go straight into the request, so these flags record that they were given.
  bool sized = false;
  bool rated = false;
  int count = 1;
  int first = 1;
  std::optional<int> maxPar;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view option = args[i];
    if (i + 1 == args.size()) throw BadArguments{fmt::format("{} needs a value", option)};
    const std::string_view value = args[++i];
    if (option == "--size") {
      const std::size_t x = value.find('x');
      if (x == std::string_view::npos) throw BadArguments{"--size must be WxH, e.g. 6x8"};
      // For 6x8 the split is at index 1, giving '6' and '8'; 6x8x2 fails because the height text
      // would be '8x2'.
      request.width = Number<int>(value.substr(0, x), "the width", 1, LevelFile::MAX_SIDE);
      request.height = Number<int>(value.substr(x + 1), "the height", 1, LevelFile::MAX_SIDE);
      if (request.width * request.height < 8) {
        throw BadArguments{"--size must give a board of at least 8 cells"};
      }
      sized = true;
    } else if (option == "--difficulty") {
      const auto difficulty = LevelGenerator::ParseDifficulty(value);
      if (!difficulty) throw BadArguments{"--difficulty must be easy, medium or hard"};
      request.difficulty = *difficulty;
      rated = true;
    } else if (option == "--seed") {
      seed = Number<std::uint64_t>(value, "--seed", 0, UINT64_MAX);
    } else if (option == "--count") {
      count = Number<int>(value, "--count", 1, 1000);
    } else if (option == "--first") {
      // The limits on count and first keep their sum at 1,001,000 or less, well within a 32-bit
      // int.
      first = Number<int>(value, "--first", 1, 1'000'000);
    } else if (option == "--max-par") {
      maxPar = Number<int>(value, "--max-par", 1, 1000);
    } else if (option == "--out") {
      out = fs::path(value);
    } else {
      throw BadArguments{fmt::format("generate: unknown option '{}'", option)};
    }
  }
  if (!sized || !rated || !seed || !out) {
    throw BadArguments{"generate needs --size, --difficulty, --seed and --out"};
  }
  std::error_code ec;
  const fs::file_status status = fs::status(*out, ec);
  if (fs::exists(status) && !fs::is_directory(status)) {
    throw BadArguments{fmt::format("--out {} is not a folder", out->string())};
  }
  if (!fs::exists(status) && !fs::create_directories(*out, ec)) {
    std::fprintf(stderr, "cannot make the folder %s: %s\n", out->string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  request.maxPar = maxPar;
  const Templates templates;
  engine::RandomGenerator random(*seed);
  for (int n = first; n < first + count; ++n) {
    request.number = n;
    const fs::path file = *out / fmt::format("Level{}.json", n);
    // symlink_status does not follow links, so a link is refused even when it points to a regular
    // file. An existing regular file passes and goes on to Write.
    const fs::file_status target = fs::symlink_status(file, ec);
    if (fs::exists(target) && !fs::is_regular_file(target)) {
      std::fprintf(stderr, "%s is not a regular file; it is left alone\n", file.string().c_str());
      return 1;
    }
    // Filled in by Generate, so the report below needs no second solve.
    LevelSolver::Solution s;
    const std::optional<LevelInfo> level =
        LevelGenerator::Generate(request, {templates.enemy, templates.boss}, random, &s);
    if (!level) {
      std::fprintf(stderr, "no %dx%d level fits the band within %d boards\n", request.width,
                   request.height, request.maxAttempts);
      return 1;
    }
    std::string error;
    if (!LevelFile::Write(file, *level, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("%s: par %d (%s), %s, %d dead ends, %d of %d bosses pressing\n",
                file.filename().string().c_str(), s.par, LevelSolver::LineText(s.line).c_str(),
                LinesText(s.optimalLines).c_str(), s.deadEnds, s.bossPressure, s.bossesBeaten);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> all(argv + 1, argv + argc);
  if (all.empty()) {
    std::fprintf(stderr, "%s\n", USAGE);
    return 2;
  }
  const std::vector<std::string_view> rest(all.begin() + 1, all.end());
  try {
    if (all[0] == "solve") return Solve(rest);
    if (all[0] == "validate") return Validate(rest);
    if (all[0] == "generate") return Generate(rest);
    // Requested help goes to stdout with status 0, whereas a run with no arguments prints the same
    // text to stderr with status 2.
    if (all[0] == "--help" || all[0] == "-h") {
      std::printf("%s\n", USAGE);
      return 0;
    }
    throw BadArguments{fmt::format("unknown command '{}'", all[0])};
  } catch (const BadArguments& bad) {
    std::fprintf(stderr, "tessellon-levels: %s (%s)\n", bad.message.c_str(), USAGE);
    return 2;
  } catch (const fs::filesystem_error& error) {
    // An unreadable folder or a file that vanished mid-listing: one line, not an abort.
    std::fprintf(stderr, "tessellon-levels: %s\n", error.what());
    return 1;
  }
}
