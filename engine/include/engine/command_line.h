// A small parser for the executables' long options (--name value, --name=value, --flag), with
// range-checked typed getters and one-line error messages meant for the terminal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CommandLine {
 public:
  struct Option {
    /// E.g. "frames"; a leading "--" is accepted and dropped.
    std::string name;
    bool takesValue = false;
    /// Shown in Usage() as "<valueName>"; "value" when empty.
    std::string valueName;
    std::string help;
  };

  /// `program` prefixes every error message, e.g. "tessellon". Options with an empty or
  /// repeated name are dropped with a logged error.
  CommandLine(std::string program, std::vector<Option> options);

  /// Parses argv[1..argc-1] (argv[0] is the program path). An option that takes a value reads
  /// it from "=value" or from the next argument, unless that one starts with "--". On error
  /// returns false, forgets everything parsed and leaves one line in Error(). May be called
  /// again with other arguments.
  bool Parse(int argc, const char* const* argv);

  /// The last error of Parse or a typed getter; empty when none.
  [[nodiscard]] const std::string& Error() const { return _error; }

  /// Whether the option was given.
  [[nodiscard]] bool Has(std::string_view name) const;
  /// The value given to an option that takes one; nullopt when absent (and for flags).
  [[nodiscard]] std::optional<std::string> Value(std::string_view name) const;

  /// Typed getters: when the option is absent `out` is left untouched and the result is true.
  /// A malformed or out-of-range value (trailing characters, inf, nan included) leaves `out`
  /// untouched, sets Error() and returns false. Asking for an undeclared option or a flag is a
  /// programming error: logged, and false.
  bool GetInt(std::string_view name, int& out, int min, int max);
  bool GetFloat(std::string_view name, float& out, float min, float max);
  /// Rejects an empty value.
  bool GetPath(std::string_view name, std::filesystem::path& out);

  /// A "usage: <program> [options]" line, then one line per option with its help text.
  [[nodiscard]] std::string Usage() const;

 private:
  struct Given {
    bool present = false;
    std::string value;
  };

  // Index of the option named exactly `name`, or npos.
  [[nodiscard]] std::size_t Find(std::string_view name) const;
  // The raw value for a typed getter: nullptr when absent; sets *ok to false on misuse.
  const std::string* ValueForGetter(std::string_view name, bool* ok);
  bool Reject(std::string message);

  std::string _program;
  std::vector<Option> _options;
  std::vector<Given> _given;
  std::string _error;
};

}  // namespace engine
