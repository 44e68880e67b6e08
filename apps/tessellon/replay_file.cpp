// The replay file as JSON: written member by member, read with a check and a one-line reason
// for every member, so that a corrupt or cut file is refused before anything runs.
#include "tessellon/replay_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "core/text_encoding.h"
#include "engine/atomic_file.h"

namespace tessellon {
namespace {

using nlohmann::json;

// Key names as written. A key missing here is written by its number, which reads back too.
constexpr std::pair<engine::KeyCode, const char*> KEY_NAMES[] = {
    {engine::KeyCode::LeftArrow, "LeftArrow"}, {engine::KeyCode::RightArrow, "RightArrow"},
    {engine::KeyCode::UpArrow, "UpArrow"},     {engine::KeyCode::DownArrow, "DownArrow"},
    {engine::KeyCode::A, "A"},                 {engine::KeyCode::D, "D"},
    {engine::KeyCode::S, "S"},                 {engine::KeyCode::W, "W"},
    {engine::KeyCode::Space, "Space"},         {engine::KeyCode::Return, "Return"},
    {engine::KeyCode::Escape, "Escape"},       {engine::KeyCode::Backspace, "Backspace"},
    {engine::KeyCode::Tab, "Tab"},             {engine::KeyCode::F1, "F1"},
    {engine::KeyCode::F2, "F2"},               {engine::KeyCode::F3, "F3"},
    {engine::KeyCode::H, "H"},
};

// Also used in the message about a key named twice, so that message shows the table's name even if
// the file used the number.
std::string KeyName(engine::KeyCode key) {
  for (const auto& [code, name] : KEY_NAMES) {
    if (code == key) return name;
  }
  return std::to_string(static_cast<int>(key));
}

// A member that is not what it must be; caught once in FromJson.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A name taken from the file, for a message: JSON's escapes, so that a line break or a control
// character in it cannot break the message's one line.
std::string Escaped(const std::string& text) {
  // The arguments keep the text on one line (-1), leave letters outside ASCII readable (false),
  // and replace bytes that are not UTF-8, where the default handler would throw while a message is
  // being put together.
  const std::string quoted = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
  // Cuts off the quotes that dump puts around a string. For a, line break, b the dump is the six
  // characters "a\nb", and the four between the quotes are returned. An empty text dumps as two
  // quotes, so the length never goes below zero.
  return quoted.substr(1, quoted.size() - 2);
}

// `where` is a prefix for the message: empty at the top level, otherwise ending in a space, as in
// "levels[0]" followed by "sha256" is missing. The result refers into `object`, so the object must
// outlive it.
const json& Member(const json& object, const char* name, const std::string& where) {
  const auto it = object.find(name);
  if (it == object.end()) throw Refused(fmt::format("{}\"{}\" is missing", where, name));
  return *it;
}

std::string Text(const json& object, const char* name, const std::string& where) {
  const json& value = Member(object, name, where);
  if (!value.is_string()) throw Refused(fmt::format("{}\"{}\" is not a text", where, name));
  return value.get<std::string>();
}

// The parser stores 5 as unsigned, while a value built in code from an int is signed; both are
// taken when not negative. -1 is refused, and so is 3.0, which JSON holds as a floating-point
// number.
std::uint64_t Count(const json& value, const std::string& what) {
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    throw Refused(fmt::format("{} is not a whole number of at least 0", what));
  }
  return value.get<std::uint64_t>();
}

// Whole numbers pass as well as fractions, and zero is allowed: a frame may take no time. Negative
// values are refused, so a replay cannot run a clock backwards.
double Seconds(const json& value, const std::string& what) {
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0.0) {
    throw Refused(fmt::format("{} is not a number of seconds", what));
  }
  return value.get<double>();
}

bool Flag(const json& object, const char* name, const std::string& where) {
  const json& value = Member(object, name, where);
  if (!value.is_boolean()) throw Refused(fmt::format("{}\"{}\" is not true or false", where, name));
  return value.get<bool>();
}

