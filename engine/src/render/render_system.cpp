// Draws every camera of a world, then the canvas and label hooks.
#include "engine/render/render_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/transform.h"
#include "engine/visual_changes.h"

namespace engine {
namespace {

// Drives a world's rendering from two events. OnRender stamps the state the picture depends on and
// either draws the scene at once or passes the frame over; OnRenderOverlay then ends the frame,
// drawing the scene late if a redraw source asks for it. For a camera, DrawCamera binds the
// target, BuildLists culls the registered renderers and sorts them into the opaque and transparent
// lists, and DrawBatches sends these to the device. Both lists are shared members refilled for
// each camera, so they hold the latest one's items.
constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

// The six planes (a, b, c, d) of a view-projection's clip volume, normals pointing inwards:
// a point p is inside a plane when a·p.x + b·p.y + c·p.z + d >= 0.
using Frustum = std::array<Vector4, 6>;

// Matrices are indexed column first, so row i is gathered across the four columns. The planes
// follow from -w <= x, y, z <= w in clip space: r3 + r0 is x >= -w, and r3 - r0 is x <= w.
Frustum FrustumOf(const Matrix4x4& m) {
  const auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vector4 r0 = row(0);
  const Vector4 r1 = row(1);
  const Vector4 r2 = row(2);
  const Vector4 r3 = row(3);
  return Frustum{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool Intersects(const Frustum& frustum, const Bounds& box) {
  for (const Vector4& plane : frustum) {
    const Vector3 n(plane);
    // The box's half-size measured along the normal. The planes are not normalised, but every term
    // scales with the normal's length, so the sign holds. With n = (1, 0, 0) and w = 5, extents of
    // 2 keep a box centred at x = -6 (-6 + 5 + 2 = 1) and reject one at -8 (-1).
    const float reach = Dot(box.extents, glm::abs(n));
    if (Dot(n, box.center) + plane.w + reach < 0.0f) return false;
  }
  // No single plane excludes the box. Near a corner of the volume this can keep a box that is
  // really outside, which costs a draw but never loses a visible one.
  return true;
}

int RoundToInt(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

RenderSystem::RenderSystem(World& world)
    : _world(world),
      _renderHandler(this, &RenderSystem::OnRender),
      _overlayHandler(this, &RenderSystem::OnRenderOverlay) {
  _world.render.Add(_renderHandler);
  _world.renderOverlay.Add(_overlayHandler);
  Texture2D::RegisterLoader(_world.GetResources());
}

// Both handlers are members of this object, so they must leave the world's events before they are
// destroyed.
RenderSystem::~RenderSystem() {
  _world.render.Remove(_renderHandler);
  _world.renderOverlay.Remove(_overlayHandler);
}

void RenderSystem::SetDevice(GraphicsDevice* device) {
  _device = device;
  VisualChanges::Note();
}

void RenderSystem::SetAmbientLight(Color color) { SetDrawnValue(_ambient, color); }

void RenderSystem::SetFog(const FogSettings& fog) {
  _fog = fog;
  VisualChanges::Note();
}

// Registration ---------------------------------------------------------------------------------

void RenderSystem::AddRenderer(Renderer& renderer) {
  // kNoIndex marks a renderer that is in no list; any other value means it is registered, so a
  // second call adds nothing.
  if (renderer._systemIndex != kNoIndex) return;
  renderer._systemIndex = _renderers.size();
  _renderers.emplace_back(&renderer);
}

void RenderSystem::RemoveRenderer(Renderer& renderer) {
  const std::size_t index = renderer._systemIndex;
  // kNoIndex is the largest size_t and fails the range test, so an unregistered renderer stops
  // here. The id test keeps a stale index from removing another renderer's entry.
  if (index >= _renderers.size() || _renderers[index].Id() != renderer.Id()) return;
  renderer._systemIndex = kNoIndex;
  // Fills the gap with the last entry, which avoids shifting the list: removing B from A, B, C, D
  // leaves A, D, C, and D's stored index becomes 1. List order is therefore not registration order
  // once something has been removed.
  if (index + 1 != _renderers.size()) {
    _renderers[index] = _renderers.back();
    if (Renderer* moved = _renderers[index].Get()) moved->_systemIndex = index;
  }
  _renderers.pop_back();
}

void RenderSystem::AddCamera(Camera& camera) {
  const Ref<Camera> ref(&camera);
  if (std::find(_cameras.begin(), _cameras.end(), ref) == _cameras.end()) _cameras.push_back(ref);
}

void RenderSystem::RemoveCamera(Camera& camera) { std::erase(_cameras, Ref<Camera>(&camera)); }

void RenderSystem::AddLight(Light& light) {
  const Ref<Light> ref(&light);
  if (std::find(_lights.begin(), _lights.end(), ref) == _lights.end()) _lights.push_back(ref);
}

void RenderSystem::RemoveLight(Light& light) { std::erase(_lights, Ref<Light>(&light)); }

// The first light in registration order that still exists; references to destroyed lights are
// stepped over.
Light* RenderSystem::MainLight() const {
  for (const Ref<Light>& ref : _lights) {
    if (Light* light = ref.Get()) return light;
  }
  return nullptr;
}

Camera* RenderSystem::MainCamera() const {
  Camera* best = nullptr;
  for (const Ref<Camera>& ref : _cameras) {
    Camera* camera = ref.Get();
    if (camera == nullptr || !camera->_isMain) continue;
    // Among several cameras flagged as main, the lowest serial wins, whatever their order in the
    // list.
    if (best == nullptr || camera->_serial < best->_serial) best = camera;
  }
  return best;
}

// Draw lists -----------------------------------------------------------------------------------

DrawListStats RenderSystem::BuildDrawLists(const Camera& camera) {
  // A call from outside a pass gets a number of its own, so visibility marks from earlier passes
  // no longer count. Within a pass the current number is kept.
  if (!_inPass) ++_pass;
  const Matrix4x4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
  return BuildLists(camera, viewProjection);
}

// Marks visible renderers with _pass, so the caller must have advanced it already.
DrawListStats RenderSystem::BuildLists(const Camera& camera, const Matrix4x4& viewProjection) {
  _opaque.clear();
  _transparent.clear();
  DrawListStats stats;
  stats.renderers = static_cast<int>(_renderers.size());

  const Frustum frustum = FrustumOf(viewProjection);
  const std::uint32_t mask = camera.CullingMask();
  const Transform* eye = camera.GetTransform();
  const Vector3 eyePosition = eye->Position();
  const Vector3 eyeForward = eye->Forward();
  const bool orthographic = camera.Orthographic();
  std::uint32_t sequence = 0;

  // By index: a renderer enabled from PrepareMesh would grow the list under an iterator.
  for (std::size_t i = 0; i < _renderers.size(); ++i) {
    Renderer* renderer = _renderers[i].Get();
    if (renderer == nullptr) continue;
    // Masking with 31 keeps the shift below the width of the 32-bit mask. Layer 3 is drawn when
    // bit 3, value 8, is set.
    const auto layer = static_cast<unsigned>(renderer->GetGameObject()->Layer()) & 31u;
    if (((mask >> layer) & 1u) == 0) continue;
    Bounds bounds;
    if (!renderer->ComputeWorldBounds(bounds) || !Intersects(frustum, bounds)) continue;
    // Geometry built for the camera now is what this pass draws, not a change after it.
    const std::uint64_t visualsBefore = VisualChanges::Count();
    const Mesh* mesh = renderer->PrepareMesh(camera);
    // FinishDrawnFrame adds this sum to the drawn stamp. Without it, a mesh rebuilt for each
    // camera would make every frame look changed and none could be skipped.
    _absorbedVisuals += VisualChanges::Count() - visualsBefore;
    if (mesh == nullptr || !mesh->IsDrawable()) continue;

    ++stats.visible;
    // Renderer::IsVisible compares this mark with the system's pass count, so being seen by any
    // one camera of the pass is enough.
    renderer->_visiblePass = _pass;
    const Matrix4x4 meshToWorld = renderer->MeshToWorld();
    const Vector3 toCenter = bounds.center - eyePosition;
    // Only used for ordering. An orthographic view needs depth along its forward axis; for
    // perspective the squared distance sorts like the distance itself and saves a square root.
    const float distance = orthographic ? Dot(toCenter, eyeForward) : SqrMagnitude(toCenter);
    const std::size_t slots = renderer->DrawSlotCount();
    for (std::size_t slot = 0; slot < slots; ++slot) {
      const Material& material = renderer->DrawMaterial(slot);
      const DrawItem item{
          renderer, mesh, &material, meshToWorld, distance, renderer->_sortingOrder, sequence++};
      if (material.RenderMode() == RenderMode::Transparent) {
        _transparent.push_back(item);
      } else {
        _opaque.push_back(item);
      }
    }
  }

  // By the materials' and meshes' serials, not their addresses: where surfaces of two
  // materials meet at one depth, the later draw shows, and that must not depend on the heap.
  std::sort(_opaque.begin(), _opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material != b.material) {
      if (a.material->Serial() != b.material->Serial()) {
        return a.material->Serial() < b.material->Serial();
      }
      return std::less<const Material*>{}(a.material, b.material);  // a copied material
    }
    if (a.mesh != b.mesh) {
      if (a.mesh->Serial() != b.mesh->Serial()) return a.mesh->Serial() < b.mesh->Serial();
      return std::less<const Mesh*>{}(a.mesh, b.mesh);
    }
    // std::sort is not stable, so the unique sequence number settles ties and keeps the order
    // repeatable.
    return a.sequence < b.sequence;
  });
  // Blending depends on draw order: the sorting order decides first, then far before near. Items
  // of order 0 at distances 4 and 9 and one of order 1 at 100 are drawn as 9, 4, 100.
  std::sort(_transparent.begin(), _transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.sequence < b.sequence;
  });

  stats.opaqueDraws = static_cast<int>(_opaque.size());
  stats.transparentDraws = static_cast<int>(_transparent.size());
  for (std::size_t i = 0; i < _opaque.size(); ++i) {
    if (i == 0 || _opaque[i].material != _opaque[i - 1].material) ++stats.materialChanges;
  }
  // Uses the same merging rule as DrawBatches, so the two must change together. A run of pairs A,
  // A, B, A makes three batches, since only neighbours merge.
  const auto countBatches = [](const std::vector<DrawItem>& items) {
    int batches = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i == 0 || items[i].mesh != items[i - 1].mesh ||
          items[i].material != items[i - 1].material) {
        ++batches;
      }
    }
    return batches;
  };
  // Counted per list because the lists are drawn by separate calls, so a batch cannot span both.
  stats.batches = countBatches(_opaque) + countBatches(_transparent);
  return stats;
}

