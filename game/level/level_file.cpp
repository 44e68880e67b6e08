// Reading, checking and writing level files (JSON).
#include "game/level/level_file.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/atomic_file.h"
#include "engine/log.h"

namespace Tessellon::Common {

// The hero starts at level 1 and gains at most an enemy's level, or 1, from each of the board's
// other cells; the money mode's price adds the same. Both stay within an int.
static_assert(1 + static_cast<long long>(LevelFile::MAX_SIDE) * LevelFile::MAX_SIDE *
                      LevelFile::MAX_LEVEL <=
              std::numeric_limits<int>::max());

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// A failed check: the rule the file breaks.
struct Broken {
  // Holds only the broken rule; Parse puts the file's name in front of it before reporting.
  std::string rule;
};

// Reads a JSON integer that fits 32 bits, or returns empty. A number written with a fraction or
// exponent is stored as floating point, so 3.0 is refused where 3 is accepted.
std::optional<int> AsInt(const json& value) {
  // The library also answers true to is_number_integer for unsigned values, so they must be taken
  // first. Read as signed 64-bit, 18446744073709551615 would become -1 and pass the range test
  // below; here it is compared unsigned and refused.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return {};
    return static_cast<int>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
      return {};
    }
    return static_cast<int>(v);
  }
  return {};
}

// Below this magnitude a double rounds to a finite float (it is FLT_MAX plus half its ulp), so
// the shortest text of FLT_MAX, which is a little larger than FLT_MAX, still reads back.
constexpr double FLOAT_ROUNDING_LIMIT = 0x1.ffffffp+127;

// Accepts whole numbers as well as fractions, and returns empty for anything that has no finite
// float.
std::optional<float> AsFloat(const json& value) {
  if (!value.is_number()) return {};
  const auto v = value.get<double>();
  // The limit itself is excluded, because a value exactly halfway between FLT_MAX and the next
  // step rounds up to infinity.
  if (!std::isfinite(v) || std::fabs(v) >= FLOAT_ROUNDING_LIMIT) return {};
  return static_cast<float>(v);
}

// Returns a reference into the parsed tree, so the tree must outlive its use. A member that is
// present but null counts as found; judging its type is left to the caller. `where` names the
// enclosing element for the message and stays empty for members of the root.
const json& Member(const json& object, const char* name, std::string_view where = {}) {
  const auto found = object.find(name);
  if (found == object.end()) {
    throw Broken{where.empty() ? fmt::format("member '{}' is missing", name)
                               : fmt::format("{}.{} is missing", where, name)};
  }
  return *found;
}

// The message depends on `where`: "member 'Width' must be a 32-bit integer" at the root,
// "CellInfos[3].Level must be a 32-bit integer" inside a cell.
int ReadInt(const json& object, const char* name, std::string_view where = {}) {
  const std::optional<int> v = AsInt(Member(object, name, where));
  if (!v) {
    throw Broken{where.empty() ? fmt::format("member '{}' must be a 32-bit integer", name)
                               : fmt::format("{}.{} must be a 32-bit integer", where, name)};
  }
  return *v;
}

// An array of `N` numbers.
template <int N>
glm::vec<N, float> ReadVector(const json& value, const std::string& what) {
  // The length must match exactly, so [1, 2, 3] is refused for a two-component vector instead of
  // losing its last number.
  if (!value.is_array() || value.size() != static_cast<std::size_t>(N)) {
    throw Broken{fmt::format("{} must be an array of {} numbers", what, N)};
  }
  glm::vec<N, float> result(0.0f);
  for (int i = 0; i < N; ++i) {
    const std::optional<float> v = AsFloat(value[static_cast<std::size_t>(i)]);
    if (!v) throw Broken{fmt::format("{} must be an array of {} numbers", what, N)};
    result[i] = *v;
  }
  return result;
}

// For members of the root only; elements of lists call ReadVector directly with their own indexed
// description.
template <int N>
glm::vec<N, float> ReadVectorMember(const json& object, const char* name) {
  return ReadVector<N>(Member(object, name), fmt::format("member '{}'", name));
}

