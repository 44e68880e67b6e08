// Menu has no behaviour of its own; this file anchors its type in the library.
#include "core/menu.h"
