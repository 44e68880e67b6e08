// Resources by path: typed loading, caching, templates, and every bad input giving none.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"
#include "engine/resources.h"

namespace {

// The sample asset type for loaders. A fresh cache cannot make one, so a test that wants one must
// first register a loader for it.
struct Level {
  int width = 0;
};

struct ResourcesTest : ::testing::Test {
  test::TempDir assets;
  // Built from the folder's path, so it must stay declared after `assets`. Members are destroyed
  // in reverse, so the cache goes before its folder does.
  engine::ResourceCache cache{assets.Path()};

  // Makes the parent folders first, so a nested path such as "LevelInfos/Level1.json" can be
  // written directly. For a plain name the parent is the assets folder itself, and creating a
  // folder that exists does nothing.
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((assets / relative).parent_path());
    test::WriteFileText(assets / relative, text);
  }
};

TEST_F(ResourcesTest, LoadsJsonByPathWithoutExtensionAndCachesIt) {
  Write("Corvantis/BuildSetting.json", R"({"isDev": true, "name": "등급"})");
  const auto first = cache.Load<engine::JsonAsset>("Corvantis/BuildSetting");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "BuildSetting");
  EXPECT_TRUE(first->data.at("isDev").get<bool>());
  EXPECT_EQ(first->data.at("name").get<std::string>(), "등급");
  // The comparison is by pointer: a second read of the file would give an equal asset at another
  // address and fail here.
  EXPECT_EQ(cache.Load<engine::JsonAsset>("Corvantis/BuildSetting"), first) << "cached";
  // The same path can be asked for as another type. The cached JSON asset does not stand in the
  // way, and the text asset carries the raw file text.
  const auto text = cache.Load<engine::TextAsset>("Corvantis/BuildSetting");
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->text.find("isDev"), std::string::npos);
  // Unloading goes by path and not by type: both the JSON and the text entry must be gone for the
  // count to reach zero.
  cache.Unload("Corvantis/BuildSetting");
  EXPECT_EQ(cache.CachedCount(), 0u);
  // `first` still keeps the old asset alive, so its address cannot be reused and a different
  // pointer proves a new object.
  EXPECT_NE(cache.Load<engine::JsonAsset>("Corvantis/BuildSetting"), first) << "read again";
}

TEST_F(ResourcesTest, BadInputGivesNoneWithoutCrashing) {
  test::LogCapture log;
  Write("Broken.json", R"({"Level": 1,)");
  Write("secret.json", "{}");
  struct Case {
    const char* path;
    int errors;  // error lines expected
  };
  const Case cases[] = {
      {"Missing/Nothing", 0},  // a missing asset is silent: callers report it their way
      {"Broken", 1},           // malformed: one error naming the file
      {"../secret", 0},        // outside the assets folder: refused (warning)
      {"/etc/passwd", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the count below belongs to this path alone and an error left by
    // "Broken" cannot be counted for the next one.
    log.Clear();
    EXPECT_EQ(cache.Load<engine::JsonAsset>(c.path), nullptr) << c.path;
    EXPECT_EQ(log.Count(engine::LogType::Error), c.errors) << c.path;
  }
  log.Clear();
  // The same bad file is asked for a second time after the log was cleared, so the error must be
  // written again: a failed load is not remembered as a silent null.
  EXPECT_EQ(cache.Load<engine::JsonAsset>("Broken"), nullptr);
  EXPECT_TRUE(log.Contains("Broken.json")) << "the error names the file";
  EXPECT_EQ(cache.Load<Level>("Broken"), nullptr) << "no loader for the type";
}

TEST_F(ResourcesTest, CustomLoadersAndTemplates) {
  Write("LevelInfos/Level1.json", R"({"Width": 5})");
  Write("LevelInfos/Level2.json", R"({"Width": 99})");
  // The loader belongs to this fixture's cache, so it is not there for other tests. It is chosen
  // by the asked type together with the file extension, and it reads the file itself instead of
  // using its second argument.
  cache.RegisterLoader<Level>(
      {".json"}, [](const std::filesystem::path& file, std::string_view) -> std::shared_ptr<Level> {
        const auto json = nlohmann::json::parse(test::ReadFileText(file));
        const int width = json.at("Width").get<int>();
        if (width < 1 || width > 20) return nullptr;  // a loader rejects what breaks its rules
        return std::make_shared<Level>(Level{width});
      });
  const auto level = cache.Load<Level>("LevelInfos/Level1");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->width, 5);
  // Level2 holds 99, above the loader's limit of 20. The loader returns null and the caller of
  // `Load` gets that null, while 5 in Level1 passes.
  EXPECT_EQ(cache.Load<Level>("LevelInfos/Level2"), nullptr);

  const auto enemy = engine::Template::Create("Enemy", [](engine::GameObject&) {});
  // With no path given, a template is found under its own name, "Enemy". The next call adds a
  // second path to the same object, so both lookups must return the same pointer although no such
  // files exist in the folder.
  cache.RegisterTemplate(enemy);
  cache.RegisterTemplate(enemy, "Prefabs/Boss");
  EXPECT_EQ(cache.Load<engine::Template>("Enemy"), enemy);
  EXPECT_EQ(cache.Load<engine::Template>("Prefabs/Boss"), enemy);
  EXPECT_EQ(cache.Load<engine::Template>("Nobody"), nullptr);
}

