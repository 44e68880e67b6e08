// The non-trivial parts of engine/math.h: angle-aware scalar helpers, vector geometry, the
// Euler and look-rotation conventions, and colour conversions.
#include "engine/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Below this a vector is treated as having no direction (Normalized returns zero).
constexpr float NORMALIZE_MIN_LENGTH = 1e-5f;
// Below this product of squared lengths the angle between two vectors is meaningless.
constexpr float ANGLE_MIN_SQR_PRODUCT = 1e-15f;
// |sin(pitch)| above this counts as looking straight up or down (within ~0.08°), where yaw and
// roll share an axis and atan2 on the remaining terms would only see rounding noise.
constexpr float GIMBAL_SIN_PITCH = 0.999999f;
// Dot products of unit vectors or quaternions closer to ±1 than this count as parallel.
constexpr float PARALLEL_DOT = 1.0f - 1e-6f;

// Degrees wrapped into [0, 360). fmod alone can give 360 for tiny negative inputs after adding
// 360, and −0; both become 0.
float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped >= 360.0f ? 0.0f : wrapped + 0.0f;
}

template <class V>
V NormalizedImpl(V v) {
  const float length = glm::length(v);
  return length > NORMALIZE_MIN_LENGTH ? v / length : V(0.0f);
}

template <class V>
V MoveTowardsImpl(V current, V target, float maxDistanceDelta) {
  const V delta = target - current;
  const float sqrDistance = glm::dot(delta, delta);
  if (sqrDistance == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + delta * (maxDistanceDelta / std::sqrt(sqrDistance));
}

template <class V>
float AngleImpl(V from, V to) {
  const float sqrProduct = glm::dot(from, from) * glm::dot(to, to);
  if (sqrProduct < ANGLE_MIN_SQR_PRODUCT) return 0.0f;
  // Rounding can push the cosine of (anti)parallel vectors just past ±1, where acos is NaN.
  const float cosine = Clamp(glm::dot(from, to) / std::sqrt(sqrProduct), -1.0f, 1.0f);
  return std::acos(cosine) * RAD2DEG;
}

template <class V>
V ClampMagnitudeImpl(V v, float maxLength) {
  const float sqrLength = glm::dot(v, v);
  if (sqrLength <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqrLength));
}

// A half turn about some axis perpendicular to the unit vector `from`.
Quaternion HalfTurnAbout(Vector3 from) {
  Vector3 axis = Cross(from, VECTOR3_RIGHT);
  if (SqrMagnitude(axis) < 1e-6f) axis = Cross(from, VECTOR3_UP);
  axis = glm::normalize(axis);
  return Quaternion(0.0f, axis.x, axis.y, axis.z);
}

std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(Clamp01(channel) * 255.0f));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// ----- Scalars --------------------------------------------------------------------------------

bool Approximately(float a, float b) {
  const float tolerance = std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                   8.0f * std::numeric_limits<float>::denorm_min());
  return std::abs(b - a) < tolerance;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Repeat(float t, float length) {
  // The clamp catches rounding of floor() for t just below a multiple of length.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  const float wrapped = Repeat(t, length * 2.0f);
  return length - std::abs(wrapped - length);
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return to * t + from * (1.0f - t);
}

// ----- Vectors --------------------------------------------------------------------------------

Vector2 Normalized(Vector2 v) { return NormalizedImpl(v); }
Vector3 Normalized(Vector3 v) { return NormalizedImpl(v); }

Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  return MoveTowardsImpl(current, target, maxDistanceDelta);
}
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  return MoveTowardsImpl(current, target, maxDistanceDelta);
}

Vector3 Project(Vector3 v, Vector3 onNormal) {
  const float sqrLength = SqrMagnitude(onNormal);
  if (sqrLength < std::numeric_limits<float>::min()) return VECTOR3_ZERO;
  return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }

float Angle(Vector2 from, Vector2 to) { return AngleImpl(from, to); }
float Angle(Vector3 from, Vector3 to) { return AngleImpl(from, to); }

float SignedAngle(Vector2 from, Vector2 to) {
  return Angle(from, to) * Sign(from.x * to.y - from.y * to.x);
}

float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

Vector2 ClampMagnitude(Vector2 v, float maxLength) { return ClampMagnitudeImpl(v, maxLength); }
Vector3 ClampMagnitude(Vector3 v, float maxLength) { return ClampMagnitudeImpl(v, maxLength); }

// ----- Quaternions ----------------------------------------------------------------------------

Quaternion AngleAxis(float degrees, Vector3 axis) {
  const Vector3 unit = Normalized(axis);
  if (unit == VECTOR3_ZERO) return QuaternionIdentity();
  return glm::angleAxis(degrees * DEG2RAD, unit);
}

