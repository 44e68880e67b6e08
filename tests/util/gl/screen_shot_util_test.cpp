// ScreenShotUtil on a real offscreen GL device: the saved PNG decodes to what the camera sees,
// the camera keeps its own render target, and bad folders, names and cameras are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/atomic_file.h"
#include "engine/gles3/gl_scene.h"
#include "engine/render/sprite_renderer.h"
#include "util/screen_shot_util.h"

namespace {

using Corvantis::Util::ScreenShotUtil;
using engine::Color32;

// Photographs a red square on a green background and compares single pixels of the decoded file
// with these two colours. The fixture builds the scene, Decode reads a saved file back, and the
// temporary folder and the log show what was written and reported. The tests cover a camera
// without a target, a camera with its own, and arguments that must be refused.
constexpr Color32 RED{255, 0, 0, 255};
constexpr Color32 GREEN{0, 255, 0, 255};

class ScreenShotUtilTest : public test::GlScene {
 protected:
  void SetUp() override {
    GlScene::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so this one has to stop
    // by itself before it uses the scene.
    if (HasFatalFailure()) return;
    camera = AddCamera(engine::Vector3(0, 0, -4), engine::Color::GREEN);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2.0f);  // 4 units tall
    // A red sprite 2 units square in the middle: half the picture's width and height.
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    texture->Fill(RED);
    engine::Sprite sprite;
    sprite.texture = texture;
    // At one pixel per unit the 2 × 2 texture is 2 units wide. In a view 4 units across it covers
    // pixels 16 to 48 of a 64 pixel picture.
    sprite.pixelsPerUnit = 1.0f;
    World().CreateGameObject("Sprite")->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
  }

  /// The decoded picture at `path`; empty texture on failure.
  static std::unique_ptr<engine::Texture2D> Decode(const std::filesystem::path& path) {
    // LoadImage gives the texture the size of the picture in the file. If the file cannot be read,
    // the 1 × 1 start size stays and fails the size checks of the callers.
    auto picture = std::make_unique<engine::Texture2D>(1, 1);
    const std::optional<std::string> bytes = engine::ReadWholeFile(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    if (bytes) {
      EXPECT_TRUE(picture->LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                              bytes->size())));
    }
    return picture;
  }

  engine::Camera* camera = nullptr;
  test::TempDir dir;
  test::LogCapture log;
};

TEST_F(ScreenShotUtilTest, SavesTheCamerasPictureAndGivesItsTargetBack) {
  // The nested folder does not exist yet and the path ends in a slash: SaveScene has to create the
  // one and must not double the other in the path it logs.
  const std::string folder = (dir / "shots/nested").string() + "/";
  ASSERT_TRUE(ScreenShotUtil::SaveScene(folder, "shot", camera, 64));
  EXPECT_EQ(camera->TargetTexture(), nullptr);
  const std::string saved = (dir / "shots/nested").string() + "/shot.png";
  EXPECT_TRUE(log.Contains("<color=#00ff55>화면 저장을 완료했습니다.</color>\n" + saved));

  const auto picture = Decode(saved);
  ASSERT_EQ(picture->Width(), 64);
  ASSERT_EQ(picture->Height(), 64);
  EXPECT_TRUE(test::Near(picture->GetPixel32(32, 32), RED));
  // Off centre but still inside the 16 to 48 range on both axes, so the square's extent is checked
  // and not just its middle.
  EXPECT_TRUE(test::Near(picture->GetPixel32(20, 44), RED));
  EXPECT_TRUE(test::Near(picture->GetPixel32(2, 2), GREEN));
  EXPECT_TRUE(test::Near(picture->GetPixel32(61, 61), GREEN));
  // Level with the square's middle but left of its edge at 16.
  EXPECT_TRUE(test::Near(picture->GetPixel32(8, 32), GREEN));

  // The frame still draws to the screen afterwards.
  RunFrame();
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), RED));
}

TEST_F(ScreenShotUtilTest, ReadsACameraThatHasItsOwnTarget) {
  auto own = std::make_shared<engine::RenderTexture>(32, 32, 24);
  camera->SetTargetTexture(own);
  // Fills the camera's own target first, so there is a picture in it to read.
  ASSERT_TRUE(camera->Render());
  // This name is used as it stands, with no .png added after .bak, unlike the plain "shot" above.
  ASSERT_TRUE(ScreenShotUtil::SaveScene(dir.Path().string(), "own.png.bak", camera, 32));
  EXPECT_EQ(camera->TargetTexture(), own);
  const auto picture = Decode(dir / "own.png.bak");
  ASSERT_EQ(picture->Width(), 32);
  EXPECT_TRUE(test::Near(picture->GetPixel32(16, 16), RED));
  EXPECT_TRUE(test::Near(picture->GetPixel32(1, 1), GREEN));
  // Its target is smaller than asked: nothing to read, nothing written.
  EXPECT_FALSE(ScreenShotUtil::SaveScene(dir.Path().string(), "big", camera, 64));
  EXPECT_FALSE(std::filesystem::exists(dir / "big.png"));
  EXPECT_EQ(camera->TargetTexture(), own);
}

TEST_F(ScreenShotUtilTest, RefusesBadFoldersNamesAndCameras) {
  // Each row spoils one argument and leaves the others valid, so the expected message can only
  // come from the check of that argument.
  struct Case {
    std::string folder;
    std::string fileName;
    bool withCamera;
    int size;
    const char* message;
  };
  const std::string folder = dir.Path().string();
  const Case cases[] = {
      {"", "shot", true, 16, "[ScreenShotUtil.SaveScene] 폴더 경로가 정상적이지 않습니다."},
      {folder, "", true, 16, "[ScreenShotUtil.SaveScene] 파일 이름이 지정되지 않았습니다."},
      {folder, "../shot", true, 16, "[ScreenShotUtil.SaveScene] 파일 이름에 경로를 넣을 수 없습니다."},
      {folder, "sub/shot", true, 16, "[ScreenShotUtil.SaveScene] 파일 이름에 경로를 넣을 수 없습니다."},
      {folder, "shot", false, 16, "[ScreenShotUtil.SaveScene] 카메라가 지정되지 않았습니다."},
      {folder, "shot", true, 0, "[ScreenShotUtil.SaveScene] outputSize 가 정상적이지 않습니다."},
  };
  for (const Case& c : cases) {
    // Two rows expect the same message; without clearing, the second would count the first one's
    // error too.
    log.Clear();
    EXPECT_FALSE(ScreenShotUtil::SaveScene(c.folder, c.fileName, c.withCamera ? camera : nullptr,
                                           c.size));
    EXPECT_EQ(log.Count(engine::LogType::Error, c.message), 1) << c.fileName;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  // The folder above is checked as well, because that is where "../shot" would have landed.
  EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "shot.png"));
}

}  // namespace
