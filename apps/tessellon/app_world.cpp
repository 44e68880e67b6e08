// Builds the world of the game or of the level editor.
#include "tessellon/app_world.h"

#include <utility>

#include <fmt/format.h>

#include "apps/build_info.h"
#include "engine/application.h"
#include "engine/resources.h"

namespace tessellon {

// Turns an executable's identity and two optional folder overrides into engine settings, then
// constructs the world from them, or gives up when the assets folder lookup comes back empty.
std::unique_ptr<engine::World> MakeAppWorld(const AppIdentity& identity,
                                            const std::optional<std::filesystem::path>& dataDir,
                                            const std::optional<std::filesystem::path>& assetsDir,
                                            std::string& error) {
  engine::WorldSettings settings;
  // Copied into an owned string, so the settings do not depend on the view's storage.
  settings.application.productName = std::string(identity.productName);
  settings.application.companyName = "Corvantis";
  settings.application.version = apps::PRODUCT_VERSION;
  settings.application.persistentDataPath =
      engine::ResolvePersistentDataPath(identity.dataFolderName, dataDir);
  settings.assetsPath = engine::FindAssetsFolder(assetsDir, apps::INSTALLED_ASSETS_RELATIVE);
  // The message is written on this path alone; on success the caller's string is left as it was.
  if (settings.assetsPath.empty()) {
    error = fmt::format("{}: the game's assets folder cannot be found (pass --assets-dir)",
                        identity.command);
    return nullptr;
  }
  return std::make_unique<engine::World>(std::move(settings));
}

}  // namespace tessellon
