// The mining level label view; it adds nothing to its base and is kept for the templates.
#pragma once

#include "game/presentation/level_panel_mining_base.h"

namespace Tessellon::Common {

class LevelPanel_Mining : public LevelPanel_Mining_Base {};

}  // namespace Tessellon::Common
