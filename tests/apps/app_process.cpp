// fork + execvp with stdout and stderr captured in files, polled until exit or the deadline.
#include "app_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/temp_dir.h"

namespace apptest {

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::filesystem::path& workDir, std::chrono::seconds timeout) {
  RunResult result;
  test::TempDir capture;
  const std::string outFile = (capture / "out.txt").string();
  const std::string errFile = (capture / "err.txt").string();
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    if (chdir(workDir.c_str()) != 0) _exit(127);
    for (const std::string& variable : env) putenv(const_cast<char*>(variable.c_str()));
    // A sanitized game leaks at exit inside Mesa and fontconfig, which LeakSanitizer cannot
    // tell from ours; CTest runs this executable with leak checks off for that reason, and a
    // run of the bare binary gives its children the same setting.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string options =
        (sanitizer != nullptr && *sanitizer != '\0' ? std::string(sanitizer) + ":" : std::string()) +
        "detect_leaks=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (child < 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = test::ReadFileText(outFile);
  result.err = test::ReadFileText(errFile);
  return result;
}

std::filesystem::path Executable() { return TESSELLON_EXE; }
std::filesystem::path GameAssets() { return TESSELLON_GAME_ASSETS; }
std::filesystem::path LevelSolutions() { return TESSELLON_LEVEL_SOLUTIONS; }

std::vector<std::string> QuietEnvironment() {
  return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"};
}

RunResult RunTessellon(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                       std::vector<std::string> env) {
  std::vector<std::string> argv = {Executable().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, env, workDir);
}

std::vector<std::string> Complaints(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Warning:", 0) == 0 || line.rfind("Error:", 0) == 0 ||
        line.rfind("Exception:", 0) == 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

nlohmann::json ReadSolutions() {
  std::ifstream in(LevelSolutions());
  if (!in) return nlohmann::json::object();
  return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace apptest
