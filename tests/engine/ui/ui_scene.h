// A headless world with helpers that build user-interface trees for the UI tests.
#pragma once

#include <string>
#include <vector>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/render/graphics_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace test {

struct UiScene {
  explicit UiScene(int screenWidth = 1080, int screenHeight = 1920) {
    world->GetScreen().width = screenWidth;
    world->GetScreen().height = screenHeight;
  }

  /// A screen-space canvas at scale 1: canvas units are screen pixels.
  engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    engine::GameObject* object = world->CreateGameObject(name);
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    return canvas;
  }

  /// An object under `parent` whose rectangle is `rect` in the parent's rectangle, measured
  /// from the parent's bottom-left corner (anchors and pivot at the bottom-left).
  engine::RectTransform* MakeRect(const std::string& name, engine::Component* parent,
                                  engine::Rect rect) {
    engine::GameObject* object = world->CreateGameObject(name, parent->GetTransform());
    auto* rt = object->AddComponent<engine::RectTransform>();
    rt->SetAnchors(engine::VECTOR2_ZERO, engine::VECTOR2_ZERO);
    rt->SetPivot(engine::VECTOR2_ZERO);
    rt->SetSizeDelta(rect.Size());
    rt->SetAnchoredPosition(rect.Position());
    return rt;
  }

  /// MakeRect with a component of type T on the object.
  template <class T>
  T* Make(const std::string& name, engine::Component* parent, engine::Rect rect) {
    return MakeRect(name, parent, rect)->GetGameObject()->AddComponent<T>();
  }

  engine::UiSystem& Ui() { return engine::UiSystem::Of(*world); }
  engine::HeadlessDriver& Driver() { return *world.driver; }

  TestWorld world;
};

/// A drawing device that records every DrawUi call.
class RecordingDevice final : public engine::GraphicsDevice {
 public:
  struct Call {
    std::size_t indices;
    engine::Matrix4x4 matrix;
    bool depthTest;
    engine::Vector3 firstVertex;
  };
  void DrawUi(const engine::UiMesh& mesh, const engine::Matrix4x4& matrix,
              bool depthTest) override {
    calls.push_back({mesh.indices.size(), matrix, depthTest,
                     mesh.vertices.empty() ? engine::Vector3(0.0f)
                                           : mesh.vertices.front().position});
  }
  bool ReadPixels(int, int, int, int, engine::Texture2D&) override { return false; }
  bool SetRenderTarget(const engine::RenderTexture*) override { return true; }
  std::vector<Call> calls;
};

}  // namespace test
