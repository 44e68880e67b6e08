// Keyed curves: Hermite evaluation, wrap modes, key editing and the JSON forms.
#include "engine/animation/animation_curve.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string_view>
#include <utility>

#include "engine/log.h"
#include "engine/math.h"

namespace engine {

namespace {

using nlohmann::json;

// Keeps an animation curve as keys in strictly increasing time and evaluates it one cubic segment
// at a time. The constructor filters, sorts and thins out the keys, and AddKey and MoveKey insert
// by binary search, so the searches in evaluation can rely on that order. Evaluate brings a time
// outside the keys back in according to the wrap mode, EvaluateInside picks the segment and
// Hermite blends its two keys. Reading JSON is stricter than constructing: Parse refuses the whole
// curve with a message at the first problem, where the constructor logs a bad key and goes on
// without it.
constexpr float INF = std::numeric_limits<float>::infinity();

// A tangent may be infinite, which is how a key asks for a stepped segment, so tangents are tested
// for NaN only while time and value have to be finite.
bool IsValidKey(const Keyframe& key) {
  return std::isfinite(key.time) && std::isfinite(key.value) && !std::isnan(key.inTangent) &&
         !std::isnan(key.outTangent);
}

// Needs k0.time < k1.time, since the segment length is a divisor. With flat tangents between (0,
// 0) and (2, 10), time 0.5 gives s = 0.25 and h01 = 0.15625, so the result is 1.5625.
float Hermite(const Keyframe& k0, const Keyframe& k1, float time) {
  const float dt = k1.time - k0.time;
  // Tangents are slopes per unit of time while s runs from 0 to 1, so they are scaled by the
  // segment length. Only the two tangents facing into the segment count, and either one being
  // infinite makes it a step.
  const float m0 = k0.outTangent * dt;
  const float m1 = k1.inTangent * dt;
  // A stepped segment holds the earlier value up to the later key.
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;
  const float s = (time - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // At s = 0 only h00 is 1 and at s = 1 only h01 is 1, the others being 0, so the segment meets
  // both keys whatever the tangents are.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

// --- JSON reading ---------------------------------------------------------------------------

constexpr std::string_view KEY_FIELDS[4] = {"time", "value", "inTangent", "outTangent"};

/// Reads a float; tangents may also be the strings "Infinity" / "-Infinity".
bool ReadFloat(const json& j, bool isTangent, const std::string& where, float& out,
               std::string& error) {
  if (j.is_number()) {
    const double d = j.get<double>();
    // The test comes after the narrowing because a finite double can be too large for a float:
    // 1e39 becomes infinity here. The message prints the double, as the file had it.
    out = static_cast<float>(d);
    if (!std::isfinite(out)) {
      error = fmt::format("{} ({}) is out of range for a float", where, d);
      return false;
    }
    return true;
  }
  if (isTangent && j.is_string()) {
    const std::string& text = j.get_ref<const std::string&>();
    if (text == "Infinity") {
      out = INF;
      return true;
    }
    if (text == "-Infinity") {
      out = -INF;
      return true;
    }
    error = fmt::format("{} is neither a number nor \"Infinity\" / \"-Infinity\"", where);
    return false;
  }
  error = fmt::format("{} is not a number", where);
  return false;
}

// The order of these pointers has to match KEY_FIELDS, as both forms address a field by the same
// number. Tangents that are left out are not written, so the key keeps those the caller gave it.
bool ReadKey(const json& j, std::size_t index, Keyframe& key, std::string& error) {
  float* fields[4] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
  const std::string prefix = fmt::format("keys[{}]", index);
  if (j.is_array()) {
    // The array form takes both tangents or none; the object form may give just one of them.
    if (j.size() != 2 && j.size() != 4) {
      error = fmt::format(
          "{} has {} entries; expected [time, value] or [time, value, inTangent, outTangent]",
          prefix, j.size());
      return false;
    }
    for (std::size_t f = 0; f < j.size(); ++f) {
      if (!ReadFloat(j[f], f >= 2, fmt::format("{}.{}", prefix, KEY_FIELDS[f]), *fields[f],
                     error)) {
        return false;
      }
    }
    return true;
  }
  if (j.is_object()) {
    // Unknown names are refused before anything is read, so a misspelt tangent is reported instead
    // of being taken for one left out.
    for (const auto& [name, value] : j.items()) {
      if (std::find(std::begin(KEY_FIELDS), std::end(KEY_FIELDS), name) == std::end(KEY_FIELDS)) {
        error = fmt::format("{} has an unknown field \"{}\"", prefix, name);
        return false;
      }
    }
    for (std::size_t f = 0; f < 4; ++f) {
      const auto found = j.find(KEY_FIELDS[f]);
      if (found == j.end()) {
        // Fields 0 and 1 are the time and the value, which a key cannot do without.
        if (f < 2) {
          error = fmt::format("{}.{} is missing", prefix, KEY_FIELDS[f]);
          return false;
        }
        continue;
      }
      if (!ReadFloat(*found, f >= 2, fmt::format("{}.{}", prefix, KEY_FIELDS[f]), *fields[f],
                     error)) {
        return false;
      }
    }
    return true;
  }
  error = fmt::format("{} is neither an array [time, value, inTangent, outTangent] nor an object",
                      prefix);
  return false;
}

bool ReadPoint(const json& j, const char* name, float& time, float& value, std::string& error) {
  if (!j.is_array() || j.size() != 2) {
    error = fmt::format("{} is not an array of two numbers [time, value]", name);
    return false;
  }
  return ReadFloat(j[0], false, fmt::format("{}[0] (time)", name), time, error) &&
         ReadFloat(j[1], false, fmt::format("{}[1] (value)", name), value, error);
}

// Compares with the names WrapModeName gives, so reading accepts exactly what ToJson writes. A
// value that is no string ends in the same error, shown as its JSON text.
bool ReadWrapMode(const json& j, const char* name, WrapMode& out, std::string& error) {
  if (j.is_string()) {
    const std::string& text = j.get_ref<const std::string&>();
    for (WrapMode mode : {WrapMode::Clamp, WrapMode::Loop, WrapMode::PingPong}) {
      if (text == WrapModeName(mode)) {
        out = mode;
        return true;
      }
    }
  }
  error = fmt::format("{} {} is not one of \"Clamp\", \"Loop\", \"PingPong\"", name, j.dump());
  return false;
}

std::optional<AnimationCurve> Parse(const json& j, std::string& error) {
  if (!j.is_object()) {
    error = "a curve is an object with \"keys\" or \"preset\"";
    return std::nullopt;
  }
  for (const auto& [name, value] : j.items()) {
    static constexpr std::string_view KNOWN[] = {"keys", "preset",      "from",
                                                 "to",   "preWrapMode", "postWrapMode"};
    if (std::find(std::begin(KNOWN), std::end(KNOWN), name) == std::end(KNOWN)) {
      error = fmt::format("unknown field \"{}\"", name);
      return std::nullopt;
    }
  }
  const bool hasKeys = j.contains("keys");
  const bool hasPreset = j.contains("preset");
  // Equal flags mean both or neither; hasKeys then tells which of the two messages fits.
  if (hasKeys == hasPreset) {
    error = hasKeys ? "\"keys\" and \"preset\" exclude each other"
                    : "a curve needs \"keys\" or \"preset\"";
    return std::nullopt;
  }

  AnimationCurve curve;
  if (hasKeys) {
    const json& keys = j["keys"];
    if (!keys.is_array()) {
      error = "keys is not an array";
      return std::nullopt;
    }
    std::vector<Keyframe> read(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!ReadKey(keys[i], i, read[i], error)) return std::nullopt;
    }
    // Two keys at one time are a mistake in the file, not something to resolve silently.
    std::vector<std::size_t> order(read.size());
    // Positions are sorted instead of the keys, so that the error can name the keys as the file
    // numbers them. Times 2, 0, 2 give the order 1, 0, 2, and the message says that keys[2]
    // repeats the time of keys[0].
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&read](std::size_t a, std::size_t b) { return read[a].time < read[b].time; });
    // Sorting puts equal times side by side, so comparing neighbours finds every repeat.
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (read[order[i]].time == read[order[i - 1]].time) {
        const auto [earlier, later] = std::minmax(order[i - 1], order[i]);
        error = fmt::format("keys[{}].time {} repeats the time of keys[{}]", later,
                            read[later].time, earlier);
        return std::nullopt;
      }
    }
    // The times are finite and distinct by now, so the constructor has no repeats to drop and is
    // left with the sorting.
    curve = AnimationCurve(std::move(read));
  } else {
    const json& preset = j["preset"];
    float t0 = 0.0f, v0 = 0.0f, t1 = 0.0f, v1 = 0.0f;
    if (!j.contains("from") || !j.contains("to")) {
      error = "a preset needs \"from\": [time, value] and \"to\": [time, value]";
      return std::nullopt;
    }
    if (!ReadPoint(j["from"], "from", t0, v0, error) || !ReadPoint(j["to"], "to", t1, v1, error)) {
      return std::nullopt;
    }
    // A preset that is not a string compares unequal to both names and so reaches the error below.
    if (preset == "Linear") {
      curve = AnimationCurve::Linear(t0, v0, t1, v1);
    } else if (preset == "EaseInOut") {
      curve = AnimationCurve::EaseInOut(t0, v0, t1, v1);
    } else {
      error = fmt::format("preset {} is not one of \"Linear\", \"EaseInOut\"", preset.dump());
      return std::nullopt;
    }
  }

