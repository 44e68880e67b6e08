// The soak: levels of the shipped series played headless back to back in one game scene, through
// the next-level and retry buttons, with the stored solutions and losing lines; the mode changes
// every five stages as the game decides. Resident memory is reported every so many levels, and
// the run fails when it grew more than the allowed share from the first report on.
//
//   soak [--levels N] [--every N] [--max-growth PERCENT] [--section FILE]
//
// Every second stage whose level has a losing line is lost first and retried. A level counts as
// played when it ends, cleared or lost. --section writes the figures as a section for
// docs/performance.md (scripts/perf-report --soak FILE).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/game_object.h"
#include "engine/headless_driver.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "game/game_mode.h"
#include "game/game_scene.h"
#include "game/presentation/main_ui.h"

namespace {

namespace tc = Tessellon::Common;
using engine::Vector2;

constexpr int SCREEN_WIDTH = 540;
constexpr int SCREEN_HEIGHT = 960;
constexpr int FRAMES_TO_START = 600;
constexpr int FRAMES_PER_SWIPE = 60 * 30;
constexpr int FRAMES_TO_RESULT = 60 * 10;

struct Options {
  long levels = 10'000;
  long every = 1'000;
  double maxGrowthPercent = 5.0;
  std::string section;
};

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr, "soak: %s\nusage: soak [--levels N] [--every N] [--max-growth PERCENT] "
                       "[--section FILE]\n", problem);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (i + 1 >= argc) Usage("every option takes a value");
    const char* value = argv[++i];
    char* end = nullptr;
    if (name == "--levels" || name == "--every") {
      const long number = std::strtol(value, &end, 10);
      if (*end != '\0' || number <= 0) Usage("--levels and --every take a whole number above 0");
      (name == "--levels" ? options.levels : options.every) = number;
    } else if (name == "--max-growth") {
      options.maxGrowthPercent = std::strtod(value, &end);
      if (*end != '\0' || options.maxGrowthPercent < 0.0) Usage("--max-growth takes a percentage");
    } else if (name == "--section") {
      options.section = value;
    } else {
      Usage("unknown option");
    }
  }
  if (options.every > options.levels) Usage("--every is larger than --levels");
  return options;
}

struct Lines {
  std::string solution;
  std::string losing;  // empty when the level has none
};

// The stored lines of the series: {"Level1": "U R", ..., "losing": {"Level2": "...", ...}}.
std::map<int, Lines> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  std::map<int, Lines> lines;
  if (!json.is_object()) return lines;
  const nlohmann::json* losing = json.contains("losing") ? &json["losing"] : nullptr;
  for (const auto& [key, value] : json.items()) {
    if (!key.starts_with("Level") || !value.is_string()) continue;
    Lines& level = lines[std::atoi(key.c_str() + 5)];
    level.solution = value.get<std::string>();
    if (losing && losing->contains(key) && (*losing)[key].is_string())
      level.losing = (*losing)[key].get<std::string>();
  }
  return lines;
}

// Resident memory and the heap in use, in KiB.
struct Memory {
  long residentKib = 0;
  long heapKib = 0;

  [[nodiscard]] double ResidentMib() const { return static_cast<double>(residentKib) / 1024.0; }
  [[nodiscard]] double HeapMib() const { return static_cast<double>(heapKib) / 1024.0; }
};

Memory MeasureMemory() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) memory.residentKib = std::atol(line.c_str() + 6);
  }
  memory.heapKib = static_cast<long>(mallinfo2().uordblks / 1024);
  return memory;
}

