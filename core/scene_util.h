// Loads a scene so that nothing of the scenes before survives but the application object:
// persistent objects included, everything else is hidden and goes with the old scene. It
// lives with the framework because it keeps App alive, and App sits above the utility library.
#pragma once

#include <string_view>

namespace Corvantis::Util {

class SceneUtil {
 public:
  SceneUtil() = delete;

  /// Hides every active object of the current world and makes every root unload with the
  /// next single-mode scene load, the persistent ones included.
  static void CancelDontDestroyObject();
  /// CancelDontDestroyObject, App made persistent (and shown) again, then the scene loaded in
  /// single mode. False, with the scene manager's error, for an unknown scene; the objects are
  /// then already hidden.
  static bool LoadSceneCompletely(std::string_view name);
  static bool LoadSceneCompletely(int idx);
};

}  // namespace Corvantis::Util