const json& ReadArrayMember(const json& object, const char* name) {
  const json& value = Member(object, name);
  if (!value.is_array()) throw Broken{fmt::format("member '{}' must be an array", name)};
  return value;
}

// The carried mesh is written back but never used, so a file may leave its members out.
const json& ReadOptionalArrayMember(const json& object, const char* name) {
  // Static, so that the reference handed back stays valid after the return. Only an absent member
  // gets this empty array: one that is present with another type, null included, still breaks the
  // rule in ReadArrayMember.
  static const json NONE = json::array();
  return object.contains(name) ? ReadArrayMember(object, name) : NONE;
}

// Builds one cell, throwing Broken at the first member that is missing or of the wrong type.
// `index` serves only the messages, as in "CellInfos[4].CellIndex". The range of Level is not
// checked here but in Validate.
CellInfo ReadCellInfo(const json& value, std::size_t index, const TemplateResolver& resolver) {
  const std::string where = fmt::format("CellInfos[{}]", index);
  if (!value.is_object()) throw Broken{fmt::format("{} must be an object", where)};
  CellInfo info;
  info.CellIndex = ReadVector<2>(Member(value, "CellIndex", where), where + ".CellIndex");
  info.Type = static_cast<TileKeyType>(ReadInt(value, "Type", where));
  // Only an enemy is made from its template; on any other tile the member is left unread.
  if (info.Type == TileKeyType::Enemy) {
    // An enemy must have this member even if its value is null. Null gets through here with
    // KeyPrefab left unset, and Validate then refuses the tile.
    const json& key = Member(value, "KeyPrefab", where);
    if (key.is_string()) {
      const auto& name = key.get_ref<const std::string&>();
      // Without a resolver no name can be looked up, so a named template is then reported as
      // unknown.
      info.KeyPrefab = resolver ? resolver(name) : nullptr;
      if (!info.KeyPrefab) {
        throw Broken{fmt::format("{}.KeyPrefab names an unknown template '{}'", where, name)};
      }
    } else if (!key.is_null()) {
      throw Broken{fmt::format("{}.KeyPrefab must be a template name or null", where)};
    }
  }
  info.Level = ReadInt(value, "Level", where);
  const json& isBoss = Member(value, "IsBoss", where);
  // Only JSON true and false pass; 0 and 1 are refused.
  if (!isBoss.is_boolean()) throw Broken{fmt::format("{}.IsBoss must be true or false", where)};
  info.IsBoss = isBoss.get<bool>();
  return info;
}

// Turns the tree into a LevelInfo, checking presence and types only. How the values relate, such
// as CellCount to Width and Height, is left to Validate, which Parse calls next. Members with
// other names are ignored.
LevelInfo ReadLevel(const json& root, const TemplateResolver& resolver) {
  if (!root.is_object()) throw Broken{"the file does not hold a JSON object"};
  LevelInfo info;
  info.Level = ReadInt(root, "Level");
  info.CellCount = ReadInt(root, "CellCount");
  info.Height = ReadInt(root, "Height");
  info.Width = ReadInt(root, "Width");
  info.LimitCount = ReadInt(root, "LimitCount");
  info.CamPos = ReadVectorMember<3>(root, "CamPos");
  info.CamRotation = ReadVectorMember<3>(root, "CamRotation");
  info.CamPos_Orthogonal = ReadVectorMember<3>(root, "CamPos_Orthogonal");
  info.CamRotation_Orthogonal = ReadVectorMember<3>(root, "CamRotation_Orthogonal");

  const json& cells = ReadArrayMember(root, "CellInfos");
  // The size comes from an array that is already in memory, not from the file's CellCount, so a
  // wrong count cannot cause a huge reservation.
  info.CellInfos.reserve(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    info.CellInfos.push_back(ReadCellInfo(cells[i], i, resolver));
  }
  const json& vertices = ReadOptionalArrayMember(root, "Mesh_Vecties");
  info.Mesh_Vecties.reserve(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    info.Mesh_Vecties.push_back(ReadVector<3>(vertices[i], fmt::format("Mesh_Vecties[{}]", i)));
  }
  const json& uvs = ReadOptionalArrayMember(root, "Mesh_UV");
  info.Mesh_UV.reserve(uvs.size());
  for (std::size_t i = 0; i < uvs.size(); ++i) {
    info.Mesh_UV.push_back(ReadVector<2>(uvs[i], fmt::format("Mesh_UV[{}]", i)));
  }
  const json& triangles = ReadOptionalArrayMember(root, "Mesh_Triangles");
  info.Mesh_Triangles.reserve(triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const std::optional<int> v = AsInt(triangles[i]);
    if (!v) throw Broken{fmt::format("Mesh_Triangles[{}] must be a 32-bit integer", i)};
    info.Mesh_Triangles.push_back(*v);
  }
  return info;
}

