// A fixture for drawing tests: a surfaceless EGL context whose framebuffer stands for the
// screen, a GlesDevice on it and a world whose render system draws with that device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/test_world.h"
#include "engine/gles3/egl_offscreen_context.h"
#include "engine/gles3/gles_device.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"

namespace test {

// Pure colours the drawing tests paint and read back.
inline constexpr engine::Color32 RED{255, 0, 0, 255};
inline constexpr engine::Color32 GREEN{0, 255, 0, 255};
inline constexpr engine::Color32 BLUE{0, 0, 255, 255};
inline constexpr engine::Color32 WHITE{255, 255, 255, 255};
inline constexpr engine::Color32 BLACK{0, 0, 0, 255};

class GlScene : public ::testing::Test {
 protected:
  static constexpr int WIDTH = 96;
  static constexpr int HEIGHT = 160;

  void SetUp() override {
    std::string error;
    context = engine::EglOffscreenContext::Create(WIDTH, HEIGHT, &error);
    ASSERT_NE(context, nullptr) << error;
    device = engine::GlesDevice::Create(&error);
    ASSERT_NE(device, nullptr) << error;
    world = std::make_unique<TestWorld>();
    (*world)->GetScreen().width = WIDTH;
    (*world)->GetScreen().height = HEIGHT;
    engine::RenderSystem::Of(**world).SetDevice(device.get());
  }

  void TearDown() override {
    // Objects first (their GPU copies go back to the device), then the device, then the context.
    world.reset();
    device.reset();
    context.reset();
  }

  engine::World& World() { return **world; }
  engine::RenderSystem& Render() { return engine::RenderSystem::Of(World()); }
  void RunFrame() { world->driver->RunFrame(); }
  void RunFrames(int count) { world->driver->RunFrames(count); }

  /// A camera at `position` looking along +z.
  engine::Camera* AddCamera(engine::Vector3 position, engine::Color background) {
    engine::GameObject* object = World().CreateGameObject("Camera");
    object->GetTransform()->SetPosition(position);
    engine::Camera* camera = object->AddComponent<engine::Camera>();
    camera->SetBackgroundColor(background);
    camera->SetIsMain(true);
    return camera;
  }

  /// A shape with its own material of `color`.
  engine::GameObject* AddShape(engine::PrimitiveType type, engine::Vector3 position,
                               engine::Color color,
                               engine::ShadingMode shading = engine::ShadingMode::Unlit,
                               engine::RenderMode mode = engine::RenderMode::Opaque) {
    engine::GameObject* object = engine::Primitives::CreateObject(World(), type);
    object->GetTransform()->SetPosition(position);
    object->GetComponent<engine::Renderer>()->SetSharedMaterial(
        std::make_shared<engine::Material>(color, shading, mode));
    return object;
  }

  /// The screen's pixel at (x, y) from the bottom left, as drawn by the last frame.
  engine::Color32 Pixel(int x, int y) {
    engine::Texture2D out(1, 1);
    EXPECT_TRUE(device->ReadPixels(x, y, 1, 1, out));
    return out.GetPixel32(0, 0);
  }
  engine::Color32 Pixel(engine::Vector3 screenPoint) {
    return Pixel(static_cast<int>(screenPoint.x), static_cast<int>(screenPoint.y));
  }

  std::unique_ptr<engine::EglOffscreenContext> context;
  std::unique_ptr<engine::GlesDevice> device;
  std::unique_ptr<TestWorld> world;
};

/// Channels within `tolerance` of each other (rasteriser rounding, blending).
inline ::testing::AssertionResult Near(engine::Color32 actual, engine::Color32 expected,
                                       int tolerance = 2) {
  const auto off = [tolerance](int a, int b) { return a - b > tolerance || b - a > tolerance; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
      off(actual.a, expected.a)) {
    return ::testing::AssertionFailure()
           << "(" << int{actual.r} << ", " << int{actual.g} << ", " << int{actual.b} << ", "
           << int{actual.a} << ") is not near (" << int{expected.r} << ", " << int{expected.g}
           << ", " << int{expected.b} << ", " << int{expected.a} << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test