// Drawing --------------------------------------------------------------------------------------

SceneConstants RenderSystem::MakeConstants(const Camera& camera) const {
  SceneConstants c;
  c.view = camera.WorldToCameraMatrix();
  c.projection = camera.ProjectionMatrix();
  // The view is applied first, then the projection; BuildLists culls with this same product.
  c.viewProjection = c.projection * c.view;
  c.cameraPosition = camera.GetTransform()->Position();
  if (const Light* light = MainLight()) {
    const Color color = light->Color();
    const float intensity = light->Intensity();
    c.lightDirection = Normalized(light->Direction());
    // Intensity is folded into the colour, so 0.5 at intensity 2 becomes 1.0; alpha stays 1.
    c.lightColor = Color{color.r * intensity, color.g * intensity, color.b * intensity, 1.0f};
  } else {
    c.lightColor = Color::BLACK;
  }
  c.ambient = _ambient;
  c.fog = _fog.enabled;
  c.fogColor = _fog.color;
  c.fogStart = _fog.start;
  c.fogEnd = _fog.end;
  return c;
}

RenderView RenderSystem::ScreenView() const {
  const ScreenInfo& screen = _world.GetScreen();
  RenderView view;
  view.device = _device;
  // At least one pixel each way, because an orthographic projection divides by its extent.
  view.pixelWidth = std::max(screen.width, 1);
  view.pixelHeight = std::max(screen.height, 1);
  // One unit is one pixel, with the origin at the bottom left: on an 800 by 600 screen, (400, 300)
  // lands in the centre.
  view.projection = glm::ortho(0.0f, static_cast<float>(view.pixelWidth), 0.0f,
                               static_cast<float>(view.pixelHeight), -100.0f, 100.0f);
  view.viewProjection = view.projection;
  return view;
}