class Soak {
 public:
  Soak(const std::filesystem::path& data, std::map<int, Lines> lines) : _lines(std::move(lines)) {
    engine::WorldSettings settings;
    settings.application.persistentDataPath = data;
    settings.assetsPath = TESSELLON_GAME_ASSETS;
    settings.screen.width = SCREEN_WIDTH;
    settings.screen.height = SCREEN_HEIGHT;
    _world = std::make_unique<engine::World>(std::move(settings));
    _driver = std::make_unique<engine::HeadlessDriver>(*_world);
    _world->GetPreferences().SetInt(tc::GameManager::STAGE_KEY, 1);
    tc::RegisterGameScene(*_world);
    _world->GetScenes().LoadScene(tc::GAME_SCENE_BUILD_INDEX);
  }
  ~Soak() {
    _driver.reset();
    _world.reset();
  }
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  /// Plays the stage in front: lost first and retried when it is its turn, then cleared and
  /// left through the next-level button. Calls `ended` after each level that ends. Empty when
  /// all went as the lines say, else what did not.
  template <class Ended>
  std::string PlayStage(Ended ended) {
    if (!_driver->RunUntil([] { return InGame(); }, FRAMES_TO_START)) return "the stage did not start";
    tc::GameManager* manager = tc::GameManager::Instance();
    const int stage = tc::GameManager::Stage();
    const int level = manager->CurrentLevelNumber();
    const auto found = _lines.find(level);
    if (found == _lines.end()) return fmt::format("level {} has no stored solution", level);
    const Lines& lines = found->second;
    const std::string where = fmt::format("stage {} (level {}, {})", stage, level,
                                          manager->Mode == tc::GameMode::Money ? "money" : "mining");
    if (!lines.losing.empty() && stage % 2 == 0) {
      if (!PlayLine(lines.losing)) return where + ": the losing line did not end the level";
      if (!Hud()->IsFailShown() || Hud()->IsClearShown()) return where + ": the losing line did not lose";
      ended();
      if (!TapButton("FailPanel")) return where + ": no retry button";
      if (!_driver->RunUntil([] { return InGame(); }, FRAMES_TO_START)) return where + ": the retry did not start";
      if (tc::GameManager::Stage() != stage || tc::GameManager::Instance()->CurrentLevelNumber() != level)
        return where + ": the retry moved to another level";
    }
    if (!PlayLine(lines.solution)) return where + ": the solution did not end the level";
    if (!Hud()->IsClearShown()) return where + ": the solution did not clear it";
    ended();
    if (!TapButton("ClearPanel")) return where + ": no next-level button";
    if (!_driver->RunUntil([&] { return InGame() && tc::GameManager::Stage() == stage + 1; }, FRAMES_TO_START))
      return where + ": the next level did not start";
    return {};
  }

 private:
  static bool InGame() {
    const tc::GameManager* manager = tc::GameManager::Instance();
    return manager != nullptr && manager->State() == tc::GameState::InGame;
  }

  tc::MainUI* Hud() { return _world->FindObjectOfType<tc::MainUI>(); }

  // Swipes the line's letters with real drags, each once the board takes input again, and
  // waits for the result panel.
  bool PlayLine(std::string_view line) {
    const Vector2 from(SCREEN_WIDTH * 0.5f, SCREEN_HEIGHT * 0.5f);
    for (const char letter : line) {
      Vector2 direction;
      switch (letter) {
        case 'U': direction = {0.0f, 1.0f}; break;
        case 'D': direction = {0.0f, -1.0f}; break;
        case 'L': direction = {-1.0f, 0.0f}; break;
        case 'R': direction = {1.0f, 0.0f}; break;
        default: continue;
      }
      _driver->Input().Drag(from, from + direction * 200.0f, 4);
      _driver->RunFrames(6);
      _driver->RunUntil([] { return tc::GameManager::Instance()->State() != tc::GameState::Wait; },
                        FRAMES_PER_SWIPE);
    }
    return _driver->RunUntil([&] {
      const tc::MainUI* hud = Hud();
      return hud != nullptr && (hud->IsClearShown() || hud->IsFailShown());
    }, FRAMES_TO_RESULT);
  }