Quaternion Euler(float x, float y, float z) {
  return AngleAxis(y, VECTOR3_UP) * AngleAxis(x, VECTOR3_RIGHT) * AngleAxis(z, VECTOR3_FORWARD);
}

Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 EulerAngles(Quaternion q) {
  q = glm::normalize(q);
  // Entries of the rotation matrix R = Ry·Rx·Rz (row, column). Writing c/s for cos/sin:
  //   m01 = sy·sx·cz − cy·sz   m02 = sy·cx   m00 = cy·cz + sy·sx·sz
  //   m10 = cx·sz              m11 = cx·cz   m12 = −sx              m22 = cy·cx
  const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  const float m01 = 2.0f * (q.x * q.y - q.w * q.z);
  const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
  const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
  const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);

  // Rounding can push |m12| a hair past 1, where asin is NaN.
  const float sinPitch = Clamp(-m12, -1.0f, 1.0f);
  float pitch = 0.0f;
  float yaw = 0.0f;
  float roll = 0.0f;
  if (std::abs(sinPitch) > GIMBAL_SIN_PITCH) {
    // cx = 0. At pitch +90° row 0 is (cos(y − z), sin(y − z), 0), at −90° it is
    // (cos(y + z), −sin(y + z), 0): only that combination is known, and y gets all of it.
    pitch = sinPitch > 0.0f ? 90.0f : -90.0f;
    yaw = std::atan2(sinPitch > 0.0f ? m01 : -m01, m00) * RAD2DEG;
  } else {
    pitch = std::asin(sinPitch) * RAD2DEG;
    yaw = std::atan2(m02, m22) * RAD2DEG;
    roll = std::atan2(m10, m11) * RAD2DEG;
  }
  return Vector3(WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll));
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 f = Normalized(from);
  const Vector3 t = Normalized(to);
  if (f == VECTOR3_ZERO || t == VECTOR3_ZERO) return QuaternionIdentity();
  const float cosine = Dot(f, t);
  if (cosine >= PARALLEL_DOT) return QuaternionIdentity();
  if (cosine <= -PARALLEL_DOT) return HalfTurnAbout(f);
  // The rotation by twice the half angle: w = cos(θ/2), xyz = sin(θ/2)·axis, built from
  // (1 + cos θ, f × t) and normalised, which avoids any trigonometry.
  const Vector3 axis = Cross(f, t);
  return glm::normalize(Quaternion(1.0f + cosine, axis.x, axis.y, axis.z));
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 z = Normalized(forward);
  if (z == VECTOR3_ZERO) return QuaternionIdentity();
  const Vector3 x = Normalized(Cross(up, z));
  if (x == VECTOR3_ZERO) return FromToRotation(VECTOR3_FORWARD, z);
  const Vector3 y = Cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float cosine = glm::dot(a, b);
  if (cosine < 0.0f) {
    b = -b;
    cosine = -cosine;
  }
  // Nearly equal rotations: sin(θ) is too small to divide by, and lerp is exact enough.
  if (cosine > PARALLEL_DOT) return glm::normalize(a + (b - a) * t);
  const float angle = std::acos(cosine);
  const float sine = std::sin(angle);
  const float wa = std::sin((1.0f - t) * angle) / sine;
  const float wb = std::sin(t * angle) / sine;
  return glm::normalize(a * wa + b * wb);
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion QuaternionLerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(a * (1.0f - t) + b * t);
}

float QuaternionAngle(Quaternion a, Quaternion b) {
  // atan2 of the relative rotation's vector part and w stays accurate for small angles,
  // where acos(dot) loses most of its digits.
  const Quaternion relative = glm::inverse(a) * b;
  const float sinHalf = glm::length(Vector3(relative.x, relative.y, relative.z));
  return 2.0f * std::atan2(sinHalf, std::abs(relative.w)) * RAD2DEG;
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = QuaternionAngle(from, to);
  if (angle == 0.0f || maxDegrees >= angle) return to;
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

bool QuaternionsEqual(Quaternion a, Quaternion b) {
  return std::abs(glm::dot(a, b)) > PARALLEL_DOT;
}

// ----- Matrices -------------------------------------------------------------------------------

Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Matrix4x4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vector4(position, 1.0f);
  return m;
}

Vector3 MultiplyPoint(const Matrix4x4& m, Vector3 point) {
  const Vector4 p = m * Vector4(point, 1.0f);
  return Vector3(p) / p.w;
}

Vector3 MultiplyVector(const Matrix4x4& m, Vector3 vector) { return glm::mat3(m) * vector; }

// ----- Colours --------------------------------------------------------------------------------

Color Color::Lerp(Color a, Color b, float t) {
  t = Clamp01(t);
  return Color{LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
               LerpUnclamped(a.a, b.a, t)};
}

bool operator==(Color x, Color y) {
  const Vector4 d = ToVector4(x) - ToVector4(y);
  return glm::dot(d, d) < 1e-10f;
}

Color ToColor(Color32 c) { return Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

Color32 ToColor32(Color c) { return Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

std::optional<Color> ColorFromHex(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  std::uint8_t channels[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return ToColor(Color32{channels[0], channels[1], channels[2], channels[3]});
}

std::string ColorToHex(Color c, bool withAlpha) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  const Color32 bytes = ToColor32(c);
  std::string text = "#";
  auto append = [&text](std::uint8_t value) {
    text += DIGITS[value >> 4];
    text += DIGITS[value & 0xF];
  };
  append(bytes.r);
  append(bytes.g);
  append(bytes.b);
  if (withAlpha) append(bytes.a);
  return text;
}

}  // namespace engine