// Uses _device without a null test, so callers must have made it first.
void RenderSystem::BindBackBuffer() {
  const ScreenInfo& screen = _world.GetScreen();
  _device->SetBackBufferSize(std::max(screen.width, 1), std::max(screen.height, 1));
  _device->SetRenderTarget(nullptr);
  _device->SetViewport(0, 0, std::max(screen.width, 1), std::max(screen.height, 1));
}

void RenderSystem::DrawCamera(Camera& camera) {
  // A null target stands for the screen.
  const RenderTexture* target = camera.TargetTexture().get();
  if (!_device->SetRenderTarget(target)) {
    if (target != nullptr && target != _failedTarget) {
      _failedTarget = target;  // said once, not every frame
      Debug::LogError(
          fmt::format("[RenderSystem] camera {} cannot draw into its {}×{} render texture; skipped",
                      camera.GetGameObject()->Name(), target->Width(), target->Height()));
    }
    return;
  }
  const Rect pixels = camera.PixelRect();
  const int x0 = RoundToInt(pixels.XMin());
  const int y0 = RoundToInt(pixels.YMin());
  // The edges are rounded, not the width, so neighbouring views share an edge. Split at 400.5, an
  // 801 pixel screen gives 0 to 401 and 401 to 801, with no gap or overlap.
  const int width = RoundToInt(pixels.XMax()) - x0;
  const int height = RoundToInt(pixels.YMax()) - y0;
  if (width <= 0 || height <= 0) return;
  _device->SetViewport(x0, y0, width, height);
  // The first two arguments of Clear select colour and depth: Depth keeps the colours already
  // drawn but lets this camera draw over them.
  switch (camera.ClearFlags()) {
    case CameraClearFlags::Color:
      _device->Clear(true, true, camera.BackgroundColor());
      break;
    case CameraClearFlags::Depth:
      _device->Clear(false, true, camera.BackgroundColor());
      break;
    case CameraClearFlags::Nothing:
      break;
  }

  const SceneConstants constants = MakeConstants(camera);
  BuildLists(camera, constants.viewProjection);
  _device->SetSceneConstants(constants);
  // Opaque items go first so that transparent ones blend over a finished background and are hidden
  // by nearer surfaces through the depth buffer.
  DrawBatches(_opaque);
  DrawBatches(_transparent);

  const Vector2Int size = camera.TargetSize();
  RenderView view;
  view.device = _device;
  view.camera = &camera;
  view.view = constants.view;
  view.projection = constants.projection;
  view.viewProjection = constants.viewProjection;
  view.pixelWidth = size.x;
  view.pixelHeight = size.y;
  // Invoked while the camera's target is still bound, so handlers draw into the same picture.
  cameraRendered.Invoke(view);
}

