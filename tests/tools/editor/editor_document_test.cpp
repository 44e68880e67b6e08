// The editing document: every shipped level saves back to an identical level, edits undo and
// redo to the exact states they left, and a save that cannot be made loses nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/temp_dir.h"
#include "editor/editor_document.h"
#include "engine/template.h"
#include "game/level/level_file.h"

namespace {

namespace fs = std::filesystem;
using tessellon::editor::Brush;
using tessellon::editor::EditorDocument;
using Tessellon::Common::LevelFile;
using Tessellon::Common::TileKeyType;

struct Templates {
  engine::TemplateRef enemy = engine::Template::Create("Enemy", {});
  engine::TemplateRef boss = engine::Template::Create("Boss", {});
};

fs::path ShippedLevels() { return fs::path(TESSELLON_GAME_ASSETS) / "LevelInfos"; }

std::vector<fs::path> ShippedFiles() {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(ShippedLevels())) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  return files;
}

TEST(EditorDocument, EveryShippedLevelSavesBackUnchanged) {
  const Templates t;
  test::TempDir dir;
  const std::vector<fs::path> files = ShippedFiles();
  ASSERT_GE(files.size(), 40u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    EditorDocument document(t.enemy, t.boss);
    std::string error;
    ASSERT_TRUE(document.Load(file, error)) << error;
    EXPECT_FALSE(document.Dirty());
    const fs::path copy = dir / file.filename().string();
    ASSERT_TRUE(document.SaveAs(copy, error)) << error;
    EXPECT_EQ(nlohmann::json::parse(test::ReadFileText(copy)),
              nlohmann::json::parse(test::ReadFileText(file)));

    EditorDocument reopened(t.enemy, t.boss);
    ASSERT_TRUE(reopened.Load(copy, error)) << error;
    EXPECT_TRUE(reopened.ToLevel() == document.ToLevel());
  }
}

TEST(EditorDocument, UndoAndRedoReturnToTheExactStatesAndTheSavedOneIsClean) {
  const Templates t;
  test::TempDir dir;
  EditorDocument document(t.enemy, t.boss);
  std::string error;
  ASSERT_TRUE(document.Paint(0, 0, Brush::Hero, 0));
  ASSERT_TRUE(document.SaveAs(dir / "Level1.json", error)) << error;
  const auto saved = document.ToLevel();
  const auto savedRevision = document.Revision();

  // One drag paints three walls as one step; the enemy, its level and the boss flag follow.
  document.BeginStroke();
  for (int col = 1; col <= 3; ++col) EXPECT_TRUE(document.Paint(2, col, Brush::Wall, 0));
  document.EndStroke();
  const auto walled = document.ToLevel();
  ASSERT_TRUE(document.Paint(4, 4, Brush::Enemy, 3));
  ASSERT_TRUE(document.SetEnemyLevel(4, 4, 7));
  ASSERT_TRUE(document.SetBoss(4, 4, true));
  const auto* boss = document.Cell(4, 4);
  EXPECT_EQ(boss->Type, TileKeyType::Enemy);
  EXPECT_EQ(boss->KeyPrefab, t.boss);
  EXPECT_TRUE(boss->IsBoss);
  EXPECT_EQ(boss->Level, 7);
  const auto bossed = document.ToLevel();
  EXPECT_TRUE(document.Dirty());

  for (int i = 0; i < 3; ++i) ASSERT_TRUE(document.Undo());
  EXPECT_TRUE(document.ToLevel() == walled);
  ASSERT_TRUE(document.Undo());  // the whole stroke at once
  EXPECT_TRUE(document.ToLevel() == saved);
  EXPECT_EQ(document.Revision(), savedRevision);
  EXPECT_FALSE(document.Dirty());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(document.Redo());
  EXPECT_FALSE(document.Redo());
  EXPECT_TRUE(document.ToLevel() == bossed);

  // A new edit after an undo drops what could have been redone.
  ASSERT_TRUE(document.Undo());
  ASSERT_TRUE(document.Paint(5, 5, Brush::Wall, 0));
  EXPECT_FALSE(document.CanRedo());

  // Undone in the middle of a drag, the rest of the drag is a step of its own.
  const auto beforeDrag = document.ToLevel();
  document.BeginStroke();
  ASSERT_TRUE(document.Paint(1, 0, Brush::Wall, 0));
  ASSERT_TRUE(document.Undo());
  EXPECT_TRUE(document.ToLevel() == beforeDrag);
  ASSERT_TRUE(document.Paint(1, 1, Brush::Wall, 0));
  ASSERT_TRUE(document.Paint(1, 2, Brush::Wall, 0));
  document.EndStroke();
  EXPECT_FALSE(document.CanRedo()) << "a redo would drop the rest of the drag";
  const auto dragged = document.ToLevel();
  ASSERT_TRUE(document.Undo());
  EXPECT_TRUE(document.ToLevel() == beforeDrag);
  ASSERT_TRUE(document.Redo());
  EXPECT_TRUE(document.ToLevel() == dragged);
}

