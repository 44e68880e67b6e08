// Draws every camera of a world, then the canvas and label hooks.
#include "engine/render/render_system.h"

namespace engine {

RenderSystem::RenderSystem(World& world) : _world(world) {}

RenderSystem::~RenderSystem() = default;

}  // namespace engine