// The range is tested before the cast because converting a double beyond float's range is
// undefined: 1e39 is finite as a double but too large for a float. Unlike Seconds, this accepts
// negative values.
float Coordinate(const json& value, const std::string& what) {
  if (!value.is_number() || !std::isfinite(value.get<double>()) ||
      std::abs(value.get<double>()) > static_cast<double>(std::numeric_limits<float>::max())) {
    throw Refused(fmt::format("{} is not a coordinate", what));
  }
  return static_cast<float>(value.get<double>());
}

// Only lower-case digits pass; the same digest written in capitals is refused.
bool IsSha256(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The counterpart of FileFrom, which requires all four members; a name changed here must change
// there too.
json FileJson(const ReplayFileRef& file) {
  return json{{"asset", file.asset}, {"path", file.path.string()}, {"sha256", file.sha256},
              {"size", file.size}};
}

// Checks only the shape of the entry. The path is not opened and the digest is not compared with
// any file here.
ReplayFileRef FileFrom(const json& value, const std::string& where) {
  if (!value.is_object()) throw Refused(where + "is not an object");
  ReplayFileRef file;
  file.asset = Text(value, "asset", where);
  file.path = Text(value, "path", where);
  file.sha256 = Text(value, "sha256", where);
  // Empty only for a settings asset the recorded run did not have.
  if (!IsSha256(file.sha256) && !(file.sha256.empty() && file.asset == "GameSettings")) {
    throw Refused(where + "\"sha256\" is not a SHA-256 in hexadecimal");
  }
  file.size = Count(Member(value, "size", where), where + "\"size\"");
  return file;
}

json KeyJson(const engine::InputFrame::Key& key) {
  return json{{"down", key.wentDown}, {"up", key.wentUp}, {"held", key.held}};
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  return Corvantis::Core::TextEncoding::Sha256Hex(bytes);
}

// Adds up the runs on every call. For a replay that came from FromJson the sum cannot wrap,
// because totals beyond 64 bits are refused there.
std::uint64_t Replay::Frames() const {
  std::uint64_t frames = 0;
  for (const ReplayStepRun& run : steps) frames += run.count;
  return frames;
}

// Gives one frame's step per call, using up the current run before moving to the next. With runs
// of 0.02 twice and 0.03 once, the first two calls return 0.02 and the third returns 0.03. Calls
// past the end stay on the last run and repeat its step.
std::pair<double, double> ReplayStepCursor::Next() {
  const std::vector<ReplayStepRun>& steps = _replay->steps;
  if (steps.empty()) return {0.0, 0.0};
  // A loop and not a single test, so that a run with a count of 0 ahead of another is passed over.
  while (_run + 1 < steps.size() && _used >= steps[_run].count) {
    ++_run;
    _used = 0;
  }
  ++_used;
  return {steps[_run].unscaled, steps[_run].real};
}

// Run-length coding: sixty frames in a row with the same pair become one entry with count 60, and
// one odd frame in their midst splits them into three entries. The comparison is exact on purpose,
// since steps that are merely close must be played back as they were.
void Replay::AddSteps(double unscaled, double real) {
  if (!steps.empty() && steps.back().unscaled == unscaled && steps.back().real == real) {
    ++steps.back().count;
  } else {
    steps.push_back({unscaled, real, 1});
  }
}

// Whatever is written here has to satisfy FromJson. The seed and the level file are written as
// null when unset, not left out, because the reader demands that both members exist.
json Replay::ToJson() const {
  json out = json::object();
  out["format"] = FORMAT;
  out["formatVersion"] = FORMAT_VERSION;
  out["version"] = version;
  out["seed"] = seed ? json(*seed) : json(nullptr);
  out["randomState"] = json::array({randomState[0], randomState[1], randomState[2], randomState[3]});
  json prefs = json::object();
  // A JSON object keeps one value per key and sorts its keys, so the preferences come back in key
  // order, not in the order they were stored.
  for (const auto& [key, value] : preferences) prefs[key] = value;
  out["preferences"] = std::move(prefs);
  out["levelFile"] = levelFile ? json(levelFile->string()) : json(nullptr);
  json files = json::array();
  for (const ReplayFileRef& level : levels) files.push_back(FileJson(level));
  out["levels"] = std::move(files);
  out["settings"] = FileJson(settings);
  out["recordedIn"] = recordedIn;
  out["screen"] = json::array({screenWidth, screenHeight});
  json stepList = json::array();
  for (const ReplayStepRun& run : steps) stepList.push_back(json::array({run.unscaled, run.real, run.count}));
  out["steps"] = std::move(stepList);
  json changes = json::array();
  for (const ReplayInputChange& change : input) {
    // The double braces matter: a list holding one name and value pair becomes an object, while
    // single braces would give the array ["frame", 12].
    json entry = {{"frame", change.frame}};
    // Pointer, keys and text are written only when the change has them; FromJson treats just these
    // three members as optional.
    if (change.pointer) {
      const engine::InputFrame::Pointer& p = *change.pointer;
      entry["pointer"] = {{"down", p.wentDown}, {"up", p.wentUp}, {"held", p.held},
                          {"at", json::array({p.position.x, p.position.y})}};
    }
    if (!change.keys.empty()) {
      json keys = json::object();
      for (const auto& [code, key] : change.keys) keys[KeyName(code)] = KeyJson(key);
      entry["keys"] = std::move(keys);
    }
    if (!change.text.empty()) entry["text"] = change.text;
    changes.push_back(std::move(entry));
  }
  out["input"] = std::move(changes);
  // Kept with the recording so that a replay's own report can be compared with it.
  out["report"] = report;
  return out;
}

// Fills a local Replay and returns it only after every check has passed, so the caller never sees
// a half-read one. The checks throw Refused from any depth, and the handlers at the end turn that
// into `error` and nullopt.
std::optional<Replay> Replay::FromJson(const json& in, std::string& error) {
  try {
    if (!in.is_object()) throw Refused("it is not a JSON object");
    const auto format = in.find("format");
    if (format == in.end() || *format != FORMAT) throw Refused("it is not a tessellon replay");
    const json& layout = Member(in, "formatVersion", "");
    // Tested before any other member is read, so that a file of another layout is refused for its
    // layout and not for some member that differs. Only an exact match is accepted.
    if (layout != FORMAT_VERSION) {
      throw Refused(fmt::format("its layout {} is not {}, the one this build reads", layout.dump(),
                                FORMAT_VERSION));
    }
    Replay replay;
    replay.version = Text(in, "version", "");
    const json& seed = Member(in, "seed", "");
    if (!seed.is_null()) replay.seed = Count(seed, "\"seed\"");
    const json& state = Member(in, "randomState", "");
    if (!state.is_array() || state.size() != 4) throw Refused("\"randomState\" is not four numbers");
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint64_t word = Count(state[i], "\"randomState\"");
      // The cast below would silently keep the low 32 bits, turning 4294967296 into 0 and so
      // starting the generator from another state.
      if (word > std::numeric_limits<std::uint32_t>::max()) {
        throw Refused("\"randomState\" has a word beyond 32 bits");
      }
      replay.randomState[i] = static_cast<std::uint32_t>(word);
    }
    const json& prefs = Member(in, "preferences", "");
    if (!prefs.is_object()) throw Refused("\"preferences\" is not an object");
    for (auto it = prefs.begin(); it != prefs.end(); ++it) {
      if (!it->is_number_integer() || it->get<std::int64_t>() < std::numeric_limits<int>::min() ||
          it->get<std::int64_t>() > std::numeric_limits<int>::max()) {
        throw Refused(fmt::format("\"preferences.{}\" is not a whole number", Escaped(it.key())));
      }
      replay.preferences.emplace_back(it.key(), it->get<int>());
    }
    const json& levelFile = Member(in, "levelFile", "");
    if (!levelFile.is_null()) {
      if (!levelFile.is_string()) throw Refused("\"levelFile\" is not a text");
      replay.levelFile = levelFile.get<std::string>();
    }
    const json& levels = Member(in, "levels", "");
    if (!levels.is_array() || levels.empty()) throw Refused("\"levels\" names no level");
    for (std::size_t i = 0; i < levels.size(); ++i) {
      replay.levels.push_back(FileFrom(levels[i], fmt::format("\"levels[{}]\" ", i)));
    }
    replay.settings = FileFrom(Member(in, "settings", ""), "\"settings\" ");
    replay.recordedIn = Text(in, "recordedIn", "");
    if (replay.recordedIn != "headless" && replay.recordedIn != "window") {
      throw Refused("\"recordedIn\" is neither \"headless\" nor \"window\"");
    }
    const json& screen = Member(in, "screen", "");
    // The order of the tests matters: the size is known to be 2 before the elements are indexed,
    // and each is known to be a whole number before it is read. Sizes from 1 to 65536 pass, both
    // ends included.
    if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() ||
        !screen[1].is_number_integer() || screen[0].get<std::int64_t>() < 1 ||
        screen[1].get<std::int64_t>() < 1 || screen[0].get<std::int64_t>() > 65536 ||
        screen[1].get<std::int64_t>() > 65536) {
      throw Refused("\"screen\" is not a width and a height in pixels");
    }
    replay.screenWidth = screen[0].get<int>();
    replay.screenHeight = screen[1].get<int>();
    const json& steps = Member(in, "steps", "");
    // Total frames of all the runs. It bounds the frame numbers of "input", so the steps have to
    // be read first.
    std::uint64_t frames = 0;
    if (!steps.is_array() || steps.empty()) throw Refused("\"steps\" has no frame");
    for (const json& run : steps) {
      if (!run.is_array() || run.size() != 3) throw Refused("\"steps\" holds an entry that is not [unscaled, real, count]");
      ReplayStepRun step{Seconds(run[0], "a step"), Seconds(run[1], "a step"), Count(run[2], "a step's count")};
      if (step.count == 0) throw Refused("\"steps\" holds an entry of no frame");
      // Written as a subtraction so that the test itself cannot wrap. If the total were one below
      // the maximum, a count of 1 would still fit and 2 would be refused; added unchecked, 2 would
      // bring the total round to 0.
      if (step.count > std::numeric_limits<std::uint64_t>::max() - frames) {
        throw Refused("\"steps\" count more frames than a run can have");
      }
      frames += step.count;
      replay.steps.push_back(step);
    }
    const json& input = Member(in, "input", "");
    if (!input.is_array()) throw Refused("\"input\" is not a list");
    // Frames are numbered from 1, so starting at 0 lets the one comparison below refuse frame 0
    // too.
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
      const std::string where = fmt::format("\"input[{}]\" ", i);
      const json& entry = input[i];
      if (!entry.is_object()) throw Refused(where + "is not an object");
      ReplayInputChange change;
      change.frame = Count(Member(entry, "frame", where), where + "\"frame\"");
      // Frame numbers must rise strictly, so a frame has at most one entry. In a run of 100
      // frames, 5, 9, 9 is refused at the second 9, and 101 is refused as past the end.
      if (change.frame <= previous || change.frame > frames) {
        throw Refused(fmt::format("{}frame {} is out of order or past the run's {} frames", where,
                                  change.frame, frames));
      }
      previous = change.frame;
      if (const auto p = entry.find("pointer"); p != entry.end()) {
        if (!p->is_object()) throw Refused(where + "\"pointer\" is not an object");
        engine::InputFrame::Pointer pointer;
        pointer.wentDown = Flag(*p, "down", where + "pointer ");
        pointer.wentUp = Flag(*p, "up", where + "pointer ");
        pointer.held = Flag(*p, "held", where + "pointer ");
        const json& at = Member(*p, "at", where + "pointer ");
        if (!at.is_array() || at.size() != 2) throw Refused(where + "pointer \"at\" is not [x, y]");
        // The position is not held to the screen's size; any finite float is accepted.
        pointer.position = {Coordinate(at[0], where + "pointer x"), Coordinate(at[1], where + "pointer y")};
        change.pointer = pointer;
      }
      if (const auto k = entry.find("keys"); k != entry.end()) {
        if (!k->is_object()) throw Refused(where + "\"keys\" is not an object");
        for (auto key = k->begin(); key != k->end(); ++key) {
          // None stands for "not found": the name table does not contain it, and the numeric form
          // below refuses 0.
          engine::KeyCode code = engine::KeyCode::None;
          for (const auto& [known, name] : KEY_NAMES) {
            if (key.key() == name) code = known;
          }
          if (code == engine::KeyCode::None) {
            int number = 0;
            const std::string& text = key.key();
            // With three digits at most std::stoi cannot overflow; the std::out_of_range it would
            // throw is caught by neither handler below. Allowing digits only also refuses "+5" and
            // "12x", which std::stoi would read as 5 and 12.
            const bool digits = !text.empty() && text.size() <= 3 &&
                                text.find_first_not_of("0123456789") == std::string::npos;
            if (digits) number = std::stoi(text);
            // The number must lie strictly between 0 and KeyCode::Count, so the cast below yields
            // a code inside the enumeration's range.
            if (!digits || number <= 0 || number >= static_cast<int>(engine::KeyCode::Count)) {
              throw Refused(fmt::format("{}key \"{}\" is not a key of this build", where, Escaped(text)));
            }
            code = static_cast<engine::KeyCode>(number);
          }
          if (!key->is_object()) throw Refused(where + "a key is not an object");
          engine::InputFrame::Key keyState;
          keyState.wentDown = Flag(*key, "down", where + "key ");
          keyState.wentUp = Flag(*key, "up", where + "key ");
          keyState.held = Flag(*key, "held", where + "key ");
          change.keys.emplace_back(code, keyState);
        }
        // In the order the recorder notes them, whatever the names; a key named twice (by its
        // name and its number) would have two states in one frame.
        std::sort(change.keys.begin(), change.keys.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // Comparing neighbours is enough only because the sort has put equal codes side by side.
        const auto twice = std::adjacent_find(change.keys.begin(), change.keys.end(),
                                              [](const auto& a, const auto& b) { return a.first == b.first; });
        if (twice != change.keys.end()) {
          throw Refused(fmt::format("{}key {} is named twice", where, KeyName(twice->first)));
        }
      }
      if (const auto t = entry.find("text"); t != entry.end()) {
        if (!t->is_string()) throw Refused(where + "\"text\" is not a text");
        change.text = t->get<std::string>();
      }
      replay.input.push_back(std::move(change));
    }
    // Only its being an object is checked; its members are left to the comparison after the run.
    replay.report = Member(in, "report", "");
    if (!replay.report.is_object()) throw Refused("\"report\" is not an object");
    return replay;
  } catch (const Refused& refused) {
    error = refused.what();
  } catch (const json::exception& e) {
    // Errors raised by the JSON library itself also end as a refusal with a reason, and do not
    // leave the function as exceptions.
    error = e.what();
  }
  return std::nullopt;
}

// Goes through three stages, each with its own message: reading the file, up to MAX_FILE_BYTES;
// parsing it; and checking its members in FromJson. `error` is set only when nullopt is returned.
std::optional<Replay> Replay::Read(const std::filesystem::path& file, std::string& error) {
  std::string reason;
  const std::optional<std::string> bytes = engine::ReadRegularFile(file, MAX_FILE_BYTES, &reason);
  if (!bytes) {
    error = reason;
    return std::nullopt;
  }
  // The last argument turns exceptions off: text that does not parse gives a discarded value,
  // which is tested next.
  const json parsed = json::parse(*bytes, nullptr, false);
  if (parsed.is_discarded()) {
    error = "'" + file.string() + "' is not JSON (corrupt or cut short)";
    return std::nullopt;
  }
  std::optional<Replay> replay = FromJson(parsed, reason);
  if (!replay) error = "'" + file.string() + "': " + reason;
  return replay;
}

// The folder must already exist, as it is not created here. A failure leaves its reason in
// `error`.
bool Replay::Write(const std::filesystem::path& file, std::string& error) const {
  return engine::WriteFileAtomically(file, ToJson().dump(1) + "\n", &error, {.createFolders = false});
}

}  // namespace tessellon
