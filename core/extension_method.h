// ExtensionMethod: the library's helpers for texts, lists and scene hierarchies: value parsers
// that ignore the machine's locale, list parsing and joining, half-swap shuffles, MD5 and
// Base64, character escapes, field dumps and JSON through field tables, child searches by name,
// layers by name, and showing or hiding a canvas group.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/field_table.h"
#include "engine/random.h"

namespace engine {
class CanvasGroup;
class Component;
class GameObject;
class Transform;
}  // namespace engine

namespace Corvantis::Util {

/// Texts are UTF-8; a "character" is a Unicode code point, except in UTF8(), which escapes
/// UTF-16 code units. A text is "empty-like" when it is "" or the four letters "null".
class ExtensionMethod {
 public:
  ExtensionMethod() = delete;

  // --- Texts and values -------------------------------------------------------------------

  /// True for "" and "null".
  [[nodiscard]] static bool IsNullOrEmpty(std::string_view str);
  /// True for a list with no entries.
  template <class T>
  [[nodiscard]] static bool IsNullOrEmpty(const std::vector<T>& list) {
    return list.empty();
  }

  /// max(min(i, max), min): `min` wins when the bounds are crossed.
  [[nodiscard]] static int IntClamp(int i, int min, int max);

  /// "true" or "false" in any letter case, blanks around ignored; false otherwise.
  [[nodiscard]] static bool BoolValue(std::string_view o);
  /// Decimal numbers with an optional sign and blanks around, read the same on every machine
  /// whatever its locale ("1.5" always has a point); 0 when the text does not parse or the
  /// value is out of range.
  [[nodiscard]] static int IntValue(std::string_view o);
  [[nodiscard]] static std::int64_t LongValue(std::string_view o);
  [[nodiscard]] static float FloatValue(std::string_view o);
  [[nodiscard]] static double DoubleValue(std::string_view o);

  /// `o` unchanged when it has at most `length` characters, else its first `length` characters
  /// and "...". A negative length is logged and read as 0.
  [[nodiscard]] static std::string Short(std::string_view o, int length = 7);

  /// MD5 of the bytes as 32 lowercase hexadecimal digits.
  [[nodiscard]] static std::string Md5Sum(std::string_view strToEncrypt);
  /// Base64 of the text's UTF-16 little-endian bytes (no byte-order mark).
  [[nodiscard]] static std::string EncodeToBase64(std::string_view txt);
  /// The text whose UTF-16 little-endian bytes the Base64 gives; nullopt for malformed Base64,
  /// an odd number of bytes or a broken surrogate pair.
  [[nodiscard]] static std::optional<std::string> DecodeFromBase64(std::string_view base64);

  /// The text passed through UTF-16: well-formed text is unchanged, malformed bytes become
  /// U+FFFD.
  [[nodiscard]] static std::string Unicode(std::string_view o);
  /// Every UTF-16 code unit from 32 to 126 stays; every other becomes "\u" and four lowercase
  /// hexadecimal digits (a character beyond U+FFFF gives two, one per surrogate).
  [[nodiscard]] static std::string UTF8(std::string_view str);
  /// Snake case to Pascal case: the first character upper-cased, every "_" dropped and the
  /// character after one upper-cased (ASCII letters; other characters are kept as they are).
  [[nodiscard]] static std::string ConvertClassString(std::string_view inValue);

  /// The entries joined with the delimiter; "" for no entries.
  [[nodiscard]] static std::string Join(std::span<const std::string> list,
                                        std::string_view delimiter = ",");

  /// Every piece between separators, empty ones included; no pieces when `s` is empty-like or
  /// the separator is '\0'.
  [[nodiscard]] static std::vector<std::string> ToStringList(std::string_view s,
                                                             char separator = ',');
  /// The pieces parsed with the matching value parser, empty-like pieces skipped (a piece that
  /// does not parse gives false or 0); no entries when `s` is empty-like or the separator is
  /// '\0'.
  [[nodiscard]] static std::vector<bool> ToBoolList(std::string_view s, char separator = ',');
  [[nodiscard]] static std::vector<int> ToIntList(std::string_view s, char separator = ',');
  [[nodiscard]] static std::vector<std::int64_t> ToLongList(std::string_view s,
                                                            char separator = ',');
  [[nodiscard]] static std::vector<float> ToFloatList(std::string_view s, char separator = ',');
  [[nodiscard]] static std::vector<double> ToDoubleList(std::string_view s, char separator = ',');

