// Small pictures drawn in code into textures, so they never depend on a font having the glyph:
// the check and cross badges of a boss's panel, the star of a level cleared at par and the
// pieces of the hint's arrow. Edges are anti-aliased; colours are straight (not premultiplied).
#pragma once

#include <memory>

#include "engine/math.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace Tessellon::Common::SymbolTextures {

/// A round badge of `badge` ringed and marked with a check in `mark`, `size` pixels square.
[[nodiscard]] std::shared_ptr<engine::Texture2D> CheckBadge(int size, engine::Color badge,
                                                            engine::Color mark);
/// The same badge marked with a cross.
[[nodiscard]] std::shared_ptr<engine::Texture2D> CrossBadge(int size, engine::Color badge,
                                                            engine::Color mark);
/// A five-pointed star of `fill` with a thin `outline`, point up.
[[nodiscard]] std::shared_ptr<engine::Texture2D> Star(int size, engine::Color fill,
                                                      engine::Color outline);
/// An arrow's head pointing along +x (texture u): a triangle of `fill` outlined in `outline`.
[[nodiscard]] std::shared_ptr<engine::Texture2D> ArrowHead(int size, engine::Color fill,
                                                           engine::Color outline);
/// A strip to stretch along an arrow's shaft: `fill` between two `outline` edges across it
/// (texture v), the same along it.
[[nodiscard]] std::shared_ptr<engine::Texture2D> ArrowShaft(int size, engine::Color fill,
                                                            engine::Color outline);

/// A sprite showing the whole of `texture`.
[[nodiscard]] engine::Sprite SpriteOf(std::shared_ptr<engine::Texture2D> texture);

}  // namespace Tessellon::Common::SymbolTextures
