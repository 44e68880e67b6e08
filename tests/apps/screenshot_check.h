// Reading the executable's screenshots: pixels by screen position, and whether a pixel shows
// a painted colour once lighting has brightened or darkened it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/render/texture.h"

namespace apptest {

/// The PNG as a texture (pixel (0, 0) at the bottom left, like screen points); nullptr when it
/// cannot be read.
std::unique_ptr<engine::Texture2D> LoadPng(const std::filesystem::path& file);

/// Whether `pixel` is `painted` under some brightness: both scaled so their brightest channel is
/// 1, no channel apart by more than `tolerance`. Too dark a pixel never matches.
bool ShowsColour(engine::Color32 pixel, engine::Color painted, float tolerance = 0.16f);

/// Whether any pixel within `radius` of (x, y) shows one of `painted`.
bool ShowsNear(const engine::Texture2D& image, int x, int y, int radius,
               const std::vector<engine::Color>& painted);

}  // namespace apptest