TEST(EditorDocument, EditsKeepTheLevelWellFormed) {
  const Templates t;
  EditorDocument document(t.enemy, t.boss);
  EXPECT_EQ(document.Width(), 6);
  EXPECT_EQ(document.Height(), 6);
  // The hero is unique: painting it again moves it.
  ASSERT_TRUE(document.Paint(0, 0, Brush::Hero, 0));
  ASSERT_TRUE(document.Paint(3, 2, Brush::Hero, 0));
  EXPECT_EQ(document.Cell(0, 0)->Type, TileKeyType::None);
  EXPECT_EQ(document.Cell(3, 2)->Type, TileKeyType::Player);
  EXPECT_FALSE(document.Paint(3, 2, Brush::Hero, 0)) << "painting what is there is no edit";
  EXPECT_FALSE(document.Paint(6, 0, Brush::Wall, 0)) << "outside the map";
  ASSERT_TRUE(document.Paint(5, 5, Brush::Boss, 4));
  EXPECT_FALSE(document.SetEnemyLevel(3, 2, 5)) << "the hero carries no level";

  // Growing keeps every tile; shrinking keeps those inside, and every index is its place.
  ASSERT_TRUE(document.Resize(8, 7));
  EXPECT_EQ(document.Cell(5, 5)->KeyPrefab, t.boss);
  ASSERT_TRUE(document.Resize(4, 4));
  EXPECT_EQ(document.Cell(3, 2)->Type, TileKeyType::Player);
  const auto level = document.ToLevel();
  EXPECT_EQ(level.CellCount, 16);
  ASSERT_EQ(level.CellInfos.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(level.CellInfos[static_cast<std::size_t>(i)].CellIndex,
              engine::Vector2(static_cast<float>(i / 4), static_cast<float>(i % 4)));
  }
  EXPECT_TRUE(LevelFile::Validate(level).empty()) << LevelFile::Validate(level);
  EXPECT_TRUE(document.Resize(0, 30)) << "clamped to 1 x 20";
  EXPECT_EQ(document.Width(), 1);
  EXPECT_EQ(document.Height(), LevelFile::MAX_SIDE);

  ASSERT_TRUE(document.Paint(19, 0, Brush::Hero, 0));
  ASSERT_TRUE(document.Paint(0, 0, Brush::Enemy, 2));
  ASSERT_TRUE(document.ClearAll());
  EXPECT_FALSE(document.ClearAll());
  for (const auto& cell : document.Settings().CellInfos) EXPECT_EQ(cell.Type, TileKeyType::None);
}

// What a failed open or save leaves: the document as it was and the file as it was.
TEST(EditorDocument, BadFilesAndRefusedSavesLoseNothing) {
  const Templates t;
  test::TempDir dir;
  EditorDocument document(t.enemy, t.boss);
  ASSERT_TRUE(document.Paint(1, 1, Brush::Hero, 0));
  ASSERT_TRUE(document.Paint(1, 4, Brush::Enemy, 2));
  const auto edited = document.ToLevel();
  std::string error;

  struct NotALevel {
    const char* name;
    const char* text;
    const char* says;
  };
  const NotALevel bad[] = {{"notes.json", "a shopping list", "not valid JSON"},
                           {"empty.json", "{}", "member 'Level' is missing"},
                           {"orc.json", R"({"Level":1,"CellCount":1,"Height":1,"Width":1,"LimitCount":0,
                              "CamPos":[0,0,0],"CamRotation":[0,0,0],"CamPos_Orthogonal":[0,0,0],
                              "CamRotation_Orthogonal":[0,0,0],"CellInfos":[{"CellIndex":[0,0],
                              "Type":2,"KeyPrefab":"Orc","Level":1,"IsBoss":false}]})",
                            "unknown template 'Orc'"}};
  for (const NotALevel& file : bad) {
    SCOPED_TRACE(file.name);
    test::WriteFileText(dir / file.name, file.text);
    EXPECT_FALSE(document.Load(dir / file.name, error));
    EXPECT_NE(error.find(file.name), std::string::npos) << error;
    EXPECT_NE(error.find(file.says), std::string::npos) << error;
    EXPECT_TRUE(document.ToLevel() == edited);
    EXPECT_TRUE(document.Dirty());
    EXPECT_EQ(test::ReadFileText(dir / file.name), file.text);
  }
  EXPECT_FALSE(document.Load(dir / "missing.json", error));
  EXPECT_FALSE(document.Load(dir.Path(), error)) << "a folder";

  // A FIFO is never replaced (nor opened: the save would wait for a reader).
  const fs::path fifo = dir / "pipe.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(document.SaveAs(fifo, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_FALSE(document.Load(fifo, error)) << "nor read";

  // A folder that cannot be written (a folder without write permission, or for a user
  // permissions do not stop, one the kernel keeps).
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  chmod(locked.c_str(), 0555);
  const fs::path unwritable = access(locked.c_str(), W_OK) == 0 ? fs::path("/proc") : locked;
  EXPECT_FALSE(document.SaveAs(unwritable / "Level9.json", error));
  EXPECT_NE(error.find("not saved"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(unwritable / "Level9.json"));
  EXPECT_FALSE(document.SaveAs(dir / "no-such-folder" / "Level9.json", error));
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
  chmod(locked.c_str(), 0755);

  // A level the game could not open again is not written over a good file.
  const fs::path good = dir / "Level2.json";
  ASSERT_TRUE(document.SaveAs(good, error)) << error;
  const std::string before = test::ReadFileText(good);
  ASSERT_TRUE(document.Erase(1, 1));
  EXPECT_FALSE(document.Save(error));
  EXPECT_NE(error.find("exactly one Player"), std::string::npos) << error;
  EXPECT_EQ(test::ReadFileText(good), before);
  EXPECT_TRUE(document.Dirty());
  EXPECT_TRUE(document.Undo());
  EXPECT_FALSE(document.Dirty());
}

}  // namespace
