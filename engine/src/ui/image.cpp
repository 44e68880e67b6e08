// Image: simple, sliced and filled quads, and the radial fan clipped to the rectangle.
#include "engine/ui/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Builds the mesh that shows a sprite in a rectangle, as one quad, a nine-part grid or a partial
// fill. The setters store settings and mark the vertices dirty; OnPopulateMesh later sets the
// texture and chooses the shape by _type, with AddFilled passing radial fills on to AddRadial.
// Filled shapes take their texture coordinates from UvAt, so a partial fill crops the sprite and
// does not squeeze it.
constexpr Color32 WHITE32{255, 255, 255, 255};

/// Texture coordinates of `point` when `rect` maps linearly onto `uv`.
Vector2 UvAt(Vector2 point, const Rect& rect, const Rect& uv) {
  // A rectangle without width or height maps to the low edge of `uv` instead of dividing by zero.
  // Otherwise x = 25 in a rectangle from 0 to 100 gives 0.25, a quarter of the way across `uv`.
  const Vector2 t((rect.width != 0.0f ? (point.x - rect.x) / rect.width : 0.0f),
                  (rect.height != 0.0f ? (point.y - rect.y) / rect.height : 0.0f));
  return uv.Position() + t * uv.Size();
}

UiVertex VertexAt(Vector2 point, const Rect& rect, const Rect& uv, Color32 color) {
  return UiVertex{Vector3(point, 0.0f), UvAt(point, rect, uv), color};
}

/// Angle in radians in [0, 2π).
float WrapAngle(float angle) {
  constexpr float TWO_PI = 2.0f * PI;
  // std::fmod keeps the sign of its argument, so -π/2 stays negative here and becomes 3π/2 on the
  // next line.
  angle = std::fmod(angle, TWO_PI);
  return angle < 0.0f ? angle + TWO_PI : angle;
}

}  // namespace

// Unlike the other setters this one does not compare, so each call causes a rebuild.
void Image::SetSprite(engine::Sprite sprite) {
  _sprite = std::move(sprite);
  SetVerticesDirty();
}

void Image::SetType(ImageType type) {
  if (type == _type) return;
  _type = type;
  SetVerticesDirty();
}

void Image::SetFillMethod(engine::FillMethod method) {
  if (method == _fillMethod) return;
  _fillMethod = method;
  SetVerticesDirty();
}

// Any integer is accepted: linear fills read only its lowest bit, and the radial fill reduces it
// modulo 4.
void Image::SetFillOrigin(int origin) {
  if (origin == _fillOrigin) return;
  _fillOrigin = origin;
  SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
  // NaN counts as empty; it would otherwise compare unequal to every stored amount and could reach
  // the vertices.
  const float clamped = std::isnan(amount) ? 0.0f : Clamp01(amount);
  if (clamped == _fillAmount) return;
  _fillAmount = clamped;
  // Other types do not draw with the amount. It is still stored, and switching to Filled through
  // SetType rebuilds with it.
  if (_type == ImageType::Filled) SetVerticesDirty();
}

void Image::SetFillClockwise(bool clockwise) {
  if (clockwise == _fillClockwise) return;
  _fillClockwise = clockwise;
  if (_type == ImageType::Filled) SetVerticesDirty();
}

Vector2 Image::PreferredSize() { return _sprite.PixelRect().Size(); }

