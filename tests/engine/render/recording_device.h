// A drawing device that draws nothing and records every call, so tests can check what the
// render system asks of a backend, in which order, without a GPU.
#pragma once

#include <fmt/format.h>

#include <span>
#include <string>
#include <vector>

#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"

namespace test {

// Turns drawing calls into short lines of text in journal and keeps the data behind mesh draws,
// line draws and scene constants for closer checks. An instanced call is counted in batches and
// then handed to the base class, whose version comes back through DrawMesh, so draws gets one
// entry per instance. Scene constants, the back buffer size and ReadPixels leave no line in
// journal. Tests can push lines of their own into journal to see where they fall among the device
// calls.
class RecordingDevice : public engine::GraphicsDevice {
 public:
  struct Draw {
    // Borrowed, like the material below: it tells which mesh was drawn and may be followed only
    // while that mesh is alive.
    const engine::Mesh* mesh;
    const engine::Material* material;
    engine::Matrix4x4 meshToWorld;
    // Copies taken at the draw: dynamic meshes are rebuilt for the next camera.
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Color32> colors;
    std::vector<engine::Vector3> normals;
  };

  void DrawUi(const engine::UiMesh& mesh, const engine::Matrix4x4&, bool depthTest) override {
    journal.push_back(fmt::format("ui {} {}", mesh.indices.size(), depthTest));
  }
  bool ReadPixels(int, int, int, int, engine::Texture2D&) override { return false; }
  void SetBackBufferSize(int width, int height) override {
    backBufferWidth = width;
    backBufferHeight = height;
  }
  bool SetRenderTarget(const engine::RenderTexture* target) override {
    journal.push_back(target == nullptr ? "target screen" : "target " + target->name);
    return true;
  }
  void SetViewport(int x, int y, int width, int height) override {
    journal.push_back(fmt::format("viewport {} {} {} {}", x, y, width, height));
  }
  void Clear(bool color, bool depth, engine::Color) override {
    // Both flags give "clear color depth", depth alone gives "clear depth". The colour value
    // itself is not recorded.
    journal.push_back(fmt::format("clear{}{}", color ? " color" : "", depth ? " depth" : ""));
  }
  void SetSceneConstants(const engine::SceneConstants& c) override { constants = c; }
  void DrawMesh(const engine::Mesh& mesh, const engine::Material& material,
                const engine::Matrix4x4& meshToWorld) override {
    journal.push_back("draw " + material.name);
    const auto v = mesh.Vertices();
    const auto c = mesh.Colors();
    const auto n = mesh.Normals();
    draws.push_back(Draw{&mesh,
                         &material,
                         meshToWorld,
                         {v.begin(), v.end()},
                         {c.begin(), c.end()},
                         {n.begin(), n.end()}});
  }

  void DrawLines(std::span<const engine::UiVertex> vertices, const engine::Matrix4x4& matrix,
                 bool depthTest) override {
    journal.push_back(fmt::format("lines {} {}", vertices.size() / 2, depthTest));
    lineMatrix = matrix;
    lines.assign(vertices.begin(), vertices.end());
  }

  void DrawMeshInstanced(const engine::Mesh& mesh, const engine::Material& material,
                         std::span<const engine::Matrix4x4> meshToWorld) override {
    batches.push_back(meshToWorld.size());
    GraphicsDevice::DrawMeshInstanced(mesh, material, meshToWorld);
  }

  // Empties the lists that grow from call to call. The last lines, lineMatrix, constants and back
  // buffer size stay as they were.
  void Reset() {
    journal.clear();
    draws.clear();
    batches.clear();
  }

  std::vector<std::string> journal;
  std::vector<Draw> draws;
  std::vector<engine::UiVertex> lines;  // of the last DrawLines
  engine::Matrix4x4 lineMatrix{1.0f};
  std::vector<std::size_t> batches;  // instances per DrawMeshInstanced call, in call order
  engine::SceneConstants constants;
  int backBufferWidth = 0;
  int backBufferHeight = 0;
};

}  // namespace test