// Whole numbers are written as integers, others in the shortest text that reads back as the
// same float.
ordered_json FloatJson(float value) {
  // The bound keeps the value well inside the 64-bit range of the cast. So 2.0f is written as 2,
  // while 2.5f goes on to the line below. NaN and infinity fail the first test; Write turns them
  // away before they get here.
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1.0e9f) {
    return static_cast<std::int64_t>(value);
  }
  // Widening the float directly would print 0.1f as 0.10000000149011612. Going through its
  // shortest text gives the double nearest to 0.1, which is written as 0.1.
  return std::strtod(fmt::format("{}", value).c_str(), nullptr);
}

template <int N>
ordered_json VectorJson(const glm::vec<N, float>& v) {
  ordered_json array = ordered_json::array();
  for (int i = 0; i < N; ++i) array.push_back(FloatJson(v[i]));
  return array;
}

// An ordered_json keeps its members in the order they are added, so the order of these lines is
// the order in the file.
ordered_json CellInfoJson(const CellInfo& cell) {
  ordered_json object = ordered_json::object();
  object["CellIndex"] = VectorJson<2>(cell.CellIndex);
  object["Type"] = static_cast<std::int32_t>(cell.Type);
  // The template is stored by name, which ReadCellInfo hands to the resolver on loading; no
  // template becomes null.
  object["KeyPrefab"] = cell.KeyPrefab ? ordered_json(cell.KeyPrefab->Name()) : ordered_json();
  object["Level"] = cell.Level;
  object["IsBoss"] = cell.IsBoss;
  return object;
}

// JSON has no NaN or infinity: the library would write null in their place, and ReadVector would
// refuse that on loading. Write calls this before it produces any text.
bool AllFinite(const LevelInfo& info) {
  auto finite = [](auto v) {
    for (int i = 0; i < v.length(); ++i) {
      if (!std::isfinite(v[i])) return false;
    }
    return true;
  };
  if (!finite(info.CamPos) || !finite(info.CamRotation) || !finite(info.CamPos_Orthogonal) ||
      !finite(info.CamRotation_Orthogonal)) {
    return false;
  }
  for (const CellInfo& cell : info.CellInfos) {
    if (!finite(cell.CellIndex)) return false;
  }
  for (const engine::Vector3& v : info.Mesh_Vecties) {
    if (!finite(v)) return false;
  }
  for (const engine::Vector2& v : info.Mesh_UV) {
    if (!finite(v)) return false;
  }
  return true;
}

// Parses `text`, refusing values nested deeper than LevelFile::MAX_NESTING before they are built,
// so that no later walk over the tree can run out of stack.
json ParseJson(std::string_view text) {
  // The library calls this as each object or array opens, with the number of values already open
  // around it, so the root has depth 0. With a limit of 3, depths 0, 1 and 2 pass and a fourth
  // level throws. Returning true keeps the value.
  const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= LevelFile::MAX_NESTING) {
      throw Broken{fmt::format("values are nested deeper than {} levels", LevelFile::MAX_NESTING)};
    }
    return true;
  };
  return json::parse(text, limitDepth);
}