void Image::SetNativeSize() {
  RectTransform* rectTransform = GetRectTransform();
  if (rectTransform == nullptr) return;
  const Vector2 size = PreferredSize();
  rectTransform->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
  rectTransform->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

void Image::OnPopulateMesh(UiMesh& out, const engine::Rect& rect, float pixelsPerUnit) {
  (void)pixelsPerUnit;
  out.SetState(_sprite.texture.get());
  switch (_type) {
    case ImageType::Simple:
      out.AddRect(rect, WHITE32, _sprite.UvRect());
      break;
    case ImageType::Sliced:
      AddSliced(out, rect, WHITE32);
      break;
    case ImageType::Filled:
      AddFilled(out, rect, WHITE32);
      break;
  }
}

void Image::AddSliced(UiMesh& out, const engine::Rect& rect, Color32 white) const {
  const Rect uv = _sprite.UvRect();
  const Rect pixels = _sprite.PixelRect();
  // Without pixels the border widths cannot be turned into texture fractions, as the divisions
  // below would be by zero.
  if (pixels.width <= 0.0f || pixels.height <= 0.0f) {
    out.AddRect(rect, white, uv);
    return;
  }
  // Borders in rectangle units (one sprite pixel each), shrunk evenly when they do not fit.
  Vector4 border = glm::max(_sprite.border, Vector4(0.0f));
  // The border holds left, bottom, right and top in x, y, z and w.
  const float sumX = border.x + border.z;
  const float sumY = border.y + border.w;
  // Borders of 30 and 30 in a width of 40 are scaled by 40 / 60 to 20 each, which leaves the
  // middle column empty.
  const float fitX = sumX > rect.width && sumX > 0.0f ? rect.width / sumX : 1.0f;
  const float fitY = sumY > rect.height && sumY > 0.0f ? rect.height / sumY : 1.0f;
  const std::array<float, 4> xs = {rect.XMin(), rect.XMin() + border.x * fitX,
                                   rect.XMax() - border.z * fitX, rect.XMax()};
  const std::array<float, 4> ys = {rect.YMin(), rect.YMin() + border.y * fitY,
                                   rect.YMax() - border.w * fitY, rect.YMax()};
  // The texture cuts use the unscaled border, so a shrunk corner still shows its whole artwork,
  // only smaller. A border of 16 in a sprite 64 pixels wide cuts at a quarter of `uv`.
  const std::array<float, 4> us = {uv.XMin(), uv.XMin() + border.x / pixels.width * uv.width,
                                   uv.XMax() - border.z / pixels.width * uv.width, uv.XMax()};
  const std::array<float, 4> vs = {uv.YMin(), uv.YMin() + border.y / pixels.height * uv.height,
                                   uv.YMax() - border.w / pixels.height * uv.height, uv.YMax()};
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t col = 0; col < 3; ++col) {
      // Columns and rows without extent, from a zero border or a middle squeezed out, add no
      // quads.
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      out.AddRect(Rect::MinMax(xs[col], ys[row], xs[col + 1], ys[row + 1]), white,
                  Rect::MinMax(us[col], vs[row], us[col + 1], vs[row + 1]));
    }
  }
}

void Image::AddFilled(UiMesh& out, const engine::Rect& rect, Color32 white) const {
  if (_fillAmount <= 0.0f) return;
  const Rect uv = _sprite.UvRect();
  switch (_fillMethod) {
    case engine::FillMethod::Horizontal: {
      const float w = rect.width * _fillAmount;
      // Even origins fill from the left and odd ones from the right. With a width of 200 and an
      // amount of 0.25, an odd origin draws the rightmost 50 units with the last quarter of the
      // texture.
      const bool fromRight = (_fillOrigin & 1) == 1;
      const Rect part = fromRight ? Rect{rect.XMax() - w, rect.y, w, rect.height}
                                  : Rect{rect.x, rect.y, w, rect.height};
      out.AddRect(part, white,
                  Rect::MinMax(UvAt(part.Position(), rect, uv).x, uv.YMin(),
                               UvAt(Vector2(part.XMax(), part.y), rect, uv).x, uv.YMax()));
      break;
    }
    case engine::FillMethod::Vertical: {
      const float h = rect.height * _fillAmount;
      const bool fromTop = (_fillOrigin & 1) == 1;
      const Rect part = fromTop ? Rect{rect.x, rect.YMax() - h, rect.width, h}
                                : Rect{rect.x, rect.y, rect.width, h};
      out.AddRect(part, white,
                  Rect::MinMax(uv.XMin(), UvAt(part.Position(), rect, uv).y, uv.XMax(),
                               UvAt(Vector2(part.x, part.YMax()), rect, uv).y));
      break;
    }
    case engine::FillMethod::Radial360:
      AddRadial(out, rect, white);
      break;
  }
}

