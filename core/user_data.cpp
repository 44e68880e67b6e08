// The profile record's JSON in both directions and its load-or-create logic. One table lists
// every field once, in file order, for the writer and the reader alike.
#include "core/user_data.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

#include "core/file_save_util.h"
#include "engine/log.h"

namespace Corvantis::Core {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
using UserData = User::UserData;

using FieldPointer = std::variant<int UserData::*, bool UserData::*, std::string UserData::*,
                                  std::vector<int> UserData::*, std::vector<bool> UserData::*>;

// Ties a JSON name to a member pointer. The alternative held by the variant is what std::visit
// uses to pick the matching MemberReader overload, so a field of a new type needs both a variant
// alternative and an overload there.
struct FieldEntry {
  const char* name;
  FieldPointer member;
};

// Every stored field, in declaration (and file) order.
const FieldEntry FIELDS[] = {
    {"score", &UserData::score},
    {"last_ranking", &UserData::last_ranking},
    {"fb_id", &UserData::fb_id},
    {"color", &UserData::color},
    {"skin", &UserData::skin},
    {"item", &UserData::item},
    {"coin", &UserData::coin},
    {"key", &UserData::key},
    {"stage", &UserData::stage},
    {"adimpressionCount", &UserData::adimpressionCount},
    {"nick_name", &UserData::nick_name},
    {"country", &UserData::country},
    {"createTime", &UserData::createTime},
    {"updateTime", &UserData::updateTime},
    {"banner_total_cnt", &UserData::banner_total_cnt},
    {"banner_daily_cnt", &UserData::banner_daily_cnt},
    {"banner_daily_time", &UserData::banner_daily_time},
    {"skin_piece_cnt", &UserData::skin_piece_cnt},
    {"skin_unlock", &UserData::skin_unlock},
    {"skin_find", &UserData::skin_find},
    {"is_country_unlocked", &UserData::is_country_unlocked},
    {"is_reward_shown", &UserData::is_reward_shown},
    {"roundCoin", &UserData::roundCoin},
};

constexpr std::string_view LOAD_TAG = "[Corvantis.Core.User.UserData.LoadFromLocal]";

// Ids run from 0 to the maximum inclusive, hence the extra one: a maximum id of 4 needs 5 entries.
constexpr std::size_t BANNER_COUNT = static_cast<std::size_t>(User::BANNER_ID_MAX) + 1;
constexpr std::size_t SKIN_COUNT = static_cast<std::size_t>(User::SKIN_ID_MAX) + 1;

// Accepts whole numbers that fit an int and nothing else. 3000000000 is above 2147483647 and gives
// nullopt rather than a wrapped value; 3.0 is stored as a float and is refused too.
std::optional<int> AsInt(const Json& value) {
  // Must come before the signed test, because is_number_integer() is also true for unsigned
  // values. Read as int64, 18446744073709551615 would turn into -1 and pass the range check.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(v);
  }
  return std::nullopt;
}

// Reads one member into its field; false when the value has the wrong type.
struct MemberReader {
  UserData& record;
  const Json& value;

  bool operator()(int UserData::*member) const {
    const std::optional<int> v = AsInt(value);
    if (v) record.*member = *v;
    return v.has_value();
  }
  bool operator()(bool UserData::*member) const {
    if (!value.is_boolean()) return false;
    record.*member = value.get<bool>();
    return true;
  }
  bool operator()(std::string UserData::*member) const {
    // Null replaces the new record's value with an empty string, unlike an absent member:
    // "country": null gives "", while no "country" at all leaves "US".
    if (value.is_null()) {
      record.*member = std::string{};
      return true;
    }
    if (!value.is_string()) return false;
    record.*member = value.get<std::string>();
    return true;
  }
  bool operator()(std::vector<int> UserData::*member) const {
    if (value.is_null()) {  // a missing array
      (record.*member).clear();
      return true;
    }
    if (!value.is_array()) return false;
    // Elements are gathered aside and moved in only once all have passed, so [1, "x"] fails at its
    // second element without leaving a half-read array in the record.
    std::vector<int> items;
    items.reserve(value.size());
    for (const Json& item : value) {
      const std::optional<int> v = AsInt(item);
      if (!v) return false;
      items.push_back(*v);
    }
    record.*member = std::move(items);
    return true;
  }
  bool operator()(std::vector<bool> UserData::*member) const {
    if (value.is_null()) {
      (record.*member).clear();
      return true;
    }
    if (!value.is_array()) return false;
    std::vector<bool> items;
    items.reserve(value.size());
    for (const Json& item : value) {
      if (!item.is_boolean()) return false;
      items.push_back(item.get<bool>());
    }
    record.*member = std::move(items);
    return true;
  }
};

}  // namespace

