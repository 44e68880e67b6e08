// Materials are cached by colour so equal parts batch; meshes are faceted convex pieces, each
// triangle turned to face away from its piece's centre and given its own three vertices so
// the calculated normals are the face normals (the flat low-poly look).
#include "game/templates/model_kit.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace Tessellon::Common::ModelKit {
namespace {

using engine::Vector2;
using engine::Vector3;

enum class MaterialKind : std::uint8_t { Lit, Glow, Clear };

// Returns one shared material per colour, kind and strength, so changing the result changes every
// part that uses it. The key is coarser than the arguments: colours that round to the same four
// bytes share the material made for the first of them. Entries stay for the life of the program,
// and the map has no lock, so calls should come from one thread.
MaterialRef CachedMaterial(engine::Color color, MaterialKind kind, float strength) {
  using Key = std::tuple<std::uint32_t, MaterialKind, int>;
  static std::map<Key, MaterialRef> cache;
  const engine::Color32 c = engine::ToColor32(color);
  // One byte per channel with red on top: opaque red (255, 0, 0, 255) packs to 0xFF0000FF. Alpha
  // is included, so the same tint at two opacities gives two materials.
  const std::uint32_t packed = (static_cast<std::uint32_t>(c.r) << 24u) |
                               (static_cast<std::uint32_t>(c.g) << 16u) |
                               (static_cast<std::uint32_t>(c.b) << 8u) | c.a;
  // Strength is kept to two decimals as an integer, which avoids comparing floats: 1.501 and 1.504
  // both become 150 and share an entry.
  const Key key{packed, kind, static_cast<int>(std::lround(strength * 100.0f))};
  // operator[] inserts an empty pointer for a new key, so a null slot means first use and is
  // filled in place.
  MaterialRef& slot = cache[key];
  if (slot == nullptr) {
    slot = std::make_shared<engine::Material>(color);
    slot->name = engine::ColorToHex(color, true);
    if (kind == MaterialKind::Glow) {
      // Only the colour channels are scaled, and they may pass 1: (0.8, 0.4, 0) at strength 2
      // emits (1.6, 0.8, 0).
      slot->SetEmissionColor(engine::Color{color.r * strength, color.g * strength,
                                           color.b * strength, 1.0f});
    } else if (kind == MaterialKind::Clear) {
      // See-through parts show their far side too, hence double-sided along with transparent.
      slot->SetRenderMode(engine::RenderMode::Transparent);
      slot->SetDoubleSided(true);
    }
  }
  return slot;
}

// Collects convex pieces into one flat-shaded mesh.
class FacetBuilder {
 public:
  // Starts a convex piece: its triangles are turned to face away from `center`.
  void Piece(Vector3 center) { _center = center; }

  // Fixes the winding itself, so callers may list corners in either direction. The cross product
  // gives the facing, and the line from the piece's centre to the triangle's middle gives outward;
  // if they disagree, b and c swap. With centre 0, the corners (0,0,1), (0,1,1), (1,0,1) give
  // normal (0,0,-1) against outward z = 1, so they swap. The centre must lie inside the piece: on
  // the triangle's own plane the product is zero and nothing is corrected.
  void Triangle(Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 normal = engine::Cross(b - a, c - a);
    const Vector3 outward = (a + b + c) / 3.0f - _center;
    if (engine::Dot(normal, outward) < 0.0f) std::swap(b, c);
    for (const Vector3& p : {a, b, c}) {
      // The index is the position the vertex is about to take, so it is read before the push. No
      // vertex is ever reused, which is what keeps the edges hard.
      _triangles.push_back(static_cast<std::uint32_t>(_vertices.size()));
      _vertices.push_back(p);
      // A flat projection along z: x and y from -0.5..0.5 map to 0..1. Faces that look along x get
      // a constant u.
      _uv.emplace_back(p.x + 0.5f, p.y + 0.5f);
    }
  }
  // Corners in order around the quad.
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    // Split along the diagonal from a to c. Corners may run either way round, but must not cross
    // over, or the two halves would overlap.
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // A closed ring prism of `sides` between heights y0 and y1 with radius r, around (0, y, 0).
  void Prism(int sides, float radius, float y0, float y1, float phase = 0.0f) {
    // The middle of the axis lies inside the ring, so walls and both caps are all turned outward
    // from it.
    Piece(Vector3(0.0f, (y0 + y1) * 0.5f, 0.0f));
    std::vector<Vector2> ring;
    for (int i = 0; i < sides; ++i) {
      const float angle =
          (static_cast<float>(i) + phase) * 2.0f * engine::PI / static_cast<float>(sides);
      // Phase shifts the corners by a fraction of one side. At 0.5 with 8 sides they fall at 22.5,
      // 67.5 degrees and so on, which puts a flat wall, not an edge, towards +x.
      ring.emplace_back(std::cos(angle) * radius, std::sin(angle) * radius);
    }
    for (int i = 0; i < sides; ++i) {
      const Vector2 p = ring[static_cast<std::size_t>(i)];
      // The remainder joins the last corner back to the first and closes the ring.
      const Vector2 q = ring[static_cast<std::size_t>((i + 1) % sides)];
      Quad(Vector3(p.x, y0, p.y), Vector3(q.x, y0, q.y), Vector3(q.x, y1, q.y),
           Vector3(p.x, y1, p.y));
      // The caps are fans around the axis, one triangle per side at each end. With the wall's two
      // that makes four per side, so 8 sides give 32 triangles and 96 vertices.
      Triangle(Vector3(0.0f, y1, 0.0f), Vector3(p.x, y1, p.y), Vector3(q.x, y1, q.y));
      Triangle(Vector3(0.0f, y0, 0.0f), Vector3(q.x, y0, q.y), Vector3(p.x, y0, p.y));
    }
  }

