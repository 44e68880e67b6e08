// Saves what a camera sees as a square PNG file: the camera draws once into a temporary render
// target (or its own, if it has one), the bottom-left square is read back, smoothed through
// TextureScaleUtil below 1024 pixels, encoded and written atomically.
#pragma once

#include <string>

namespace engine {
class Camera;
}  // namespace engine

namespace Corvantis::Util {

class ScreenShotUtil {
 public:
  ScreenShotUtil() = delete;

  /// Writes folder + "/" + fileName (".png" appended unless the name contains ".png"),
  /// creating the folder when missing. An empty folder or file name, a file name with a path
  /// separator or "..", a missing camera, a size below 1, a camera that cannot draw or a
  /// failed write log an error and return false. The camera keeps its own render target; a
  /// temporary one is released before the call returns.
  static bool SaveScene(std::string folder, std::string fileName, engine::Camera* camera,
                        int outputSize);
};

}  // namespace Corvantis::Util
