// How a surface is drawn: colour, texture, lighting, blending. Materials are shared between
// renderers; Renderer::Material() gives a renderer its own copy to change freely.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/math.h"
#include "engine/render/texture.h"
#include "engine/visual_changes.h"

namespace engine {

/// Opaque surfaces write depth and are drawn first; transparent ones are alpha blended over
/// them without writing depth, farthest first.
enum class RenderMode { Opaque, Transparent };
/// Lit surfaces take the world's directional light and ambient colour; unlit ones show their
/// colour as it is (effects, lines, backgrounds).
enum class ShadingMode { Lit, Unlit };

class Material {
 public:
  Material();
  explicit Material(engine::Color color, ShadingMode shading = ShadingMode::Lit,
                    RenderMode mode = RenderMode::Opaque);

  std::string name;

  /// Multiplies the texture and the vertex colours; its alpha is the opacity when transparent.
  [[nodiscard]] engine::Color Color() const { return _color; }
  void SetColor(engine::Color color) { SetDrawnValue(_color, color); }
  /// nullptr draws untextured (white).
  [[nodiscard]] const std::shared_ptr<Texture2D>& MainTexture() const { return _mainTexture; }
  void SetMainTexture(std::shared_ptr<Texture2D> texture) {
    SetDrawnValue(_mainTexture, std::move(texture));
  }
  /// Texture coordinates are uv × scale + offset.
  [[nodiscard]] Vector2 MainTextureScale() const { return _textureScale; }
  void SetMainTextureScale(Vector2 scale) { SetDrawnValue(_textureScale, scale); }
  [[nodiscard]] Vector2 MainTextureOffset() const { return _textureOffset; }
  void SetMainTextureOffset(Vector2 offset) { SetDrawnValue(_textureOffset, offset); }

  [[nodiscard]] engine::RenderMode RenderMode() const { return _renderMode; }
  void SetRenderMode(engine::RenderMode mode) { SetDrawnValue(_renderMode, mode); }
  [[nodiscard]] ShadingMode Shading() const { return _shading; }
  void SetShading(ShadingMode shading) { SetDrawnValue(_shading, shading); }
  [[nodiscard]] bool IsLit() const { return _shading == ShadingMode::Lit; }

  /// Added to the shaded colour, unaffected by light. Black: none.
  [[nodiscard]] engine::Color EmissionColor() const { return _emission; }
  void SetEmissionColor(engine::Color color) { SetDrawnValue(_emission, color); }
  /// A glow along the silhouette of lit surfaces (rgb × a at grazing angles). Clear: none.
  [[nodiscard]] engine::Color RimColor() const { return _rim; }
  void SetRimColor(engine::Color color) { SetDrawnValue(_rim, color); }
  /// Both sides drawn (no back-face culling).
  [[nodiscard]] bool DoubleSided() const { return _doubleSided; }
  void SetDoubleSided(bool doubleSided) { SetDrawnValue(_doubleSided, doubleSided); }

  /// Rises with every material made (copies and clones included): the order the renderer
  /// groups opaque draws in, so a frame's picture never depends on where materials live.
  [[nodiscard]] std::uint64_t Serial() const { return _serial; }

  /// An independent copy (same texture object), named "<name> (Instance)".
  [[nodiscard]] std::shared_ptr<engine::Material> Clone() const;

  /// Lit white: what mesh renderers without a material draw with. Shared; do not edit.
  [[nodiscard]] static const std::shared_ptr<engine::Material>& Default();
  /// Unlit, transparent, double-sided white: the default of lines, trails and particles, whose
  /// vertex colours carry their colour. Shared; do not edit.
  [[nodiscard]] static const std::shared_ptr<engine::Material>& DefaultEffect();

 private:
  static std::uint64_t NextSerial();

  std::uint64_t _serial = NextSerial();
  engine::Color _color = engine::Color::WHITE;
  std::shared_ptr<Texture2D> _mainTexture;
  Vector2 _textureScale{1.0f, 1.0f};
  Vector2 _textureOffset{0.0f, 0.0f};
  engine::RenderMode _renderMode = engine::RenderMode::Opaque;
  ShadingMode _shading = ShadingMode::Lit;
  engine::Color _emission = engine::Color::BLACK;
  engine::Color _rim = engine::Color::CLEAR;
  bool _doubleSided = false;
};

}  // namespace engine