// The library's message without its "[json.exception.kind.id] " tag.
std::string_view WithoutPrefix(std::string_view what) {
  // The result is a view into `what`, so it must be used while the exception is alive. A message
  // without the tag comes back whole.
  const std::size_t end = what.rfind("] ");
  return what.starts_with("[json.exception.") && end != std::string_view::npos
             ? what.substr(end + 2)
             : what;
}

// The message goes to one place only: the caller's string if there is one, otherwise the log.
void Report(std::string message, std::string* error) {
  if (error != nullptr) {
    *error = std::move(message);
  } else {
    engine::Debug::LogError(message);
  }
}

}  // namespace

// Fails in the same way as Parse, with an empty result and one report, whether the file cannot be
// read or its content is refused.
std::optional<LevelInfo> LevelFile::Read(const std::filesystem::path& file,
                                         const TemplateResolver& resolver, std::string* error) {
  std::string readError;
  const std::optional<std::string> text = engine::ReadWholeFile(file, &readError);
  if (!text) {
    Report(fmt::format("[LevelFile] {}: cannot read the file: {}", file.string(), readError),
           error);
    return std::nullopt;
  }
  return Parse(*text, file.string(), resolver, error);
}

// Runs three stages: text to tree, tree to LevelInfo, then Validate. The first two fail by
// throwing and the last by returning a rule; all end as text in `rule`, so a single report at the
// end covers every failure.
std::optional<LevelInfo> LevelFile::Parse(std::string_view text, std::string_view fileName,
                                          const TemplateResolver& resolver, std::string* error) {
  std::string rule;
  try {
    const json root = ParseJson(text);
    LevelInfo info = ReadLevel(root, resolver);
    rule = Validate(info);
    // An empty rule means that nothing is broken.
    if (rule.empty()) return info;
  } catch (const Broken& broken) {
    rule = broken.rule;
  } catch (const json::parse_error& e) {
    // The handlers go from specific to general: parse_error and out_of_range derive from
    // json::exception, which derives from std::exception. A general one placed earlier would
    // swallow the more exact messages.
    rule = fmt::format("not valid JSON (at byte {})", e.byte);
  } catch (const json::out_of_range& e) {
    rule = fmt::format("a number is out of range ({})", WithoutPrefix(e.what()));
  } catch (const json::exception& e) {
    rule = fmt::format("not valid JSON ({})", WithoutPrefix(e.what()));
  } catch (const std::exception& e) {
    // Whatever else a conversion or an allocation throws on a hostile file is a load error too.
    rule = fmt::format("cannot be read ({})", e.what());
  }
  Report(fmt::format("[LevelFile] {}: {}", fileName, rule), error);
  return std::nullopt;
}

// Returns the first broken rule, or an empty string if the level keeps them all. The order
// matters, since later checks rely on earlier ones.
std::string LevelFile::Validate(const LevelInfo& info) {
  if (info.Width < 1 || info.Width > MAX_SIDE) {
    return fmt::format("Width must be 1 to {} (is {})", MAX_SIDE, info.Width);
  }
  if (info.Height < 1 || info.Height > MAX_SIDE) {
    return fmt::format("Height must be 1 to {} (is {})", MAX_SIDE, info.Height);
  }
  // Both sides are within MAX_SIDE by now, so the product cannot overflow an int. A board 5 wide
  // and 4 high needs a CellCount of 20.
  if (info.CellCount != info.Width * info.Height) {
    return fmt::format("CellCount ({}) must equal Width x Height ({})", info.CellCount,
                       info.Width * info.Height);
  }
  // CellCount equals a product of two positive numbers here, so the cast never sees a negative
  // value.
  if (info.CellInfos.size() != static_cast<std::size_t>(info.CellCount)) {
    return fmt::format("CellInfos holds {} entries, CellCount is {}", info.CellInfos.size(),
                       info.CellCount);
  }
  if (info.Level < 0 || info.Level > MAX_LEVEL) {
    return fmt::format("Level must be 0 to {} (is {})", MAX_LEVEL, info.Level);
  }
  int players = 0;
  for (std::size_t i = 0; i < info.CellInfos.size(); ++i) {
    const CellInfo& cell = info.CellInfos[i];
    if (cell.Level < 0 || cell.Level > MAX_LEVEL) {
      return fmt::format("CellInfos[{}].Level must be 0 to {} (is {})", i, MAX_LEVEL, cell.Level);
    }
    if (cell.Type == TileKeyType::Player) ++players;
    // Catches an enemy whose KeyPrefab was null in the file, as well as a LevelInfo built in code
    // without a template.
    if (cell.Type == TileKeyType::Enemy && !cell.KeyPrefab) {
      return fmt::format("CellInfos[{}] is an Enemy tile without a template", i);
    }
  }
  if (players != 1) return fmt::format("exactly one Player tile is needed (found {})", players);
  return {};
}

