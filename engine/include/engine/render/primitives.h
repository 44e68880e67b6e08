// Procedural meshes of the basic shapes, each unit-sized and centred on the origin, with
// normals and uvs. Built once and shared: treat them as read-only (edit a copy instead).
#pragma once

#include <memory>
#include <string>

#include "engine/render/mesh.h"

namespace engine {

class GameObject;
class World;

enum class PrimitiveType { Cube, Sphere, Cylinder, Capsule, Cone, Plane, Quad };

class Primitives {
 public:
  /// 1 × 1 × 1, 24 vertices (hard edges, one uv square per face).
  [[nodiscard]] static const std::shared_ptr<Mesh>& Cube();
  /// Diameter 1.
  [[nodiscard]] static const std::shared_ptr<Mesh>& Sphere();
  /// Diameter 1, height 2 (y from −1 to 1), with flat caps.
  [[nodiscard]] static const std::shared_ptr<Mesh>& Cylinder();
  /// Diameter 1, height 2 including the round ends.
  [[nodiscard]] static const std::shared_ptr<Mesh>& Capsule();
  /// Base diameter 1 at y = −0.5, apex at y = 0.5.
  [[nodiscard]] static const std::shared_ptr<Mesh>& Cone();
  /// 10 × 10 units in the xz plane facing up (+y), split into `subdivisions` × `subdivisions`
  /// quads (clamped to 1..100).
  [[nodiscard]] static std::shared_ptr<Mesh> Plane(int subdivisions = 10);
  /// 1 × 1 in the xy plane facing −z, so a camera looking along +z sees its front.
  [[nodiscard]] static const std::shared_ptr<Mesh>& Quad();

  /// The shared mesh of `type` (Plane with 10 subdivisions).
  [[nodiscard]] static std::shared_ptr<Mesh> Get(PrimitiveType type);
  /// A new object with a MeshFilter holding the shape and a MeshRenderer with the default
  /// material. `name` empty: the shape's name.
  static GameObject* CreateObject(World& world, PrimitiveType type, std::string name = {});
};

}  // namespace engine
