// The authoring palettes from the game's templates.
#include "game/authoring/authoring_palettes.h"

#include "game/authoring/map_prefab_loader.h"
#include "game/templates/coin_template.h"
#include "game/templates/enemy_templates.h"
#include "game/templates/hero_template.h"
#include "game/templates/wall_templates.h"

namespace Tessellon::Common {

// Builds the wall, enemy and hero templates once, then hands them out as lists, by name or through
// a resolver. The coin is made before the enemies because their templates take it as an input.
AuthoringPalettes AuthoringPalettes::Create(const GameSettings& settings) {
  AuthoringPalettes palettes;
  palettes.coin = CoinTemplate::Create(settings);
  const EnemyTemplates::Set enemies = EnemyTemplates::Create(settings, palettes.coin);
  palettes.walls = {WallTemplates::CreateWall(settings)};
  palettes.enemys = {enemies.enemy, enemies.boss};
  palettes.Player = HeroTemplate::Create(settings);
  return palettes;
}

void AuthoringPalettes::FillLoader(Map_PrefabLoader& loader) const {
  loader.walls = walls;
  loader.enemys = enemys;
  loader.Player = Player;
}

engine::TemplateRef AuthoringPalettes::FindEnemy(std::string_view name) const {
  for (const engine::TemplateRef& enemy : enemys) {
    // An empty entry is skipped before its name is read, and the first match wins.
    if (enemy && enemy->Name() == name) return enemy;
  }
  return nullptr;
}

TemplateResolver AuthoringPalettes::Resolver() const {
  // Captures this object's address, so a copy of the palettes needs a resolver of its own.
  return [this](std::string_view name) { return FindEnemy(name); };
}

}  // namespace Tessellon::Common
