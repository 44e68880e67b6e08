// The engine's math vocabulary on top of GLM: vector, quaternion, matrix and colour types, and
// the one place that fixes the coordinate conventions every other system relies on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Conventions
//
// * World axes: +x right, +y up, +z forward. The frame is left-handed.
// * Cross uses the usual formula, so with these axes Cross(RIGHT, UP) == FORWARD and
//   Cross(UP, FORWARD) == RIGHT.
// * A positive rotation of θ about an axis is glm::angleAxis(θ, axis). Seen from the tip of the
//   axis looking back at the origin, that turns clockwise in this left-handed frame: +90° about
//   up turns forward into right, +90° about right turns forward into down, +90° about forward
//   turns right into up.
// * Angles in the public API are degrees unless a name says otherwise. GLM works in radians.
// * Euler angles (x, y, z) are applied z first, then x, then y: Euler(x, y, z) = qY · qX · qZ.
//   Never build them with glm::quat(vec3): that constructor takes radians in another order.
// * Quaternions are glm::quat: components (w, x, y, z), and `a * b` applies b first, then a.
//   Rotations are expected to be unit quaternions; q and −q are the same rotation.
// * Matrices are glm::mat4: column-major, column vectors, `m * v`.
// ---------------------------------------------------------------------------------------------

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

inline constexpr float PI = 3.14159265358979323846f;
/// Multiply degrees by this to get radians.
inline constexpr float DEG2RAD = PI / 180.0f;
/// Multiply radians by this to get degrees.
inline constexpr float RAD2DEG = 180.0f / PI;

inline constexpr Vector2 VECTOR2_ZERO{0.0f, 0.0f};
inline constexpr Vector2 VECTOR2_ONE{1.0f, 1.0f};
inline constexpr Vector2 VECTOR2_UP{0.0f, 1.0f};
inline constexpr Vector2 VECTOR2_DOWN{0.0f, -1.0f};
inline constexpr Vector2 VECTOR2_RIGHT{1.0f, 0.0f};
inline constexpr Vector2 VECTOR2_LEFT{-1.0f, 0.0f};

