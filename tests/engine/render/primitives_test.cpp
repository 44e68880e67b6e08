// The procedural shapes: sizes, normals, uvs and faces that point outwards; meshes made from
// level data and their validation.
#include "common/expect_near.h"
#include "engine/render/primitives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/render/mesh.h"

namespace {

using engine::Mesh;
using engine::PrimitiveType;
using engine::Vector3;

using test::ExpectNear;

// Checks mesh geometry in two ways. Each Shape row describes a built-in primitive and is run
// through both Primitive tests, which read the mesh's vertices, normals, uvs and triangles and
// test them against the row. The MeshData tests build meshes from lists given by hand, and expect
// bad lists to be refused with a logged reason and an inconsistent mesh to be undrawable.
struct Shape {
  PrimitiveType type;
  const char* name;
  Vector3 extents;
  // Flat shapes have one normal everywhere; the others are convex around the origin.
  bool flat;
  Vector3 flatNormal;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as Shape. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class Primitive : public ::testing::TestWithParam<Shape> {};

TEST_P(Primitive, HasTheUnitSizeAndIsDrawable) {
  const Shape& s = GetParam();
  const std::shared_ptr<Mesh> mesh = engine::Primitives::Get(s.type);
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->IsDrawable());
  EXPECT_EQ(mesh->Normals().size(), mesh->VertexCount());
  EXPECT_EQ(mesh->Uv().size(), mesh->VertexCount());
  ExpectNear(mesh->Bounds().center, Vector3(0.0f));
  // Extents are half sizes: the plane's 5 means 10 units across, and the cylinder's 1 in y means 2
  // units tall. Flat shapes have 0 along their normal.
  ExpectNear(mesh->Bounds().extents, s.extents);
  EXPECT_EQ(engine::Primitives::Get(s.type), mesh);  // shared, not rebuilt
  for (const engine::Vector2 uv : mesh->Uv()) {
    EXPECT_GE(uv.x, 0.0f);
    EXPECT_LE(uv.x, 1.0f);
    EXPECT_GE(uv.y, 0.0f);
    EXPECT_LE(uv.y, 1.0f);
  }
}

TEST_P(Primitive, NormalsAreUnitAndFacesTurnOutwardsClockwise) {
  const Shape& s = GetParam();
  const std::shared_ptr<Mesh> mesh = engine::Primitives::Get(s.type);
  const auto vertices = mesh->Vertices();
  const auto normals = mesh->Normals();
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    EXPECT_NEAR(engine::Magnitude(normals[i]), 1.0f, 1e-4f);
    if (s.flat) {
      ExpectNear(normals[i], s.flatNormal);
    } else {
      // Convex and centred: every normal points away from the middle.
      EXPECT_GT(engine::Dot(normals[i], vertices[i]), 0.0f) << "vertex " << i;
    }
  }
  // Clockwise seen from the front: the left-handed cross product of the edges points out.
  const auto triangles = mesh->Triangles();
  // Takes the indices three at a time, which relies on the list holding whole triangles.
  for (std::size_t t = 0; t < triangles.size(); t += 3) {
    const Vector3 a = vertices[triangles[t]];
    const Vector3 b = vertices[triangles[t + 1]];
    const Vector3 c = vertices[triangles[t + 2]];
    // For corners (0,0,0), (0,1,0), (1,1,0) the edges are (0,1,0) and (1,1,0), and their cross
    // product is (0,0,−1), so the face looks towards −z. Swapping two corners turns it round.
    const Vector3 face = engine::Cross(b - a, c - a);
    // A triangle with two equal corners, as can arise at the pole of a sphere, has a zero cross
    // product and is refused here.
    EXPECT_GT(engine::Magnitude(face), 0.0f) << "degenerate triangle " << t / 3;
    // The three corner normals are added up because on a curved shape they differ; the face has to
    // agree with their overall direction.
    EXPECT_GT(engine::Dot(face, normals[triangles[t]] + normals[triangles[t + 1]] +
                                    normals[triangles[t + 2]]),
              0.0f)
        << "triangle " << t / 3;
  }
}

