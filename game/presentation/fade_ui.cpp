// The fade overlay.
#include "game/presentation/fade_ui.h"

namespace Tessellon::Common {

void FadeUI::Init() {}

}  // namespace Tessellon::Common
