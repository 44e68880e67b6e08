// Long-option parsing. Invariant: _given has one entry per declared option, in the same order,
// and after a failed Parse every entry is absent.
#include "engine/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "engine/log.h"

namespace engine {
namespace {

// Matches an argument list against declared long options, then hands out the values as text or as
// checked numbers and paths. The constructor fixes the list of options, Parse fills the parallel
// list of given values, and the getters find an option by name and read the entry at the same
// index. Has and Value answer quietly, while the typed getters report failure through Reject,
// which keeps the text of the latest error. An option that was not given is no error for them:
// they return true and leave the output alone, so a caller can put its default there first.
constexpr std::string_view OPTION_PREFIX = "--";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Lets callers name an option as "width" or "--width"; only one prefix is removed.
std::string_view WithoutPrefix(std::string_view name) {
  if (StartsWith(name, OPTION_PREFIX)) name.remove_prefix(OPTION_PREFIX.size());
  return name;
}

}  // namespace

CommandLine::CommandLine(std::string program, std::vector<Option> options)
    : _program(std::move(program)) {
  for (Option& option : options) {
    option.name = std::string(WithoutPrefix(option.name));
    // Find sees just the options kept so far, so the first of two equal names wins. With empty
    // names dropped, a bare "--" on the command line ends up as an unknown option.
    if (option.name.empty() || Find(option.name) != std::string::npos) {
      Debug::LogErrorFormat("CommandLine({}): dropped an option with an empty or repeated "
                            "name '{}'",
                            _program, option.name);
      continue;
    }
    _options.push_back(std::move(option));
  }
  _given.assign(_options.size(), Given{});
}

std::size_t CommandLine::Find(std::string_view name) const {
  for (std::size_t i = 0; i < _options.size(); ++i) {
    if (_options[i].name == name) return i;
  }
  return std::string::npos;
}

// Returns false in every case, so that callers can record the error and fail in a single return
// statement.
bool CommandLine::Reject(std::string message) {
  _error = _program.empty() ? std::move(message) : _program + ": " + message;
  return false;
}

bool CommandLine::Parse(int argc, const char* const* argv) {
  _error.clear();
  _given.assign(_options.size(), Given{});
  // Clears what earlier arguments had set, so a failure halfway through leaves no partial result
  // behind.
  auto fail = [this](std::string message) {
    _given.assign(_options.size(), Given{});
    return Reject(std::move(message));
  };

  if (argv == nullptr) return true;
  // Starts at 1 because argv[0] holds the program's name by convention.
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view argument = argv[i];
    // Catches empty arguments, a lone "-" and plain words; positional arguments are not supported.
    if (argument.size() < 2 || argument.front() != '-') {
      return fail(fmt::format("unexpected argument '{}'", argument));
    }
    if (!StartsWith(argument, OPTION_PREFIX)) {
      return fail(fmt::format("unknown option '{}'", argument));
    }

    const std::string_view body = argument.substr(OPTION_PREFIX.size());
    const std::size_t equals = body.find('=');
    // Without an equals sign the count is npos, and substr then takes the whole body as the name.
    const std::string_view name = body.substr(0, equals);
    const std::size_t index = Find(name);
    if (index == std::string::npos) return fail(fmt::format("unknown option '--{}'", name));
    if (_given[index].present) return fail(fmt::format("option '--{}' given twice", name));

    Given given{true, {}};
    if (_options[index].takesValue) {
      // The value may be attached or be the next argument. "--name=" gives an empty value, and
      // "--name=--x" gives "--x". In the separate form a following "--x" counts as the next
      // option, so the value is reported as missing, but "-5" is accepted because it has a single
      // dash.
      if (equals != std::string_view::npos) {
        given.value = std::string(body.substr(equals + 1));
      } else if (const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
                 next != nullptr && !StartsWith(next, OPTION_PREFIX)) {
        given.value = next;
        // Steps over the value, which the loop would otherwise read as an argument of its own.
        ++i;
      } else {
        return fail(fmt::format("option '--{}' needs a value", name));
      }
    } else if (equals != std::string_view::npos) {
      return fail(fmt::format("option '--{}' does not take a value", name));
    }
    _given[index] = std::move(given);
  }
  return true;
}

