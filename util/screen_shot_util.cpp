// ScreenShotUtil: draw, read back, scale and write one picture.
#include "util/screen_shot_util.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "util/texture_scale_util.h"

namespace Corvantis::Util {

namespace {

/// A name that stays inside the folder: no separator and no parent step.
bool IsPlainFileName(std::string_view name) {
  // Both slash kinds are refused on every platform, and ".." is refused anywhere in the name, so
  // "a..b" fails too.
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

/// Puts the camera's own target back, whatever happens while it draws into a temporary one.
class TargetRestore {
 public:
  // Remembers the target at construction, so this must be built before the camera is given another
  // one. The shared pointer keeps that target alive meanwhile; it may be null.
  explicit TargetRestore(engine::Camera& camera)
      : _camera(camera), _own(camera.TargetTexture()) {}
  ~TargetRestore() { _camera.SetTargetTexture(_own); }
  TargetRestore(const TargetRestore&) = delete;
  TargetRestore& operator=(const TargetRestore&) = delete;

 private:
  engine::Camera& _camera;
  std::shared_ptr<engine::RenderTexture> _own;
};

}  // namespace

bool ScreenShotUtil::SaveScene(std::string folder, std::string fileName, engine::Camera* camera,
                               int outputSize) {
  if (folder.empty()) {
    engine::Debug::LogError("[ScreenShotUtil.SaveScene] 폴더 경로가 정상적이지 않습니다.");
    return false;
  }
  std::error_code error;
  // The error_code form reports failure through `error` instead of throwing, and a folder that
  // already exists is no error. The later checks come after this, so a call they refuse can still
  // leave a new folder behind.
  std::filesystem::create_directories(folder, error);
  if (error) {
    engine::Debug::LogError(fmt::format(
        "[ScreenShotUtil.SaveScene] 폴더를 만들 수 없습니다. folder: {}, {}", folder, error.message()));
    return false;
  }
  // The join below adds its own slash: "Shots/" with "a.png" gives "Shots/a.png". A bare "/"
  // becomes empty here and still yields "/a.png".
  if (folder.ends_with('/')) folder.pop_back();

  if (fileName.empty()) {
    engine::Debug::LogError("[ScreenShotUtil.SaveScene] 파일 이름이 지정되지 않았습니다.");
    return false;
  }
  if (!IsPlainFileName(fileName)) {
    engine::Debug::LogError(
        "[ScreenShotUtil.SaveScene] 파일 이름에 경로를 넣을 수 없습니다. fileName: " + fileName);
    return false;
  }
  if (fileName.find(".png") == std::string::npos) fileName += ".png";

  if (camera == nullptr) {
    engine::Debug::LogError("[ScreenShotUtil.SaveScene] 카메라가 지정되지 않았습니다.");
    return false;
  }
  // Must come before the textures below, which take this value as their width and height.
  if (outputSize < 1) {
    engine::Debug::LogError(
        fmt::format("[ScreenShotUtil.SaveScene] outputSize 가 정상적이지 않습니다. outputSize: {}",
                    outputSize));
    return false;
  }

  engine::RenderSystem& render = engine::RenderSystem::Of(camera->GetWorld());
  engine::Texture2D picture(outputSize, outputSize);
  picture.filterMode = engine::FilterMode::Bilinear;
  picture.wrapMode = engine::TextureWrapMode::Clamp;
  bool read = false;
  // No Render call in this branch: it copies what the camera's own target already holds, starting
  // at 0, 0.
  if (const std::shared_ptr<engine::RenderTexture> own = camera->TargetTexture()) {
    read = render.ReadPixels(*own, 0, 0, outputSize, outputSize, picture);
  } else {
    auto target = std::make_shared<engine::RenderTexture>(outputSize, outputSize, 32);
    target->filterMode = engine::FilterMode::Bilinear;
    target->wrapMode = engine::TextureWrapMode::Clamp;
    {
      // Declared before the swap, and in a block of its own, so the camera has its previous target
      // back before the failure check, scaling and file work that follow.
      const TargetRestore restore(*camera);
      camera->SetTargetTexture(target);
      // A failed Render skips the read and leaves `read` false, so both failures end in the one
      // error below.
      read = camera->Render() && render.ReadPixels(*target, 0, 0, outputSize, outputSize, picture);
    }
  }
  if (!read) {
    engine::Debug::LogError(fmt::format(
        "[ScreenShotUtil.SaveScene] 카메라 화면을 읽을 수 없습니다. camera: {}",
        camera->GetGameObject()->Name()));
    return false;
  }

  // The requested size equals the picture's own, so a 512 picture stays 512 by 512; the pass is
  // there for its smoothing. From 1024 up it is skipped.
  if (outputSize < 1024) TextureScaleUtil::ChangeScale(&picture, outputSize, outputSize, true);

  const std::vector<std::uint8_t> png = picture.EncodeToPNG();
  const std::string path = folder + "/" + fileName;
  std::string writeError;
  // The empty test comes first, so a failed encoding never reaches the file. Folder creation is
  // off because the folder was made above.
  if (png.empty() ||
      !engine::WriteFileAtomically(
          path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
          &writeError, {.createFolders = false, .writeThrough = false})) {
    engine::Debug::LogError(
        fmt::format("[ScreenShotUtil.SaveScene] 파일 저장에 실패했습니다. path: {} {}", path, writeError));
    return false;
  }
  engine::Debug::Log("<color=#00ff55>화면 저장을 완료했습니다.</color>\n" + folder + "/" + fileName);
  return true;
}

}  // namespace Corvantis::Util
