// Level files: one JSON object per level whose members are the LevelInfo fields by name.
// Reading checks the level invariants and rejects a broken file with one error line naming the
// file and the broken rule; writing is atomic.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/atomic_file.h"
#include "engine/template.h"
#include "game/level/level_info.h"

namespace Tessellon::Common {

/// Maps a template name stored in a file to the template; none when the name is unknown.
using TemplateResolver = std::function<engine::TemplateRef(std::string_view name)>;

class LevelFile {
 public:
  /// Largest board side a level may have.
  static constexpr int MAX_SIDE = 20;
  /// Largest level a file or a tile may carry (levels run from 0). Small enough that the
  /// hero's level, summed over a whole board, stays far from the int limit.
  static constexpr int MAX_LEVEL = 1'000'000;
  /// Deepest nesting of arrays and objects a file may have; a level needs four.
  static constexpr int MAX_NESTING = 32;

  /// Reads and checks `file`. On failure returns nullopt and puts one line
  /// ("[LevelFile] <file>: <rule>") into `*error`, or logs it as an error when `error` is null.
  /// Nothing throws: a number too large for a double or over-deep nesting is such a failure.
  [[nodiscard]] static std::optional<LevelInfo> Read(const std::filesystem::path& file,
                                                     const TemplateResolver& resolver,
                                                     std::string* error = nullptr);
  /// As Read, from text already in memory; `fileName` names the source in the message.
  [[nodiscard]] static std::optional<LevelInfo> Parse(std::string_view text,
                                                      std::string_view fileName,
                                                      const TemplateResolver& resolver,
                                                      std::string* error = nullptr);

  /// The level as JSON text (templates by name, null when none).
  [[nodiscard]] static std::string Serialize(const LevelInfo& info);
  /// Writes the level atomically (engine::WriteFileAtomically with `options`). On failure
  /// returns false with the reason in `*error`, or logged when `error` is null.
  static bool Write(const std::filesystem::path& file, const LevelInfo& info,
                    std::string* error = nullptr, engine::AtomicWriteOptions options = {});

  /// The first invariant `info` breaks, as a short rule text; empty when it is a valid level.
  /// (Whether an enemy's template is known is checked by the reader, through its resolver.)
  [[nodiscard]] static std::string Validate(const LevelInfo& info);
};

}  // namespace Tessellon::Common