TEST(Resources, FacadeReadsTheCurrentWorld) {
  test::TempDir assets;
  test::WriteFileText(assets / "Data.json", "[1, 2]");
  // Must run before the world below is built, because the facade takes no cache and finds one
  // through the current world.
  EXPECT_EQ(engine::Resources::Load<engine::JsonAsset>("Data"), nullptr) << "no world";
  test::TestWorld w(engine::HeadlessDriver::DEFAULT_STEP, assets.Path());
  const auto data = engine::Resources::Load<engine::JsonAsset>("Data");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data.size(), 2u);
}

TEST(Scenes, SingleModeLoadKeepsOnlyPersistentObjects) {
  test::TestWorld w;
  test::LogCapture log;
  // Starts at a value that neither scene uses as its index, so the check for 1 can only pass if
  // the callback ran.
  int sceneLoadedWith = -1;
  w->GetScenes().sceneLoaded.Add(engine::Delegate<void(int)>::FromCallable(
      [&sceneLoadedWith](int index) { sceneLoadedWith = index; }));
  // Registering only stores the builder under an index and a name; loading runs it. App is marked
  // persistent and Loader is not, which is the difference the next load must show.
  w->GetScenes().RegisterScene(0, "Loading", [](engine::World& world) {
    engine::GameObject* app = world.CreateGameObject("App");
    world.SetPersistent(app);
    world.CreateGameObject("Loader");
  });
  w->GetScenes().RegisterScene(1, "Game", [](engine::World& world) {
    world.CreateGameObject("Board");
  });
  ASSERT_TRUE(w->GetScenes().LoadScene(0));  // outside a frame: at once
  engine::GameObject* app = w->Find("App");
  ASSERT_NE(app, nullptr);
  // Created after App was marked and never marked itself, so its persistence comes from its
  // parent.
  engine::GameObject* appChild = w->CreateGameObject("Child", app->GetTransform());
  EXPECT_TRUE(w->IsPersistent(appChild));

  ASSERT_TRUE(w->GetScenes().LoadScene("Game"));
  // Compared by pointer, so App must have survived the load and not been built again. Scene 1
  // makes only Board, and Loader is gone because nothing kept it.
  EXPECT_EQ(w->Find("App"), app);
  EXPECT_EQ(w->Find("Child"), appChild);
  EXPECT_EQ(w->Find("Loader"), nullptr);
  EXPECT_NE(w->Find("Board"), nullptr);
  // The scene was loaded by name, yet the event still carries its index.
  EXPECT_EQ(sceneLoadedWith, 1);
  EXPECT_EQ(w->GetScenes().ActiveSceneName(), "Game");

  appChild->GetTransform()->SetParent(nullptr);  // a detached child stays persistent
  // App loses its mark after Child was detached, so the change does not reach Child. Loading scene
  // 1 again then removes App and keeps Child.
  w->SetPersistent(app, false);
  w->GetScenes().LoadScene(1);
  EXPECT_EQ(w->Find("App"), nullptr);
  EXPECT_EQ(w->Find("Child"), appChild);

  EXPECT_FALSE(w->GetScenes().LoadScene(7));
  EXPECT_FALSE(w->GetScenes().LoadScene("Nowhere"));
  // One error for the unknown index and one for the unknown name. The log has been captured since
  // the start of the test, so the loads that worked added none of these.
  EXPECT_EQ(log.Count(engine::LogType::Error, "couldn't be loaded"), 2);
}

}  // namespace

