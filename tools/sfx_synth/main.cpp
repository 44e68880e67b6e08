// sfx_synth: writes the game's sound effects as 44.1 kHz mono 16-bit WAV files.
//
//   sfx_synth --out DIR
//
// Exit status: 0 on success, 1 when a file cannot be written, 2 on bad arguments.
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "engine/audio/wav_file.h"
#include "engine/command_line.h"
#include "sfx_recipes.h"

// Parses the one option, makes the output folder, then synthesises the clips and writes each as a
// WAV named after its sound, stopping at the first step that fails.
int main(int argc, char** argv) {
  engine::CommandLine commandLine(
      "sfx_synth", {{.name = "out",
                     .takesValue = true,
                     .valueName = "dir",
                     .help = "folder to write the .wav files into (created if needed)"}});
  std::filesystem::path outDir;
  if (!commandLine.Parse(argc, argv) || !commandLine.GetPath("out", outDir) ||
      outDir.empty()) {
    // The parser's own message wins; an empty one means that parsing went well but gave no usable
    // path.
    const std::string& error =
        commandLine.Error().empty() ? std::string("sfx_synth: --out is required")
                                    : commandLine.Error();
    std::fprintf(stderr, "%s\n%s", error.c_str(), commandLine.Usage().c_str());
    return 2;
  }

  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  // The second test covers a path that is no folder although no error was set, which is why the
  // message below has its own text for an empty code.
  if (ec || !std::filesystem::is_directory(outDir)) {
    std::fprintf(stderr, "sfx_synth: cannot create the folder %s: %s\n", outDir.c_str(),
                 ec ? ec.message().c_str() : "a file of that name is in the way");
    return 1;
  }

  // The clips are all synthesised before the first is written; a failed write leaves the earlier
  // files in place.
  for (const sfx::Sound& sound : sfx::SynthesiseAll()) {
    const std::filesystem::path file = outDir / (sound.name + ".wav");
    if (!engine::WriteWav(file, std::span<const float>(sound.samples), sfx::SAMPLE_RATE, 1)) {
      std::fprintf(stderr, "sfx_synth: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
