// A textured or plain rectangle: simple, nine-sliced, or filled part way (horizontally,
// vertically or radially) for progress bars, masks and timers.
#pragma once

#include <memory>

#include "engine/math.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType {
  Simple,  // the sprite stretched over the rectangle
  Sliced,  // corners kept at their pixel size, edges and centre stretched (Sprite::border)
  Filled,  // only FillAmount of the rectangle, as FillMethod says
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

/// FillOrigin values per fill method.
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic {
 public:
  [[nodiscard]] const engine::Sprite& Sprite() const { return _sprite; }
  void SetSprite(engine::Sprite sprite);

  [[nodiscard]] ImageType Type() const { return _type; }
  void SetType(ImageType type);
  [[nodiscard]] engine::FillMethod FillMethod() const { return _fillMethod; }
  void SetFillMethod(engine::FillMethod method);
  /// Where the fill starts: an OriginHorizontal, OriginVertical or Origin360 value for the
  /// current method. Out-of-range values are taken modulo the method's count.
  [[nodiscard]] int FillOrigin() const { return _fillOrigin; }
  void SetFillOrigin(int origin);
  void SetFillOrigin(OriginHorizontal origin) { SetFillOrigin(static_cast<int>(origin)); }
  void SetFillOrigin(OriginVertical origin) { SetFillOrigin(static_cast<int>(origin)); }
  void SetFillOrigin(Origin360 origin) { SetFillOrigin(static_cast<int>(origin)); }
  /// The filled share, clamped to [0, 1].
  [[nodiscard]] float FillAmount() const { return _fillAmount; }
  void SetFillAmount(float amount);
  /// Radial fills turn clockwise (on screen) when true, the default.
  [[nodiscard]] bool FillClockwise() const { return _fillClockwise; }
  void SetFillClockwise(bool clockwise);

  /// The sprite's pixel size.
  [[nodiscard]] Vector2 PreferredSize() override;
  [[nodiscard]] std::shared_ptr<Texture2D> MainTexture() const override {
    return _sprite.texture;
  }
  /// Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

 protected:
  void OnPopulateMesh(UiMesh& out, const engine::Rect& rect, float pixelsPerUnit) override;

 private:
  void AddSliced(UiMesh& out, const engine::Rect& rect, Color32 white) const;
  void AddFilled(UiMesh& out, const engine::Rect& rect, Color32 white) const;
  void AddRadial(UiMesh& out, const engine::Rect& rect, Color32 white) const;

  engine::Sprite _sprite;
  ImageType _type = ImageType::Simple;
  engine::FillMethod _fillMethod = engine::FillMethod::Radial360;
  int _fillOrigin = 0;
  float _fillAmount = 1.0f;
  bool _fillClockwise = true;
};

}  // namespace engine
