// The non-template helpers of ExtensionMethod. Numbers go through std::from_chars and
// std::to_chars, which never consult a locale, so a machine set to a comma decimal separator
// reads and writes "1.5" like any other.
#include "core/extension_method.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/text_encoding.h"
#include "engine/game_object.h"
#include "engine/layer_names.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"

namespace Corvantis::Util {
namespace {

namespace Encoding = Corvantis::Core::TextEncoding;

// Gathers the text, number, list, scene-tree and canvas helpers of ExtensionMethod. A number text
// is trimmed, loses one leading plus and must then parse to its last character, or the result is
// zero; the typed list readers split a text and hand each piece to the same single-value parsers.
// The tree helpers test for null at the public entry and then recurse through private functions
// that rely on a valid transform. Encoding and hashing are forwarded to TextEncoding.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text and must not outlive it. A text of blanks alone
// comes back empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// from_chars takes no leading '+'; one is accepted before a digit or a point.
std::string_view StripPlus(std::string_view text) {
  // Looking at the second character keeps "+-5" from being read as -5: the plus stays and the
  // parse fails. A lone "+" is too short to be stripped and fails as well.
  if (text.size() >= 2 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  return text;
}

// Parses the whole trimmed text or gives zero. " 42 " gives 42; "12px" gives 0 because the parse
// stops before the end; "2147483648" read as int gives 0 because it is out of range. Callers
// cannot tell such a zero from a parsed "0".
template <class V>
V ParseNumber(std::string_view o) {
  const std::string_view text = StripPlus(Trim(o));
  V value{};
  const char* end = text.data() + text.size();
  std::from_chars_result result{};
  if constexpr (std::is_floating_point_v<V>) {
    // The general format takes "1.5" and "1.5e3" alike, and from_chars also accepts "inf" and
    // "nan", so the result can be non-finite.
    result = std::from_chars(text.data(), end, value, std::chars_format::general);
  } else {
    result = std::from_chars(text.data(), end, value, 10);
  }
  if (result.ec != std::errc{} || result.ptr != end) return V{};
  return value;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, and char may be signed, so each
    // byte goes through unsigned char first.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// Splits `s` and parses each piece, skipping pieces that are empty or the word null. A piece that
// is only blanks is not skipped: as ints, "1,, ,null,x,4" gives 1, 0, 0, 4, with the zeros coming
// from the blank and the x. Positions in the result therefore need not match positions in the
// text.
template <class V, class Parse>
std::vector<V> ParseList(std::string_view s, char separator, Parse parse) {
  std::vector<V> out;
  if (ExtensionMethod::IsNullOrEmpty(s) || separator == '\0') return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = s.find(separator, start);
    const std::string_view piece =
        s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!ExtensionMethod::IsNullOrEmpty(piece)) out.push_back(parse(piece));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// Looks at the object's own active flag, not at its parents'. The searches test it before they
// descend, so an inactive object hides its whole subtree, active children included.
bool ActiveFilterSkips(const engine::Transform* transform, bool isActiveOnly) {
  return isActiveOnly && !transform->GetGameObject()->ActiveSelf();
}

// Depth first, parent before children, starting with `transform` itself, so the first match in
// that order wins. Inactive objects are searched too.
engine::Transform* SearchFirst(engine::Transform* transform, std::string_view name) {
  if (transform->GetGameObject()->Name() == name) return transform;
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    if (engine::Transform* found = SearchFirst(transform->GetChild(i), name)) return found;
  }
  return nullptr;
}

// Collects the names that contain `name`, with every occurrence of it cut out: searching "Btn_"
// turns "Btn_Play" into "Play". `name` must not be empty, or the cutting loop would never advance.
void SearchNames(engine::Transform* transform, std::string_view name,
                 std::vector<std::string>& list, bool isActiveOnly) {
  if (ActiveFilterSkips(transform, isActiveOnly)) return;
  const std::string& objectName = transform->GetGameObject()->Name();
  if (objectName.find(name) != std::string::npos) {
    std::string stripped;
    std::size_t at = 0;
    // Copies the text between hits and continues after each one. For "aXbXc" and "X" the pieces
    // are "a" and "b", then the tail "c" is added below, giving "abc".
    for (std::size_t hit = objectName.find(name); hit != std::string::npos;
         hit = objectName.find(name, at)) {
      stripped.append(objectName, at, hit - at);
      at = hit + name.size();
    }
    stripped.append(objectName, at, std::string::npos);
    // The test covers whatever the caller's list already held, so each stripped name is added
    // once, in the order first met.
    if (std::find(list.begin(), list.end(), stripped) == list.end()) {
      list.push_back(std::move(stripped));
    }
  }
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    SearchNames(transform->GetChild(i), name, list, isActiveOnly);
  }
}

// Unlike SearchNames this wants the exact name, and it adds every matching transform without
// looking for duplicates in the list.
void SearchAll(engine::Transform* transform, std::string_view name,
               std::vector<engine::Transform*>& list, bool isActiveOnly) {
  if (ActiveFilterSkips(transform, isActiveOnly)) return;
  if (transform->GetGameObject()->Name() == name) list.push_back(transform);
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    SearchAll(transform->GetChild(i), name, list, isActiveOnly);
  }
}

// Sets the layer on inactive objects as well. The layer is not checked here; both callers validate
// it before the walk starts.
void SetLayerRecursively(engine::Transform* transform, int layer) {
  transform->GetGameObject()->SetLayer(layer);
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    SetLayerRecursively(transform->GetChild(i), layer);
  }
}