inline constexpr Vector3 VECTOR3_ZERO{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 VECTOR3_ONE{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 VECTOR3_UP{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 VECTOR3_DOWN{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 VECTOR3_FORWARD{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 VECTOR3_BACK{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 VECTOR3_RIGHT{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 VECTOR3_LEFT{-1.0f, 0.0f, 0.0f};

/// The rotation that leaves everything where it is.
[[nodiscard]] constexpr Quaternion QuaternionIdentity() {
  return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Scalars
// ---------------------------------------------------------------------------------------------

/// `value` limited to [lo, hi]. Expects lo <= hi.
[[nodiscard]] constexpr float Clamp(float value, float lo, float hi) {
  return value < lo ? lo : (value > hi ? hi : value);
}
[[nodiscard]] constexpr int Clamp(int value, int lo, int hi) {
  return value < lo ? lo : (value > hi ? hi : value);
}
/// `value` limited to [0, 1].
[[nodiscard]] constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

/// a + (b − a) · t, without limiting t.
[[nodiscard]] constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// a + (b − a) · t with t limited to [0, 1], so the result stays between a and b.
[[nodiscard]] constexpr float Lerp(float a, float b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}

/// Where `value` lies between a and b as a fraction limited to [0, 1]; 0 when a == b.
/// The inverse of Lerp: InverseLerp(a, b, Lerp(a, b, t)) == t for t in [0, 1], up to rounding.
[[nodiscard]] constexpr float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

/// Equality for floats that came out of arithmetic: |b − a| is below a millionth of the larger
/// magnitude, or below 8 times the smallest subnormal float near zero.
[[nodiscard]] bool Approximately(float a, float b);

/// 1 for zero and positive values, −1 for negative ones (never 0, unlike a signum).
[[nodiscard]] constexpr float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

/// `current` moved towards `target` by at most `maxDelta`, never overshooting. A negative
/// maxDelta moves away from the target.
[[nodiscard]] float MoveTowards(float current, float target, float maxDelta);

/// `t` wrapped into [0, length): Repeat(7, 3) == 1, Repeat(-1, 3) == 2. Expects length > 0.
/// Rounding can give exactly `length` for t a hair below a multiple of it, never more.
[[nodiscard]] float Repeat(float t, float length);

/// `t` bounced between 0 and `length`: rises from 0 to length, falls back to 0, and so on.
[[nodiscard]] float PingPong(float t, float length);

/// The shortest signed difference from `current` to `target` in degrees, in (−180, 180].
[[nodiscard]] float DeltaAngle(float current, float target);

/// Interpolates from `from` to `to` with an ease-in-out curve (3t² − 2t³), t limited to
/// [0, 1]. Note the arguments: this is an interpolation between two values, not GLSL's
/// smoothstep(edge0, edge1, x).
[[nodiscard]] float SmoothStep(float from, float to, float t);

// ---------------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------------

[[nodiscard]] inline float Dot(Vector2 a, Vector2 b) { return glm::dot(a, b); }
[[nodiscard]] inline float Dot(Vector3 a, Vector3 b) { return glm::dot(a, b); }

/// The usual cross product formula; in this left-handed frame Cross(RIGHT, UP) == FORWARD.
[[nodiscard]] inline Vector3 Cross(Vector3 a, Vector3 b) { return glm::cross(a, b); }

[[nodiscard]] inline float SqrMagnitude(Vector2 v) { return glm::dot(v, v); }
[[nodiscard]] inline float SqrMagnitude(Vector3 v) { return glm::dot(v, v); }
[[nodiscard]] inline float Magnitude(Vector2 v) { return glm::length(v); }
[[nodiscard]] inline float Magnitude(Vector3 v) { return glm::length(v); }

[[nodiscard]] inline float Distance(Vector2 a, Vector2 b) { return glm::length(b - a); }
[[nodiscard]] inline float Distance(Vector3 a, Vector3 b) { return glm::length(b - a); }

/// `v` scaled to length 1. A vector of length at most 1e-5 gives the zero vector, never NaN,
/// so callers can normalise directions that may have vanished without checking first.
[[nodiscard]] Vector2 Normalized(Vector2 v);
[[nodiscard]] Vector3 Normalized(Vector3 v);

/// The engine's vector equality: the squared length of a − b is below 1e-10 (that is, the
/// points are closer than 1e-5). Use this, not `==`, which compares floats exactly.
[[nodiscard]] inline bool VectorsEqual(Vector2 a, Vector2 b) {
  return SqrMagnitude(a - b) < 1e-10f;
}
[[nodiscard]] inline bool VectorsEqual(Vector3 a, Vector3 b) {
  return SqrMagnitude(a - b) < 1e-10f;
}

/// a + (b − a) · t, without limiting t.
[[nodiscard]] inline Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
  return a + (b - a) * t;
}
[[nodiscard]] inline Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
  return a + (b - a) * t;
}
/// a + (b − a) · t with t limited to [0, 1].
[[nodiscard]] inline Vector2 Lerp(Vector2 a, Vector2 b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}
[[nodiscard]] inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}

/// `current` moved in a straight line towards `target` by at most `maxDistanceDelta`, landing
/// exactly on the target instead of overshooting it.
[[nodiscard]] Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
[[nodiscard]] Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);

/// The part of `v` along `onNormal` (which need not be unit length); zero when onNormal is zero.
[[nodiscard]] Vector3 Project(Vector3 v, Vector3 onNormal);
/// The part of `v` in the plane through the origin with normal `planeNormal`: v − Project(v, n).
[[nodiscard]] Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);

/// `direction` mirrored off a surface with unit normal `normal`: d − 2 · dot(n, d) · n.
[[nodiscard]] inline Vector2 Reflect(Vector2 direction, Vector2 normal) {
  return glm::reflect(direction, normal);
}
[[nodiscard]] inline Vector3 Reflect(Vector3 direction, Vector3 normal) {
  return glm::reflect(direction, normal);
}

/// The unsigned angle between two directions in degrees, in [0, 180]. 0 if either is (near)
/// zero.
[[nodiscard]] float Angle(Vector2 from, Vector2 to);
[[nodiscard]] float Angle(Vector3 from, Vector3 to);
/// Angle(from, to), positive when turning from `from` to `to` is counter-clockwise on screen
/// (x right, y up): SignedAngle(RIGHT, UP) == +90.
[[nodiscard]] float SignedAngle(Vector2 from, Vector2 to);
/// Angle(from, to) with the sign of a rotation about `axis` that turns `from` towards `to`
/// (see the rotation convention above: SignedAngle(FORWARD, RIGHT, UP) == +90).
[[nodiscard]] float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);

/// Component-wise product.
[[nodiscard]] inline Vector2 Scale(Vector2 a, Vector2 b) { return a * b; }
[[nodiscard]] inline Vector3 Scale(Vector3 a, Vector3 b) { return a * b; }

/// `v` shortened to `maxLength` if it is longer; otherwise `v` itself.
[[nodiscard]] Vector2 ClampMagnitude(Vector2 v, float maxLength);
[[nodiscard]] Vector3 ClampMagnitude(Vector3 v, float maxLength);

/// Component-wise minimum and maximum.
[[nodiscard]] inline Vector2 Min(Vector2 a, Vector2 b) { return glm::min(a, b); }
[[nodiscard]] inline Vector3 Min(Vector3 a, Vector3 b) { return glm::min(a, b); }
[[nodiscard]] inline Vector2 Max(Vector2 a, Vector2 b) { return glm::max(a, b); }
[[nodiscard]] inline Vector3 Max(Vector3 a, Vector3 b) { return glm::max(a, b); }

// ---------------------------------------------------------------------------------------------
// Quaternions
// ---------------------------------------------------------------------------------------------

/// The rotation by Euler angles in degrees, applied z first, then x, then y (qY · qX · qZ with
/// qX = AngleAxis(x, RIGHT), qY = AngleAxis(y, UP), qZ = AngleAxis(z, FORWARD)).
[[nodiscard]] Quaternion Euler(float x, float y, float z);
[[nodiscard]] Quaternion Euler(Vector3 degrees);

/// The Euler angles of `q` in degrees, each in [0, 360), such that Euler(EulerAngles(q)) is
/// the same rotation as q. The decomposition takes x (pitch) in [−90°, 90°] before wrapping.
/// At the poles (x = ±90°) z and y turn about the same axis; there all of the turn goes to y
/// and z is 0.
[[nodiscard]] Vector3 EulerAngles(Quaternion q);

/// A rotation of `degrees` about `axis` (any length; normalised here). A zero axis gives the
/// identity.
[[nodiscard]] Quaternion AngleAxis(float degrees, Vector3 axis);

/// The opposite rotation: Inverse(q) · q is the identity.
[[nodiscard]] inline Quaternion Inverse(Quaternion q) { return glm::inverse(q); }

/// `q` scaled to unit length; a zero quaternion gives the identity.
[[nodiscard]] inline Quaternion Normalize(Quaternion q) { return glm::normalize(q); }

/// `v` rotated by `q`.
[[nodiscard]] inline Vector3 Rotate(Quaternion q, Vector3 v) { return q * v; }

/// The rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible:
/// z = Normalized(forward), x = Normalized(Cross(up, z)), y = Cross(z, x). A zero forward
/// gives the identity. When forward is parallel to up (or up is zero) the result still faces
/// `forward`: it is FromToRotation(FORWARD, forward).
[[nodiscard]] Quaternion LookRotation(Vector3 forward, Vector3 up = VECTOR3_UP);

/// The smallest rotation that turns direction `from` into direction `to` (any lengths). The
/// identity if either is zero. For opposite directions it is a half turn about an axis
/// perpendicular to `from`.
[[nodiscard]] Quaternion FromToRotation(Vector3 from, Vector3 to);

/// Spherical interpolation at constant angular speed, t limited to [0, 1], along the shorter
/// way round (b and −b give the same result).
[[nodiscard]] Quaternion Slerp(Quaternion a, Quaternion b, float t);
/// Slerp without limiting t: t = 2 carries on past b by the same angle again.
[[nodiscard]] Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);

/// Normalised linear interpolation, t limited to [0, 1], along the shorter way round (b is
/// negated when dot(a, b) < 0). Cheaper than Slerp; the speed is not constant.
[[nodiscard]] Quaternion QuaternionLerp(Quaternion a, Quaternion b, float t);

/// `from` turned towards `to` by at most `maxDegrees`, landing exactly on `to`. A negative
/// maxDegrees turns away from `to`.
[[nodiscard]] Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);