  // A mode is set only when its field is present; otherwise the curve keeps the one it was
  // constructed with.
  WrapMode mode = WrapMode::Clamp;
  if (const auto pre = j.find("preWrapMode"); pre != j.end()) {
    if (!ReadWrapMode(*pre, "preWrapMode", mode, error)) return std::nullopt;
    curve.SetPreWrapMode(mode);
  }
  if (const auto post = j.find("postWrapMode"); post != j.end()) {
    if (!ReadWrapMode(*post, "postWrapMode", mode, error)) return std::nullopt;
    curve.SetPostWrapMode(mode);
  }
  return curve;
}

// JSON has no infinite number, and the library would write null, which ReadFloat refuses. The
// strings are the ones it accepts for a tangent.
json TangentToJson(float tangent) {
  if (std::isinf(tangent)) return tangent > 0.0f ? "Infinity" : "-Infinity";
  return tangent;
}

}  // namespace

// These names are part of the JSON form, for reading as well as writing, so changing one makes
// existing files unreadable.
const char* WrapModeName(WrapMode mode) {
  switch (mode) {
    case WrapMode::Clamp:
      return "Clamp";
    case WrapMode::Loop:
      return "Loop";
    case WrapMode::PingPong:
      return "PingPong";
  }
  return "Clamp";
}