constexpr std::string_view NULL_OBJECT_MESSAGE = "[SetLayerWithChildren] This object is null !";

}  // namespace

// The word null counts as empty, but only in exactly this form: "NULL" and " null" do not.
bool ExtensionMethod::IsNullOrEmpty(std::string_view str) { return str.empty() || str == "null"; }

// The lower bound is applied last and wins when the bounds are crossed: IntClamp(5, 10, 3) gives
// 10, where std::clamp would be undefined.
int ExtensionMethod::IntClamp(int i, int min, int max) { return std::max(std::min(i, max), min); }

// Only the word true, in any case and with blanks around it, is true; "1" and "yes" give false.
bool ExtensionMethod::BoolValue(std::string_view o) {
  const std::string_view text = Trim(o);
  return EqualsIgnoringCase(text, "true");
}

int ExtensionMethod::IntValue(std::string_view o) { return ParseNumber<int>(o); }
std::int64_t ExtensionMethod::LongValue(std::string_view o) { return ParseNumber<std::int64_t>(o); }
float ExtensionMethod::FloatValue(std::string_view o) { return ParseNumber<float>(o); }
double ExtensionMethod::DoubleValue(std::string_view o) { return ParseNumber<double>(o); }

// `length` counts UTF-8 code points, not bytes, and the three dots come on top of it: "abcd" cut
// to 2 gives "ab...". A text of exactly `length` characters is returned whole, without dots.
std::string ExtensionMethod::Short(std::string_view o, int length) {
  if (length < 0) {
    engine::Debug::LogWarningFormat(
        "[Corvantis.Util.ExtensionMethod.Short] 길이가 음수입니다: {}. 0으로 처리합니다.", length);
    length = 0;
  }
  // The cut falls before the first byte of character number `length`.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < o.size(); ++i) {
    // Continuation bytes are not counted and never become the cut position, so a multi-byte
    // character is not split.
    if (IsUtf8Continuation(o[i])) continue;
    if (characters == static_cast<std::size_t>(length)) {
      return std::string(o.substr(0, i)) + "...";
    }
    ++characters;
  }
  return std::string(o);
}

std::string ExtensionMethod::Md5Sum(std::string_view strToEncrypt) {
  return Encoding::Md5Hex(strToEncrypt);
}

std::string ExtensionMethod::EncodeToBase64(std::string_view txt) {
  return Encoding::EncodeUtf16Base64(txt);
}

std::optional<std::string> ExtensionMethod::DecodeFromBase64(std::string_view base64) {
  return Encoding::DecodeUtf16Base64(base64);
}

std::string ExtensionMethod::Unicode(std::string_view o) {
  // Utf8ToUtf16 never yields a lone surrogate, so the way back always succeeds.
  return Encoding::Utf16ToUtf8(Encoding::Utf8ToUtf16(o)).value_or(std::string{});
}

std::string ExtensionMethod::UTF8(std::string_view str) {
  std::string out;
  out.reserve(str.size());
  for (const char16_t unit : Encoding::Utf8ToUtf16(str)) {
    if (unit >= 32 && unit <= 126) {
      out.push_back(static_cast<char>(unit));
    } else {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(unit));
    }
  }
  return out;
}