  // --- Field walks (types with a FieldTable) ------------------------------------------------

  /// "<object's text form>\n", then "<name>:<value>\n" per field. The object's text form is
  /// its ToString() when it has one, else the table's type name. Values: bools as "True" and
  /// "False", numbers in shortest round-trip form, enumerations by name (number when
  /// unnamed), other kinds through their text form.
  template <HasFieldTable T>
  [[nodiscard]] static std::string Obj2String(const T& o);

  /// One member per field in table order: bool, int, float and double fields as JSON booleans
  /// and numbers; texts as strings when not empty-like. Other kinds (long and enumerations
  /// included) are left out.
  template <HasFieldTable T>
  [[nodiscard]] static nlohmann::ordered_json EncodeToJsonClass(const T& o);

  /// Reads every bool, int, long, float, text and enumeration field from the member of the
  /// same name; an absent member reads as false, 0 or "". An enumeration member holding a
  /// non-empty text is read by name, falling back to the integer reading when no enumerator
  /// has that name. Double fields and other kinds are not touched. Numbers out of a field's
  /// range are clamped to it. A missing node or a JSON null logs "Not JsonClass!!!" and
  /// returns false.
  template <HasFieldTable T, class Json>
  static bool DecodeTo(const Json* jsonNode, T& o);

  // --- Half-swap shuffles ---------------------------------------------------------------
  // One pass: for j = 0 … n/2 − 1, swap entry j with entry n/2 + r, r drawn from [0, n/2) by
  // engine::Random. With an odd n the last entry never moves.

  /// 5 passes; fewer than 2 entries: unchanged.
  static void ShuffleStringList(std::span<std::string> list) {
    if (list.size() >= 2) HalfSwapPasses(list, 5);
  }
  /// 5 passes; fewer than 2 entries: unchanged.
  static void ShuffleIntList(std::vector<int>& list) {
    if (list.size() >= 2) HalfSwapPasses(list, 5);
  }
  /// 4 or more entries: 5 passes; 2 or 3 entries: entries 0 and 1 swapped.
  static void ShuffleIntArray(std::span<int> array);
  /// Fewer than 2 entries: unchanged; otherwise n/2 passes.
  template <class T>
  static void ShuffleTList(std::vector<T>& list) {
    if (list.size() >= 2) HalfSwapPasses(list, list.size() / 2);
  }
  /// n/2 passes over any random-access range (so 0 or 1 entries stay as they are).
  template <std::ranges::random_access_range R>
  static void ShffleTArray(R&& array) {
    HalfSwapPasses(array, static_cast<std::size_t>(std::ranges::size(array)) / 2);
  }

  // --- Scene hierarchies ----------------------------------------------------------------
  // Searched depth first, parent before children, children in order, from the given object.
  // With isActiveOnly an object whose own active flag is off is skipped with its subtree.

  /// The first object named `name` in the hierarchy of the component's object; nullptr when
  /// none (or when `component` is nullptr).
  [[nodiscard]] static engine::Transform* GetChildWith(const engine::Component* component,
                                                       std::string_view name);
  [[nodiscard]] static engine::Transform* ShearchChildWith(engine::Transform* transform,
                                                           std::string_view name);

  /// Every object name that contains `name`, with each occurrence of `name` removed, each
  /// distinct result once in first-found order. An empty `name` is logged and finds nothing.
  [[nodiscard]] static std::vector<std::string> GetChildNames(engine::Transform* transform,
                                                              std::string_view name,
                                                              bool isActiveOnly = false);
  /// Appends to `list` the results not already in it.
  static void ShearchChildNamesWith(engine::Transform* transform, std::string_view name,
                                    std::vector<std::string>& list, bool isActiveOnly = false);

  /// Every object named `name`.
  [[nodiscard]] static std::vector<engine::Transform*> GetChildsWithName(
      engine::Transform* transform, std::string_view name, bool isActiveOnly = false);
  static void ShearchChildsWithName(engine::Transform* transform, std::string_view name,
                                    std::vector<engine::Transform*>& list,
                                    bool isActiveOnly = false);

  /// Sets the layer of the object and all its descendants. A missing object logs
  /// "[SetLayerWithChildren] This object is null !"; an unknown layer name or a number outside
  /// 0 to 31 is logged as well; in those cases nothing changes.
  static void SetLayerWithChildren(engine::GameObject* gameObject, int layer);
  static void SetLayerWithChildren(engine::GameObject* gameObject, std::string_view layerName);
  static void SetLayerWithChildren(const engine::Component* component, int layer);
  static void SetLayerWithChildren(const engine::Component* component, std::string_view layerName);

