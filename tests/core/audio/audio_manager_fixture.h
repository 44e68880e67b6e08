// A world for the audio-service tests: an assets folder of short tone clips, a mono loopback
// output (deterministic timing, no device), and access to the manager's private state.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "common/test_world.h"
#include "core/audio/audio_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav_file.h"
#include "engine/headless_driver.h"
#include "engine/world.h"

namespace Corvantis::Core::Audio {

struct AudioManagerTestAccess {
  static AudioManager* Instance() { return AudioManager::_instance.Get(); }
  static int& LastPlayedIndex(AudioManager& m) { return m._lastPlayedIndex; }
  static Audio::CacheAudio& Cache(AudioManager& m) { return *m._cachedAudio; }
  static AudioPlayList& PlayList(AudioManager& m) { return *m._playList; }
  static const std::vector<engine::Ref<engine::AudioSource>>& Pool(AudioManager& m) {
    return m._sfxPool;
  }
  static engine::AudioSource* Bgm(AudioManager& m) { return m._bgm.Get(); }
  static engine::AudioListener* Listener(AudioManager& m) { return m._listener.Get(); }
  static engine::RoutineHandle MusicListRoutine(AudioManager& m) {
    return m._coroutinePlayBGMList;
  }
  static engine::RoutineHandle FollowRoutine(AudioManager& m) {
    return m._coroutineListenerAutoPositioning;
  }
};

}  // namespace Corvantis::Core::Audio

namespace test {

inline constexpr int TONE_RATE = 44100;

/// Writes `seconds` of a 440 Hz sine as assets/<path>.wav.
inline void WriteTone(const std::filesystem::path& assets, const std::string& path,
                      float seconds) {
  const auto frames = static_cast<std::size_t>(std::lround(seconds * TONE_RATE));
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) /
                                 static_cast<float>(TONE_RATE));
  }
  const std::filesystem::path file = assets / (path + ".wav");
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(engine::WriteWav(file, std::span<const float>(samples), TONE_RATE, 1));
}

/// A fresh world per test, so each one gets its own manager. Clips: "sound/short" (0.1 s),
/// "sound/long" (2 s) and "sound/c00" .. "sound/c19" (0.05 s each).
class AudioManagerTest : public ::testing::Test {
 protected:
  using Access = Corvantis::Core::Audio::AudioManagerTestAccess;
  using AudioManager = Corvantis::Core::Audio::AudioManager;

  static constexpr float SHORT_SECONDS = 0.1f;
  static constexpr float LONG_SECONDS = 2.0f;

  AudioManagerTest() {
    WriteTone(assets.Path(), "sound/short", SHORT_SECONDS);
    WriteTone(assets.Path(), "sound/long", LONG_SECONDS);
    for (int i = 0; i < 20; ++i) WriteTone(assets.Path(), CachedPath(i), 0.05f);
    StartWorld(data.Path());
  }

  /// Replaces the world by a new one keeping its preferences in `dataDir`.
  void StartWorld(const std::filesystem::path& dataDir) {
    driver.reset();
    world.reset();
    engine::AudioSettings settings;
    settings.output = engine::AudioSettings::Output::Loopback;
    settings.channels = 1;
    engine::AudioSystem::SetDefaultSettings(settings);
    engine::WorldSettings worldSettings;
    worldSettings.application.persistentDataPath = dataDir;
    worldSettings.assetsPath = assets.Path();
    world = std::make_unique<engine::World>(std::move(worldSettings));
    driver = std::make_unique<engine::HeadlessDriver>(*world);
    ASSERT_TRUE(engine::AudioSystem::Of(*world).Open(settings));
  }

  static std::string CachedPath(int i) {
    return fmt::format("sound/c{:02}", i);
  }

  AudioManager& Manager() {
    AudioManager* manager = Access::Instance();
    EXPECT_NE(manager, nullptr);
    return *manager;
  }
  void RunSeconds(double seconds) { driver->RunSeconds(seconds); }

  TempDir assets;
  TempDir data;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::HeadlessDriver> driver;
};

}  // namespace test