// Of several keys at one time the first in the caller's order stays, because the sort is stable.
// Keys at times 1, 0, 1 with values 5, 0, 7 become (0, 0) and (1, 5), and the 7 is dropped with a
// warning.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  // Invalid keys go first: a NaN time would break the ordering the sort relies on.
  std::erase_if(keys, [](const Keyframe& key) {
    if (IsValidKey(key)) return false;
    Debug::LogWarningFormat(
        "[AnimationCurve] dropped a key with a non-finite time or value "
        "(time {}, value {})",
        key.time, key.value);
    return true;
  });
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  _keys.reserve(keys.size());
  for (const Keyframe& key : keys) {
    if (!_keys.empty() && _keys.back().time == key.time) {
      Debug::LogWarningFormat("[AnimationCurve] dropped a second key at time {}", key.time);
    } else {
      _keys.push_back(key);
    }
  }
}

// With the slope as tangent at both ends the cubic collapses to a straight line: from (0, 0) to
// (2, 10) the slope is 5, and time 0.5 gives 2.5. Equal times would divide by zero, so they give a
// single key with v0, and v1 is not used. The points may come in either order, as the slope is the
// same and the constructor sorts.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

// Flat tangents at both ends give the weight 3s² - 2s³ for the way from v0 to v1, slow at the ends
// and halfway at the middle.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
  return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v, 0.0f, 0.0f}});
  return AnimationCurve({Keyframe{t0, v, 0.0f, 0.0f}, Keyframe{t1, v, 0.0f, 0.0f}});
}

// An empty curve is 0 and a single key is its value at any time, whatever the wrap modes; this
// also keeps the span below from being zero.
float AnimationCurve::Evaluate(float time) const {
  if (_keys.empty()) return 0.0f;
  if (_keys.size() == 1) return _keys.front().value;
  const float first = _keys.front().time;
  const float last = _keys.back().time;
  // NaN would fail both range tests and come out of the search as the last key's value.
  if (std::isnan(time)) time = first;
  // The last time itself counts as inside, so a looping curve still shows its last value there and
  // wraps only beyond it.
  if (time < first || time > last) {
    const WrapMode mode = time < first ? _preWrap : _postWrap;
    // An infinite time has no place within a cycle, so it takes the nearer end in every mode.
    if (mode == WrapMode::Clamp || !std::isfinite(time)) {
      return time < first ? _keys.front().value : _keys.back().value;
    }
    const float span = last - first;
    // The helpers get the offset from the first key, because a curve need not start at 0. For keys
    // from 1 to 3, time 3.5 goes in as offset 2.5 with span 2, and the 1 is added back.
    time = first +
           (mode == WrapMode::Loop ? Repeat(time - first, span) : PingPong(time - first, span));
  }
  return EvaluateInside(time);
}