  /// Alpha 1 and the two flags as given; a missing group is logged and ignored.
  static void Show(engine::CanvasGroup* canvasGroup, bool blocksRaycasts = true,
                   bool interactable = true);
  /// Alpha 0 and the two flags as given; a missing group is logged and ignored.
  static void Hide(engine::CanvasGroup* canvasGroup, bool blocksRaycasts = false,
                   bool interactable = false);

 private:
  template <class R>
  static void HalfSwapPasses(R&& range, std::size_t passes) {
    const auto begin = std::ranges::begin(range);
    const auto half = static_cast<std::size_t>(std::ranges::size(range)) / 2;
    if (half == 0) return;
    const int drawEnd = static_cast<int>(std::min<std::size_t>(half, INT32_MAX));
    for (std::size_t pass = 0; pass < passes; ++pass) {
      for (std::size_t j = 0; j < half; ++j) {
        const auto r = static_cast<std::size_t>(engine::Random::Range(0, drawEnd));
        std::ranges::iter_swap(begin + static_cast<std::ptrdiff_t>(j),
                               begin + static_cast<std::ptrdiff_t>(half + r));
      }
    }
  }

  // Text forms and conversions behind the field walks.
  static std::string BoolText(bool value);
  static std::string FloatText(float value);
  static std::string DoubleText(double value);
  static double FloatAsJsonNumber(float value);
  static int SaturateToInt(double value);
  static std::int64_t SaturateToLong(double value);
  static float SaturateToFloat(double value);
  static void LogNotJsonClass();

  // A member as each field kind; `member` is nullptr when absent.
  template <class Json>
  static double NumberOf(const Json& member);
  template <class Json>
  static bool ReadBool(const Json* member);
  template <class Json>
  static int ReadInt(const Json* member);
  template <class Json>
  static std::int64_t ReadLong(const Json* member);
  template <class Json>
  static float ReadFloat(const Json* member);
  template <class Json>
  static std::string ReadText(const Json* member);

  template <class T>
  requires requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
  }
  static std::string ObjectText(const T& o) { return o.ToString(); }
  template <class T>
  static std::string ObjectText(const T&) {
    return std::string(T::Fields().TypeName());
  }
};

// --- Template definitions ---------------------------------------------------------------------

template <HasFieldTable T>
std::string ExtensionMethod::Obj2String(const T& o) {
  std::string out = ObjectText(o);
  out += '\n';
  for (const auto& field : T::Fields().Fields()) {
    std::string value;
    switch (field.kind) {
      case FieldKind::Bool:
        value = BoolText(std::get<bool>(field.get(o)));
        break;
      case FieldKind::Int:
        value = std::to_string(std::get<int>(field.get(o)));
        break;
      case FieldKind::Long:
        value = std::to_string(std::get<std::int64_t>(field.get(o)));
        break;
      case FieldKind::Float:
        value = FloatText(std::get<float>(field.get(o)));
        break;
      case FieldKind::Double:
        value = DoubleText(std::get<double>(field.get(o)));
        break;
      case FieldKind::Text:
        value = std::get<std::string>(field.get(o));
        break;
      case FieldKind::Enum: {
        const int number = field.getEnum(o);
        const std::string_view name = field.enumNameOf(number);
        value = name.empty() ? std::to_string(number) : std::string(name);
        break;
      }
      case FieldKind::Other:
        value = field.textForm ? field.textForm(o) : std::string{};
        break;
    }
    out.append(field.name).append(":").append(value).append("\n");
  }
  return out;
}

template <HasFieldTable T>
nlohmann::ordered_json ExtensionMethod::EncodeToJsonClass(const T& o) {
  nlohmann::ordered_json node = nlohmann::ordered_json::object();
  for (const auto& field : T::Fields().Fields()) {
    const std::string name(field.name);
    switch (field.kind) {
      case FieldKind::Bool:
        node[name] = std::get<bool>(field.get(o));
        break;
      case FieldKind::Int:
        node[name] = std::get<int>(field.get(o));
        break;
      case FieldKind::Float:
        node[name] = FloatAsJsonNumber(std::get<float>(field.get(o)));
        break;
      case FieldKind::Double:
        node[name] = std::get<double>(field.get(o));
        break;
      case FieldKind::Text: {
        std::string text = std::get<std::string>(field.get(o));
        if (!IsNullOrEmpty(text)) node[name] = std::move(text);
        break;
      }
      case FieldKind::Long:
      case FieldKind::Enum:
      case FieldKind::Other:
        break;
    }
  }
  return node;
}

