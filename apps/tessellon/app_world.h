// The world an executable of the game builds: its product identity, the data folder for its
// preferences and saves, and the game's assets folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/world.h"

namespace tessellon {

/// Who the world belongs to: the name it shows, the folder name its data lives under when no
/// data folder is given, and the command named in its messages.
struct AppIdentity {
  std::string_view productName;
  std::string_view dataFolderName;
  std::string_view command;
};

/// A world of the game's company and version that reads the assets folder (`assetsDir`, else
/// the installed or staged one) and keeps preferences in `dataDir` (else the usual data folder
/// of `identity.dataFolderName`). nullptr, with a one-line message in `error` naming
/// `identity.command`, when no assets folder can be found.
[[nodiscard]] std::unique_ptr<engine::World> MakeAppWorld(
    const AppIdentity& identity, const std::optional<std::filesystem::path>& dataDir,
    const std::optional<std::filesystem::path>& assetsDir, std::string& error);

}  // namespace tessellon
