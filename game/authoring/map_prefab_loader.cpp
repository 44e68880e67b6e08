// Clearing the painted tiles of the authoring scene.
#include "game/authoring/map_prefab_loader.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "game/authoring/map_tile.h"

namespace Tessellon::Common {

void Map_PrefabLoader::ClearTiles() {
  // Handles first, destroyed afterwards and only while alive: destroying a tile takes the
  // tiles inside it along, and a parent's list would still name them.
  engine::World& world = GetWorld();  // this loader may sit inside a tile itself
  std::vector<Map_Tile*> found;
  std::vector<engine::Ref<engine::GameObject>> doomed;
  for (const engine::Ref<engine::Transform>& parent : {WallParent, EnemyParent, OthersParent}) {
    engine::Transform* transform = parent.Get();
    if (transform == nullptr) continue;
    found.clear();
    transform->GetGameObject()->GetComponentsInChildren(found);
    for (Map_Tile* tile : found) doomed.emplace_back(tile->GetGameObject());
  }
  for (const engine::Ref<engine::GameObject>& object : doomed) {
    if (engine::GameObject* alive = object.Get()) world.DestroyImmediate(alive);
  }
}

}  // namespace Tessellon::Common
