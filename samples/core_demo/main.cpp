// A headless tour of the engine core: a hero cloned from a template slides along a row of
// enemies in a routine, defeats each one as it passes, and the run is counted in preferences.
// It prints what happens frame by frame, so it shows the frame order at work.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/command_line.h"
#include "engine/headless_driver.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/template.h"
#include "engine/world.h"

namespace {

// Runs a small scene without a window and reports how it went. Loading the scene places five
// enemies and a hero cloned from its template; the hero's routine turns it and slides it along the
// row, while its Update removes the enemies it comes close to. The two halves share only the
// hero's position. The main function drives frames until the hero's arrival flag is set or the
// frame limit is reached, then updates the run count and prints a summary.
constexpr float SLIDE_SPEED = 30.0f;  // units per second
constexpr float TURN_TIME = 0.1f;     // seconds

class Enemy : public engine::Behaviour {
 public:
  int level = 1;
};

class Hero : public engine::Behaviour {
 public:
  int level = 1;
  bool arrived = false;

  // The target shares y and z with the spawn point (0.5, 0, 0.5), so the slide is 12 units along
  // x: about 0.4 seconds at speed 30, after the turn.
  void Start() override { _move = StartCoroutine(CoMove(engine::Vector3{12.5f, 0.0f, 0.5f})); }

  void Update() override {
    // Enemies within half a cell are defeated as the hero passes them.
    std::vector<Enemy*> enemies;
    GetWorld().FindObjectsOfType(enemies);
    for (Enemy* enemy : enemies) {
      // A destroyed enemy can still be found until its removal is carried out; without this check
      // its level could be added twice.
      if (enemy->IsPendingDestroy()) continue;
      const float distance =
          engine::Distance(enemy->GetTransform()->Position(), GetTransform()->Position());
      // The hit zone is 1 unit long and excludes its ends, so a slide step must stay below 1 unit,
      // a frame below 1/30 second at speed 30, or an enemy could be stepped over.
      if (distance < 0.5f) {
        level += enemy->level;
        engine::Debug::LogFormat("frame {:3}: defeated an enemy of level {}, hero level {}",
                                 engine::Time::FrameCount(), enemy->level, level);
        GetWorld().Destroy(enemy->GetGameObject());
      }
    }
  }

 private:
  engine::Routine CoMove(engine::Vector3 destination) {
    const engine::Quaternion from = GetTransform()->Rotation();
    const engine::Quaternion to =
        engine::LookRotation(destination - GetTransform()->Position(), engine::VECTOR3_UP);
    // The last step may overshoot: frames of 0.04 seconds give 0.04, 0.08 and 0.12, a ratio of
    // 1.2. The exact rotation is therefore set after the loop.
    for (float timer = 0.0f; timer < TURN_TIME;) {
      timer += engine::Time::UnscaledDeltaTime();
      GetTransform()->SetRotation(engine::Slerp(from, to, timer / TURN_TIME));
      co_await engine::NextFrame{};
    }
    GetTransform()->SetRotation(to);
    engine::Debug::LogFormat("frame {:3}: turned, sliding", engine::Time::FrameCount());
    const engine::Vector3 direction =
        engine::Normalized(destination - GetTransform()->Position());
    // The heading to the target stays equal to the starting direction until a step passes the
    // target and it flips, here from +x to -x. That ends the loop, and the position is then
    // snapped back onto the target.
    while (engine::VectorsEqual(engine::Normalized(destination - GetTransform()->Position()),
                                direction)) {
      GetTransform()->SetPosition(GetTransform()->Position() +
                                  direction * SLIDE_SPEED * engine::Time::DeltaTime());
      co_await engine::NextFrame{};
    }
    GetTransform()->SetPosition(destination);
    // Set last, so whoever polls the flag sees the hero already at its final position.
    arrived = true;
    engine::Debug::LogFormat("frame {:3}: arrived at x = {}", engine::Time::FrameCount(),
                             destination.x);
  }