void Image::AddRadial(UiMesh& out, const engine::Rect& rect, Color32 white) const {
  const Rect uv = _sprite.UvRect();
  const Vector2 centre = rect.Center();
  const Vector2 half = rect.Size() * 0.5f;
  if (half.x <= 0.0f || half.y <= 0.0f) return;

  // The fan starts at the middle of the origin edge and sweeps FillAmount of a turn.
  static constexpr std::array<float, 4> START = {-0.5f * PI, 0.0f, 0.5f * PI, PI};
  // The double remainder brings negative origins into range: -1 becomes 3. Origins 0 to 3 start at
  // the bottom, right, top and left.
  const float start = START[static_cast<std::size_t>(((_fillOrigin % 4) + 4) % 4)];
  const float sweep = _fillAmount * 2.0f * PI;
  const float turn = _fillClockwise ? -1.0f : 1.0f;  // clockwise on screen lowers the angle

  // Where the ray from the centre at `angle` leaves the rectangle.
  const auto boundary = [&](float angle) {
    const Vector2 d(std::cos(angle), std::sin(angle));
    // The side reached first limits the ray. A direction almost parallel to a pair of sides never
    // meets them, so it gets infinity: for half sizes 50 and 25, angle 0 gives 50 from tx.
    const float tx = std::abs(d.x) > 1e-7f ? half.x / std::abs(d.x) : INFINITY;
    const float ty = std::abs(d.y) > 1e-7f ? half.y / std::abs(d.y) : INFINITY;
    return centre + d * std::min(tx, ty);
  };

  // Corners passed by the sweep, in sweep order, between its two end points.
  const float cornerAngle = std::atan2(half.y, half.x);
  // The fan needs a vertex at each corner it passes, as a straight edge between two boundary
  // points would cut the corner off. For a square these are 45, 135, 225 and 315 degrees.
  const std::array<float, 4> corners = {cornerAngle, PI - cornerAngle, PI + cornerAngle,
                                        2.0f * PI - cornerAngle};
  std::array<float, 6> offsets{};  // distance along the sweep of each fan point
  std::size_t count = 0;
  offsets[count++] = 0.0f;
  for (float corner : corners) {
    // Starting at -90 degrees, the corner at 45 lies 135 degrees along a counter-clockwise sweep
    // and 225 along a clockwise one.
    const float offset = WrapAngle((corner - start) * turn);
    // Strict on both sides, because a corner that coincides with an end point would add a triangle
    // without area.
    if (offset > 0.0f && offset < sweep) {
      // Insertion sort; slot 0 keeps the start. The start, up to four corners and the end fit the
      // six slots.
      std::size_t at = count++;
      while (at > 1 && offsets[at - 1] > offset) {
        offsets[at] = offsets[at - 1];
        --at;
      }
      offsets[at] = offset;
    }
  }
  // Needs no sorting, since each corner kept lies before `sweep`.
  offsets[count++] = sweep;

  const UiVertex centreVertex = VertexAt(centre, rect, uv, white);
  Vector2 previous = boundary(start);
  for (std::size_t i = 1; i < count; ++i) {
    const Vector2 next = boundary(start + turn * offsets[i]);
    const UiVertex a = VertexAt(previous, rect, uv, white);
    const UiVertex b = VertexAt(next, rect, uv, white);
    // Counter-clockwise winding whichever way the fill turns.
    if (_fillClockwise) {
      out.AddTriangle(centreVertex, b, a);
    } else {
      out.AddTriangle(centreVertex, a, b);
    }
    previous = next;
  }
}

}  // namespace engine