// Drops underscores and raises the first character and the one after each underscore:
// "user_item_id" becomes "UserItemId". Other letters keep their case, and a digit after an
// underscore uses up the raise, so "a_1b" becomes "A1b".
std::string ExtensionMethod::ConvertClassString(std::string_view inValue) {
  std::string out;
  out.reserve(inValue.size());
  bool upperNext = true;  // the first character
  for (const char c : inValue) {
    if (c == '_') {
      upperNext = true;
      continue;
    }
    out.push_back(upperNext ? AsciiUpper(c) : c);
    upperNext = false;
  }
  return out;
}

std::string ExtensionMethod::Join(std::span<const std::string> list, std::string_view delimiter) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.append(delimiter);
    out.append(list[i]);
  }
  return out;
}

// Unlike the typed lists, this keeps empty pieces, so positions are preserved: "a,,b," gives "a",
// "", "b" and "". Only a text that is empty or null as a whole gives an empty list.
std::vector<std::string> ExtensionMethod::ToStringList(std::string_view s, char separator) {
  std::vector<std::string> out;
  if (IsNullOrEmpty(s) || separator == '\0') return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = s.find(separator, start);
    if (end == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      break;
    }
    out.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<bool> ExtensionMethod::ToBoolList(std::string_view s, char separator) {
  return ParseList<bool>(s, separator, &BoolValue);
}
std::vector<int> ExtensionMethod::ToIntList(std::string_view s, char separator) {
  return ParseList<int>(s, separator, &IntValue);
}
std::vector<std::int64_t> ExtensionMethod::ToLongList(std::string_view s, char separator) {
  return ParseList<std::int64_t>(s, separator, &LongValue);
}
std::vector<float> ExtensionMethod::ToFloatList(std::string_view s, char separator) {
  return ParseList<float>(s, separator, &FloatValue);
}
std::vector<double> ExtensionMethod::ToDoubleList(std::string_view s, char separator) {
  return ParseList<double>(s, separator, &DoubleValue);
}

// Two or three elements get one fixed swap, so {1, 2, 3} becomes {2, 1, 3}; a shorter array is
// left alone.
void ExtensionMethod::ShuffleIntArray(std::span<int> array) {
  if (array.size() >= 4) {
    HalfSwapPasses(array, 5);
  } else if (array.size() >= 2) {
    std::swap(array[0], array[1]);
  }
}

// The search begins at the component's own transform, which is returned if its name matches.
engine::Transform* ExtensionMethod::GetChildWith(const engine::Component* component,
                                                 std::string_view name) {
  if (component == nullptr) return nullptr;
  return ShearchChildWith(component->GetTransform(), name);
}

engine::Transform* ExtensionMethod::ShearchChildWith(engine::Transform* transform,
                                                     std::string_view name) {
  return transform == nullptr ? nullptr : SearchFirst(transform, name);
}

std::vector<std::string> ExtensionMethod::GetChildNames(engine::Transform* transform,
                                                        std::string_view name, bool isActiveOnly) {
  std::vector<std::string> list;
  ShearchChildNamesWith(transform, name, list, isActiveOnly);
  return list;
}

// Adds to `list` without clearing it, so several trees can be gathered into one list. A null
// transform adds nothing.
void ExtensionMethod::ShearchChildNamesWith(engine::Transform* transform, std::string_view name,
                                            std::vector<std::string>& list, bool isActiveOnly) {
  if (name.empty()) {
    // Every name contains the empty text and removing it would never end.
    engine::Debug::LogWarning(
        "[Corvantis.Util.ExtensionMethod.ShearchChildNamesWith] 검색할 이름이 비어있습니다.");
    return;
  }
  if (transform != nullptr) SearchNames(transform, name, list, isActiveOnly);
}

std::vector<engine::Transform*> ExtensionMethod::GetChildsWithName(engine::Transform* transform,
                                                                   std::string_view name,
                                                                   bool isActiveOnly) {
  std::vector<engine::Transform*> list;
  ShearchChildsWithName(transform, name, list, isActiveOnly);
  return list;
}

void ExtensionMethod::ShearchChildsWithName(engine::Transform* transform, std::string_view name,
                                            std::vector<engine::Transform*>& list,
                                            bool isActiveOnly) {
  if (transform != nullptr) SearchAll(transform, name, list, isActiveOnly);
}

void ExtensionMethod::SetLayerWithChildren(engine::GameObject* gameObject, int layer) {
  if (gameObject == nullptr) {
    engine::Debug::LogError(NULL_OBJECT_MESSAGE);
    return;
  }
  // Checked before the walk, so a bad layer number leaves the whole tree unchanged.
  if (layer < 0 || layer >= engine::LayerNames::LAYER_COUNT) {
    engine::Debug::LogErrorFormat(
        "[Corvantis.Util.ExtensionMethod.SetLayerWithChildren] 레이어 번호가 범위를 "
        "벗어났습니다: {}",
        layer);
    return;
  }
  SetLayerRecursively(gameObject->GetTransform(), layer);
}

void ExtensionMethod::SetLayerWithChildren(engine::GameObject* gameObject,
                                           std::string_view layerName) {
  if (gameObject == nullptr) {
    engine::Debug::LogError(NULL_OBJECT_MESSAGE);
    return;
  }
  // The name is resolved once for the whole tree, and a negative answer stops here before any
  // object is touched.
  const int layer = engine::LayerNames::NameToLayer(layerName);
  if (layer < 0) {
    engine::Debug::LogErrorFormat(
        "[Corvantis.Util.ExtensionMethod.SetLayerWithChildren] 존재하지 않는 레이어 이름입니다: "
        "\"{}\"",
        layerName);
    return;
  }
  SetLayerRecursively(gameObject->GetTransform(), layer);
}

// A null component is passed on as a null object, so the overload it forwards to logs the error.
void ExtensionMethod::SetLayerWithChildren(const engine::Component* component, int layer) {
  SetLayerWithChildren(component != nullptr ? component->GetGameObject() : nullptr, layer);
}

void ExtensionMethod::SetLayerWithChildren(const engine::Component* component,
                                           std::string_view layerName) {
  SetLayerWithChildren(component != nullptr ? component->GetGameObject() : nullptr, layerName);
}

void ExtensionMethod::Show(engine::CanvasGroup* canvasGroup, bool blocksRaycasts,
                           bool interactable) {
  if (canvasGroup == nullptr) {
    engine::Debug::LogWarning("[Corvantis.Util.ExtensionMethod.Show] CanvasGroup이 없습니다.");
    return;
  }
  canvasGroup->SetAlpha(1.0f);
  canvasGroup->SetBlocksRaycasts(blocksRaycasts);
  canvasGroup->SetInteractable(interactable);
}

// Alpha and input are set separately: with `blocksRaycasts` true the group turns invisible but
// keeps blocking raycasts.
void ExtensionMethod::Hide(engine::CanvasGroup* canvasGroup, bool blocksRaycasts,
                           bool interactable) {
  if (canvasGroup == nullptr) {
    engine::Debug::LogWarning("[Corvantis.Util.ExtensionMethod.Hide] CanvasGroup이 없습니다.");
    return;
  }
  canvasGroup->SetAlpha(0.0f);
  canvasGroup->SetBlocksRaycasts(blocksRaycasts);
  canvasGroup->SetInteractable(interactable);
}

// BoolValue ignores case, so it reads both forms back correctly.
std::string ExtensionMethod::BoolText(bool value) { return value ? "True" : "False"; }

// Without a precision argument to_chars writes the shortest text that reads back as the same
// float, so 0.1f gives "0.1".
std::string ExtensionMethod::FloatText(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ExtensionMethod::DoubleText(double value) {
  // The shortest form of a double stays well under 64 characters, so to_chars cannot run out of
  // room and the error code is not tested.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double ExtensionMethod::FloatAsJsonNumber(float value) {
  // The double nearest the float's shortest decimal form: 0.1f is written as 0.1, not as
  // 0.100000001490116.
  if (!std::isfinite(value)) return static_cast<double>(value);
  return DoubleValue(FloatText(value));
}

int ExtensionMethod::SaturateToInt(double value) {
  // NaN compares false with both bounds and would otherwise reach the cast, which is undefined for
  // it.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<int>(value);
}

std::int64_t ExtensionMethod::SaturateToLong(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exact in double; anything at or above it is out of range.
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

// Converting a double beyond the float range is undefined in C++, so such values become infinity
// of the same sign first: 1e39 gives infinity. NaN fails both comparisons and stays NaN through
// the cast.
float ExtensionMethod::SaturateToFloat(double value) {
  constexpr double FLOAT_MAX = static_cast<double>(std::numeric_limits<float>::max());
  if (value > FLOAT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLOAT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

void ExtensionMethod::LogNotJsonClass() { engine::Debug::Log("Not JsonClass!!!"); }

}  // namespace Corvantis::Util
