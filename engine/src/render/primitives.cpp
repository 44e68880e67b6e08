// The procedural shapes. Each is built as vertex rings or grids; the winding of every triangle
// is then set from the vertex normals, so all faces are clockwise seen from outside.
#include "engine/render/primitives.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/game_object.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/world.h"

namespace engine {
namespace {

constexpr int kSegments = 24;  // around the y axis
constexpr int kRings = 16;     // pole to pole

struct Builder {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<std::uint32_t> triangles;

  std::uint32_t Add(Vector3 position, Vector3 normal, Vector2 texcoord) {
    positions.push_back(position);
    normals.push_back(normal);
    uv.push_back(texcoord);
    return static_cast<std::uint32_t>(positions.size() - 1);
  }
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    triangles.insert(triangles.end(), {a, b, c});
  }
  // Corners in order around the quad.
  void QuadCorners(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // A grid of (cells + 1)² vertices over a face centred at `center`, spanning `u` and `v` (full
  // edge vectors), facing `normal`; uvs run 0..1 along u and v.
  void Grid(Vector3 center, Vector3 u, Vector3 v, Vector3 normal, int cells) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (int j = 0; j <= cells; ++j) {
      const float tv = static_cast<float>(j) / static_cast<float>(cells);
      for (int i = 0; i <= cells; ++i) {
        const float tu = static_cast<float>(i) / static_cast<float>(cells);
        Add(center + u * (tu - 0.5f) + v * (tv - 0.5f), normal, Vector2(tu, tv));
      }
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(cells); ++j) {
      for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cells); ++i) {
        const std::uint32_t a = base + j * row + i;
        QuadCorners(a, a + 1, a + row + 1, a + row);
      }
    }
  }

  // Rings of `kSegments + 1` vertices (the seam is doubled for the uvs), joined in order.
  // `ring(k, s)` gives ring k's position and normal at segment s.
  template <class RingFn>
  void Rings(int ringCount, RingFn ring, float vTop, float vBottom) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    const auto perRing = static_cast<std::uint32_t>(kSegments + 1);
    for (int k = 0; k < ringCount; ++k) {
      for (int s = 0; s <= kSegments; ++s) {
        const auto [position, normal, v] = ring(k, s);
        const float u = static_cast<float>(s) / static_cast<float>(kSegments);
        Add(position, normal, Vector2(u, vTop + (vBottom - vTop) * v));
      }
    }
    for (std::uint32_t k = 0; k + 1 < static_cast<std::uint32_t>(ringCount); ++k) {
      for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(kSegments); ++s) {
        const std::uint32_t a = base + k * perRing + s;
        const std::uint32_t b = a + 1;
        const std::uint32_t c = a + perRing + 1;
        const std::uint32_t d = a + perRing;
        // Skip the triangles that collapse at a pole.
        if (positions[a] != positions[b]) Triangle(a, b, c);
        if (positions[c] != positions[d]) Triangle(a, c, d);
      }
    }
  }

  // A flat disc at height y facing `up` (+1) or down (−1).
  void Cap(float y, float radius, float facing) {
    const Vector3 normal(0.0f, facing, 0.0f);
    const std::uint32_t center = Add(Vector3(0.0f, y, 0.0f), normal, Vector2(0.5f, 0.5f));
    const auto first = static_cast<std::uint32_t>(positions.size());
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2.0f * PI * static_cast<float>(s) / static_cast<float>(kSegments);
      const float c = std::cos(a);
      const float n = std::sin(a);
      Add(Vector3(c * radius, y, n * radius), normal, Vector2(0.5f + c * 0.5f, 0.5f + n * 0.5f));
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(kSegments); ++s) {
      Triangle(center, first + s, first + s + 1);
    }
  }

  std::shared_ptr<Mesh> Finish(std::string name) {
    // Clockwise seen from the side the normals point to.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
      const Vector3& a = positions[triangles[i]];
      const Vector3& b = positions[triangles[i + 1]];
      const Vector3& c = positions[triangles[i + 2]];
      const Vector3 outward =
          normals[triangles[i]] + normals[triangles[i + 1]] + normals[triangles[i + 2]];
      if (Dot(Cross(b - a, c - a), outward) < 0.0f) std::swap(triangles[i + 1], triangles[i + 2]);
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUv(uv);
    mesh->SetTriangles(triangles);
    return mesh;
  }
};

struct RingPoint {
  Vector3 position;
  Vector3 normal;
  float v;  // 0 at the first ring, 1 at the last
};

// Latitude k of kRings from the top pole as (sin, cos) of its polar angle, exact at the poles
// so that pole vertices coincide.
Vector2 Latitude(int k) {
  if (k <= 0) return Vector2(0.0f, 1.0f);
  if (k >= kRings) return Vector2(0.0f, -1.0f);
  const float theta = PI * static_cast<float>(k) / static_cast<float>(kRings);
  return Vector2(std::sin(theta), std::cos(theta));
}

Vector3 Around(int segment, float radius, float y) {
  const float a = 2.0f * PI * static_cast<float>(segment) / static_cast<float>(kSegments);
  return Vector3(std::cos(a) * radius, y, std::sin(a) * radius);
}

