// Sprite renderers: the quad and the sprite's own material.
#include "engine/render/sprite_renderer.h"

#include <array>
#include <utility>

#include "engine/transform.h"
#include "engine/visual_changes.h"

namespace engine {

// Shows a sprite as a quad of four vertices in the object's local xy plane. The setters store a
// value, mark the mesh dirty and note a visual change; the quad is rebuilt when QuadMesh is next
// called. Both the bounds test and PrepareMesh go through QuadMesh, so culling and drawing see the
// same geometry.
SpriteRenderer::SpriteRenderer()
    : _spriteMaterial(std::make_shared<engine::Material>(Color::WHITE, ShadingMode::Unlit,
                                                         RenderMode::Transparent)) {
  _spriteMaterial->name = "Sprite";
  _spriteMaterial->SetDoubleSided(true);
  _mesh.name = "Sprite";
}

SpriteRenderer::~SpriteRenderer() = default;

void SpriteRenderer::SetSprite(engine::Sprite sprite) {
  _sprite = std::move(sprite);
  _spriteMaterial->SetMainTexture(_sprite.texture);
  _dirty = true;
  VisualChanges::Note();
}

void SpriteRenderer::SetColor(engine::Color color) {
  _color = color;
  _dirty = true;
  VisualChanges::Note();
}

void SpriteRenderer::SetFlipX(bool flip) {
  _flipX = flip;
  _dirty = true;
  VisualChanges::Note();
}

void SpriteRenderer::SetFlipY(bool flip) {
  _flipY = flip;
  _dirty = true;
  VisualChanges::Note();
}

const Mesh& SpriteRenderer::QuadMesh() const {
  if (_dirty) Rebuild();
  return _mesh;
}

void SpriteRenderer::Rebuild() const {
  _dirty = false;
  // A sprite without a texture is a plain quad of its region's size (empty: nothing).
  Vector2 size = _sprite.WorldSize();
  // WorldSize is zero without a texture, because PixelRect is then empty, so the size comes
  // straight from the region.
  if (_sprite.texture == nullptr) {
    const float density = _sprite.pixelsPerUnit > 0.0f ? _sprite.pixelsPerUnit : 100.0f;
    size = _sprite.rect.Size() / density;
  }
  // Written as a negated test so that NaN is caught as well as zero and negative sizes.
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) {
    _mesh.Clear();
    _mesh.MarkChanged();
    return;
  }
  // The pivot is a fraction of the size and lands on the local origin: pivot 0.5 with size 2 spans
  // -1 to 1.
  const Vector2 lo = -_sprite.pivot * size;
  const Vector2 hi = lo + size;
  Rect uv = _sprite.UvRect();
  float u0 = uv.x;
  float u1 = uv.x + uv.width;
  float v0 = uv.y;
  float v1 = uv.y + uv.height;
  // Mirrors the picture by swapping texture coordinates; the corners stay put, so the winding and
  // bounds do not change.
  if (_flipX) std::swap(u0, u1);
  if (_flipY) std::swap(v0, v1);

  auto& vertices = _mesh.MutableVertices();
  auto& uvs = _mesh.MutableUv();
  auto& colors = _mesh.MutableColors();
  auto& normals = _mesh.MutableNormals();
  auto& triangles = _mesh.MutableTriangles();
  vertices.assign({Vector3(lo.x, lo.y, 0.0f), Vector3(lo.x, hi.y, 0.0f), Vector3(hi.x, hi.y, 0.0f),
                   Vector3(hi.x, lo.y, 0.0f)});
  uvs.assign({Vector2(u0, v0), Vector2(u0, v1), Vector2(u1, v1), Vector2(u1, v0)});
  const Color32 tint = ToColor32(_color);
  // The tint is carried by the vertices, which is why SetColor has to mark the mesh dirty.
  colors.assign(4, tint);
  // Faces the default camera, which looks along +z.
  normals.assign(4, VECTOR3_BACK);
  // Clockwise seen from the front (from −z).
  triangles.assign({0, 1, 2, 0, 2, 3});
  _mesh.MarkChanged();
  _mesh.RecalculateBounds();
}

bool SpriteRenderer::ComputeWorldBounds(engine::Bounds& out) const {
  const Mesh& mesh = QuadMesh();
  // An empty quad has no bounds, so BuildLists drops the renderer before asking for its mesh.
  if (mesh.VertexCount() == 0) return false;
  out = mesh.Bounds().Transformed(MeshToWorld());
  return true;
}

const Mesh* SpriteRenderer::PrepareMesh(const Camera& camera) {
  (void)camera;
  const Mesh& mesh = QuadMesh();
  return mesh.VertexCount() > 0 ? &mesh : nullptr;
}

}  // namespace engine
