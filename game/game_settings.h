// The look and tuning of the game scene in one place: every colour, size, easing curve, pool
// count and layout value that the templates and the scene builder use, read from the JSON
// data asset "GameSettings" with a built-in default for anything missing or malformed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_curve.h"
#include "engine/math.h"
#include "engine/render/particle_burst.h"

namespace engine {
class ResourceCache;
}

namespace Tessellon::Common {

/// Values of the game scene. Every member has a default that makes a complete, playable scene;
/// the asset only needs the members it changes. Members are grouped as in the asset:
/// { "camera": {...}, "light": {...}, "pools": {...}, "hero": {...}, ... }; each particle
/// burst is a group of its own ("sliceEffect", "moneyConfetti", ...).
struct GameSettings {
  /// The main camera and how it eases its moves.
  struct CameraSettings {
    float fieldOfView = 50.0f;
    float nearClip = 0.3f;
    float farClip = 400.0f;
    engine::Color background{0.56f, 0.82f, 0.98f, 1.0f};
    /// Easing of the director's camera moves; rises from 0 at t = 0 to 1 at t = 1.
    engine::AnimationCurve zoomOutCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    /// Where the camera waits before the first level has placed it.
    engine::Vector3 startPosition{2.5f, 11.0f, -4.0f};
    engine::Vector3 startRotation{60.0f, 0.0f, 0.0f};
  };

  /// The sun and the sky light.
  struct LightSettings {
    engine::Color color{1.0f, 0.97f, 0.9f, 1.0f};
    float intensity = 0.82f;
    engine::Vector3 rotation{52.0f, -35.0f, 0.0f};
    engine::Color ambient{0.4f, 0.42f, 0.48f, 1.0f};
  };

  /// Instances made in advance per template, so play never clones.
  struct PoolSettings {
    int enemyPoolCount = 12;
    int wallPoolCount = 2;
    int moneyPoolCount = 12;
    int miningPoolCount = 16;
    /// The coin template is listed this many times in the money pool: coins are needed by the
    /// hundred (boss stacks, the hero's stack, the payment arcs), enemies by the dozen.
    int coinPoolBatches = 16;
  };

  /// The hero's model, trail and panel.
  struct HeroSettings {
    /// The body's colour; the hero puts it back after the money mode's tint.
    engine::Color bodyColor{0.22f, 0.56f, 0.98f, 1.0f};
    engine::Color skinColor{1.0f, 0.84f, 0.68f, 1.0f};
    engine::Color helmetColor{1.0f, 0.78f, 0.18f, 1.0f};
    engine::Color eyeColor{0.12f, 0.12f, 0.18f, 1.0f};
    engine::Color bladeColor{0.9f, 0.94f, 1.0f, 1.0f};
    engine::Color hiltColor{0.62f, 0.36f, 0.16f, 1.0f};
    engine::Color shieldColor{0.95f, 0.3f, 0.32f, 1.0f};
    engine::Color moneyBagColor{0.86f, 0.68f, 0.38f, 1.0f};
    engine::Color weaponColor{0.7f, 0.42f, 0.98f, 1.0f};
    engine::Color drillBodyColor{1.0f, 0.56f, 0.12f, 1.0f};
    engine::Color drillBitColor{0.78f, 0.82f, 0.9f, 1.0f};
    engine::Color drillTrimColor{0.28f, 0.3f, 0.36f, 1.0f};
    engine::Color trailStartColor{1.0f, 1.0f, 1.0f, 0.85f};
    engine::Color trailEndColor{0.5f, 0.85f, 1.0f, 0.0f};
    float trailTime = 0.35f;
    float trailWidth = 0.55f;
    /// Uniform scale of the hero's model.
    float modelScale = 1.0f;
  };