/// The angle in degrees, in [0, 180], of the rotation that takes a to b.
[[nodiscard]] float QuaternionAngle(Quaternion a, Quaternion b);

/// The engine's rotation equality: |dot(a, b)| > 1 − 1e-6, so q and −q are equal. For unit
/// quaternions this means the rotations differ by less than about 0.16°.
[[nodiscard]] bool QuaternionsEqual(Quaternion a, Quaternion b);

// ---------------------------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------------------------

/// Translation · rotation · scale: scales first, then rotates, then moves to `position`.
[[nodiscard]] Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);

/// `point` transformed by `m` as a position (w = 1), divided by the resulting w so projection
/// matrices work too. For affine matrices w stays 1.
[[nodiscard]] Vector3 MultiplyPoint(const Matrix4x4& m, Vector3 point);

/// `vector` transformed by `m` as a direction: the upper 3×3 only, translation ignored.
[[nodiscard]] Vector3 MultiplyVector(const Matrix4x4& m, Vector3 vector);

/// The inverse of `m`. A singular matrix gives non-finite values.
[[nodiscard]] inline Matrix4x4 InverseMatrix(const Matrix4x4& m) { return glm::inverse(m); }

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

struct Color;

/// A colour with 8-bit channels, as stored in images and vertex data.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  friend constexpr bool operator==(Color32, Color32) = default;
};

