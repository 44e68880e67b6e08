// Draws a sprite as a flat quad in the object's x-y plane, sized by the sprite's pixels per
// unit and placed by its pivot, unlit and alpha blended, tinted by a colour.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

/// Without a material of its own choosing it draws with a material of its own (unlit,
/// transparent, double-sided) that carries the sprite's texture; a material set on it
/// replaces that one. A sprite without a texture draws a plain quad of its colour and size;
/// an empty region draws nothing.
class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer();
  ~SpriteRenderer() override;

  [[nodiscard]] const engine::Sprite& Sprite() const { return _sprite; }
  /// Changing the sprite rebuilds the quad before the next draw; it allocates nothing once
  /// the quad exists.
  void SetSprite(engine::Sprite sprite);
  /// Multiplies the sprite's pixels (vertex colour).
  [[nodiscard]] engine::Color Color() const { return _color; }
  void SetColor(engine::Color color);
  /// Mirrors the quad's texture coordinates.
  [[nodiscard]] bool FlipX() const { return _flipX; }
  void SetFlipX(bool flip);
  [[nodiscard]] bool FlipY() const { return _flipY; }
  void SetFlipY(bool flip);

  /// The quad in the object's local space (rebuilt when stale).
  [[nodiscard]] const engine::Mesh& QuadMesh() const;

 protected:
  bool ComputeWorldBounds(engine::Bounds& out) const override;
  const engine::Mesh* PrepareMesh(const Camera& camera) override;
  [[nodiscard]] const std::shared_ptr<engine::Material>& FallbackMaterial() const override {
    return _spriteMaterial;
  }

 private:
  void Rebuild() const;

  engine::Sprite _sprite;
  engine::Color _color = engine::Color::WHITE;
  bool _flipX = false;
  bool _flipY = false;
  std::shared_ptr<engine::Material> _spriteMaterial;
  mutable engine::Mesh _mesh;
  mutable bool _dirty = true;
};

}  // namespace engine
