// tessellon: the swipe puzzle game. In a window by default; with --headless it plays the real
// scene at a fixed step, gives scripted swipes and reports the outcome as JSON.
#include <cstdio>
#include <string>

#include "tessellon/headless_run.h"
#include "tessellon/tessellon_options.h"
#include "tessellon/windowed_run.h"

int main(int argc, char** argv) {
  tessellon::Options options;
  std::string error;
  if (!tessellon::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", options.usage.c_str());
    return 0;
  }
  return options.headless ? tessellon::RunHeadless(options) : tessellon::RunWindowed(options);
}