/// A colour with float channels, nominally in [0, 1] (values outside are allowed, e.g. for
/// HDR; conversions to bytes clamp them). Opaque unless `a` is given.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  static const Color WHITE;
  static const Color BLACK;
  static const Color RED;
  static const Color GREEN;
  static const Color BLUE;
  /// Fully transparent black.
  static const Color CLEAR;
  /// A warm yellow (1, 0.92, 0.016), easier on the eye than pure (1, 1, 0).
  static const Color YELLOW;
  /// Middle gray (0.5, 0.5, 0.5).
  static const Color GRAY;

  /// Channel-wise interpolation with t limited to [0, 1].
  [[nodiscard]] static Color Lerp(Color a, Color b, float t);

  /// Like vectors, colours are equal when the squared distance between them as Vector4 is
  /// below 1e-10, so results of arithmetic compare equal to the constants they aim at.
  friend bool operator==(Color x, Color y);
};

inline constexpr Color Color::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::CLEAR{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::YELLOW{1.0f, 0.92f, 0.016f, 1.0f};
inline constexpr Color Color::GRAY{0.5f, 0.5f, 0.5f, 1.0f};

/// Same as Color::Lerp, for generic code that calls Lerp on any value type.
[[nodiscard]] inline Color Lerp(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

/// (r, g, b, a) as a vector and back.
[[nodiscard]] constexpr Vector4 ToVector4(Color c) { return Vector4(c.r, c.g, c.b, c.a); }
[[nodiscard]] constexpr Color ToColor(Vector4 v) { return Color{v.x, v.y, v.z, v.w}; }

/// Byte channels to floats: each byte divided by 255.
[[nodiscard]] Color ToColor(Color32 c);
/// Float channels to bytes: each channel clamped to [0, 1], times 255, rounded to nearest.
/// ToColor32(ToColor(c)) == c for every Color32.
[[nodiscard]] Color32 ToColor32(Color c);

/// Parses "#rrggbb" or "#rrggbbaa" (hex digits in either case; alpha 1 when omitted). Anything
/// else, including surrounding spaces or a missing '#', gives nullopt.
[[nodiscard]] std::optional<Color> ColorFromHex(std::string_view text);

/// "#RRGGBB", or "#RRGGBBAA" when `withAlpha`, with channels converted as in ToColor32.
/// ColorFromHex reads it back.
[[nodiscard]] std::string ColorToHex(Color c, bool withAlpha);

// ---------------------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------------------

/// An axis-aligned rectangle from (x, y) spanning width × height. Width and height are
/// expected to be non-negative.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  /// The rectangle from corner (xMin, yMin) to corner (xMax, yMax).
  [[nodiscard]] static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
    return Rect{xMin, yMin, xMax - xMin, yMax - yMin};
  }

  [[nodiscard]] constexpr float XMin() const { return x; }
  [[nodiscard]] constexpr float XMax() const { return x + width; }
  [[nodiscard]] constexpr float YMin() const { return y; }
  [[nodiscard]] constexpr float YMax() const { return y + height; }
  [[nodiscard]] constexpr Vector2 Position() const { return Vector2(x, y); }
  [[nodiscard]] constexpr Vector2 Size() const { return Vector2(width, height); }
  [[nodiscard]] constexpr Vector2 Center() const {
    return Vector2(x + width * 0.5f, y + height * 0.5f);
  }

  /// True for points with XMin <= x < XMax and YMin <= y < YMax: the minimum edges belong to
  /// the rectangle, the maximum edges do not, so a grid of rects covers each point once.
  [[nodiscard]] constexpr bool Contains(Vector2 point) const {
    return point.x >= XMin() && point.x < XMax() && point.y >= YMin() && point.y < YMax();
  }

  /// True when the interiors intersect; rectangles that only share an edge do not overlap.
  [[nodiscard]] constexpr bool Overlaps(const Rect& other) const {
    return other.XMax() > XMin() && other.XMin() < XMax() && other.YMax() > YMin() &&
           other.YMin() < YMax();
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