// Lays the text out by hand so that each root member and each list entry takes one line, which
// keeps changes to a single cell small in a text comparison. It assumes finite numbers, which
// Write checks first.
std::string LevelFile::Serialize(const LevelInfo& info) {
  auto member = [](std::string_view name, const ordered_json& value) {
    return fmt::format("  \"{}\": {}", name, value.dump());
  };
  auto list = [](std::string_view name, const std::vector<ordered_json>& items) {
    // Without this case an empty list would be spread over two lines; it becomes [] on the
    // member's own line.
    if (items.empty()) return fmt::format("  \"{}\": []", name);
    std::string text = fmt::format("  \"{}\": [\n", name);
    for (std::size_t i = 0; i < items.size(); ++i) {
      text += "    ";
      text += items[i].dump();
      text += i + 1 < items.size() ? ",\n" : "\n";
    }
    text += "  ]";
    return text;
  };

  std::vector<ordered_json> cells;
  cells.reserve(info.CellInfos.size());
  for (const CellInfo& cell : info.CellInfos) cells.push_back(CellInfoJson(cell));
  std::vector<ordered_json> vertices;
  vertices.reserve(info.Mesh_Vecties.size());
  for (const engine::Vector3& v : info.Mesh_Vecties) vertices.push_back(VectorJson<3>(v));
  std::vector<ordered_json> uvs;
  uvs.reserve(info.Mesh_UV.size());
  for (const engine::Vector2& v : info.Mesh_UV) uvs.push_back(VectorJson<2>(v));

  std::string text = "{\n";
  // The order here is the order in the file. Mesh_Triangles goes through `member`, so its indices
  // share one line instead of taking one each.
  const std::string parts[] = {
      member("Level", info.Level),
      member("CellCount", info.CellCount),
      member("Height", info.Height),
      member("Width", info.Width),
      member("LimitCount", info.LimitCount),
      member("CamPos", VectorJson<3>(info.CamPos)),
      member("CamRotation", VectorJson<3>(info.CamRotation)),
      member("CamPos_Orthogonal", VectorJson<3>(info.CamPos_Orthogonal)),
      member("CamRotation_Orthogonal", VectorJson<3>(info.CamRotation_Orthogonal)),
      list("CellInfos", cells),
      list("Mesh_Vecties", vertices),
      list("Mesh_UV", uvs),
      member("Mesh_Triangles", ordered_json(info.Mesh_Triangles)),
  };
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    text += parts[i];
    // JSON allows no comma after the last member, so that one gets only the line break.
    text += i + 1 < std::size(parts) ? ",\n" : "\n";
  }
  text += "}\n";
  return text;
}

// Checks only that the numbers are finite. Validate is not called, so a caller that wants a file
// Read will accept has to run it beforehand.
bool LevelFile::Write(const std::filesystem::path& file, const LevelInfo& info,
                      std::string* error, engine::AtomicWriteOptions options) {
  // Done before the file is touched, so a refused level leaves an existing file as it was.
  if (!AllFinite(info)) {
    Report(fmt::format("[LevelFile] {}: cannot write a value that is not a finite number",
                       file.string()),
           error);
    return false;
  }
  std::string writeError;
  if (!engine::WriteFileAtomically(file, Serialize(info), &writeError, options)) {
    Report(fmt::format("[LevelFile] {}: cannot write the file: {}", file.string(), writeError),
           error);
    return false;
  }
  return true;
}

}  // namespace Tessellon::Common