  // Taps the panel's button where it shows on the screen.
  bool TapButton(const char* panel) {
    engine::GameObject* object = _world->Find(panel);
    const engine::Transform* button = object ? object->GetTransform()->Find("Button") : nullptr;
    const auto* rect = button ? button->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (rect == nullptr) return false;
    _driver->Input().Tap(rect->ScreenRect().Center());
    return true;
  }

  std::map<int, Lines> _lines;
  std::unique_ptr<engine::World> _world;
  std::unique_ptr<engine::HeadlessDriver> _driver;
};

struct Mark {
  long levels = 0;
  Memory memory;
  double seconds = 0.0;
};

std::string Section(const Options& options, const std::vector<Mark>& marks, double growth) {
  std::string out = "## Soak\n\n";
  out += fmt::format(
      "`bench/soak`: {} levels of the shipped series played headless back to back in one game "
      "scene, with the stored solutions and losing lines (every second stage with a losing line "
      "lost first and retried), through the next-level and retry buttons; the mode changes every "
      "five stages. Resident memory and heap in use after every {} levels; growth is measured "
      "from the first mark and may not exceed {}%.\n\n",
      options.levels, options.every, options.maxGrowthPercent);
  out += "| levels played | resident | heap in use | wall time |\n|---|---|---|---|\n";
  for (const Mark& mark : marks) {
    out += fmt::format("| {} | {:.1f} MiB | {:.1f} MiB | {:.0f} s |\n", mark.levels,
                       mark.memory.ResidentMib(), mark.memory.HeapMib(), mark.seconds);
  }
  out += fmt::format("\nLargest resident growth over the first mark: {:+.2f}%.\n", growth);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  // No window, no sound device: the game runs as on a test machine.
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  engine::Debug::SetFilterLogType(engine::LogType::Error);

  std::map<int, Lines> lines = ReadLines(TESSELLON_LEVEL_SOLUTIONS);
  if (lines.empty()) {
    std::fprintf(stderr, "soak: no stored lines in %s\n", TESSELLON_LEVEL_SOLUTIONS);
    return 1;
  }
  const char* tmp = std::getenv("TESSELLON_TEST_TMP");
  const std::filesystem::path data = std::filesystem::path(tmp ? tmp : "/tmp") /
                                     ("soak_" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);

  int status = 0;
  {
    Soak soak(data, std::move(lines));
    std::vector<Mark> marks;
    long played = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto ended = [&] {
      ++played;
      if (played % options.every != 0) return;
      Mark mark{played, MeasureMemory(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
      std::printf("soak: %ld levels, resident %.1f MiB, heap %.1f MiB, %.0f s\n", played,
                  mark.memory.ResidentMib(), mark.memory.HeapMib(), mark.seconds);
      std::fflush(stdout);
      marks.push_back(mark);
    };
    while (played < options.levels) {
      const std::string problem = soak.PlayStage(ended);
      if (!problem.empty()) {
        std::fprintf(stderr, "soak: after %ld levels, %s\n", played, problem.c_str());
        status = 1;
        break;
      }
    }
    if (status == 0 && !marks.empty()) {
      // The largest growth over any later mark, not only the last one.
      const double first = static_cast<double>(marks.front().memory.residentKib);
      double peak = first;
      for (const Mark& mark : marks) peak = std::max(peak, static_cast<double>(mark.memory.residentKib));
      const double growth = (peak - first) / first * 100.0;
      std::printf("soak: largest resident growth over the first mark %+.2f%% (allowed %.1f%%)\n", growth,
                  options.maxGrowthPercent);
      if (growth > options.maxGrowthPercent) status = 1;
      if (!options.section.empty()) {
        std::ofstream out(options.section);
        out << Section(options, marks, growth);
        if (!out) {
          std::fprintf(stderr, "soak: cannot write %s\n", options.section.c_str());
          status = 1;
        }
      }
    }
  }
  std::error_code error;
  std::filesystem::remove_all(data, error);
  return status;
}
