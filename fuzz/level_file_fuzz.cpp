// Level files: any bytes either fail with one error line or give a level that passes its own
// invariants, and such a level, written and read again, is the same level in the same text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/template.h"
#include "fuzz_check.h"
#include "game/level/level_file.h"

namespace {

using Tessellon::Common::LevelFile;
using Tessellon::Common::LevelInfo;

// The sword-mode templates the game scene registers, by name.
engine::TemplateRef Resolve(std::string_view name) {
  static const engine::TemplateRef enemy =
      engine::Template::Create("Enemy", [](engine::GameObject&) {});
  static const engine::TemplateRef boss =
      engine::Template::Create("Boss", [](engine::GameObject&) {});
  if (name == "Enemy") return enemy;
  if (name == "Boss") return boss;
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<LevelInfo> level = LevelFile::Parse(text, "fuzz.json", Resolve, &error);
  if (!level) {
    FUZZ_CHECK(error.starts_with("[LevelFile] fuzz.json: "), "a refusal names the file");
    FUZZ_CHECK(error.find('\n') == std::string::npos, "a refusal is one line");
    return 0;
  }
  FUZZ_CHECK(error.empty(), "a loaded level reports no error");
  FUZZ_CHECK(LevelFile::Validate(*level).empty(), "a loaded level is valid");

  const std::string written = LevelFile::Serialize(*level);
  std::string again;
  const std::optional<LevelInfo> reread = LevelFile::Parse(written, "written.json", Resolve, &again);
  FUZZ_CHECK(reread.has_value(), "a written level reads again");
  FUZZ_CHECK(*reread == *level, "a written level reads as the same level");
  FUZZ_CHECK(LevelFile::Serialize(*reread) == written, "writing is stable");
  return 0;
}
