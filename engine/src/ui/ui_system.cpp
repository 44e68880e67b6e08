// UiSystem: the layout pass, the draw lists and geometry of the canvases, raycasts, the
// immediate-mode labels and the drawing hooks.
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/text/font.h"
#include "engine/text/glyph_atlas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/visual_changes.h"

namespace engine {

namespace {

Color32 Multiply(Color32 vertex, const Color& tint) {
  const Color c = ToColor(vertex);
  return ToColor32(Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
}

Color MultiplyColors(const Color& a, const Color& b) {
  return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

/// The axis-aligned bounds, in the space `toCanvas` leads to, of a rectangle's corners.
Rect BoundsInCanvas(const RectTransform& rect, const Matrix4x4& toCanvas) {
  const std::array<Vector3, 4> corners = rect.GetLocalCorners();
  Vector2 lo(MultiplyPoint(toCanvas, corners[0]));
  Vector2 hi = lo;
  for (const Vector3& corner : corners) {
    const Vector2 p(MultiplyPoint(toCanvas, corner));
    lo = Min(lo, p);
    hi = Max(hi, p);
  }
  return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.XMin(), b.XMin());
  const float y0 = std::max(a.YMin(), b.YMin());
  const float x1 = std::max(x0, std::min(a.XMax(), b.XMax()));
  const float y1 = std::max(y0, std::min(a.YMax(), b.YMax()));
  return Rect::MinMax(x0, y0, x1, y1);
}

/// Inside, edges included (a point on the far edge of a clip rectangle is still drawn).
bool ContainsInclusive(const Rect& rect, Vector2 point) {
  return point.x >= rect.XMin() && point.x <= rect.XMax() && point.y >= rect.YMin() &&
         point.y <= rect.YMax();
}

}  // namespace

UiSystem::UiSystem(World& world)
    : _world(world),
      _render(RenderSystem::Of(world)),
      _text(std::make_unique<TextGenerator>()),
      _guiPassOpen(world.InFrame()) {
  // Made during a frame (by the first canvas or label), the drawing pass may already be
  // running: labels queued this frame are accepted until its end.
  _world.frameStarted.Add({this, &UiSystem::OnFrameStarted});
  _world.lateUpdated.Add({this, &UiSystem::OnLateUpdated});
  _world.render.Add({this, &UiSystem::OnRenderStarted});
  _world.renderOverlay.Add({this, &UiSystem::OnRenderOverlay});
  _render.cameraRendered.Add({this, &UiSystem::OnCameraRendered});
  _render.screenOverlay.Add({this, &UiSystem::OnScreenOverlay});
  _render.guiOverlay.Add({this, &UiSystem::OnGuiOverlay});
  // Canvases note their changes; the labels answer as a redraw source.
  _render.DeclareTrackedHandlers(5);
  _render.AddRedrawSource(*this);
}

UiSystem::~UiSystem() {
  _world.frameStarted.Remove({this, &UiSystem::OnFrameStarted});
  _world.lateUpdated.Remove({this, &UiSystem::OnLateUpdated});
  _world.render.Remove({this, &UiSystem::OnRenderStarted});
  _world.renderOverlay.Remove({this, &UiSystem::OnRenderOverlay});
  // The render system was made before this subsystem, so it is destroyed after it.
  _render.cameraRendered.Remove({this, &UiSystem::OnCameraRendered});
  _render.screenOverlay.Remove({this, &UiSystem::OnScreenOverlay});
  _render.guiOverlay.Remove({this, &UiSystem::OnGuiOverlay});
  _render.DeclareTrackedHandlers(-5);
  _render.RemoveRedrawSource(*this);
}

// ---------------------------------------------------------------------------------------------
// Registration

void UiSystem::RegisterCanvas(Canvas& canvas) {
  const Ref<Canvas> ref(&canvas);
  std::erase_if(_canvases, [&ref](const Ref<Canvas>& c) { return c == ref || !c; });
  canvas._enableSerial = ++_enableSerial;
  _canvases.push_back(ref);
}

void UiSystem::UnregisterCanvas(Canvas& canvas) {
  const Ref<Canvas> ref(&canvas);
  std::erase_if(_canvases, [&ref](const Ref<Canvas>& c) { return c == ref || !c; });
}

void UiSystem::RegisterEventSystem(EventSystem& eventSystem) {
  const Ref<EventSystem> ref(&eventSystem);
  std::erase_if(_eventSystems, [&ref](const Ref<EventSystem>& e) { return e == ref || !e; });
  _eventSystems.push_back(ref);
}

void UiSystem::UnregisterEventSystem(EventSystem& eventSystem) {
  const Ref<EventSystem> ref(&eventSystem);
  std::erase_if(_eventSystems, [&ref](const Ref<EventSystem>& e) { return e == ref || !e; });
}

EventSystem* UiSystem::CurrentEventSystem() const {
  for (const Ref<EventSystem>& ref : _eventSystems) {
    EventSystem* eventSystem = ref.Get();
    if (eventSystem != nullptr && eventSystem->IsActiveAndEnabled()) return eventSystem;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Updating canvases

void UiSystem::CollectCanvases(std::vector<Canvas*>& out) {
  out.clear();
  // Room for every registered canvas: the list grows when a canvas is made, not in a frame
  // that first shows more of them at once.
  out.reserve(_canvases.size());
  for (const Ref<Canvas>& ref : _canvases) {
    Canvas* canvas = ref.Get();
    if (canvas == nullptr || !canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
    // Insertion by (sorting order, enable order): stable and allocation-free.
    std::size_t at = out.size();
    out.push_back(canvas);
    while (at > 0 && (out[at - 1]->_sortingOrder > canvas->_sortingOrder ||
                      (out[at - 1]->_sortingOrder == canvas->_sortingOrder &&
                       out[at - 1]->_enableSerial > canvas->_enableSerial))) {
      out[at] = out[at - 1];
      --at;
    }
    out[at] = canvas;
  }
}

const std::vector<Canvas*>& UiSystem::SortedCanvases() {
  CollectCanvases(_sorted);
  return _sorted;
}

void UiSystem::NoteFontUsed(const Font& font, std::uint64_t atlasGeneration) {
  for (std::size_t i = 0; i < _fontsUsedCount; ++i) {
    if (_fontsUsed[i].font == &font) {
      _fontsUsed[i].generation = atlasGeneration;
      return;
    }
  }
  if (_fontsUsedCount < _fontsUsed.size()) {
    _fontsUsed[_fontsUsedCount++] = FontUse{&font, atlasGeneration};
  } else {
    _fontsOverflowed = true;
  }
}

void UiSystem::UpdateCanvases() {
  if (_updating) return;  // a layout callback asked again: the running pass covers it
  _updating = true;
  // A label that adds glyphs can make the atlas move the glyphs of labels built before it in
  // the same pass; a second pass rebuilds those (GeometryStale) before anything is drawn.
  for (int pass = 0; pass < 2; ++pass) {
    _fontsUsedCount = 0;
    _fontsOverflowed = false;
    CollectCanvases(_sorted);
    for (Canvas* canvas : _sorted) UpdateCanvas(*canvas);
    bool atlasMoved = _fontsOverflowed;
    for (std::size_t i = 0; i < _fontsUsedCount && !atlasMoved; ++i) {
      atlasMoved = _fontsUsed[i].font->AtlasGeneration() != _fontsUsed[i].generation;
    }
    if (!atlasMoved) break;
  }
  _fontsUsedCount = 0;
  _updating = false;
}

void UiSystem::DriveScreenCanvas(Canvas& canvas) {
  RectTransform* rect = canvas.GetRectTransform();
  Transform* transform = canvas.GetTransform();
  const ScreenInfo& screen = _world.GetScreen();
  const Vector2 pixels(static_cast<float>(std::max(screen.width, 1)),
                       static_cast<float>(std::max(screen.height, 1)));
  const float scale = canvas.ScaleFactor();
  // World space under the canvas is screen pixels: the centre of the screen, scaled. Set
  // only on change: each set invalidates the cached poses of the whole tree.
  if (transform->Rotation() != QuaternionIdentity()) transform->SetRotation(QuaternionIdentity());
  const Vector3 localScale(scale, scale, 1.0f);
  if (transform->LocalScale() != localScale) transform->SetLocalScale(localScale);
  const Vector3 centre(pixels * 0.5f, 0.0f);
  if (transform->Position() != centre) transform->SetPosition(centre);
  rect->SetAnchors(VECTOR2_ZERO, VECTOR2_ZERO);
  rect->SetPivot(Vector2(0.5f, 0.5f));
  rect->SetSizeDelta(pixels / scale);
}

void UiSystem::PlaceScreenCanvas(Canvas& canvas) {
  if (canvas._renderMode != CanvasRenderMode::ScreenSpaceOverlay || !canvas.IsRootCanvas() ||
      canvas.GetRectTransform() == nullptr) {
    return;
  }
  DriveScreenCanvas(canvas);
}

void UiSystem::LayoutNode(GameObject& object) {
  if (auto* fitter = object.GetComponent<ContentSizeFitter>();
      fitter != nullptr && fitter->IsActiveAndEnabled()) {
    fitter->Apply();
  }
  if (auto* rect = object.GetComponent<RectTransform>()) rect->ForceUpdate();
  if (auto* group = object.GetComponent<LayoutGroup>();
      group != nullptr && group->IsActiveAndEnabled()) {
    group->SetLayout();
  }
}

void UiSystem::ForceRebuildLayoutImmediate(RectTransform& root) {
  // Depth first, parents before children, as the canvas update does.
  struct Walker {
    UiSystem& ui;
    void Visit(Transform& transform) {
      GameObject* object = transform.GetGameObject();
      if (!object->ActiveInHierarchy()) return;
      ui.LayoutNode(*object);
      for (std::size_t i = 0; i < transform.ChildCount(); ++i) Visit(*transform.GetChild(i));
    }
  };
  // The canvas above measures against the screen as it is now.
  Canvas* top = nullptr;
  for (Transform* t = root.GetTransform(); t != nullptr; t = t->Parent()) {
    if (auto* canvas = t->GetGameObject()->GetComponent<Canvas>();
        canvas != nullptr && canvas->IsActiveAndEnabled()) {
      top = canvas;
    }
  }
  if (top != nullptr) PlaceScreenCanvas(*top);
  Walker{*this}.Visit(*root.GetTransform());
}

bool UiSystem::HasZeroScale(const Canvas& canvas) {
  if (canvas._renderMode != CanvasRenderMode::WorldSpace) return false;
  const Vector3 scale = canvas.GetTransform()->LossyScale();
  return scale.x == 0.0f || scale.y == 0.0f;
}

bool UiSystem::ShowsNothing(const Canvas& canvas) {
  // Only world-space canvases: they take no input, so their draw list is not needed for
  // raycasts while they are passed over.
  if (canvas._renderMode != CanvasRenderMode::WorldSpace) return false;
  if (HasZeroScale(canvas)) return true;
  const CanvasGroup::State group =
      CanvasGroup::Combine(CanvasGroup::State{}, canvas.GetComponent<CanvasGroup>());
  return group.alpha <= 0.0f;
}

void UiSystem::UpdateCanvas(Canvas& canvas) {
  if (canvas.GetRectTransform() == nullptr) canvas.GetGameObject()->AddComponent<RectTransform>();
  if (canvas._renderMode == CanvasRenderMode::ScreenSpaceOverlay) DriveScreenCanvas(canvas);
  Transform& root = *canvas.GetTransform();

  // Nothing the pass reads has moved: its result would be the last one.
  // Everything a pass computes is in canvas space, so moving the canvas as a whole (its
  // parents) changes nothing but whether it is scaled to nothing.
  const std::uint64_t serial = root.SubtreeChangeSerial();
  const std::uint64_t atlasSerial = GlyphAtlas::AnyGenerationSerial();
  const float pixelsPerUnit = canvas.PixelsPerUnit();
  const bool zeroScale = HasZeroScale(canvas);
  const bool unchanged = serial == canvas._passSerial && atlasSerial == canvas._passAtlasSerial &&
                         pixelsPerUnit == canvas._passPixelsPerUnit &&
                         zeroScale == canvas._passZeroScale;
  if (unchanged && (!canvas._forceRebuild || canvas._showsNothing)) return;
  canvas._passSerial = serial;
  canvas._passAtlasSerial = atlasSerial;
  canvas._passPixelsPerUnit = pixelsPerUnit;
  canvas._passZeroScale = zeroScale;
  canvas._showsNothing = ShowsNothing(canvas);
  if (canvas._showsNothing) {
    // Passed over until it shows again, and drawn as what it shows: nothing. Its next pass
    // builds its geometry afresh.
    if (!canvas._mesh.Empty()) VisualChanges::Note();
    canvas._entries.clear();
    canvas._mesh.Clear();
    canvas._textures.clear();
    canvas._forceRebuild = true;
    return;
  }
  ++canvas._passCount;

  _worldToCanvas = root.WorldToLocalMatrix();
  _pixelsPerUnit = pixelsPerUnit;
  // A layout step that changed the tree's structure under the walk (not something the
  // engine's layout does) ends it: the nodes are gathered again and the walk starts over.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (canvas._nodesSerial != root.SubtreeStructureSerial() || canvas._nodesSerial == 0) {
      GatherNodes(canvas);
    }
    _entries.clear();
    if (VisitNode(canvas, 0, Traversal{})) break;
    canvas._nodesSerial = 0;
  }

  if (!canvas._forceRebuild && _entries.size() == canvas._entries.size() &&
      std::equal(_entries.begin(), _entries.end(), canvas._entries.begin())) {
    return;
  }
  // Copied, not swapped: each list keeps its own storage, so a canvas whose draw list does
  // not grow allocates nothing however the lists of the other canvases change.
  canvas._entries.assign(_entries.begin(), _entries.end());
  canvas._forceRebuild = false;
  BuildMesh(canvas);
}

void UiSystem::GatherNodes(Canvas& canvas) {
  // Some room from the first gathering on, so that a small tree that gains a widget or two
  // later (a label shown, a badge added) gathers them without allocating in that frame.
  constexpr std::size_t FIRST_ROOM = 8;
  canvas._nodes.clear();
  canvas._nodeGraphics.clear();
  canvas._nodes.reserve(FIRST_ROOM);
  canvas._nodeGraphics.reserve(FIRST_ROOM);
  canvas._nodesSerial = canvas.GetTransform()->SubtreeStructureSerial();
  GatherNode(canvas, *canvas.GetTransform());
}

void UiSystem::GatherNode(Canvas& canvas, Transform& transform) {
  GameObject* object = transform.GetGameObject();
  if (!object->ActiveInHierarchy()) return;
  const std::size_t index = canvas._nodes.size();
  Canvas::Node node;
  node.transform = &transform;
  node.rect = object->GetComponent<RectTransform>();
  if (auto* fitter = object->GetComponent<ContentSizeFitter>();
      fitter != nullptr && fitter->IsActiveAndEnabled()) {
    node.fitter = fitter;
  }
  if (auto* layout = object->GetComponent<LayoutGroup>();
      layout != nullptr && layout->IsActiveAndEnabled()) {
    node.layout = layout;
  }
  node.group = object->GetComponent<CanvasGroup>();
  node.firstGraphic = static_cast<std::uint32_t>(canvas._nodeGraphics.size());
  // Enabled ones only, as the draw list takes them (enabling one gathers the nodes again).
  for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
    auto* graphic = dynamic_cast<Graphic*>(object->ComponentAt(i));
    if (graphic != nullptr && graphic->IsActiveAndEnabled()) canvas._nodeGraphics.push_back(graphic);
  }
  node.graphicCount =
      static_cast<std::uint32_t>(canvas._nodeGraphics.size()) - node.firstGraphic;
  canvas._nodes.push_back(node);
  for (std::size_t i = 0; i < transform.ChildCount(); ++i) GatherNode(canvas, *transform.GetChild(i));
  canvas._nodes[index].end = static_cast<std::uint32_t>(canvas._nodes.size());
}

bool UiSystem::VisitNode(Canvas& canvas, std::size_t index, Traversal state) {
  const Transform& root = *canvas.GetTransform();
  if (index >= canvas._nodes.size()) return true;  // the canvas object itself is hidden
  if (root.SubtreeStructureSerial() != canvas._nodesSerial) return false;
  const Canvas::Node& node = canvas._nodes[index];
  Transform& transform = *node.transform;
  // The layout of this object: content size fitter, rectangle, layout group.
  if (node.fitter != nullptr) node.fitter->Apply();
  if (node.rect != nullptr) node.rect->ForceUpdate();
  if (node.layout != nullptr) node.layout->SetLayout();
  if (root.SubtreeStructureSerial() != canvas._nodesSerial) return false;

  state.group = CanvasGroup::Combine(state.group, node.group);
  if (node.rect != nullptr && node.rect->ClipsChildren()) {
    const Rect bounds = BoundsInCanvas(*node.rect, _worldToCanvas * transform.LocalToWorldMatrix());
    state.clipRect = state.clip ? Intersect(state.clipRect, bounds) : bounds;
    state.clip = true;
  }

  if (node.graphicCount > 0 && node.rect != nullptr) {
    const Matrix4x4 toCanvas = _worldToCanvas * transform.LocalToWorldMatrix();
    for (std::uint32_t g = 0; g < node.graphicCount; ++g) {
      Graphic* graphic = canvas._nodeGraphics[node.firstGraphic + g];
      if (!graphic->IsActiveAndEnabled()) continue;
      graphic->UpdateGeometry(_pixelsPerUnit);
      Canvas::Entry entry;
      entry.graphic = graphic;
      entry.toCanvas = toCanvas;
      entry.color = MultiplyColors(MultiplyColors(graphic->Color(), graphic->TintColor()),
                                   Color{1.0f, 1.0f, 1.0f, state.group.alpha});
      entry.geometryVersion = graphic->GeometryVersion();
      entry.clip = state.clip;
      entry.clipRect = state.clipRect;
      entry.blocksRaycasts = state.group.blocksRaycasts;
      _entries.push_back(entry);
    }
  }

  // A nested canvas is simply part of this tree: its own settings do not apply.
  for (std::size_t child = index + 1; child < node.end;) {
    if (!VisitNode(canvas, child, state)) return false;
    child = canvas._nodes[child].end;
  }
  return true;
}

void UiSystem::BuildMesh(Canvas& canvas) {
  UiMesh& mesh = canvas._mesh;
  mesh.Clear();
  canvas._textures.clear();
  for (const Canvas::Entry& entry : canvas._entries) {
    const Graphic* graphic = entry.graphic.Get();
    if (graphic == nullptr || entry.color.a <= 0.0f) continue;
    const UiMesh& local = graphic->LocalMesh();
    if (local.Empty()) continue;
    // The mesh points at the textures; holding them keeps those pointers valid until the
    // next build, whatever happens to the sprite or font meanwhile.
    if (std::shared_ptr<Texture2D> texture = graphic->MainTexture()) {
      if (canvas._textures.empty() || canvas._textures.back() != texture) {
        canvas._textures.push_back(std::move(texture));
      }
    }
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const UiVertex& v : local.vertices) {
      mesh.vertices.push_back(UiVertex{MultiplyPoint(entry.toCanvas, v.position), v.uv,
                                       Multiply(v.color, entry.color)});
    }
    for (const UiDrawCommand& command : local.commands) {
      if (command.indexCount == 0) continue;
      mesh.SetState(command.texture, command.alphaOnly, entry.clip, entry.clipRect);
      for (std::uint32_t i = 0; i < command.indexCount; ++i) {
        mesh.indices.push_back(base + local.indices[command.firstIndex + i]);
      }
      mesh.commands.back().indexCount += command.indexCount;
    }
  }
  ++canvas._buildCount;
  VisualChanges::Note();
}

// ---------------------------------------------------------------------------------------------
// Raycasts

Graphic* UiSystem::Raycast(Vector2 screenPoint) {
  CollectCanvases(_sorted);
  for (std::size_t c = _sorted.size(); c-- > 0;) {
    const Canvas* canvas = _sorted[c];
    if (canvas->_renderMode != CanvasRenderMode::ScreenSpaceOverlay) continue;
    const Vector2 point(
        MultiplyPoint(canvas->GetTransform()->WorldToLocalMatrix(), Vector3(screenPoint, 0.0f)));
    for (std::size_t e = canvas->_entries.size(); e-- > 0;) {
      const Canvas::Entry& entry = canvas->_entries[e];
      Graphic* graphic = entry.graphic.Get();
      if (graphic == nullptr || !graphic->RaycastTarget() || !entry.blocksRaycasts ||
          !graphic->IsActiveAndEnabled()) {
        continue;
      }
      if (entry.clip && !ContainsInclusive(entry.clipRect, point)) continue;
      if (graphic->HitTest(entry.toCanvas, point)) return graphic;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Immediate-mode labels

void UiSystem::AddGuiLabel(const Rect& rect, std::string_view text, const GuiStyle& style) {
  if (!_guiPassOpen) {
    if (!_guiWarned) {
      _guiWarned = true;
      Debug::LogWarning("[Gui] labels are drawn only from OnGUI; this one is ignored");
    }
    return;
  }
  if (text.empty()) return;
  const float screenHeight = static_cast<float>(_world.GetScreen().height);
  const Rect flipped{rect.x, screenHeight - rect.y - rect.height, rect.width, rect.height};
  TextSettings settings;
  settings.font = style.font;
  settings.fontSize = style.fontSize > 0.0f ? style.fontSize : GuiStyle{}.fontSize;
  settings.color = style.textColor;
  settings.alignment = style.alignment;
  settings.richText = style.richText;
  settings.wrap = style.wordWrap;
  settings.pixelsPerUnit = 1.0f;
  std::shared_ptr<Font> font = style.font != nullptr ? style.font : Font::Default();
  if (font == nullptr) return;
  settings.font = font;
  _text->Populate(text, settings, flipped, _guiMesh);
  font->ApplyAtlas();
  // Kept until the labels are drawn: the mesh points into the font's atlas.
  if (std::find(_guiFonts.begin(), _guiFonts.end(), font) == _guiFonts.end()) {
    _guiFonts.push_back(std::move(font));
  }
}

// ---------------------------------------------------------------------------------------------
// Frame hooks

void UiSystem::OnFrameStarted() {
  // Before Start and Update: rectangles under a screen canvas enabled since the last update
  // already measure against the screen.
  for (std::size_t i = 0; i < _canvases.size(); ++i) {
    if (Canvas* canvas = _canvases[i].Get(); canvas != nullptr && canvas->IsActiveAndEnabled()) {
      PlaceScreenCanvas(*canvas);
    }
  }
}

void UiSystem::OnLateUpdated() { UpdateCanvases(); }

void UiSystem::OnRenderStarted() {
  _guiMesh.Clear();
  _guiFonts.clear();
  _guiPassOpen = true;
}

void UiSystem::OnRenderOverlay() { _guiPassOpen = false; }

void UiSystem::OnCameraRendered(const RenderView& view) {
  if (view.device == nullptr) return;
  CollectCanvases(_sorted);
  const std::uint64_t frame = _world.GetClock().FrameCount();
  const std::uint32_t mask = view.camera != nullptr ? view.camera->CullingMask() : ~0u;
  _worldDraws.clear();
  for (std::size_t rank = 0; rank < _sorted.size(); ++rank) {
    Canvas* canvas = _sorted[rank];
    if (canvas->_renderMode != CanvasRenderMode::WorldSpace) continue;
    const auto layer = static_cast<unsigned>(canvas->GetGameObject()->Layer()) & 31u;
    if (((mask >> layer) & 1u) == 0) continue;
    const Matrix4x4& toWorld = canvas->GetTransform()->LocalToWorldMatrix();
    // Pixels per canvas unit where the canvas is: project its origin and one unit up.
    const Vector4 a = view.viewProjection * toWorld * Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector4 b = view.viewProjection * toWorld * Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    if (a.w > 1e-6f && b.w > 1e-6f) {
      const Vector2 size(static_cast<float>(view.pixelWidth), static_cast<float>(view.pixelHeight));
      const Vector2 pa = Vector2(a) / a.w * 0.5f * size;
      const Vector2 pb = Vector2(b) / b.w * 0.5f * size;
      canvas->ObservePixelsPerUnit(Distance(pa, pb), frame);
    }
    if (canvas->_mesh.Empty() || canvas->_showsNothing) continue;
    // Measured as the render system measures transparent objects: to the rectangle's centre.
    float distance = 0.0f;
    if (view.camera != nullptr) {
      const Transform* eye = view.camera->GetTransform();
      const RectTransform* rect = canvas->GetRectTransform();
      const Vector3 centre = MultiplyPoint(
          toWorld, rect != nullptr ? Vector3(rect->Rect().Center(), 0.0f) : Vector3(0.0f));
      const Vector3 toCentre = centre - eye->Position();
      distance = view.camera->Orthographic() ? Dot(toCentre, eye->Forward())
                                             : SqrMagnitude(toCentre);
    }
    _worldDraws.push_back(WorldDraw{canvas, distance, rank});
  }
  // Panels blend without writing depth, so within one sorting order the farther ones go
  // first and the nearer ones cover them.
  std::sort(_worldDraws.begin(), _worldDraws.end(), [](const WorldDraw& a, const WorldDraw& b) {
    if (a.canvas->_sortingOrder != b.canvas->_sortingOrder) {
      return a.canvas->_sortingOrder < b.canvas->_sortingOrder;
    }
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.rank < b.rank;
  });
  for (const WorldDraw& draw : _worldDraws) {
    view.device->DrawUi(draw.canvas->_mesh,
                        view.viewProjection * draw.canvas->GetTransform()->LocalToWorldMatrix(),
                        draw.canvas->_depthTested);
  }
}

void UiSystem::OnScreenOverlay(const RenderView& view) {
  if (view.device == nullptr) return;
  CollectCanvases(_sorted);
  for (Canvas* canvas : _sorted) {
    if (canvas->_renderMode != CanvasRenderMode::ScreenSpaceOverlay || canvas->_mesh.Empty()) {
      continue;
    }
    view.device->DrawUi(canvas->_mesh,
                        view.projection * canvas->GetTransform()->LocalToWorldMatrix(), false);
  }
}

bool UiSystem::ChangedSinceDrawn() const {
  const UiMesh& now = _guiMesh;
  const UiMesh& drawn = _drawnGuiMesh;
  const auto sameVertex = [](const UiVertex& a, const UiVertex& b) {
    return a.position == b.position && a.uv == b.uv && a.color == b.color;
  };
  const auto sameCommand = [](const UiDrawCommand& a, const UiDrawCommand& b) {
    return a.texture == b.texture && a.firstIndex == b.firstIndex &&
           a.indexCount == b.indexCount && a.clip == b.clip && a.clipRect == b.clipRect &&
           a.alphaOnly == b.alphaOnly;
  };
  return !std::equal(now.vertices.begin(), now.vertices.end(), drawn.vertices.begin(),
                     drawn.vertices.end(), sameVertex) ||
         now.indices != drawn.indices ||
         !std::equal(now.commands.begin(), now.commands.end(), drawn.commands.begin(),
                     drawn.commands.end(), sameCommand);
}

void UiSystem::NoteDrawn() {
  // Copied into storage kept from frame to frame: the same labels allocate nothing.
  _drawnGuiMesh.vertices.assign(_guiMesh.vertices.begin(), _guiMesh.vertices.end());
  _drawnGuiMesh.indices.assign(_guiMesh.indices.begin(), _guiMesh.indices.end());
  _drawnGuiMesh.commands.assign(_guiMesh.commands.begin(), _guiMesh.commands.end());
}

void UiSystem::OnGuiOverlay(const RenderView& view) {
  if (view.device == nullptr || _guiMesh.Empty()) return;
  view.device->DrawUi(_guiMesh, view.projection, false);
}

}  // namespace engine
