// FieldTable: the list of a type's public fields (name, kind, where the value lives) that the
// field-walking helpers of ExtensionMethod read instead of run-time reflection.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Corvantis::Util {

enum class FieldKind { Bool, Int, Long, Float, Double, Text, Enum, Other };

/// One enumerator: its name as written in code and its value.
template <class E>
struct EnumName {
  std::string_view name;
  E value;
};

/// A type's public fields in declaration order. A type takes part by exposing
///   static const Corvantis::Util::FieldTable<T>& Fields();
/// built once, e.g.
///   static const auto table = FieldTable<Item>("Shop.Item")
///                                 .Add("count", &Item::count)
///                                 .Add("kind", &Item::kind, ITEM_KIND_NAMES);
/// Enumeration fields carry the names table of their type, so they can be read and written by
/// name. Fields of any other type are listed with a text form only (AddOther).
/// The value of a bool, int, long, float, double or text field.
using FieldValue = std::variant<bool, int, std::int64_t, float, double, std::string>;

template <class M>
inline constexpr bool IS_BASIC_FIELD_TYPE =
    std::is_same_v<M, bool> || std::is_same_v<M, int> || std::is_same_v<M, std::int64_t> ||
    std::is_same_v<M, float> || std::is_same_v<M, double> || std::is_same_v<M, std::string>;

template <class M>
constexpr FieldKind BasicFieldKind() {
  if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
  if constexpr (std::is_same_v<M, int>) return FieldKind::Int;
  if constexpr (std::is_same_v<M, std::int64_t>) return FieldKind::Long;
  if constexpr (std::is_same_v<M, float>) return FieldKind::Float;
  if constexpr (std::is_same_v<M, double>) return FieldKind::Double;
  return FieldKind::Text;
}

/// A type's public fields in declaration order. A type takes part by exposing
///   static const Corvantis::Util::FieldTable<T>& Fields();
/// built once, e.g.
///   static const auto table = FieldTable<Item>("Shop.Item")
///                                 .Add("count", &Item::count)
///                                 .Add("kind", &Item::kind, ITEM_KIND_NAMES);
/// Enumeration fields carry the names table of their type, so they can be read and written by
/// name. Fields of any other type are listed with a text form only (AddOther).
template <class T>
class FieldTable {
 public:
  struct Field {
    std::string_view name;
    FieldKind kind = FieldKind::Other;
    // Basic kinds: the value, held in the variant alternative of the field's own type.
    std::function<FieldValue(const T&)> get;
    std::function<void(T&, const FieldValue&)> set;
    // Enumerations: the value as an int, and the value's name ("" when it has none).
    std::function<int(const T&)> getEnum;
    std::function<void(T&, int)> setEnum;
    std::function<std::string_view(int)> enumNameOf;
    std::function<bool(std::string_view, int&)> enumValueOf;
    // Other kinds: the value's text form.
    std::function<std::string(const T&)> textForm;
  };

  /// `typeName` is the text form of an object of T when T has no ToString().
  explicit FieldTable(std::string_view typeName) : _typeName(typeName) {}

  /// A bool, int, std::int64_t, float, double or std::string field.
  template <class M>
  requires IS_BASIC_FIELD_TYPE<M> FieldTable& Add(std::string_view name, M T::*member) {
    return Push(name, BasicFieldKind<M>(), [member](Field& f) {
      f.get = [member](const T& o) { return FieldValue(std::in_place_type<M>, o.*member); };
      f.set = [member](T& o, const FieldValue& value) { o.*member = std::get<M>(value); };
    });
  }

  /// An enumeration field; `names` must outlive the table (a static array).
  template <class E>
  requires std::is_enum_v<E> FieldTable& Add(std::string_view name, E T::*member,
                                             std::span<const EnumName<E>> names) {
    return Push(name, FieldKind::Enum, [member, names](Field& f) {
      f.getEnum = [member](const T& o) { return static_cast<int>(o.*member); };
      f.setEnum = [member](T& o, int value) { o.*member = static_cast<E>(value); };
      f.enumNameOf = [names](int value) -> std::string_view {
        for (const auto& entry : names) {
          if (static_cast<int>(entry.value) == value) return entry.name;
        }
        return {};
      };
      f.enumValueOf = [names](std::string_view text, int& value) {
        for (const auto& entry : names) {
          if (entry.name == text) {
            value = static_cast<int>(entry.value);
            return true;
          }
        }
        return false;
      };
    });
  }
  template <class E, std::size_t N>
  requires std::is_enum_v<E> FieldTable& Add(std::string_view name, E T::*member,
                                             const EnumName<E> (&names)[N]) {
    return Add(name, member, std::span<const EnumName<E>>(names));
  }

  /// A field of another type: only listed in text dumps, skipped by JSON encoding and decoding.
  FieldTable& AddOther(std::string_view name, std::function<std::string(const T&)> textForm) {
    return Push(name, FieldKind::Other,
                [form = std::move(textForm)](Field& f) mutable { f.textForm = std::move(form); });
  }

  [[nodiscard]] std::string_view TypeName() const { return _typeName; }
  [[nodiscard]] const std::vector<Field>& Fields() const { return _fields; }

 private:
  template <class Fill>
  FieldTable& Push(std::string_view name, FieldKind kind, Fill&& fill) {
    Field field;
    field.name = name;
    field.kind = kind;
    std::forward<Fill>(fill)(field);
    _fields.push_back(std::move(field));
    return *this;
  }

  std::string_view _typeName;
  std::vector<Field> _fields;
};

/// A type that lists its fields for the field-walking helpers.
template <class T>
concept HasFieldTable = requires {
  { T::Fields() } -> std::same_as<const FieldTable<T>&>;
};

}  // namespace Corvantis::Util