// Draws in list order, each run of items in a row with the same mesh and material as one
// instanced call: the instances are drawn in order, so the picture is that of separate draws.
void RenderSystem::DrawBatches(const std::vector<DrawItem>& items) {
  for (std::size_t first = 0; first < items.size();) {
    const DrawItem& head = items[first];
    _batchMatrices.clear();
    std::size_t end = first;
    // The head matches itself, so a run has at least one item and the outer loop always moves on.
    for (; end < items.size() && items[end].mesh == head.mesh && items[end].material == head.material;
         ++end) {
      _batchMatrices.push_back(items[end].meshToWorld);
    }
    _device->DrawMeshInstanced(*head.mesh, *head.material, _batchMatrices);
    first = end;
  }
}

// Skipping unchanged frames ------------------------------------------------------------------

void RenderSystem::SetSkipUnchangedFrames(bool skip) {
  _skipUnchanged = skip;
  // Forgets the last drawn frame, so the next one is drawn whatever the stamps say.
  _haveDrawn = false;
}

void RenderSystem::AddRedrawSource(RedrawSource& source) {
  if (std::find(_sources.begin(), _sources.end(), &source) == _sources.end()) {
    _sources.push_back(&source);
  }
}

void RenderSystem::RemoveRedrawSource(RedrawSource& source) { std::erase(_sources, &source); }

// Gathers what the picture depends on and can be compared cheaply; two equal stamps mean no
// tracked change lies between them.
RenderSystem::Stamp RenderSystem::CurrentStamp() const {
  const ScreenInfo& screen = _world.GetScreen();
  return Stamp{Transform::LastChangeSerial(), VisualChanges::Count(), screen.width, screen.height,
               screen.dpi, screen.safeArea, _device};
}

bool RenderSystem::AnySourceChanged() const {
  return std::any_of(_sources.begin(), _sources.end(),
                     [](const RedrawSource* source) { return source->ChangedSinceDrawn(); });
}

bool RenderSystem::UntrackedHandlers() const {
  const std::size_t handlers = _world.render.Count() + _world.renderOverlay.Count() +
                               cameraRendered.Count() + screenOverlay.Count() + guiOverlay.Count();
  // Handlers beyond the tracked number may draw things no stamp records, so they rule out
  // skipping: with 2 tracked and 3 attached, every frame is drawn. The clamp matters because a
  // negative number cast to size_t would become huge and hide them all.
  return handlers > static_cast<std::size_t>(std::max(_trackedHandlers, 0));
}

bool RenderSystem::MustDraw() const {
  return !_skipUnchanged || !_haveDrawn || _redrawRequested || !(_frameStamp == _drawnStamp) ||
         UntrackedHandlers() || AnySourceChanged();
}