namespace {

TEST(Resources, AssetsFolderOverrideMustExist) {
  test::TempDir dir;
  test::LogCapture log;
  // An override that exists is returned as given. The missing one yields an empty path and one
  // error that contains the folder's name.
  EXPECT_EQ(engine::FindAssetsFolder(dir.Path(), "../share/tessellon"), dir.Path());
  EXPECT_TRUE(engine::FindAssetsFolder(dir / "missing", "../share/tessellon").empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "missing"), 1);
}

// A prefix laid out as a build tree or an install: `bin/` holds the executable, and each entry
// of `folders` and `files` is made under the prefix before the search.
struct AssetsLayout {
  const char* name;
  std::vector<std::string> folders;
  std::vector<std::string> files;
  // No value means that no override was given, which differs from an override naming a folder that
  // does not exist: only the first lets the search go on.
  std::optional<std::string> explicitOverride;  // relative to the prefix
  std::string expected;                         // relative to the prefix; empty: none found
};

class AssetsFolderSearch : public testing::TestWithParam<AssetsLayout> {};

TEST_P(AssetsFolderSearch, TakesTheFirstFolderInOrder) {
  const AssetsLayout& layout = GetParam();
  test::TempDir prefix;
  std::filesystem::create_directories(prefix / "bin");
  // Folders are made before files, so a file's parent already exists: "share/tessellon" can be a
  // plain file because its case lists "share" as a folder.
  for (const std::string& folder : layout.folders) {
    std::filesystem::create_directories(prefix / folder);
  }
  for (const std::string& file : layout.files) test::WriteFileText(prefix / file, "not a folder");
  std::optional<std::filesystem::path> explicitOverride;
  if (layout.explicitOverride) explicitOverride = prefix / *layout.explicitOverride;

  test::LogCapture log;
  const std::filesystem::path found =
      engine::FindAssetsFolder(explicitOverride, "../share/tessellon", prefix / "bin");
  if (layout.expected.empty()) {
    EXPECT_TRUE(found.empty()) << found;
  } else {
    // Path equality compares the written elements, so the result must come back without "..":
    // bin/../share/tessellon under the prefix has to arrive as share/tessellon.
    EXPECT_EQ(found, (prefix / layout.expected).lexically_normal());
  }
}

// The order under test is the override, then `assets` beside the executable, then the installed
// folder. A plain file in either of the last two places is passed over, but an override that is
// missing or is a file ends the search with nothing, even when a good folder exists. The names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AssetsFolderSearch,
    testing::Values(
        AssetsLayout{"BuildTreeBeforeInstalled", {"bin/assets", "share/tessellon"}, {}, {},
                     "bin/assets"},
        AssetsLayout{"Installed", {"share/tessellon"}, {}, {}, "share/tessellon"},
        AssetsLayout{"FilesAreNoFolders", {"share"}, {"bin/assets", "share/tessellon"}, {}, ""},
        AssetsLayout{"FileNextToExecutableSkipped", {"share/tessellon"}, {"bin/assets"}, {},
                     "share/tessellon"},
        AssetsLayout{"None", {}, {}, {}, ""},
        AssetsLayout{"OverrideFirst", {"bin/assets", "share/tessellon", "mine"}, {}, "mine",
                     "mine"},
        AssetsLayout{"MissingOverrideTriesNoOther", {"bin/assets", "share/tessellon"}, {},
                     "missing", ""},
        AssetsLayout{"OverrideThatIsAFile", {"share/tessellon"}, {"mine"}, "mine", ""}),
    [](const testing::TestParamInfo<AssetsLayout>& param) { return param.param.name; });

}  // namespace