template <HasFieldTable T, class Json>
bool ExtensionMethod::DecodeTo(const Json* jsonNode, T& o) {
  if (jsonNode == nullptr || jsonNode->is_null()) {
    LogNotJsonClass();
    return false;
  }
  for (const auto& field : T::Fields().Fields()) {
    const Json* member = nullptr;
    if (jsonNode->is_object()) {
      const auto it = jsonNode->find(field.name);
      if (it != jsonNode->end()) member = &*it;
    }
    switch (field.kind) {
      case FieldKind::Bool:
        field.set(o, FieldValue(std::in_place_type<bool>, ReadBool(member)));
        break;
      case FieldKind::Int:
        field.set(o, FieldValue(std::in_place_type<int>, ReadInt(member)));
        break;
      case FieldKind::Long:
        field.set(o, FieldValue(std::in_place_type<std::int64_t>, ReadLong(member)));
        break;
      case FieldKind::Float:
        field.set(o, FieldValue(std::in_place_type<float>, ReadFloat(member)));
        break;
      case FieldKind::Text:
        field.set(o, FieldValue(std::in_place_type<std::string>, ReadText(member)));
        break;
      case FieldKind::Enum: {
        int value = 0;
        if (member != nullptr && member->is_string() &&
            !member->template get_ref<const std::string&>().empty() &&
            field.enumValueOf(member->template get_ref<const std::string&>(), value)) {
          field.setEnum(o, value);
        } else {
          field.setEnum(o, ReadInt(member));
        }
        break;
      }
      case FieldKind::Double:
      case FieldKind::Other:
        break;
    }
  }
  return true;
}

template <class Json>
double ExtensionMethod::NumberOf(const Json& member) {
  if (member.is_number_unsigned()) return static_cast<double>(member.template get<std::uint64_t>());
  if (member.is_number_integer()) return static_cast<double>(member.template get<std::int64_t>());
  return member.template get<double>();
}

template <class Json>
bool ExtensionMethod::ReadBool(const Json* member) {
  if (member == nullptr) return false;
  if (member->is_boolean()) return member->template get<bool>();
  if (member->is_number()) return NumberOf(*member) != 0.0;
  if (member->is_string()) return BoolValue(member->template get_ref<const std::string&>());
  return false;
}

template <class Json>
int ExtensionMethod::ReadInt(const Json* member) {
  if (member == nullptr) return 0;
  if (member->is_boolean()) return member->template get<bool>() ? 1 : 0;
  if (member->is_number_integer() && !member->is_number_unsigned()) {
    const auto value = member->template get<std::int64_t>();
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  }
  if (member->is_number()) return SaturateToInt(NumberOf(*member));
  if (member->is_string()) return IntValue(member->template get_ref<const std::string&>());
  return 0;
}

template <class Json>
std::int64_t ExtensionMethod::ReadLong(const Json* member) {
  if (member == nullptr) return 0;
  if (member->is_boolean()) return member->template get<bool>() ? 1 : 0;
  if (member->is_number_unsigned()) {
    const auto value = member->template get<std::uint64_t>();
    return value > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX
                                                         : static_cast<std::int64_t>(value);
  }
  if (member->is_number_integer()) return member->template get<std::int64_t>();
  if (member->is_number()) return SaturateToLong(member->template get<double>());
  if (member->is_string()) return LongValue(member->template get_ref<const std::string&>());
  return 0;
}

template <class Json>
float ExtensionMethod::ReadFloat(const Json* member) {
  if (member == nullptr) return 0.0f;
  if (member->is_boolean()) return member->template get<bool>() ? 1.0f : 0.0f;
  if (member->is_number()) return SaturateToFloat(NumberOf(*member));
  if (member->is_string()) return FloatValue(member->template get_ref<const std::string&>());
  return 0.0f;
}

template <class Json>
std::string ExtensionMethod::ReadText(const Json* member) {
  if (member == nullptr || member->is_null()) return {};
  if (member->is_string()) return member->template get<std::string>();
  return member->dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Corvantis::Util
