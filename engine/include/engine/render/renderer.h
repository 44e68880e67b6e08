// The base of everything a camera draws: the materials of one object, its world bounds for
// culling and whether a camera saw it. Disabling the renderer (or hiding its object) hides it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/behaviour.h"
#include "engine/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/visual_changes.h"

namespace engine {

class Camera;
class RenderSystem;

class Renderer : public Behaviour {
 public:
  ~Renderer() override;

  /// The first material slot as assigned, or this renderer's own copy once Material() made
  /// one; nullptr when none is set (the renderer then draws with its default).
  [[nodiscard]] const std::shared_ptr<engine::Material>& SharedMaterial() const;
  /// Puts `material` in the first slot (creating it) and drops any own copy made for it.
  void SetSharedMaterial(std::shared_ptr<engine::Material> material);
  /// This renderer's own copy of the first material, cloned from the shared one (or from the
  /// default) on first access, so changing it never changes another object.
  [[nodiscard]] const std::shared_ptr<engine::Material>& Material();

  /// Every slot; each slot draws the whole geometry once, in order.
  [[nodiscard]] std::span<const std::shared_ptr<engine::Material>> SharedMaterials() const {
    return _materials;
  }
  void SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> materials);
  /// Every slot as this renderer's own copy (copies made where needed).
  [[nodiscard]] std::span<const std::shared_ptr<engine::Material>> Materials();

  /// Sets the colour of this renderer's own material copy.
  void SetColor(engine::Color color) { Material()->SetColor(color); }

  /// The world-space box around what is drawn (at the object's position when nothing is).
  [[nodiscard]] engine::Bounds Bounds() const;
  /// True when a camera drew (or, for BuildDrawLists, would draw) it in the last drawing pass.
  [[nodiscard]] bool IsVisible() const;

  /// Transparent renderers with a higher order draw later (over lower ones), whatever their
  /// distance.
  [[nodiscard]] int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { SetDrawnValue(_sortingOrder, order); }

 protected:
  Renderer();

  void OnEnable() final;
  void OnDisable() final;
  /// Called when the renderer starts and stops being drawn (enable, disable, show, hide).
  virtual void RendererEnabled() {}
  virtual void RendererDisabled() {}

  /// The world box of the geometry; false when there is nothing to draw now.
  virtual bool ComputeWorldBounds(engine::Bounds& out) const = 0;
  /// The geometry to draw for `camera`, built now by renderers whose shape depends on the
  /// camera (camera-facing ribbons and particles); nullptr draws nothing. Valid for the call.
  virtual const Mesh* PrepareMesh(const Camera& camera) = 0;
  /// Takes the mesh's vertices to world space.
  [[nodiscard]] virtual Matrix4x4 MeshToWorld() const;
  /// What empty material slots draw with.
  [[nodiscard]] virtual const std::shared_ptr<engine::Material>& FallbackMaterial() const {
    return engine::Material::Default();
  }

 private:
  friend class RenderSystem;

  /// The material that slot `index` draws with (the fallback for an empty slot).
  [[nodiscard]] const engine::Material& DrawMaterial(std::size_t index) const;
  [[nodiscard]] std::size_t DrawSlotCount() const {
    return _materials.empty() ? 1 : _materials.size();
  }
  void MakeOwnCopy(std::size_t index);

  std::vector<std::shared_ptr<engine::Material>> _materials;
  std::vector<std::uint8_t> _ownCopy;  // per slot: 1 when _materials[i] is this renderer's copy
  std::size_t _systemIndex = static_cast<std::size_t>(-1);
  std::uint64_t _visiblePass = 0;
  int _sortingOrder = 0;
};

}  // namespace engine
