// The game's own templates as the authoring scene's palettes: the wall block, the sword-mode
// enemies ("Enemy", "Boss") that level files name, and the hero. Level files read with
// Resolver() get these same enemy templates as their tiles' KeyPrefab.
//
//   const AuthoringPalettes palettes = AuthoringPalettes::Create(GameSettings::Load(resources));
//   palettes.FillLoader(*loader);
//   LevelFile::Read(file, palettes.Resolver(), &error);
#pragma once

#include <string_view>
#include <vector>

#include "engine/template.h"
#include "game/level/level_file.h"

namespace Tessellon::Common {

class Map_PrefabLoader;
struct GameSettings;

struct AuthoringPalettes {
  std::vector<engine::TemplateRef> walls;
  /// Index-aligned with the game's sword-mode enemies: [0] "Enemy", [1] "Boss".
  std::vector<engine::TemplateRef> enemys;
  engine::TemplateRef Player;
  /// The coin the enemy templates stack their coins with; kept so they stay complete.
  engine::TemplateRef coin;

  /// Builds the templates with the game's look.
  [[nodiscard]] static AuthoringPalettes Create(const GameSettings& settings);

  /// Puts the palettes into the loader's walls, enemys and Player.
  void FillLoader(Map_PrefabLoader& loader) const;
  /// The enemy template of this name; none when there is none.
  [[nodiscard]] engine::TemplateRef FindEnemy(std::string_view name) const;
  /// FindEnemy for level files. It refers to this object, which must outlive its use.
  [[nodiscard]] TemplateResolver Resolver() const;
};

}  // namespace Tessellon::Common
