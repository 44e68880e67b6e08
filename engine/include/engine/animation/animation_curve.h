// A curve of keyed values over time, evaluated by cubic Hermite interpolation between keys:
// the easing curves of camera moves and tweens, and any value an animation drives over time.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// One key of a curve. Tangents are slopes (value per second) of the curve arriving at the key
/// (`inTangent`) and leaving it (`outTangent`). An infinite tangent makes the segment it
/// touches a step: the curve holds the earlier key's value until the later key.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

/// How a curve continues before its first key and after its last one.
enum class WrapMode {
  /// Holds the first (or last) key's value.
  Clamp,
  /// Repeats the keyed span.
  Loop,
  /// Plays the keyed span forwards, then backwards, and so on.
  PingPong,
};

/// A value type: copy it freely. Keys are kept sorted by time and no two share a time.
class AnimationCurve {
 public:
  /// A curve without keys: evaluates to 0 everywhere.
  AnimationCurve() = default;
  /// Keys in any order. Keys with a non-finite time or value, and keys whose time repeats an
  /// earlier key's, are dropped with a warning.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  /// A straight line from (t0, v0) to (t1, v1): both tangents are the line's slope. Equal
  /// times give a single key (t0, v0).
  [[nodiscard]] static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// An S-curve from (t0, v0) to (t1, v1) with flat tangents at both ends: it passes the
  /// middle value at the middle time. Equal times give a single key (t0, v0).
  [[nodiscard]] static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  /// The value `v` from t0 to t1 (two flat keys; one when the times are equal).
  [[nodiscard]] static AnimationCurve Constant(float t0, float t1, float v);

  /// The curve's value at `time`. No keys: 0. One key: its value. Between keys: the Hermite
  /// spline through them with the keys' tangents scaled by the segment's duration. Outside
  /// the keys: the wrap modes decide (Clamp holds the end value). A NaN time reads as the
  /// first key's time. Allocates nothing.
  [[nodiscard]] float Evaluate(float time) const;

  /// Inserts a key in time order and returns its index, or -1 when a key already has that
  /// time (the curve is unchanged) or the time or value is not finite (logged).
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
  /// Replaces key `index` with `key` and returns the key's new index after re-sorting. When
  /// another key already has `key.time`, the moved key keeps its old time (value and tangents
  /// still change). An index out of range or a non-finite time or value logs an error and
  /// returns -1.
  int MoveKey(int index, Keyframe key);
  /// Removes key `index`; out of range logs an error and returns false.
  bool RemoveKey(int index);

  [[nodiscard]] const std::vector<Keyframe>& Keys() const { return _keys; }
  /// The number of keys.
  [[nodiscard]] int Length() const { return static_cast<int>(_keys.size()); }
  /// Time of the first and the last key; 0 without keys.
  [[nodiscard]] float StartTime() const { return _keys.empty() ? 0.0f : _keys.front().time; }
  [[nodiscard]] float EndTime() const { return _keys.empty() ? 0.0f : _keys.back().time; }
  /// EndTime() − StartTime(): the keyed span in seconds.
  [[nodiscard]] float Duration() const { return EndTime() - StartTime(); }

  [[nodiscard]] WrapMode PreWrapMode() const { return _preWrap; }
  void SetPreWrapMode(WrapMode mode) { _preWrap = mode; }
  [[nodiscard]] WrapMode PostWrapMode() const { return _postWrap; }
  void SetPostWrapMode(WrapMode mode) { _postWrap = mode; }

  /// Reads a curve. Accepted forms:
  ///   {"keys": [[time, value, inTangent, outTangent], ...]}   (the tangents may be left out:
  ///                                                              [time, value] is flat)
  ///   {"keys": [{"time": t, "value": v, "inTangent": a, "outTangent": b}, ...]}
  ///                                                             (tangents optional, 0)
  ///   {"preset": "Linear" | "EaseInOut", "from": [t0, v0], "to": [t1, v1]}
  /// Key forms may be mixed; keys may come in any order. Either form may add
  /// "preWrapMode" / "postWrapMode": "Clamp" | "Loop" | "PingPong". A tangent may be the
  /// string "Infinity" or "-Infinity" (a step). On failure returns none and says what is wrong
  /// ("keys[2].time is not a number") in `error`, or logs it when `error` is null.
  [[nodiscard]] static std::optional<AnimationCurve> FromJson(const nlohmann::json& json,
                                                              std::string* error = nullptr);
  /// The canonical form: {"keys": [[time, value, inTangent, outTangent], ...]}, with the wrap
  /// modes only when they are not Clamp. FromJson reads it back to an equal curve.
  [[nodiscard]] nlohmann::json ToJson() const;

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  /// Index where a key at `time` belongs; sets `exists` when a key already has that time.
  [[nodiscard]] std::size_t LowerBound(float time, bool& exists) const;
  [[nodiscard]] float EvaluateInside(float time) const;

  std::vector<Keyframe> _keys;
  WrapMode _preWrap = WrapMode::Clamp;
  WrapMode _postWrap = WrapMode::Clamp;
};

/// "Clamp", "Loop" or "PingPong".
[[nodiscard]] const char* WrapModeName(WrapMode mode);

}  // namespace engine
