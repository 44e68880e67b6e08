// The showcase scene: a lit board of primitives with a sliding hero (trail, animator), a path
// line, a floating world-space label, a screen-space panel with a button and a filled gauge,
// confetti, physics boxes and a click sound. It exercises every presentation and media piece
// of the engine in one window.
#pragma once

#include "engine/world.h"

namespace showcase {

/// Builds the scene into `world`. Needs the world's audio to be open already.
void BuildScene(engine::World& world);

}  // namespace showcase