  /// Colours and sizes of the enemies of every mode.
  struct EnemySettings {
    engine::Color swordBodyColor{0.96f, 0.36f, 0.4f, 1.0f};
    engine::Color swordBossBodyColor{0.62f, 0.3f, 0.86f, 1.0f};
    engine::Color hornColor{1.0f, 0.96f, 0.86f, 1.0f};
    engine::Color eyeColor{0.12f, 0.12f, 0.18f, 1.0f};
    engine::Color crownColor{1.0f, 0.82f, 0.1f, 1.0f};
    engine::Color gemColor{0.2f, 0.9f, 1.0f, 1.0f};
    engine::Color bagColor{0.84f, 0.62f, 0.32f, 1.0f};
    engine::Color bossBagColor{0.76f, 0.46f, 0.22f, 1.0f};
    engine::Color bagTieColor{0.96f, 0.3f, 0.28f, 1.0f};
    /// The body material of money bags (money mode).
    engine::Color moneyMaterialColor{0.86f, 0.66f, 0.36f, 1.0f};
    /// The material a thrown body flies with.
    engine::Color throwMaterialColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color stoneColor{0.72f, 0.77f, 0.9f, 1.0f};
    engine::Color bossStoneColor{0.56f, 0.48f, 0.74f, 1.0f};
    engine::Color stoneCrackColor{0.6f, 0.6f, 0.7f, 1.0f};
    /// The ore studding the stones.
    engine::Color oreColor{1.0f, 0.45f, 0.7f, 1.0f};
    engine::Color energyColor{0.3f, 1.0f, 0.55f, 1.0f};
    engine::Color sliceEffectColor{1.0f, 0.94f, 0.5f, 1.0f};
    engine::Color throwEffectColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color miningEffectColor{1.0f, 0.74f, 0.28f, 1.0f};
    /// A boss panel while the hero is weaker, and once the hero can beat it.
    engine::Color warnColor{0.94f, 0.24f, 0.26f, 1.0f};
    engine::Color passColor{0.22f, 0.76f, 0.36f, 1.0f};
    float bossScale = 1.3f;
    int effectParticles = 28;
  };

  /// The stacked coin.
  struct CoinSettings {
    engine::Color color{1.0f, 0.8f, 0.16f, 1.0f};
    engine::Color rimColor{1.0f, 0.62f, 0.08f, 1.0f};
    float diameter = 0.62f;
    /// Height of one coin: how far apart coins stack.
    float height = 0.2f;
  };

  /// The floating level and experience labels.
  struct PanelSettings {
    /// World units per canvas unit.
    float canvasScale = 0.005f;
    engine::Vector2 plateSize{170.0f, 76.0f};
    float levelFontSize = 56.0f;
    float expFontSize = 96.0f;
    engine::Color heroPlateColor{0.1f, 0.14f, 0.26f, 0.82f};
    engine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color expTextColor{1.0f, 0.92f, 0.3f, 1.0f};
    engine::Color maskColor{0.1f, 0.1f, 0.14f, 0.6f};
    /// Height of an enemy's panel above its cell.
    float enemyPanelHeight = 1.25f;
    float expPanelHeight = 1.0f;
  };

  /// The board's floors, walls, water and confetti.
  struct BoardSettings {
    /// The floors are checkered in cell-sized squares of two shades.
    engine::Color floorColor{0.68f, 0.91f, 0.52f, 1.0f};
    engine::Color floorAltColor{0.61f, 0.86f, 0.47f, 1.0f};
    engine::Color miningFloorColor{0.8f, 0.66f, 0.48f, 1.0f};
    engine::Color miningFloorAltColor{0.74f, 0.6f, 0.43f, 1.0f};
    engine::Color waterColor{0.22f, 0.62f, 0.96f, 0.72f};
    engine::Color hedgeColor{0.18f, 0.52f, 0.27f, 1.0f};
    engine::Color hedgeTopColor{0.24f, 0.64f, 0.31f, 1.0f};
    engine::Color fenceColor{1.0f, 0.96f, 0.9f, 1.0f};
    engine::Color flowerColor{1.0f, 0.5f, 0.7f, 1.0f};
    engine::Color flowerCenterColor{1.0f, 0.9f, 0.35f, 1.0f};
    engine::Color trunkColor{0.58f, 0.38f, 0.22f, 1.0f};
    engine::Color rockColor{0.5f, 0.4f, 0.34f, 1.0f};
    engine::Color rockTopColor{0.6f, 0.5f, 0.42f, 1.0f};
    engine::Color crystalColor{0.5f, 0.86f, 1.0f, 1.0f};
    std::vector<engine::Color> confettiColors{
        {1.0f, 0.32f, 0.4f, 1.0f}, {1.0f, 0.84f, 0.2f, 1.0f}, {0.3f, 0.8f, 1.0f, 1.0f},
        {0.52f, 1.0f, 0.4f, 1.0f}, {0.8f, 0.5f, 1.0f, 1.0f}};
    int confettiCount = 120;
    /// The swipe path line.
    engine::Color pathColor{1.0f, 1.0f, 1.0f, 0.8f};
    float pathWidth = 0.12f;
    /// Decorations (trees, rocks) around the outside of the wall grid.
    int decorationCount = 24;
  };

