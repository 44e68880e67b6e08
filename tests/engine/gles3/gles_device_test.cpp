// The device itself: failures at creation, uploads only when assets change, and GPU copies
// that outlive or are outlived by their device.
#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh_filter.h"
#include "gl_scene.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GlesDevice;
using engine::GlesShaderSources;
using engine::Vector3;
using test::RED;

// Exercises the GLES device at its edges: creation that must fail with a useful message, uploads
// counted through its statistics, replacement of a device under a living scene, and reads outside
// the screen. The fixture supplies a current context, a device and a world; tests that disturb one
// of them put it back or replace it before teardown. Several tests end by asking glGetError, which
// keeps an error until it is read, so a mistake made earlier in the test still shows there.
class GlesDeviceTest : public test::GlScene {};

TEST_F(GlesDeviceTest, AShaderThatDoesNotBuildGivesItsInfoLog) {
  struct Case {
    const char* name;
    // A pointer to member, so a row can replace one source and leave the other stages at their
    // defaults.
    std::string GlesShaderSources::*source;
    const char* text;
    const char* message;
  };
  // The second row hides its error behind #ifndef LIT, so the lit variant compiles and the unlit
  // one is blamed. The last row compiles by itself but reads an input that the vertex stage does
  // not supply, which shows up at linking.
  const Case cases[] = {
      {"scene vertex", &GlesShaderSources::sceneVertex, "#version 300 es\nvoid main() { oops }\n",
       "lit scene vertex shader does not compile: "},
      {"scene fragment, unlit only", &GlesShaderSources::sceneFragment,
       "#version 300 es\nprecision mediump float;\nout vec4 o;\n"
       "void main() {\n#ifndef LIT\n  o = undefinedThing;\n#endif\n}\n",
       "unlit scene fragment shader does not compile: "},
      {"ui fragment", &GlesShaderSources::uiFragment, "#version 300 es\nvoid main() {",
       "user interface fragment shader does not compile: "},
      {"ui link", &GlesShaderSources::uiFragment,
       "#version 300 es\nprecision mediump float;\nin vec3 v_missing;\nout vec4 o;\n"
       "void main() { o = vec4(v_missing, 1.0); }\n",
       "user interface program does not link: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlesShaderSources sources = GlesShaderSources::Defaults();
    // Member access binds tighter than .*, so this reads c.source first and then assigns the
    // member it points to.
    sources.*c.source = c.text;
    std::string error;
    EXPECT_EQ(GlesDevice::Create(sources, &error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The info log follows the message.
    EXPECT_GT(error.size(), error.find(c.message) + std::string(c.message).size()) << error;
  }
  // The defaults build, and nothing was left bound or broken.
  std::string error;
  // The device made here is a temporary beside the fixture's own and dies with the statement, so
  // the error check below covers its destruction too.
  EXPECT_NE(GlesDevice::Create(GlesShaderSources::Defaults(), &error), nullptr) << error;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlesDeviceTest, CreatingWithoutACurrentContextFails) {
  // Taken while a context is still current; afterwards EGL would answer EGL_NO_DISPLAY and there
  // would be nothing to unbind with.
  EGLDisplay display = eglGetCurrentDisplay();
  ASSERT_NE(display, EGL_NO_DISPLAY);
  ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  std::string error;
  EXPECT_EQ(GlesDevice::Create(&error), nullptr);
  EXPECT_EQ(error, "[GlesDevice] no OpenGL ES context is current on this thread");
  // Teardown destroys the fixture's device, which needs its context current again.
  ASSERT_TRUE(context->MakeCurrent());
}

TEST_F(GlesDeviceTest, AssetsUploadOnlyWhenTheyChange) {
  AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLACK);
  auto mesh = std::make_shared<engine::Mesh>();
  // The corners run clockwise as seen from the camera at z = -5, the winding that counts as the
  // front; reversed, the square would be culled.
  const std::vector<Vector3> square{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  const std::vector<std::uint32_t> triangles{0, 1, 2, 0, 2, 3};
  mesh->SetVertices(square);
  mesh->SetTriangles(triangles);
  auto texture = std::make_shared<engine::Texture2D>(4, 4);
  // One colour throughout, so the mesh can do without texture coordinates.
  texture->Fill(RED);
  engine::GameObject* tile = World().CreateGameObject("tile");
  tile->AddComponent<engine::MeshFilter>()->SetMesh(mesh);
  auto* renderer = tile->AddComponent<engine::MeshRenderer>();
  renderer->Material()->SetShading(engine::ShadingMode::Unlit);
  renderer->Material()->SetMainTexture(texture);

  RunFrame();
  // Taken after the first frame, so the initial uploads are already in the baseline.
  const engine::GlesDeviceStats first = device->Stats();
  RunFrames(3);
  EXPECT_EQ(device->Stats().meshUploads, first.meshUploads);
  EXPECT_EQ(device->Stats().textureUploads, first.textureUploads);
  // One object and one camera make one draw call a frame, hence three more after three frames.
  EXPECT_EQ(device->Stats().drawCalls, first.drawCalls + 3);
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), RED));

  // Both assets change before the next frame, and Fill with Apply must still cost a single texture
  // upload.
  texture->Fill(Color32{0, 0, 255, 255});
  texture->Apply();
  const std::vector<Vector3> smaller{{-1, -1, 0}, {-1, 0, 0}, {0, 0, 0}, {0, -1, 0}};
  mesh->SetVertices(smaller);  // now only the lower left quarter of the old square
  RunFrame();
  EXPECT_EQ(device->Stats().meshUploads, first.meshUploads + 1);
  EXPECT_EQ(device->Stats().textureUploads, first.textureUploads + 1);
  engine::Camera* camera = engine::Camera::Main(World());
  // (-0.5, -0.5) is the middle of the quarter that remains, while (0.5, 0.5) lay inside the old
  // square: a stale vertex buffer would still paint it.
  EXPECT_TRUE(
      test::Near(Pixel(camera->WorldToScreenPoint({-0.5f, -0.5f, 0.0f})), Color32{0, 0, 255, 255}));
  EXPECT_TRUE(
      test::Near(Pixel(camera->WorldToScreenPoint({0.5f, 0.5f, 0.0f})), Color32{0, 0, 0, 255}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlesDeviceTest, GpuCopiesSurviveTheirDeviceAndAssetsDyingFirst) {
  AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLACK);
  AddShape(engine::PrimitiveType::Cube, Vector3(0.0f), Color::RED);
  engine::GameObject* ball = AddShape(engine::PrimitiveType::Sphere, Vector3(2, 0, 0), Color::RED);
  RunFrame();
  // An asset dying while its device lives hands its buffers back.
  World().DestroyImmediate(ball);
  RunFrame();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A new device in the same context remakes the copies of the shared cube.
  Render().SetDevice(nullptr);
  // The render system was detached just before, so it keeps no pointer to the device that dies
  // here. The cube's mesh lives on, with a copy made by the old device.
  device.reset();
  std::string error;
  device = GlesDevice::Create(&error);
  ASSERT_NE(device, nullptr) << error;
  Render().SetDevice(device.get());
  RunFrame();
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), RED));
  // Counted by the new device, which has to upload the cube's mesh itself.
  EXPECT_GE(device->Stats().meshUploads, 1u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlesDeviceTest, ReadsOnlyInsideTheBackBuffer) {
  engine::Texture2D out(2, 2);
  out.Fill(Color32{7, 7, 7, 7});
  // A successful read resizes its target, here from 2x2 to the whole 96x160 screen.
  EXPECT_TRUE(device->ReadPixels(0, 0, WIDTH, HEIGHT, out));
  EXPECT_EQ(out.Width(), WIDTH);
  engine::Texture2D untouched(2, 2);
  untouched.Fill(Color32{7, 7, 7, 7});
  // Starting at x = 1, a width of 96 ends at 97, one column past the edge. The empty rectangle
  // after it is refused as well, and a refused read leaves size and pixels as they were.
  EXPECT_FALSE(device->ReadPixels(1, 0, WIDTH, HEIGHT, untouched));
  EXPECT_FALSE(device->ReadPixels(0, 0, 0, 0, untouched));
  EXPECT_EQ(untouched.Width(), 2);
  EXPECT_EQ(untouched.GetPixel32(0, 0), (Color32{7, 7, 7, 7}));
}

}  // namespace