std::shared_ptr<Mesh> MakeCube() {
  Builder b;
  // Each face: normal, then the face's right and up as seen from outside.
  const Vector3 faces[6][3] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const auto& face : faces) b.Grid(face[0] * 0.5f, face[1], face[2], face[0], 1);
  return b.Finish("Cube");
}

std::shared_ptr<Mesh> MakeSphere() {
  Builder b;
  b.Rings(
      kRings + 1,
      [](int k, int s) {
        const Vector2 latitude = Latitude(k);
        const Vector3 n = Around(s, latitude.x, latitude.y);
        return RingPoint{n * 0.5f, n, static_cast<float>(k) / static_cast<float>(kRings)};
      },
      1.0f, 0.0f);
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MakeCylinder() {
  Builder b;
  b.Rings(
      2,
      [](int k, int s) {
        const float y = k == 0 ? 1.0f : -1.0f;
        return RingPoint{Around(s, 0.5f, y), Around(s, 1.0f, 0.0f), static_cast<float>(k)};
      },
      1.0f, 0.0f);
  b.Cap(1.0f, 0.5f, 1.0f);
  b.Cap(-1.0f, 0.5f, -1.0f);
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> MakeCapsule() {
  Builder b;
  // Rings 0..kRings/2 make the top half sphere raised by 0.5, the rest the bottom half
  // lowered by 0.5; the two equator rings bound the straight middle.
  constexpr int half = kRings / 2;
  b.Rings(
      kRings + 2,
      [](int k, int s) {
        const bool top = k <= half;
        const Vector2 latitude = Latitude(top ? k : k - 1);
        const Vector3 n = Around(s, latitude.x, latitude.y);
        const Vector3 p = n * 0.5f + Vector3(0.0f, top ? 0.5f : -0.5f, 0.0f);
        return RingPoint{p, n, (1.0f - p.y) * 0.5f};
      },
      1.0f, 0.0f);
  return b.Finish("Capsule");
}

std::shared_ptr<Mesh> MakeCone() {
  Builder b;
  // Side normals lean up by the slope: radius 0.5 over height 1.
  const float slope = 0.5f;
  b.Rings(
      2,
      [slope](int k, int s) {
        const Vector3 radial = Around(s, 1.0f, 0.0f);
        const Vector3 n = Normalized(Vector3(radial.x, slope, radial.z));
        // The apex ring repeats the tip once per segment, each with its own side normal.
        const Vector3 p = k == 0 ? Vector3(0.0f, 0.5f, 0.0f) : Around(s, 0.5f, -0.5f);
        return RingPoint{p, n, static_cast<float>(k)};
      },
      1.0f, 0.0f);
  b.Cap(-0.5f, 0.5f, -1.0f);
  return b.Finish("Cone");
}

std::shared_ptr<Mesh> MakePlane(int subdivisions) {
  Builder b;
  b.Grid(Vector3(0.0f), Vector3(10.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 10.0f),
         Vector3(0.0f, 1.0f, 0.0f), subdivisions);
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> MakeQuad() {
  Builder b;
  b.Grid(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
         Vector3(0.0f, 0.0f, -1.0f), 1);
  return b.Finish("Quad");
}

}  // namespace

const std::shared_ptr<Mesh>& Primitives::Cube() {
  static const std::shared_ptr<Mesh> mesh = MakeCube();
  return mesh;
}

const std::shared_ptr<Mesh>& Primitives::Sphere() {
  static const std::shared_ptr<Mesh> mesh = MakeSphere();
  return mesh;
}

const std::shared_ptr<Mesh>& Primitives::Cylinder() {
  static const std::shared_ptr<Mesh> mesh = MakeCylinder();
  return mesh;
}

const std::shared_ptr<Mesh>& Primitives::Capsule() {
  static const std::shared_ptr<Mesh> mesh = MakeCapsule();
  return mesh;
}

const std::shared_ptr<Mesh>& Primitives::Cone() {
  static const std::shared_ptr<Mesh> mesh = MakeCone();
  return mesh;
}

const std::shared_ptr<Mesh>& Primitives::Quad() {
  static const std::shared_ptr<Mesh> mesh = MakeQuad();
  return mesh;
}

std::shared_ptr<Mesh> Primitives::Plane(int subdivisions) {
  static std::mutex mutex;
  static std::map<int, std::shared_ptr<Mesh>> cache;
  const int cells = std::clamp(subdivisions, 1, 100);
  const std::lock_guard lock(mutex);
  std::shared_ptr<Mesh>& slot = cache[cells];
  if (!slot) slot = MakePlane(cells);
  return slot;
}

std::shared_ptr<Mesh> Primitives::Get(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube:
      return Cube();
    case PrimitiveType::Sphere:
      return Sphere();
    case PrimitiveType::Cylinder:
      return Cylinder();
    case PrimitiveType::Capsule:
      return Capsule();
    case PrimitiveType::Cone:
      return Cone();
    case PrimitiveType::Plane:
      return Plane();
    case PrimitiveType::Quad:
      return Quad();
  }
  return Cube();
}

GameObject* Primitives::CreateObject(World& world, PrimitiveType type, std::string name) {
  std::shared_ptr<Mesh> mesh = Get(type);
  GameObject* object = world.CreateGameObject(name.empty() ? mesh->name : std::move(name));
  object->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
  object->AddComponent<MeshRenderer>();
  return object;
}

}  // namespace engine