// The banner arrays start empty here and get their size from InitCPBannerInfo. updateTime stays
// empty until SaveToLocal sets it.
User::UserData::UserData()
    : createTime(User::Now().ToEnUsGeneralString()),
      skin_piece_cnt(SKIN_COUNT, 0),
      skin_unlock(SKIN_COUNT, false),
      skin_find(SKIN_COUNT, false) {
  InitCPBannerInfo();
}

void User::UserData::InitCPBannerInfo() {
  // The list holds pointers so that the assignment and the fill change the members themselves, not
  // copies.
  for (std::vector<int>* banner : {&banner_daily_cnt, &banner_total_cnt, &banner_daily_time}) {
    // After this line the array has at least BANNER_COUNT entries, which keeps the end of the fill
    // below in range. Longer arrays keep their tail: with a count of 3, {1,2,3,4,5} becomes
    // {0,0,0,4,5}.
    if (banner->size() < BANNER_COUNT) *banner = std::vector<int>(BANNER_COUNT, 0);
    std::fill(banner->begin(), banner->begin() + static_cast<std::ptrdiff_t>(BANNER_COUNT), 0);
  }
}

std::string User::UserData::ToJson() const {
  // The ordered type keeps members in insertion order, here that of FIELDS; plain Json would sort
  // them by name.
  OrderedJson node = OrderedJson::object();
  for (const FieldEntry& field : FIELDS) {
    std::visit([&](auto member) { node[field.name] = this->*member; }, field.member);
  }
  // Text that is not valid UTF-8 is written with U+FFFD instead of failing the whole save.
  return node.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<User::UserData> User::UserData::FromJson(std::string_view json) {
  Json node;
  try {
    node = Json::parse(json);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
  // Text such as [1] or 5 parses without an exception but has no members to look up.
  if (!node.is_object()) return std::nullopt;

  UserData record;
  for (const FieldEntry& field : FIELDS) {
    const auto it = node.find(field.name);
    if (it == node.end()) continue;  // keeps the new record's value
    // On false the field still has the new record's value: {"coin": "5"} leaves coin at 0 and
    // reading goes on with the next field.
    if (!std::visit(MemberReader{record, *it}, field.member)) {
      engine::Debug::LogWarningFormat("{} 필드 형식이 올바르지 않아 무시합니다: {}", LOAD_TAG,
                                      field.name);
    }
  }
  return record;
}

User::UserData User::UserData::LoadFromLocal() {
  std::string text;
  const FileSaveUtil::LoadStatus status = FileSaveUtil::TryLoad(FILE_NAME, true, true, text);
  std::optional<UserData> record;
  // An empty file, or text that FromJson refuses, leaves record unset just as a failed read does,
  // so all of them take the path below.
  if (status == FileSaveUtil::LoadStatus::Loaded && !text.empty()) record = FromJson(text);

  if (!record) {
    bool mayWrite = true;
    if (status != FileSaveUtil::LoadStatus::Missing) {
      // The file is there but holds no profile: keep its bytes before a new one takes its name.
      if (const auto kept = FileSaveUtil::KeepAside(FILE_NAME, true)) {
        engine::Debug::LogWarningFormat("{} 읽을 수 없는 프로필 파일을 보관했습니다: {}", LOAD_TAG,
                                        kept->string());
      } else {
        engine::Debug::LogErrorFormat(
            "{} 읽을 수 없는 프로필 파일을 보관하지 못해 새 프로필을 저장하지 않습니다.", LOAD_TAG);
        mayWrite = false;
      }
    }
    // The constructor is private and std::optional cannot call it, so the record is built here and
    // moved in.
    record.emplace(UserData());
    // A failed write is not reported to the caller, who still gets the new record.
    if (mayWrite) record->SaveToLocal();
  }
  // Reached with an empty array when the file held null or []; an absent member kept the
  // constructor's zeros. The call zeroes the daily counts and days as well.
  if (record->banner_total_cnt.empty()) record->InitCPBannerInfo();
  // *record is not a local variable's name, so without std::move the whole record would be copied.
  return std::move(*record);
}

bool User::UserData::SaveToLocal() {
  // The new time must be in place before ToJson runs, since it is part of the written text. The
  // old one is kept to be put back if the write fails.
  std::string previous = std::exchange(updateTime, User::Now().ToEnUsGeneralString());
  if (FileSaveUtil::Save(FILE_NAME, ToJson(), true, true)) return true;
  updateTime = std::move(previous);
  return false;
}

}  // namespace Corvantis::Core
