// Runs the built tessellon executable (or any program) as a child process with a time limit,
// collecting its exit status and what it printed.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace apptest {

struct RunResult {
  /// The exit status; -1 when the child was killed by a signal or the time limit.
  int exitCode = -1;
  bool timedOut = false;
  std::string out;
  std::string err;
};

/// Runs `argv` (argv[0] found on PATH when it has no '/') with extra environment variables
/// ("NAME=value") on top of this process's, in `workDir`. A sanitized child runs without leak
/// checks, as CTest runs the end-to-end tests, however this executable was started.
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::filesystem::path& workDir,
              std::chrono::seconds timeout = std::chrono::seconds(180));

/// The tessellon executable, the staged game assets and the levels' stored solutions.
std::filesystem::path Executable();
std::filesystem::path GameAssets();
std::filesystem::path LevelSolutions();

/// The environment the test runs use: offscreen video, dummy audio, OpenAL's null driver.
std::vector<std::string> QuietEnvironment();

/// Runs tessellon with `args` in `workDir`.
RunResult RunTessellon(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                       std::vector<std::string> env = QuietEnvironment());

/// Lines of `text` that the engine log printed as warnings or errors.
std::vector<std::string> Complaints(const std::string& text);

/// The stored solutions: level name → swipes, and the losing lines under "losing".
nlohmann::json ReadSolutions();

}  // namespace apptest