void RenderSystem::OnRender() {
  if (_device == nullptr) return;
  // Tells OnRenderOverlay that this frame went through OnRender and has a fresh stamp.
  _framePassOpen = true;
  _frameDrawn = false;
  _absorbedVisuals = 0;
  // Taken before drawing, so a change made during the drawing differs from it and shows up in the
  // next frame.
  _frameStamp = CurrentStamp();
  // Passed over for now: a redraw source may still ask for the frame at the end of the pass.
  if (!MustDraw()) return;
  DrawScene();
}

void RenderSystem::DrawScene() {
  _frameDrawn = true;
  _inPass = true;
  // One number for the whole scene, shared by all its cameras.
  ++_pass;

  _cameraOrder.clear();
  bool drawsScreen = false;
  for (const Ref<Camera>& ref : _cameras) {
    if (Camera* camera = ref.Get()) {
      // Depth and serial are copied into the slot, so sorting does not touch the cameras. Lower
      // depths draw first and higher ones over them; the serial settles ties.
      _cameraOrder.push_back(CameraSlot{ref, camera->_depth, camera->_serial});
      drawsScreen = drawsScreen || !camera->TargetTexture();
    }
  }
  std::sort(_cameraOrder.begin(), _cameraOrder.end(), [](const CameraSlot& a, const CameraSlot& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.serial < b.serial;
  });
  if (!drawsScreen) {
    // Nothing draws the screen: show black rather than whatever the buffer held.
    BindBackBuffer();
    _device->Clear(true, true, Color::BLACK);
  }
  for (const CameraSlot& slot : _cameraOrder) {
    // A canvas drawn for an earlier camera may have disabled or destroyed a later one.
    Camera* camera = slot.camera.Get();
    if (camera == nullptr || !camera->IsActiveAndEnabled()) continue;
    DrawCamera(*camera);
  }

  // The last camera may have left a texture or a partial viewport bound, and the screen overlay
  // needs the full screen.
  BindBackBuffer();
  screenOverlay.Invoke(ScreenView());
  _inPass = false;
}

void RenderSystem::OnRenderOverlay() {
  if (_device == nullptr) return;
  if (!_framePassOpen) {
    // Made during this frame, after its drawing started: only the overlays draw, and the next
    // frame is drawn whole.
    BindBackBuffer();
    guiOverlay.Invoke(ScreenView());
    _frameDrawn = true;
    // The scene was not drawn, so this frame must not serve as the picture that later ones are
    // compared with.
    _haveDrawn = false;
    return;
  }
  if (!_frameDrawn) {
    // Sources are asked again because they may have changed since OnRender passed the frame over.
    if (!_redrawRequested && !AnySourceChanged()) {
      _framePassOpen = false;
      ++_skippedFrames;
      return;
    }
    DrawScene();  // labels changed: the whole frame is drawn after all
  }
  _framePassOpen = false;
  BindBackBuffer();
  guiOverlay.Invoke(ScreenView());
  FinishDrawnFrame();
}

void RenderSystem::FinishDrawnFrame() {
  // Changes noted while the frame was drawn (other than its own per-camera geometry) are not
  // in the picture for sure: they count as changes for the next frame.
  _drawnStamp = _frameStamp;
  // If the count was 40 at the stamp and PrepareMesh added 3, the drawn stamp holds 43. One
  // further change during the drawing makes the count 44, which differs, so the next frame is
  // drawn.
  _drawnStamp.visuals += _absorbedVisuals;
  _haveDrawn = true;
  _redrawRequested = false;
  ++_drawnFrames;
  for (RedrawSource* source : _sources) source->NoteDrawn();
}

bool RenderSystem::RenderCamera(Camera& camera) {
  if (_device == nullptr || !camera.GetGameObject()->ActiveInHierarchy()) return false;
  VisualChanges::Note();  // its target's new pixels may show in the next frame
  // A call made from a handler during DrawScene joins the running pass: it neither advances the
  // number nor clears the flag that DrawScene still relies on.
  const bool outer = !_inPass;
  if (outer) {
    _inPass = true;
    ++_pass;
  }
  DrawCamera(camera);
  BindBackBuffer();
  if (outer) _inPass = false;
  return true;
}

bool RenderSystem::ReadPixels(const RenderTexture& source, Texture2D& out) {
  return ReadPixels(source, 0, 0, source.Width(), source.Height(), out);
}

bool RenderSystem::ReadPixels(const RenderTexture& source, int x, int y, int width, int height,
                              Texture2D& out) {
  if (_device == nullptr) return false;
  if (!_device->SetRenderTarget(&source)) return false;
  const bool ok = _device->ReadPixels(x, y, width, height, out);
  // Restores the screen target whether or not the read succeeded.
  BindBackBuffer();
  return ok;
}

}  // namespace engine
