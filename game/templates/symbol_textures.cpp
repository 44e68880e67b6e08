// Shapes as signed distances (negative inside, in pixels), painted layer over layer with one
// pixel of soft edge. Textures are shared while anyone holds them: every boss panel of a scene
// draws from the same two badges.
#include "game/templates/symbol_textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace Tessellon::Common::SymbolTextures {
namespace {

using engine::Vector2;

// The square of the distance from `p` to the segment. The nearest of several segments is the
// root of the least square: the root is monotonic and correctly rounded, so that is exactly the
// least of their distances, for one root instead of one per segment.
float SegmentDistanceSquared(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 ab = b - a;
  const float t = engine::Clamp01(engine::Dot(p - a, ab) / engine::Dot(ab, ab));
  const Vector2 off = p - (a + ab * t);
  return glm::dot(off, off);  // glm::length is the root of this
}

// Signed distance to a closed polygon (even-odd inside).
float PolygonDistance(Vector2 p, std::span<const Vector2> points) {
  float best = std::numeric_limits<float>::infinity();
  bool inside = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const Vector2 a = points[i];
    const Vector2 b = points[j];
    best = std::min(best, SegmentDistanceSquared(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  const float distance = std::min(1e30f, std::sqrt(best));
  return inside ? -distance : distance;
}

// A pixel is taken to be wholly outside or inside a shape without evaluating its distance only
// where that distance is this much clear of the soft edge, well above the distances' rounding.
constexpr float SKIP_MARGIN = 1.0f / 64.0f;

// `colour` over what the pixel holds, by the shape's coverage. Every shape here is a distance in
// pixels, which changes by at most one from one pixel to the next: from a pixel far from the
// edge, the next ones that cannot reach it are left as they are (outside) or covered wholly
// (inside) without evaluating the distance again.
template <typename Distance>
void Paint(engine::Texture2D& texture, const Distance& distance, engine::Color colour) {
  const int size = texture.Width();
  const auto blend = [&texture, colour](int x, int y, float coverage) {
    const engine::Color below = texture.GetPixel(x, y);
    const float a = colour.a * coverage;
    const float out = a + below.a * (1.0f - a);
    engine::Color mixed = colour;
    if (out > 0.0f) {
      const auto mix = [&](float top, float under) {
        return (top * a + under * below.a * (1.0f - a)) / out;
      };
      mixed = engine::Color{mix(colour.r, below.r), mix(colour.g, below.g), mix(colour.b, below.b),
                            out};
    }
    texture.SetPixel(x, y, mixed);
  };
  const engine::Color32 opaque = engine::ToColor32(colour);
  for (int y = 0; y < texture.Height(); ++y) {
    for (int x = 0; x < size;) {
      const float d = distance(Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
      const float coverage = engine::Clamp01(0.5f - d);
      // How many more pixels along the row stay on this side of the edge, out of its reach.
      const float clear = std::abs(d) - 0.5f - SKIP_MARGIN;
      const int run = clear >= 1.0f ? static_cast<int>(std::min(clear, static_cast<float>(size))) : 0;
      if (coverage <= 0.0f) {
        x += 1 + run;
        continue;
      }
      blend(x, y, coverage);
      ++x;
      // Inside by more than the run: each of those pixels is covered wholly, and by an opaque
      // colour is simply that colour.
      if (d < 0.0f) {
        const int last = std::min(size, x + run);
        if (colour.a == 1.0f) {
          for (; x < last; ++x) texture.SetPixel(x, y, opaque);
        } else {
          for (; x < last; ++x) blend(x, y, 1.0f);
        }
      }
    }
  }
}

// Transparent pixels take the colour of the picture's edge, so bilinear filtering at the edge
// blends towards that colour instead of towards black.
std::shared_ptr<engine::Texture2D> Blank(int width, int height, engine::Color edge) {
  auto texture = std::make_shared<engine::Texture2D>(width, height);
  texture->Fill(engine::ToColor32(engine::Color{edge.r, edge.g, edge.b, 0.0f}));
  return texture;
}

struct Entry {
  std::string key;
  std::weak_ptr<engine::Texture2D> texture;
};

// The texture made for `key`, made by `make` when no holder keeps the last one alive.
std::shared_ptr<engine::Texture2D> Shared(const std::string& key,
                                          const std::function<std::shared_ptr<engine::Texture2D>()>& make) {
  static std::vector<Entry> cache;
  std::erase_if(cache, [](const Entry& e) { return e.texture.expired(); });
  for (const Entry& e : cache) {
    if (e.key == key) return e.texture.lock();
  }
  std::shared_ptr<engine::Texture2D> made = make();
  made->name = key;
  made->Apply();
  cache.push_back({key, made});
  return made;
}

std::string Key(std::string_view name, int size, engine::Color a, engine::Color b) {
  return fmt::format("{}{}_{}_{}", name, size, engine::ColorToHex(a, true), engine::ColorToHex(b, true));
}

std::shared_ptr<engine::Texture2D> Badge(int size, engine::Color badge, engine::Color mark,
                                         std::span<const std::pair<Vector2, Vector2>> strokes) {
  const float s = static_cast<float>(size);
  auto texture = Blank(size, size, mark);
  const Vector2 centre(s * 0.5f);
  Paint(*texture, [&](Vector2 p) { return glm::length(p - centre) - s * 0.48f; }, mark);
  Paint(*texture, [&](Vector2 p) { return glm::length(p - centre) - s * 0.41f; }, badge);
  const float halfWidth = s * 0.065f;
  Paint(*texture, [&](Vector2 p) {
    float nearest = std::numeric_limits<float>::infinity();
    for (const auto& [a, b] : strokes) {
      nearest = std::min(nearest, SegmentDistanceSquared(p, a * s, b * s));
    }
    return std::min(1e30f, std::sqrt(nearest)) - halfWidth;
  }, mark);
  return texture;
}

}  // namespace

std::shared_ptr<engine::Texture2D> CheckBadge(int size, engine::Color badge, engine::Color mark) {
  return Shared(Key("CheckBadge", size, badge, mark), [&] {
    const std::array<std::pair<Vector2, Vector2>, 2> strokes = {
        std::pair{Vector2(0.27f, 0.52f), Vector2(0.43f, 0.34f)},
        std::pair{Vector2(0.43f, 0.34f), Vector2(0.74f, 0.68f)}};
    return Badge(size, badge, mark, strokes);
  });
}

std::shared_ptr<engine::Texture2D> CrossBadge(int size, engine::Color badge, engine::Color mark) {
  return Shared(Key("CrossBadge", size, badge, mark), [&] {
    const std::array<std::pair<Vector2, Vector2>, 2> strokes = {
        std::pair{Vector2(0.32f, 0.32f), Vector2(0.68f, 0.68f)},
        std::pair{Vector2(0.32f, 0.68f), Vector2(0.68f, 0.32f)}};
    return Badge(size, badge, mark, strokes);
  });
}

std::shared_ptr<engine::Texture2D> Star(int size, engine::Color fill, engine::Color outline) {
  return Shared(Key("Star", size, fill, outline), [&] {
    const float s = static_cast<float>(size);
    std::array<Vector2, 10> points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const float angle = engine::PI * 0.5f + static_cast<float>(i) * engine::PI / 5.0f;
      const float radius = (i % 2 == 0 ? 0.47f : 0.2f) * s;
      points[i] = Vector2(s * 0.5f + radius * std::cos(angle), s * 0.48f + radius * std::sin(angle));
    }
    auto texture = Blank(size, size, outline);
    const float ring = std::max(1.5f, s * 0.035f);
    Paint(*texture, [&](Vector2 p) { return PolygonDistance(p, points) - ring; }, outline);
    Paint(*texture, [&](Vector2 p) { return PolygonDistance(p, points); }, fill);
    return texture;
  });
}

std::shared_ptr<engine::Texture2D> ArrowHead(int size, engine::Color fill, engine::Color outline) {
  return Shared(Key("ArrowHead", size, fill, outline), [&] {
    const float s = static_cast<float>(size);
    const float ring = std::max(1.5f, s * 0.06f);
    const std::array<Vector2, 3> points = {Vector2(ring, ring), Vector2(s - ring, s * 0.5f),
                                           Vector2(ring, s - ring)};
    auto texture = Blank(size, size, outline);
    Paint(*texture, [&](Vector2 p) { return PolygonDistance(p, points); }, outline);
    Paint(*texture, [&](Vector2 p) { return PolygonDistance(p, points) + ring; }, fill);
    return texture;
  });
}

std::shared_ptr<engine::Texture2D> ArrowShaft(int size, engine::Color fill, engine::Color outline) {
  return Shared(Key("ArrowShaft", size, fill, outline), [&] {
    const float s = static_cast<float>(size);
    const float ring = std::max(1.5f, s * 0.12f);
    auto texture = Blank(4, size, outline);
    Paint(*texture, [&](Vector2 p) { return std::abs(p.y - s * 0.5f) - s * 0.5f + 0.5f; }, outline);
    Paint(*texture, [&](Vector2 p) { return std::abs(p.y - s * 0.5f) - s * 0.5f + ring; }, fill);
    return texture;
  });
}

engine::Sprite SpriteOf(std::shared_ptr<engine::Texture2D> texture) {
  engine::Sprite sprite;
  sprite.texture = std::move(texture);
  return sprite;
}

}  // namespace Tessellon::Common::SymbolTextures