  engine::RoutineHandle _move;
};

}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine commandLine(
      "core_demo",
      {{"data-dir", true, "DIR", "folder for the preferences (default: the user data folder)"},
       {"frames", true, "N", "frames to run at most (default 600)"},
       {"seed", true, "N", "seed of the enemy levels (default 7)"},
       {"quiet", false, "", "print only the summary"},
       {"help", false, "", "show this help"}});
  if (!commandLine.Parse(argc, argv)) {
    std::fprintf(stderr, "%s\n", commandLine.Error().c_str());
    return 2;
  }
  if (commandLine.Has("help")) {
    std::printf("%s", commandLine.Usage().c_str());
    return 0;
  }
  int frames = 600;
  int seed = 7;
  // Checked after help, so --help works even beside an out-of-range number.
  if (!commandLine.GetInt("frames", frames, 1, 1000000) ||
      !commandLine.GetInt("seed", seed, 0, 1 << 30)) {
    std::fprintf(stderr, "%s\n", commandLine.Error().c_str());
    return 2;
  }
  std::optional<std::filesystem::path> dataDir;
  if (auto value = commandLine.Value("data-dir")) dataDir = std::filesystem::path(*value);

  // Hides the frame-by-frame log lines; the summary goes through printf and still appears.
  if (commandLine.Has("quiet")) engine::Debug::SetFilterLogType(engine::LogType::Warning);
  // Must precede loading the scene, which draws the enemy levels; the same seed then repeats them.
  engine::Random::InitState(static_cast<std::uint32_t>(seed));

  engine::WorldSettings settings;
  settings.application.productName = "Tessellon";
  settings.application.persistentDataPath =
      engine::ResolvePersistentDataPath("Tessellon", dataDir);
  engine::World world(std::move(settings));
  engine::HeadlessDriver driver(world);

  const auto heroTemplate = engine::Template::Create("Hero", [](engine::GameObject& root) {
    root.AddComponent<Hero>();
    root.GetWorld().CreateGameObject("Body", root.GetTransform());
  });
  // The scene looks the hero up by the name "Hero", so the template has to be registered before
  // the scene is loaded.
  world.GetResources().RegisterTemplate(heroTemplate);

  world.GetScenes().RegisterScene(0, "Demo", [](engine::World& w) {
    // Columns 2, 4, 6, 8 and 10 put enemies at x = 2.5 to 10.5, all between the hero's start at
    // 0.5 and its target at 12.5.
    for (int column = 2; column < 12; column += 2) {
      engine::GameObject* enemy = w.CreateGameObject("Enemy");
      enemy->GetTransform()->SetPosition({static_cast<float>(column) + 0.5f, 0.0f, 0.5f});
      enemy->AddComponent<Enemy>()->level = engine::Random::Range(1, 4);
    }
    engine::Resources::Load<engine::Template>("Hero")->Instantiate(engine::Vector3{0.5f, 0.0f, 0.5f},
                                                                    engine::QuaternionIdentity());
  });
  world.GetScenes().LoadScene(0);

  // Needs the loaded scene. The pointer is used up to the summary, which holds because nothing
  // here destroys the hero.
  Hero* hero = world.FindObjectOfType<Hero>();
  const bool arrived = driver.RunUntil([hero] { return hero->arrived; }, frames);
  // A missing entry reads as 0, so the first run is reported as run 1.
  const int runs = engine::Preferences::GetInt("demo_runs", 0) + 1;
  engine::Preferences::SetInt("demo_runs", runs);
  driver.RunFrame();  // the end of a frame writes the changed preferences

  std::vector<Enemy*> left;
  world.FindObjectsOfType(left);
  std::printf("%s after %llu frames: hero level %d, %zu enemies left, run %d (preferences in %s)\n",
              arrived ? "arrived" : "still moving",
              static_cast<unsigned long long>(engine::Time::FrameCount()), hero->level,
              left.size(), runs, world.GetPreferences().FilePath().string().c_str());
  // Success needs both the arrival and an empty row; running out of frames or leaving one enemy
  // gives 1.
  return arrived && left.empty() ? 0 : 1;
}