  /// The idle purchase block and the objects it sells.
  struct PurchaseSettings {
    engine::Color baseColor{0.98f, 0.96f, 0.9f, 1.0f};
    engine::Color padColor{0.3f, 0.78f, 0.98f, 1.0f};
    engine::Color plateColor{0.1f, 0.14f, 0.26f, 0.88f};
    engine::Color frameColor{1.0f, 0.8f, 0.16f, 1.0f};
    engine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color arcadeColor{0.96f, 0.3f, 0.5f, 1.0f};
    engine::Color clawColor{0.3f, 0.72f, 1.0f, 1.0f};
    engine::Color stallColor{1.0f, 0.62f, 0.2f, 1.0f};
    engine::Color accentColor{1.0f, 0.92f, 0.4f, 1.0f};
    engine::Color screenColor{0.2f, 1.0f, 0.85f, 1.0f};
    std::vector<engine::Color> appearColors{
        {1.0f, 0.9f, 0.3f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.4f, 0.9f, 1.0f, 1.0f}};
  };

  /// The screen-space HUD and the fade overlay.
  struct HudSettings {
    engine::Vector2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;
    float stageFontSize = 72.0f;
    float remainFontSize = 44.0f;
    float resultFontSize = 96.0f;
    float buttonFontSize = 56.0f;
    /// Distance of the stage label's centre from the top of the screen.
    float stageTop = 150.0f;
    float remainTop = 240.0f;
    engine::Vector2 panelSize{820.0f, 440.0f};
    /// Height of the result panels' centre below the screen's centre.
    float panelDrop = 460.0f;
    engine::Vector2 buttonSize{520.0f, 150.0f};
    engine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color shadowColor{0.08f, 0.12f, 0.24f, 0.55f};
    engine::Color clearPanelColor{0.16f, 0.62f, 0.32f, 0.86f};
    engine::Color failPanelColor{0.8f, 0.24f, 0.28f, 0.86f};
    engine::Color buttonColor{1.0f, 0.8f, 0.18f, 1.0f};
    engine::Color buttonTextColor{0.2f, 0.16f, 0.08f, 1.0f};
    engine::Color fadeColor{0.0f, 0.0f, 0.0f, 0.0f};
    engine::Color warningColor{0.9f, 0.1f, 0.1f, 0.0f};
    std::string clearText = "CLEAR!";
    std::string failText = "FAILED";
    std::string nextLevelText = "NEXT";
    std::string retryText = "RETRY";
    /// Shown at the bottom of the screen until the first level is over.
    std::string hintText = "Swipe to slide!";
    float hintFontSize = 60.0f;
    float hintBottom = 90.0f;
  };

  /// The HUD's settings button (top right) and its panel: music and effects mutes and the
  /// player's reduced-motion choice. `enabled` false builds neither, and reduced motion is then
  /// never applied.
  struct SettingsPanelSettings {
    bool enabled = true;
    /// The button's side and its centre's distance from the top right corner.
    float buttonSide = 120.0f;
    float buttonInset = 90.0f;
    engine::Color buttonColor{0.08f, 0.12f, 0.24f, 0.7f};
    engine::Color iconColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Vector2 panelSize{860.0f, 820.0f};
    engine::Color panelColor{0.1f, 0.14f, 0.26f, 0.94f};
    float titleFontSize = 80.0f;
    float rowFontSize = 56.0f;
    float rowHeight = 130.0f;
    float boxSide = 84.0f;
    engine::Color boxColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color checkColor{0.22f, 0.76f, 0.36f, 1.0f};
    std::string titleText = "SETTINGS";
    std::string muteMusicText = "Mute music";
    std::string muteEffectsText = "Mute effects";
    std::string reducedMotionText = "Reduce motion";
    std::string closeText = "CLOSE";
    /// With reduced motion: the strong shake (the hero's death) moves the camera only for its
    /// first `reducedShakeTime` seconds and by `reducedShakeScale` of its power; the light
    /// shake of a hit does not move it at all. Either shake still lasts its full time, so
    /// every wait on it is unchanged.
    float reducedShakeTime = 0.05f;
    float reducedShakeScale = 0.5f;
    /// With reduced motion: the confetti of a money level's end lives this share of its time.
    float reducedConfettiLifetime = 0.35f;
  };

  /// Recording (--record) and playing back (--replay) a run of the executable.
  struct ReplaySettings {
    bool enabled = true;
  };

  /// The clear panel's line of swipes used against the level's par, with a star for a level
  /// cleared at par, and the level's best.
  struct ParSettings {
    bool enabled = true;
    float fontSize = 46.0f;
    /// Height of the line's centre above the panel's centre.
    float lineRise = 20.0f;
    engine::Color starColor{1.0f, 0.86f, 0.2f, 1.0f};
    float starSize = 84.0f;
  };