// Finds the first key strictly later than the time, so a time exactly on a key belongs to the
// segment starting there, and a step takes its new value at the key itself. At the last key there
// is no later one, hence the early return.
float AnimationCurve::EvaluateInside(float time) const {
  const auto after = std::upper_bound(_keys.begin(), _keys.end(), time,
                                      [](float t, const Keyframe& key) { return t < key.time; });
  if (after == _keys.end()) return _keys.back().value;
  if (after == _keys.begin()) return _keys.front().value;
  return Hermite(*(after - 1), *after, time);
}

// Gives the position of the first key not earlier than the time, or the key count if there is
// none; inserting there keeps the order. A key exists only if its time is exactly equal.
std::size_t AnimationCurve::LowerBound(float time, bool& exists) const {
  const auto at = std::lower_bound(_keys.begin(), _keys.end(), time,
                                   [](const Keyframe& key, float t) { return key.time < t; });
  exists = at != _keys.end() && at->time == time;
  return static_cast<std::size_t>(at - _keys.begin());
}

// Returns where the key landed, moving later keys up by one, or -1. An occupied time is refused
// without a log entry, unlike an invalid key.
int AnimationCurve::AddKey(Keyframe key) {
  if (!IsValidKey(key)) {
    Debug::LogErrorFormat("[AnimationCurve] AddKey: time {} / value {} is not a finite key",
                          key.time, key.value);
    return -1;
  }
  bool exists = false;
  const std::size_t at = LowerBound(key.time, exists);
  if (exists) return -1;
  _keys.insert(_keys.begin() + static_cast<std::ptrdiff_t>(at), key);
  return static_cast<int>(at);
}

// Replaces a whole key and returns its new index, which can differ from the old one: with times 0,
// 1, 2, moving key 0 to 1.5 returns 1.
int AnimationCurve::MoveKey(int index, Keyframe key) {
  if (index < 0 || index >= Length()) {
    Debug::LogErrorFormat(
        "[AnimationCurve] MoveKey: index {} is out of range (the curve has {} "
        "keys)",
        index, Length());
    return -1;
  }
  if (!IsValidKey(key)) {
    Debug::LogErrorFormat("[AnimationCurve] MoveKey: time {} / value {} is not a finite key",
                          key.time, key.value);
    return -1;
  }
  const auto slot = static_cast<std::size_t>(index);
  bool exists = false;
  const std::size_t clash = LowerBound(key.time, exists);
  // If another key holds the wanted time, this one keeps its old time but still takes the new
  // value and tangents. A match at its own slot is no clash.
  if (exists && clash != slot) key.time = _keys[slot].time;
  // The key is taken out before the second search; otherwise a key moving later would count itself
  // and get an index one too high.
  _keys.erase(_keys.begin() + index);
  const std::size_t at = LowerBound(key.time, exists);
  _keys.insert(_keys.begin() + static_cast<std::ptrdiff_t>(at), key);
  return static_cast<int>(at);
}

// Later keys move down by one, so an index kept from before may mean another key. The last key may
// go too, and the curve is then 0 everywhere.
bool AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= Length()) {
    Debug::LogErrorFormat(
        "[AnimationCurve] RemoveKey: index {} is out of range (the curve has "
        "{} keys)",
        index, Length());
    return false;
  }
  _keys.erase(_keys.begin() + index);
  return true;
}

// The message goes to the caller if there is a string for it and to the log otherwise. On success
// the string is left untouched.
std::optional<AnimationCurve> AnimationCurve::FromJson(const nlohmann::json& json,
                                                       std::string* error) {
  std::string message;
  std::optional<AnimationCurve> curve = Parse(json, message);
  if (!curve) {
    if (error != nullptr) {
      *error = std::move(message);
    } else {
      Debug::LogError(fmt::format("[AnimationCurve] cannot read a curve: {}", message));
    }
  }
  return curve;
}

// Keys are written in the four-entry form, so a curve read from a preset comes out as plain keys.
nlohmann::json AnimationCurve::ToJson() const {
  json keys = json::array();
  for (const Keyframe& key : _keys) {
    keys.push_back(json::array(
        {key.time, key.value, TangentToJson(key.inTangent), TangentToJson(key.outTangent)}));
  }
  json out = {{"keys", std::move(keys)}};
  if (_preWrap != WrapMode::Clamp) out["preWrapMode"] = WrapModeName(_preWrap);
  if (_postWrap != WrapMode::Clamp) out["postWrapMode"] = WrapModeName(_postWrap);
  return out;
}

}  // namespace engine
