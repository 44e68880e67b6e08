// Recording notes the start and the frames of a run; a replay checks the files it depends on
// and restores the start, so that the same frames give the same game.
#include "tessellon/replay_session.h"

#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "apps/build_info.h"
#include "engine/atomic_file.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "game/game_manager.h"
#include "game/game_settings.h"
#include "game/presentation/reduced_motion.h"

namespace tessellon {
namespace {

using Tessellon::Common::GameManager;

// The integer choices that decide which level is played and how the screen looks: the stage
// counters, the mutes (shown on the settings panel) and reduced motion. Each with the value
// the game reads when it is absent.
struct StoredChoice {
  std::string_view key;
  int absent;
};
constexpr StoredChoice STORED_CHOICES[] = {
    {GameManager::STAGE_KEY, 1},
    {GameManager::MONEY_MODE_STAGE_KEY, 1},
    {GameManager::MINING_MODE_STAGE_KEY, 1},
    {"IsMuteBGM", 0},
    {"IsMuteSFX", 0},
    {Tessellon::Common::ReducedMotion::PREF_KEY, 0},
};

// The file's identity, or nullopt with the reason when it cannot be read.
std::optional<ReplayFileRef> Identify(std::string asset, const std::filesystem::path& path,
                                      std::string& error) {
  const std::optional<std::string> bytes = engine::ReadWholeFile(path, &error);
  if (!bytes) return std::nullopt;
  std::string sha256 = Sha256Hex(*bytes);
  // Empty when libcrypto cannot be loaded (logged once): a recording without the file's digest
  // could never be replayed, and a replay could not tell the file unchanged.
  if (sha256.empty()) {
    error = fmt::format("no SHA-256 of '{}' can be taken; the error logged above says why",
                        path.string());
    return std::nullopt;
  }
  return ReplayFileRef{std::move(asset), path, std::move(sha256), bytes->size()};
}

std::optional<std::filesystem::path> LocateAsset(engine::World& world, const std::string& asset) {
  return world.GetResources().Locate(asset, {".json"});
}

// The level the manager set up last, as a file reference.
std::optional<ReplayFileRef> CurrentLevel(engine::World& world, const GameManager& manager,
                                          std::string& error) {
  if (!manager.LevelFileOverride().empty()) {
    return Identify({}, manager.LevelFileOverride(), error);
  }
  const std::string asset =
      fmt::format("{}{}", GameManager::LEVEL_PATH_PREFIX, manager.CurrentLevelNumber());
  const std::optional<std::filesystem::path> file = LocateAsset(world, asset);
  if (!file) {
    error = "the level asset " + asset + " cannot be found";
    return std::nullopt;
  }
  return Identify(asset, *file, error);
}

// The file a reference names in this run: the asset in this assets folder, or the path.
std::optional<std::filesystem::path> Resolve(engine::World& world, const ReplayFileRef& file) {
  if (file.asset.empty()) return file.path;
  return LocateAsset(world, file.asset);
}

}  // namespace

bool ReplaysAllowed(engine::World& world, std::string& error) {
  if (Tessellon::Common::GameSettings::Load(world.GetResources()).replays.enabled) return true;
  error = "tessellon: replays are switched off in the game's settings asset (\"replays.enabled\")";
  return false;
}

ReplayRecorder::ReplayRecorder(const Options& options, engine::World& world, const char* recordedIn)
    : _world(&world), _file(*options.recordFile) {
  _replay.version = apps::PRODUCT_VERSION;
  _replay.seed = options.seed;
  _replay.randomState = engine::Random::Generator().GetState();
  for (const StoredChoice& choice : STORED_CHOICES) {
    _replay.preferences.emplace_back(std::string(choice.key),
                                     world.GetPreferences().GetInt(choice.key, choice.absent));
  }
  _replay.levelFile = options.levelFile;
  std::string error;
  const std::optional<std::filesystem::path> settings =
      LocateAsset(world, std::string(Tessellon::Common::GameSettings::RESOURCE_PATH));
  if (settings) {
    if (std::optional<ReplayFileRef> ref = Identify(
            std::string(Tessellon::Common::GameSettings::RESOURCE_PATH), *settings, error)) {
      _replay.settings = std::move(*ref);
    }
  }
  _replay.recordedIn = recordedIn;
  _replay.steps.reserve(64);
}

engine::InputSource& ReplayRecorder::Wrap(engine::InputSource& base) {
  _input = std::make_unique<InputRecorder>(base, _replay.input);
  return *_input;
}

void ReplayRecorder::AfterFrame() {
  const engine::Clock& clock = _world->GetClock();
  _replay.AddSteps(clock.UnscaledDeltaSeconds(), clock.RealDeltaSeconds());
  const engine::ScreenInfo& screen = _world->GetScreen();
  _replay.screenWidth = screen.width;
  _replay.screenHeight = screen.height;
  const GameManager* manager = GameManager::Instance();
  if (manager == nullptr || manager->CurrentLevelInfo() == nullptr ||
      manager->CurrentLevelInfo() == _level) {
    return;
  }
  _level = manager->CurrentLevelInfo();
  std::string error;
  std::optional<ReplayFileRef> level = CurrentLevel(*_world, *manager, error);
  if (!level) {
    std::fprintf(stderr, "tessellon: --record: %s\n", error.c_str());
    return;
  }
  for (const ReplayFileRef& known : _replay.levels) {
    if (known.asset == level->asset && known.path == level->path && known.sha256 == level->sha256) return;
  }
  _replay.levels.push_back(std::move(*level));
}

bool ReplayRecorder::Finish(const nlohmann::json& report, std::string& error) {
  if (_replay.levels.empty()) {
    error = "--record: the run ended before a level was set up; nothing to replay";
    return false;
  }
  _replay.report = report;
  std::string reason;
  if (!_replay.Write(_file, reason)) {
    error = "--record: " + reason;
    return false;
  }
  return true;
}

bool PrepareReplay(const Replay& replay, engine::World& world, std::string& error) {
  auto check = [&](const ReplayFileRef& file, const std::string& what) {
    const std::string name = file.asset.empty() ? file.path.string() : file.asset;
    const std::optional<std::filesystem::path> path = Resolve(world, file);
    std::string reason;
    const std::optional<ReplayFileRef> now =
        path ? Identify(file.asset, *path, reason) : std::nullopt;
    if (!now) {
      error = fmt::format("tessellon: --replay: {} '{}' of the recording cannot be read{}", what,
                          name, reason.empty() ? "" : " (" + reason + ")");
      return false;
    }
    if (now->sha256 != file.sha256) {
      error = fmt::format("tessellon: --replay: {} '{}' has changed since the recording; the "
                          "replay is refused",
                          what, name);
      return false;
    }
    return true;
  };
  for (const ReplayFileRef& level : replay.levels) {
    if (!check(level, "the level")) return false;
  }
  if (!replay.settings.sha256.empty() && !check(replay.settings, "the settings asset")) return false;
  for (const auto& [key, value] : replay.preferences) world.GetPreferences().SetInt(key, value);
  engine::Random::Generator().SetState(replay.randomState);
  return true;
}

bool SameReport(const Replay& replay, const nlohmann::json& report) {
  if (report == replay.report) return true;
  std::string members;
  for (auto it = replay.report.begin(); it != replay.report.end(); ++it) {
    if (!report.contains(it.key()) || report.at(it.key()) != it.value()) {
      members += (members.empty() ? "" : ", ") + it.key();
    }
  }
  std::fprintf(stderr, "tessellon: --replay: the run ended otherwise than its recording (%s)\n",
               members.c_str());
  return false;
}

}  // namespace tessellon
