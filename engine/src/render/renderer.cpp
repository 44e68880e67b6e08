// Material slots with per-renderer copies, world bounds and registration for drawing.
#include "engine/render/renderer.h"

#include "engine/render/render_system.h"
#include "engine/transform.h"

namespace engine {
namespace {

// Manages the material slots of a renderer and its place in the RenderSystem. Slots start out
// sharing their materials; asking for Material or Materials replaces them with private copies,
// while drawing reads them as they are. A parallel list of flags, kept at the same length, records
// which slots are already copied.
const std::shared_ptr<Material>& NoMaterial() {
  static const std::shared_ptr<Material> none;
  return none;
}

}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

const std::shared_ptr<Material>& Renderer::SharedMaterial() const {
  return _materials.empty() ? NoMaterial() : _materials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<engine::Material> material) {
  VisualChanges::Note();
  if (_materials.empty()) {
    _materials.push_back(std::move(material));
    _ownCopy.push_back(0);
  } else {
    _materials.front() = std::move(material);
    // The new material is shared again, so the next Material call must copy it afresh.
    _ownCopy.front() = 0;
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> materials) {
  _materials = std::move(materials);
  VisualChanges::Note();
  _ownCopy.assign(_materials.size(), 0);
}

// Clones at most once per slot, so later calls return the same copy and edits to it persist. An
// empty slot gets a clone of the fallback, which keeps the shared fallback unchanged.
void Renderer::MakeOwnCopy(std::size_t index) {
  if (_ownCopy[index] != 0) return;
  const std::shared_ptr<engine::Material>& source =
      _materials[index] ? _materials[index] : FallbackMaterial();
  _materials[index] = source->Clone();
  _ownCopy[index] = 1;
}

const std::shared_ptr<Material>& Renderer::Material() {
  if (_materials.empty()) {
    _materials.emplace_back();
    _ownCopy.push_back(0);
  }
  MakeOwnCopy(0);
  return _materials.front();
}

std::span<const std::shared_ptr<Material>> Renderer::Materials() {
  if (_materials.empty()) (void)Material();
  for (std::size_t i = 0; i < _materials.size(); ++i) MakeOwnCopy(i);
  return _materials;
}

const Material& Renderer::DrawMaterial(std::size_t index) const {
  if (index < _materials.size() && _materials[index]) return *_materials[index];
  return *FallbackMaterial();
}

Bounds Renderer::Bounds() const {
  engine::Bounds bounds;
  // Without bounds of its own, the renderer reports a box of zero size at its position.
  if (!ComputeWorldBounds(bounds)) bounds = engine::Bounds{GetTransform()->Position(), {}};
  return bounds;
}

bool Renderer::IsVisible() const {
  const RenderSystem* system = GetWorld().FindSubsystem<RenderSystem>();
  // Zero means no pass has marked this renderer yet.
  return system != nullptr && _visiblePass != 0 && _visiblePass == system->PassCount();
}

Matrix4x4 Renderer::MeshToWorld() const { return GetTransform()->LocalToWorldMatrix(); }

void Renderer::OnEnable() {
  RenderSystem::Of(GetWorld()).AddRenderer(*this);
  VisualChanges::Note();
  RendererEnabled();
}

void Renderer::OnDisable() {
  // Runs while the renderer is still registered, mirroring OnEnable, which registers before its
  // hook.
  RendererDisabled();
  RenderSystem::Of(GetWorld()).RemoveRenderer(*this);
  VisualChanges::Note();
}

}  // namespace engine