bool CommandLine::Has(std::string_view name) const {
  const std::size_t index = Find(WithoutPrefix(name));
  return index != std::string::npos && _given[index].present;
}

// An empty string means the option was given with an empty value; nullopt covers options that are
// undeclared, absent or take no value.
std::optional<std::string> CommandLine::Value(std::string_view name) const {
  const std::size_t index = Find(WithoutPrefix(name));
  if (index == std::string::npos || !_given[index].present || !_options[index].takesValue) {
    return std::nullopt;
  }
  return _given[index].value;
}

// Null has two meanings, told apart by `ok`: false when the option is undeclared or takes no
// value, true when it was simply not given. A non-null pointer refers into _given and is good only
// until the next Parse, which replaces the entries.
const std::string* CommandLine::ValueForGetter(std::string_view name, bool* ok) {
  const std::size_t index = Find(WithoutPrefix(name));
  std::string misuse;
  if (index == std::string::npos) {
    misuse = fmt::format("no option '--{}' is declared", WithoutPrefix(name));
  } else if (!_options[index].takesValue) {
    misuse = fmt::format("option '--{}' takes no value", WithoutPrefix(name));
  }
  if (!misuse.empty()) {
    // Logged before the call to Reject, which moves the text away.
    Debug::LogErrorFormat("CommandLine({}): {}", _program, misuse);
    *ok = Reject(std::move(misuse));
    return nullptr;
  }
  *ok = true;
  return _given[index].present ? &_given[index].value : nullptr;
}

bool CommandLine::GetInt(std::string_view name, int& out, int min, int max) {
  bool ok = false;
  const std::string* text = ValueForGetter(name, &ok);
  if (text == nullptr) return ok;
  int parsed = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, parsed);
  // from_chars stops at the first character it cannot use, so "12px" parses as 12 but leaves stop
  // short of the end and is refused. A number too large for an int comes back as an error, and
  // both bounds are inclusive.
  if (error != std::errc{} || stop != end || parsed < min || parsed > max) {
    return Reject(fmt::format("option '--{}' expects an integer from {} to {}, got '{}'",
                              WithoutPrefix(name), min, max, *text));
  }
  out = parsed;
  return true;
}

bool CommandLine::GetFloat(std::string_view name, float& out, float min, float max) {
  bool ok = false;
  const std::string* text = ValueForGetter(name, &ok);
  if (text == nullptr) return ok;
  float parsed = 0.0f;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, parsed);
  // from_chars accepts "inf" and "nan"; neither is a usable setting. The range test is written
  // so that a NaN bound rejects everything rather than accepting everything.
  if (error != std::errc{} || stop != end || !std::isfinite(parsed) || !(parsed >= min) ||
      !(parsed <= max)) {
    return Reject(fmt::format("option '--{}' expects a number from {} to {}, got '{}'",
                              WithoutPrefix(name), min, max, *text));
  }
  out = parsed;
  return true;
}

bool CommandLine::GetPath(std::string_view name, std::filesystem::path& out) {
  bool ok = false;
  const std::string* text = ValueForGetter(name, &ok);
  if (text == nullptr) return ok;
  if (text->empty()) {
    return Reject(fmt::format("option '--{}' expects a path, got an empty value",
                              WithoutPrefix(name)));
  }
  out = *text;
  return true;
}

// Works in two passes, because the widest left column must be known before the first help text can
// be aligned. With "--width <value>" (15 characters) as the widest, "--fps <value>" (13) is padded
// by two spaces.
std::string CommandLine::Usage() const {
  std::vector<std::string> left;
  std::size_t width = 0;
  for (const Option& option : _options) {
    std::string text = "--" + option.name;
    if (option.takesValue) {
      text += " <" + (option.valueName.empty() ? "value" : option.valueName) + ">";
    }
    width = std::max(width, text.size());
    left.push_back(std::move(text));
  }
  std::string usage = fmt::format("usage: {} [options]\n", _program);
  for (std::size_t i = 0; i < _options.size(); ++i) {
    // Without a help text the padding is left out, which avoids trailing spaces.
    if (_options[i].help.empty()) {
      usage += fmt::format("  {}\n", left[i]);
    } else {
      usage += fmt::format("  {:<{}}  {}\n", left[i], width, _options[i].help);
    }
  }
  return usage;
}

}  // namespace engine
