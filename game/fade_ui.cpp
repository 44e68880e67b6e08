// The fade overlay.
#include "game/fade_ui.h"

namespace Tessellon::Common {

void FadeUI::Init() {}

}  // namespace Tessellon::Common