  /// The hint: a button at the bottom right and the H key show the next swipe of an optimal
  /// line as an arrow over the board.
  struct HintSettings {
    bool enabled = true;
    engine::Vector2 buttonSize{200.0f, 120.0f};
    /// Distance of the button's centre from the bottom-right corner of the screen.
    engine::Vector2 buttonInset{150.0f, 250.0f};
    float buttonFontSize = 48.0f;
    std::string buttonText = "HINT";
    engine::Color arrowColor{1.0f, 0.92f, 0.25f, 0.92f};
    /// Width of the arrow across its direction, in cells.
    float arrowWidth = 0.6f;
    float messageFontSize = 50.0f;
    /// Height of the message's centre above the bottom of the screen.
    float messageBottom = 400.0f;
  };

  /// A drawn check or cross beside the number on a boss's panel, for players who cannot tell
  /// its warn and pass colours apart.
  struct BossSymbolSettings {
    bool enabled = true;
    /// Side of the round badge, in panel canvas units.
    float size = 64.0f;
    engine::Color badgeColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color checkColor{0.1f, 0.5f, 0.2f, 1.0f};
    engine::Color crossColor{0.7f, 0.08f, 0.1f, 1.0f};
  };

  /// One particle burst's emitter: the directions it throws particles in (a cone around its
  /// up, or every way), the radius they start within, their speed and lifetime ranges, the
  /// share of gravity they feel, and their size at birth and at death. How many particles a
  /// burst throws is set with its owner: enemies.effectParticles for the enemies' hit effects
  /// and drilling sparks, board.confettiCount for the purchase's appear effect and the
  /// money finale's confetti.
  struct BurstSettings {
    engine::ParticleShape shape = engine::ParticleShape::Cone;
    /// Degrees from the emitter's up; a sphere ignores it.
    float coneAngle = 30.0f;
    float radius = 0.1f;
    float speedMin = 2.0f;
    float speedMax = 5.0f;
    /// Seconds.
    float lifetimeMin = 0.35f;
    float lifetimeMax = 0.7f;
    float gravity = 1.0f;
    float startSize = 0.16f;
    float endSize = 0.0f;
  };

  CameraSettings camera;
  LightSettings light;
  PoolSettings pools;
  HeroSettings hero;
  EnemySettings enemies;
  CoinSettings coin;
  PanelSettings panels;
  BoardSettings board;
  PurchaseSettings purchase;
  HudSettings hud;
  SettingsPanelSettings settingsPanel;
  ReplaySettings replays;
  ParSettings par;
  HintSettings hint;
  BossSymbolSettings bossSymbol;
  /// The enemies' hit effects: the slice (or a stone's shatter) and the throw (or a money
  /// boss's coin burst), and the sparks of a stone being drilled.
  BurstSettings sliceEffect{.coneAngle = 60.0f};
  BurstSettings throwEffect{.shape = engine::ParticleShape::Sphere,
                            .coneAngle = 60.0f,
                            .speedMin = 1.5f,
                            .speedMax = 3.5f,
                            .gravity = 0.3f};
  BurstSettings miningEffect{.coneAngle = 45.0f,
                             .speedMin = 2.5f,
                             .speedMax = 5.5f,
                             .lifetimeMin = 0.25f,
                             .lifetimeMax = 0.6f,
                             .startSize = 0.1f};
  /// The burst over the purchase block when a bought object appears.
  BurstSettings appearEffect{.coneAngle = 40.0f,
                             .speedMin = 4.0f,
                             .speedMax = 8.0f,
                             .lifetimeMin = 0.8f,
                             .lifetimeMax = 1.5f,
                             .gravity = 0.7f,
                             .startSize = 0.14f,
                             .endSize = 0.06f};
  /// The confetti of the money finale.
  BurstSettings moneyConfetti{.coneAngle = 55.0f,
                              .speedMin = 5.0f,
                              .speedMax = 9.0f,
                              .lifetimeMin = 1.2f,
                              .lifetimeMax = 2.2f,
                              .gravity = 0.5f,
                              .startSize = 0.16f,
                              .endSize = 0.1f};

  /// The data asset's resource path.
  static constexpr std::string_view RESOURCE_PATH = "GameSettings";

  /// Defaults overridden by the members of `json`. A member of the wrong type or outside its
  /// range, and a member that is not known, is logged once as a warning and keeps its default.
  [[nodiscard]] static GameSettings FromJson(const nlohmann::json& json);
  /// Every member, in the form FromJson reads.
  [[nodiscard]] nlohmann::json ToJson() const;
  /// The "GameSettings" asset of `resources`. The defaults, with one warning saying why, when
  /// the asset is missing, cannot be read or is not valid JSON.
  [[nodiscard]] static GameSettings Load(engine::ResourceCache& resources);
};

}  // namespace Tessellon::Common
