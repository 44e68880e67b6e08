// The replay file (`tessellon --record` / `--replay`): a refused file gets one line that names
// it; a file that reads is written again, and that file reads back to the same record and is
// written the same once more.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "tessellon/replay_file.h"

namespace {

namespace fs = std::filesystem;
using tessellon::Replay;

bool SameFile(const tessellon::ReplayFileRef& a, const tessellon::ReplayFileRef& b) {
  return a.asset == b.asset && a.path == b.path && a.sha256 == b.sha256 && a.size == b.size;
}

bool SameKey(const engine::InputFrame::Key& a, const engine::InputFrame::Key& b) {
  return a.wentDown == b.wentDown && a.wentUp == b.wentUp && a.held == b.held;
}

bool SameChange(const tessellon::ReplayInputChange& a, const tessellon::ReplayInputChange& b) {
  if (a.frame != b.frame || a.text != b.text || a.pointer.has_value() != b.pointer.has_value() ||
      a.keys.size() != b.keys.size()) {
    return false;
  }
  if (a.pointer) {
    const engine::InputFrame::Pointer& p = *a.pointer;
    const engine::InputFrame::Pointer& q = *b.pointer;
    if (p.wentDown != q.wentDown || p.wentUp != q.wentUp || p.held != q.held ||
        p.position.x != q.position.x || p.position.y != q.position.y) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    if (a.keys[i].first != b.keys[i].first || !SameKey(a.keys[i].second, b.keys[i].second)) return false;
  }
  return true;
}

bool SameReplay(const Replay& a, const Replay& b) {
  if (a.version != b.version || a.seed != b.seed || a.randomState != b.randomState ||
      a.preferences != b.preferences || a.levelFile != b.levelFile ||
      a.levels.size() != b.levels.size() || !SameFile(a.settings, b.settings) ||
      a.recordedIn != b.recordedIn || a.screenWidth != b.screenWidth ||
      a.screenHeight != b.screenHeight || a.steps.size() != b.steps.size() ||
      a.input.size() != b.input.size() || a.report != b.report) {
    return false;
  }
  for (std::size_t i = 0; i < a.levels.size(); ++i) {
    if (!SameFile(a.levels[i], b.levels[i])) return false;
  }
  for (std::size_t i = 0; i < a.steps.size(); ++i) {
    if (a.steps[i].unscaled != b.steps[i].unscaled || a.steps[i].real != b.steps[i].real ||
        a.steps[i].count != b.steps[i].count) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.input.size(); ++i) {
    if (!SameChange(a.input[i], b.input[i])) return false;
  }
  return true;
}

// How deep arrays and objects nest in `value`: 0 for a number or a text.
std::size_t Depth(const nlohmann::json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const nlohmann::json*, std::size_t>> open{{&value, 0}};
  while (!open.empty()) {
    const auto [at, depth] = open.back();
    open.pop_back();
    if (!at->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const nlohmann::json& child : *at) open.emplace_back(&child, depth + 1);
  }
  return deepest;
}

// Removes the input's files however the input ends, short of a failed check.
struct RemovedAfter {
  fs::path folder;
  ~RemovedAfter() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const fs::path folder = fuzz::ScratchFolder("replay-file");
  const RemovedAfter removed{folder};
  const fs::path file = folder / "run.replay";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  const std::optional<Replay> replay = Replay::Read(file, error);
  if (!replay) {
    FUZZ_CHECK(!error.empty(), "a refusal says why");
    FUZZ_CHECK(error.find('\n') == std::string::npos && error.find('\r') == std::string::npos,
               "a refusal is one line");
    FUZZ_CHECK(error.find(file.string()) != std::string::npos, "a refusal names the file");
    return 0;
  }
  FUZZ_CHECK(replay->Frames() >= 1, "a replay that reads has frames");
  FUZZ_CHECK(replay->input.empty() || replay->input.back().frame <= replay->Frames(),
             "input lies within the run");

  // The same record from its own text, in memory.
  std::string reason;
  const std::optional<Replay> fromText =
      Replay::FromJson(nlohmann::json::parse(replay->ToJson().dump()), reason);
  FUZZ_CHECK(fromText.has_value(), "a replay's own text reads");
  FUZZ_CHECK(SameReplay(*replay, *fromText), "a replay's own text reads to the same record");

  // The file is indented by depth: a report nested thousands deep (a recording's nests a few
  // levels) writes megabytes of indentation and tells nothing new.
  if (Depth(replay->report) > 64) return 0;
  const fs::path again = folder / "again.replay";
  FUZZ_CHECK(replay->Write(again, error), "a replay that reads is written");
  const std::optional<Replay> reread = Replay::Read(again, error);
  FUZZ_CHECK(reread.has_value(), "a written replay reads");
  FUZZ_CHECK(SameReplay(*replay, *reread), "a written replay reads to the same record");
  FUZZ_CHECK(reread->ToJson().dump(1) == replay->ToJson().dump(1),
             "a written replay is written the same again");
  return 0;
}