// The last argument names each test after its shape, so names must be unique and hold only
// characters GoogleTest accepts. A new primitive needs only a row here.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Primitive,
    ::testing::Values(Shape{PrimitiveType::Cube, "Cube", {0.5f, 0.5f, 0.5f}, false, {}},
                      Shape{PrimitiveType::Sphere, "Sphere", {0.5f, 0.5f, 0.5f}, false, {}},
                      Shape{PrimitiveType::Cylinder, "Cylinder", {0.5f, 1.0f, 0.5f}, false, {}},
                      Shape{PrimitiveType::Capsule, "Capsule", {0.5f, 1.0f, 0.5f}, false, {}},
                      Shape{PrimitiveType::Cone, "Cone", {0.5f, 0.5f, 0.5f}, false, {}},
                      Shape{PrimitiveType::Plane, "Plane", {5.0f, 0.0f, 5.0f}, true, {0, 1, 0}},
                      Shape{PrimitiveType::Quad, "Quad", {0.5f, 0.5f, 0.0f}, true, {0, 0, -1}}),
    [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

// A grid of n cells a side has (n + 1)² vertices and n² × 6 indices: for 10 that is 11 × 11 = 121
// and 100 × 6 = 600.
TEST(Primitives, PlaneSubdivisionsSetTheGrid) {
  EXPECT_EQ(engine::Primitives::Plane(1)->VertexCount(), 4u);
  EXPECT_EQ(engine::Primitives::Plane(10)->VertexCount(), 121u);
  EXPECT_EQ(engine::Primitives::Plane(10)->Triangles().size(), 600u);
  // Compares pointers: 0 is raised to 1 and gives the very same shared mesh.
  EXPECT_EQ(engine::Primitives::Plane(0), engine::Primitives::Plane(1));  // clamped
  EXPECT_NE(engine::Primitives::Plane(2), engine::Primitives::Plane(3));
}

TEST(MeshData, GoodDataMakesAMeshWithCalculatedNormals) {
  const std::vector<Vector3> vertices{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  const std::vector<engine::Vector2> uv{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const std::vector<std::uint32_t> triangles{0, 1, 2, 0, 2, 3};
  // No normals are passed, so the mesh has to work them out from the order of the corners.
  const auto mesh = Mesh::FromData("Tile", vertices, uv, triangles);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name, "Tile");
  EXPECT_TRUE(mesh->IsDrawable());
  // Clockwise seen from −z: the face looks towards −z.
  for (const Vector3 n : mesh->Normals()) ExpectNear(n, {0, 0, -1});
  ExpectNear(mesh->Bounds().center, {0.5f, 0.5f, 0.0f});
}

// `message` is the part of the logged error that tells this fault from the others.
struct BadData {
  const char* name;
  std::vector<Vector3> vertices;
  std::vector<engine::Vector2> uv;
  std::vector<std::uint32_t> triangles;
  std::vector<Vector3> normals;
  const char* message;
};

TEST(MeshData, BadDataIsRejectedWithTheReason) {
  const std::vector<Vector3> three{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  // With three vertices the highest valid index is 2, so the 3 in the first row is just one too
  // far. The position in its message counts from 0 within the index list.
  const BadData cases[] = {
      {"index past the end", three, {}, {0, 1, 3}, {}, "index 3 at position 2"},
      {"partial triangle", three, {}, {0, 1, 2, 0}, {}, "not whole triangles"},
      {"uv count", three, {{0, 0}}, {0, 1, 2}, {}, "1 uvs for 3 vertices"},
      {"normal count", three, {}, {0, 1, 2}, {{0, 0, 1}}, "1 normals for 3 vertices"},
      {"nothing", {}, {}, {}, {}, "no triangles"},
  };
  for (const BadData& c : cases) {
    SCOPED_TRACE(c.name);
    // One capture per case, so an error logged for an earlier row cannot satisfy a later one.
    test::LogCapture log;
    EXPECT_EQ(Mesh::FromData("Level 7 floor", c.vertices, c.uv, c.triangles, c.normals), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error, "[Mesh] Level 7 floor: bad mesh data"), 1);
    EXPECT_TRUE(log.Contains(c.message));
  }
}

TEST(MeshData, EditsAreCheckedAndMoveTheVersionOn) {
  Mesh mesh;
  mesh.name = "edited";
  const std::vector<Vector3> vertices{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  // Vertices go in before triangles because SetTriangles checks its indices against the vertices
  // present at that moment.
  mesh.SetVertices(vertices);
  const std::uint64_t before = mesh.Version();
  {
    test::LogCapture log;
    const std::vector<std::uint32_t> bad{0, 1, 5};
    EXPECT_FALSE(mesh.SetTriangles(bad));
    EXPECT_EQ(log.Count(engine::LogType::Error, "[Mesh] edited"), 1);
  }
  // The refused list is dropped as a whole; its valid indices 0 and 1 are not kept.
  EXPECT_TRUE(mesh.Triangles().empty());
  EXPECT_FALSE(mesh.IsDrawable());
  const std::vector<std::uint32_t> good{0, 1, 2};
  EXPECT_TRUE(mesh.SetTriangles(good));
  EXPECT_TRUE(mesh.IsDrawable());
  // Only growth is required, not a particular step, so an edit may raise the version by more than
  // one.
  EXPECT_GT(mesh.Version(), before);

  // Shrinking the vertices under the triangles, or a colour list of the wrong length, keeps
  // the mesh from being drawn until it is consistent again.
  const std::vector<Vector3> two{{0, 0, 0}, {0, 1, 0}};
  // SetVertices does not drop the triangles: index 2 is now out of range, and putting three
  // vertices back is enough to make the mesh drawable again.
  mesh.SetVertices(two);
  EXPECT_FALSE(mesh.IsDrawable());
  mesh.SetVertices(vertices);
  EXPECT_TRUE(mesh.IsDrawable());
  const std::vector<engine::Color> colors{engine::Color::RED};
  // One colour for three vertices. The list is accepted, but it blocks drawing until its length
  // matches, whereas having no colours at all was fine.
  mesh.SetColors(colors);
  EXPECT_FALSE(mesh.IsDrawable());
  mesh.SetColors(std::vector<engine::Color>(3, engine::Color::RED));
  EXPECT_TRUE(mesh.IsDrawable());

  mesh.Clear();
  EXPECT_EQ(mesh.VertexCount(), 0u);
  EXPECT_FALSE(mesh.IsDrawable());
}

}  // namespace