  std::shared_ptr<engine::Mesh> Build(std::string name) const {
    return engine::Mesh::FromData(std::move(name), _vertices, _uv, _triangles);
  }

 private:
  // Must be set through Piece before a new piece's triangles are added; until then it is the
  // origin.
  Vector3 _center{0.0f};
  std::vector<Vector3> _vertices;
  std::vector<Vector2> _uv;
  std::vector<std::uint32_t> _triangles;
};

// The twelve corners and twenty faces of an icosahedron of circumradius 1.
const std::array<Vector3, 12>& IcosahedronCorners() {
  static const std::array<Vector3, 12> corners = [] {
    // The golden ratio, about 1.618. The corners are those of three crossed rectangles, 2 by 2t,
    // all at distance 1.902 from the origin before scaling: (-1, 1.618, 0) becomes (-0.526, 0.851,
    // 0).
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::array<Vector3, 12> c = {Vector3(-1, t, 0), Vector3(1, t, 0),  Vector3(-1, -t, 0),
                                 Vector3(1, -t, 0), Vector3(0, -1, t), Vector3(0, 1, t),
                                 Vector3(0, -1, -t), Vector3(0, 1, -t), Vector3(t, 0, -1),
                                 Vector3(t, 0, 1),   Vector3(-t, 0, -1), Vector3(-t, 0, 1)};
    for (Vector3& v : c) v = engine::Normalized(v);
    return c;
  }();
  return corners;
}

// Indices into IcosahedronCorners, so its order must not change without this table. The order
// within a face does not matter, since Triangle sets the winding.
constexpr std::array<std::array<int, 3>, 20> ICOSAHEDRON_FACES = {{
    {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
    {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
    {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1},
}};

std::shared_ptr<engine::Mesh> BuildRock(int variant) {
  // Seeded from the variant alone, so a given variant repeats its shape from run to run.
  engine::RandomGenerator random(static_cast<std::uint64_t>(0x5eed0 + variant));
  // A copy on purpose: the corners are moved below, and the source array is shared by all
  // variants.
  std::array<Vector3, 12> corners = IcosahedronCorners();
  for (Vector3& v : corners) {
    // Each corner slides along its own ray from the centre, then is flattened in height: one at
    // 0.851 with radius 0.5 ends at 0.851 * 0.5 * 0.8 = 0.34. The result may be dented, but the
    // centre still sees every face from inside, so the outward test in Triangle holds.
    v *= random.Range(0.38f, 0.52f);
    v.y *= 0.8f;
  }
  FacetBuilder builder;
  builder.Piece(Vector3(0.0f));
  for (const auto& face : ICOSAHEDRON_FACES) {
    builder.Triangle(corners[static_cast<std::size_t>(face[0])],
                     corners[static_cast<std::size_t>(face[1])],
                     corners[static_cast<std::size_t>(face[2])]);
  }
  return builder.Build("Rock" + std::to_string(variant));
}

// A cube with its edges and corners cut off by `bevel`, each corner nudged by up to `jitter`.
std::shared_ptr<engine::Mesh> BuildBlock(int variant, float bevel, float jitter) {
  engine::RandomGenerator random(static_cast<std::uint64_t>(0xb10c0 + variant));
  // Half-size before the nudge, so the block stays within the unit cube.
  const float H = 0.5f - jitter;
  // corner[sx][sy][sz][axis]: the corner's vertex on the face normal to `axis`.
  Vector3 corner[2][2][2][3];
  for (int ix = 0; ix < 2; ++ix) {
    for (int iy = 0; iy < 2; ++iy) {
      for (int iz = 0; iz < 2; ++iz) {
        const Vector3 sign(ix == 0 ? -1.0f : 1.0f, iy == 0 ? -1.0f : 1.0f, iz == 0 ? -1.0f : 1.0f);
        // One nudge serves all three vertices of a corner, so they move together and the
        // surrounding faces, bevels and corner triangle still meet without gaps.
        const Vector3 nudge(random.Range(-jitter, jitter), random.Range(-jitter, jitter),
                            random.Range(-jitter, jitter));
        // How far a face's corners are drawn in from its edges. With bevel 0.12 and jitter 0.03, H
        // is 0.47 and this is 0.35, so a bevel runs from (0.47, 0.35) to (0.35, 0.47) before the
        // nudge.
        const float in = H - bevel;
        corner[ix][iy][iz][0] = Vector3(sign.x * H, sign.y * in, sign.z * in) + nudge;
        corner[ix][iy][iz][1] = Vector3(sign.x * in, sign.y * H, sign.z * in) + nudge;
        corner[ix][iy][iz][2] = Vector3(sign.x * in, sign.y * in, sign.z * H) + nudge;
      }
    }
  }
  FacetBuilder builder;
  builder.Piece(Vector3(0.0f));
  // s picks the negative or positive side of an axis. The other two indices run 00, 10, 11, 01,
  // which walks round the face instead of crossing it.
  for (int s = 0; s < 2; ++s) {
    // The six faces, their corners in order around them.
    builder.Quad(corner[s][0][0][0], corner[s][1][0][0], corner[s][1][1][0], corner[s][0][1][0]);
    builder.Quad(corner[0][s][0][1], corner[1][s][0][1], corner[1][s][1][1], corner[0][s][1][1]);
    builder.Quad(corner[0][0][s][2], corner[1][0][s][2], corner[1][1][s][2], corner[0][1][s][2]);
    for (int t = 0; t < 2; ++t) {
      // The twelve bevels between two faces.
      builder.Quad(corner[s][t][0][0], corner[s][t][0][1], corner[s][t][1][1], corner[s][t][1][0]);
      // Each of the three quads fixes two signs and runs along the remaining axis: the one above
      // along z, this one along y, the next along x. With s and t that makes 2 * 2 * 3 = 12.
      builder.Quad(corner[s][0][t][0], corner[s][0][t][2], corner[s][1][t][2], corner[s][1][t][0]);
      builder.Quad(corner[0][s][t][1], corner[0][s][t][2], corner[1][s][t][2], corner[1][s][t][1]);
      // The eight corners.
      for (int u = 0; u < 2; ++u) {
        builder.Triangle(corner[s][t][u][0], corner[s][t][u][1], corner[s][t][u][2]);
      }
    }
  }
  // By now there are 6 faces and 12 bevels of two triangles each and 8 corners of one: 44
  // triangles, 132 vertices.
  return builder.Build("Block" + std::to_string(variant));
}

}  // namespace

// All four variants are built together on the first call. The returned reference points into a
// static array and stays valid.
const std::shared_ptr<engine::Mesh>& Block(int variant) {
  static const std::array<std::shared_ptr<engine::Mesh>, 4> meshes = {
      BuildBlock(0, 0.12f, 0.03f), BuildBlock(1, 0.14f, 0.04f), BuildBlock(2, 0.1f, 0.035f),
      BuildBlock(3, 0.13f, 0.045f)};
  // C++ remainders keep the sign, so 4 is added before the second one: -1 gives 3, and 6 gives 2.
  // Any integer is therefore a valid variant.
  const int index = ((variant % 4) + 4) % 4;
  return meshes[static_cast<std::size_t>(index)];
}

// The result is shared by every part of this colour. A material that is to be altered later should
// come from Own instead.
MaterialRef Lit(engine::Color color) { return CachedMaterial(color, MaterialKind::Lit, 0.0f); }

MaterialRef Glow(engine::Color color, float strength) {
  return CachedMaterial(color, MaterialKind::Glow, strength);
}

MaterialRef Clear(engine::Color color) { return CachedMaterial(color, MaterialKind::Clear, 0.0f); }

// Builds a new texture and material on every call, without the cache, so callers should keep the
// result. With tiles = 8 the texture repeats 4 times and each repeat shows 2 squares, giving 8
// across.
MaterialRef Checker(engine::Color a, engine::Color b, float tiles) {
  auto texture = std::make_shared<engine::Texture2D>(2, 2);
  texture->name = "Checker";
  // Point sampling keeps the squares sharp; smoothing a 2 by 2 texture would blur it into a
  // gradient.
  texture->filterMode = engine::FilterMode::Point;
  // The scale set below normally goes beyond one, and without repeating, the pattern would stop
  // after the first two squares.
  texture->wrapMode = engine::TextureWrapMode::Repeat;
  texture->SetPixel(0, 0, a);
  texture->SetPixel(1, 1, a);
  texture->SetPixel(1, 0, b);
  texture->SetPixel(0, 1, b);
  texture->Apply();
  // White, so the tint leaves the two square colours as they are.
  auto material = std::make_shared<engine::Material>(engine::Color::WHITE);
  material->name = "Checker";
  material->SetMainTexture(std::move(texture));
  // Two texels per repeat: half as many repeats as squares.
  material->SetMainTextureScale(engine::Vector2(tiles * 0.5f, tiles * 0.5f));
  return material;
}

// Never cached: each call gives a separate material that can be recoloured without touching other
// parts, at the cost of not being shared.
MaterialRef Own(engine::Color color, std::string name) {
  auto material = std::make_shared<engine::Material>(color);
  material->name = std::move(name);
  return material;
}

const std::shared_ptr<engine::Mesh>& Gem() {
  static const std::shared_ptr<engine::Mesh> mesh = [] {
    FacetBuilder builder;
    builder.Piece(Vector3(0.0f));
    const Vector3 top(0.0f, 0.5f, 0.0f);
    const Vector3 bottom(0.0f, -0.5f, 0.0f);
    const std::array<Vector3, 4> ring = {Vector3(0.5f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.5f),
                                         Vector3(-0.5f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -0.5f)};
    for (std::size_t i = 0; i < ring.size(); ++i) {
      // Four triangles up and four down make an octahedron. Both lists name the ring in the same
      // direction; Triangle reverses whichever half would face inward.
      builder.Triangle(top, ring[i], ring[(i + 1) % ring.size()]);
      builder.Triangle(bottom, ring[i], ring[(i + 1) % ring.size()]);
    }
    return builder.Build("Gem");
  }();
  return mesh;
}

// Builds its four variants on first use and wraps the number into 0..3 the way Block does.
const std::shared_ptr<engine::Mesh>& Rock(int variant) {
  static const std::array<std::shared_ptr<engine::Mesh>, 4> meshes = {BuildRock(0), BuildRock(1),
                                                                      BuildRock(2), BuildRock(3)};
  const int index = ((variant % 4) + 4) % 4;
  return meshes[static_cast<std::size_t>(index)];
}

const std::shared_ptr<engine::Mesh>& Wedge() {
  static const std::shared_ptr<engine::Mesh> mesh = [] {
    FacetBuilder builder;
    // The middle of the triangular outline: the mean of the heights -0.5, 0.5 and -0.5 is -1/6.
    builder.Piece(Vector3(0.0f, -1.0f / 6.0f, 0.0f));
    const std::array<Vector2, 3> tri = {Vector2(-0.5f, -0.5f), Vector2(0.0f, 0.5f),
                                        Vector2(0.5f, -0.5f)};
    // The outline's three edges are drawn out along z into walls, and the two triangles after the
    // loop close the ends. The ridge runs along z at height 0.5.
    for (std::size_t i = 0; i < tri.size(); ++i) {
      const Vector2 p = tri[i];
      const Vector2 q = tri[(i + 1) % tri.size()];
      builder.Quad(Vector3(p.x, p.y, -0.5f), Vector3(q.x, q.y, -0.5f), Vector3(q.x, q.y, 0.5f),
                   Vector3(p.x, p.y, 0.5f));
    }
    builder.Triangle(Vector3(tri[0].x, tri[0].y, -0.5f), Vector3(tri[1].x, tri[1].y, -0.5f),
                     Vector3(tri[2].x, tri[2].y, -0.5f));
    builder.Triangle(Vector3(tri[0].x, tri[0].y, 0.5f), Vector3(tri[1].x, tri[1].y, 0.5f),
                     Vector3(tri[2].x, tri[2].y, 0.5f));
    return builder.Build("Wedge");
  }();
  return mesh;
}

// Built on demand, one mesh per side count, with the count itself as index; that is why there are
// 17 slots for at most 16 sides. Out-of-range counts are clamped rather than refused: 1 gives 3
// sides, 20 gives 16.
const std::shared_ptr<engine::Mesh>& Prism(int sides) {
  static std::array<std::shared_ptr<engine::Mesh>, 17> meshes;
  const int clamped = engine::Clamp(sides, 3, 16);
  std::shared_ptr<engine::Mesh>& slot = meshes[static_cast<std::size_t>(clamped)];
  if (slot == nullptr) {
    FacetBuilder builder;
    builder.Prism(clamped, 0.5f, -0.5f, 0.5f, 0.5f);
    slot = builder.Build("Prism" + std::to_string(clamped));
  }
  return slot;
}

const std::shared_ptr<engine::Mesh>& Crown() {
  static const std::shared_ptr<engine::Mesh> mesh = [] {
    FacetBuilder builder;
    // The band, whose top at -0.05 is also the height at which the points begin.
    builder.Prism(8, 0.5f, -0.5f, -0.05f, 0.5f);
    constexpr int POINTS = 5;
    for (int i = 0; i < POINTS; ++i) {
      const float angle = static_cast<float>(i) * 2.0f * engine::PI / static_cast<float>(POINTS);
      // `out` is the unit direction from the axis and `side` is square to it along the rim;
      // together they place each point without further trigonometry.
      const Vector3 out(std::cos(angle), 0.0f, std::sin(angle));
      const Vector3 side(-out.z, 0.0f, out.x);
      const Vector3 base = out * 0.4f + Vector3(0.0f, -0.05f, 0.0f);
      // The apex is at radius 0.44 while the base is centred at 0.4, so the points lean slightly
      // outward.
      const Vector3 apex = out * 0.44f + Vector3(0.0f, 0.5f, 0.0f);
      const Vector3 left = base + side * 0.16f;
      const Vector3 right = base - side * 0.16f;
      const Vector3 inner = base - out * 0.14f;
      const Vector3 outer = base + out * 0.08f;
      // Each point is a convex piece of its own and needs its own centre. Judged from the band's
      // centre, its inner faces would be turned the wrong way. The lift of 0.1 moves the centre
      // off the base plane and into the body.
      builder.Piece((left + right + inner + outer) * 0.25f + Vector3(0.0f, 0.1f, 0.0f));
      builder.Triangle(apex, left, outer);
      builder.Triangle(apex, outer, right);
      builder.Triangle(apex, right, inner);
      builder.Triangle(apex, inner, left);
    }
    return builder.Build("Crown");
  }();
  return mesh;
}

engine::GameObject* Group(engine::Transform* parent, std::string_view name,
                          engine::Vector3 position, engine::Vector3 euler,
                          engine::Vector3 scale) {
  // The world is taken from the parent, so the parent must not be null. Position, turn and scale
  // are all relative to it, and children inherit the scale.
  engine::GameObject* object =
      parent->GetGameObject()->GetWorld().CreateGameObject(std::string(name), parent);
  engine::Transform* transform = object->GetTransform();
  transform->SetLocalPosition(position);
  transform->SetLocalEulerAngles(euler);
  transform->SetLocalScale(scale);
  return object;
}

engine::GameObject* Shape(engine::Transform* parent, std::string_view name,
                          engine::PrimitiveType type, engine::Vector3 position,
                          engine::Vector3 scale, const MaterialRef& material,
                          engine::Vector3 euler) {
  // Only looks up the primitive's mesh; the overload below does the rest, so both kinds of part
  // are set up alike.
  return Shape(parent, name, engine::Primitives::Get(type), position, scale, material, euler);
}

engine::GameObject* Shape(engine::Transform* parent, std::string_view name,
                          const std::shared_ptr<engine::Mesh>& mesh, engine::Vector3 position,
                          engine::Vector3 scale, const MaterialRef& material,
                          engine::Vector3 euler) {
  engine::GameObject* object = Group(parent, name, position, euler, scale);
  object->AddComponent<engine::MeshFilter>()->SetMesh(mesh);
  // Set as the shared material, so parts with the same cached colour really point at the same
  // object.
  object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  return object;
}

engine::MeshRenderer* RendererOf(engine::GameObject* part) {
  // Accepts null and passes it on, so it can wrap a Shape call directly.
  return part != nullptr ? part->GetComponent<engine::MeshRenderer>() : nullptr;
}

engine::Rigidbody* AddFrozenBody(engine::GameObject& object, float mass) {
  auto* body = object.AddComponent<engine::Rigidbody>();
  body->SetMass(mass);
  // With every axis frozen the body is present but physics does not move it until the constraints
  // are lifted.
  body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  return body;
}

engine::BoxCollider* AddBox(engine::GameObject& object, engine::Vector3 center,
                            engine::Vector3 size, bool enabled) {
  auto* box = object.AddComponent<engine::BoxCollider>();
  // Centre and size are in the object's local space: on a scaled unit shape, size one already
  // covers it.
  box->SetCenter(center);
  box->SetSize(size);
  box->SetEnabled(enabled);
  return box;
}

engine::ParticleBurst* AddBurst(engine::Transform* parent, std::string_view name,
                                engine::Vector3 position, int count,
                                const GameSettings::BurstSettings& tuning,
                                std::span<const engine::Color> colors) {
  engine::GameObject* object = Group(parent, name, position);
  auto* burst = object->AddComponent<engine::ParticleBurst>();
  burst->SetCount(count);
  burst->SetLifetime(tuning.lifetimeMin, tuning.lifetimeMax);
  burst->SetSpeed(tuning.speedMin, tuning.speedMax);
  burst->SetGravityModifier(tuning.gravity);
  burst->SetSize(tuning.startSize, tuning.endSize);
  burst->SetShape(tuning.shape);
  burst->SetConeAngle(tuning.coneAngle);
  burst->SetRadius(tuning.radius);
  // One colour is set as fixed, several are picked from at random, and an empty span leaves the
  // burst's own start colour unchanged.
  if (colors.size() == 1) {
    burst->SetStartColor(colors.front());
  } else if (!colors.empty()) {
    burst->SetRandomColors(colors);
  }
  return burst;
}

engine::RectTransform* Rect(engine::Transform* parent, std::string_view name,
                            engine::Vector2 anchor, engine::Vector2 position,
                            engine::Vector2 size) {
  engine::GameObject* object =
      parent->GetGameObject()->GetWorld().CreateGameObject(std::string(name), parent);
  auto* rect = object->AddComponent<engine::RectTransform>();
  // Both anchors at the same point make the size delta the real size. With anchor (0.5, 1),
  // position (0, -40) puts the centre 40 below the middle of the parent's top edge.
  rect->SetAnchors(anchor, anchor);
  rect->SetPivot(engine::Vector2(0.5f, 0.5f));
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

engine::RectTransform* FillRect(engine::Transform* parent, std::string_view name) {
  engine::GameObject* object =
      parent->GetGameObject()->GetWorld().CreateGameObject(std::string(name), parent);
  auto* rect = object->AddComponent<engine::RectTransform>();
  // Anchors on opposite corners with zero size delta make the rect match its parent and follow
  // when the parent is resized.
  rect->SetAnchors(engine::Vector2(0.0f, 0.0f), engine::Vector2(1.0f, 1.0f));
  rect->SetPivot(engine::Vector2(0.5f, 0.5f));
  rect->SetAnchoredPosition(engine::Vector2(0.0f, 0.0f));
  rect->SetSizeDelta(engine::Vector2(0.0f, 0.0f));
  return rect;
}

engine::Image* AddImage(engine::RectTransform& rect, engine::Color color, bool raycastTarget) {
  auto* image = rect.GetGameObject()->AddComponent<engine::Image>();
  image->SetColor(color);
  image->SetRaycastTarget(raycastTarget);
  return image;
}

engine::Label* AddLabel(engine::RectTransform& rect, std::string_view text, float fontSize,
                        engine::Color color, engine::TextAnchor alignment) {
  auto* label = rect.GetGameObject()->AddComponent<engine::Label>();
  label->SetText(text);
  label->SetFontSize(fontSize);
  label->SetColor(color);
  label->SetAlignment(alignment);
  // Text does not take pointer hits, so a control beneath it still receives them. With wrapping
  // off too, a long text runs on in one line past the rect.
  label->SetRaycastTarget(false);
  label->SetWordWrap(false);
  return label;
}

}  // namespace Tessellon::Common::ModelKit
