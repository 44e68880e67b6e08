// Reading and writing the game settings: one list of members per group, walked by a reader
// (JSON to values, with a warning per bad member) and by a writer (values to JSON).
#include "game/game_settings.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace Tessellon::Common {
namespace {

using nlohmann::json;

// The largest magnitude ReadFloats lets through. JSON numbers arrive as doubles, so 1e39 is finite
// there but past a float's limit of about 3.4e38, and converting such a value is undefined
// behaviour in C++.
constexpr float FLOAT_MAX = std::numeric_limits<float>::max();
// Pools are filled, and every enemy carries its bursts, when the scene is built: the bounds keep
// a typing slip in the asset from building a scene that does not fit in memory.
constexpr int MAX_POOL_COUNT = 256;
// Bounds the enemies' effectParticles and the board's confettiCount, each on its own and not as a
// sum.
constexpr int MAX_PARTICLES = 1024;
// UI sizes and offsets are pixels of the reference layout (or units of a world-space panel):
// a side of 1 to 16384, an offset of at most 16384 either way. Beyond that the layout's sums and
// the canvas scale overflow a float.
constexpr float MIN_UI_SIDE = 1.0f;
constexpr float MAX_UI_PIXELS = 16384.0f;

// The members of each group, once. `V` is the Reader or the Writer; `S` the group, const for
// writing. Ranges bound what the scene can use (a pool of −1, a negative size).
template <class V, class S>
void VisitCamera(V& v, S& s) {
  // Kept clear of 0 and 180 degrees, where a perspective projection breaks down: half of 180 is
  // 90, whose tangent is infinite.
  v.Number("fieldOfView", s.fieldOfView, 1.0f, 179.0f);
  v.Number("nearClip", s.nearClip, 0.001f, 100.0f);
  // The ranges of the two clip planes overlap, so nearClip 50 with farClip 10 passes both checks
  // here. FromJson compares the pair once all members are read.
  v.Number("farClip", s.farClip, 1.0f, 100000.0f);
  v.Colour("background", s.background);
  v.Curve("zoomOutCurve", s.zoomOutCurve);
  v.Vector("startPosition", s.startPosition);
  v.Vector("startRotation", s.startRotation);
}

template <class V, class S>
void VisitLight(V& v, S& s) {
  v.Colour("color", s.color);
  v.Number("intensity", s.intensity, 0.0f, 16.0f);
  v.Vector("rotation", s.rotation);
  v.Colour("ambient", s.ambient);
}

template <class V, class S>
void VisitPools(V& v, S& s) {
  v.Integer("enemyPoolCount", s.enemyPoolCount, 0, MAX_POOL_COUNT);
  v.Integer("wallPoolCount", s.wallPoolCount, 0, MAX_POOL_COUNT);
  v.Integer("moneyPoolCount", s.moneyPoolCount, 0, MAX_POOL_COUNT);
  v.Integer("miningPoolCount", s.miningPoolCount, 0, MAX_POOL_COUNT);
  // The other pools may be empty, but this one needs at least one batch.
  v.Integer("coinPoolBatches", s.coinPoolBatches, 1, 64);
}

template <class V, class S>
void VisitHero(V& v, S& s) {
  v.Colour("bodyColor", s.bodyColor);
  v.Colour("skinColor", s.skinColor);
  v.Colour("helmetColor", s.helmetColor);
  v.Colour("eyeColor", s.eyeColor);
  v.Colour("bladeColor", s.bladeColor);
  v.Colour("hiltColor", s.hiltColor);
  v.Colour("shieldColor", s.shieldColor);
  v.Colour("moneyBagColor", s.moneyBagColor);
  v.Colour("weaponColor", s.weaponColor);
  v.Colour("drillBodyColor", s.drillBodyColor);
  v.Colour("drillBitColor", s.drillBitColor);
  v.Colour("drillTrimColor", s.drillTrimColor);
  v.Colour("trailStartColor", s.trailStartColor);
  v.Colour("trailEndColor", s.trailEndColor);
  v.Number("trailTime", s.trailTime, 0.0f, 10.0f);
  v.Number("trailWidth", s.trailWidth, 0.0f, 10.0f);
  v.Number("modelScale", s.modelScale, 0.1f, 10.0f);
}

template <class V, class S>
void VisitEnemies(V& v, S& s) {
  v.Colour("swordBodyColor", s.swordBodyColor);
  v.Colour("swordBossBodyColor", s.swordBossBodyColor);
  v.Colour("hornColor", s.hornColor);
  v.Colour("eyeColor", s.eyeColor);
  v.Colour("crownColor", s.crownColor);
  v.Colour("gemColor", s.gemColor);
  v.Colour("bagColor", s.bagColor);
  v.Colour("bossBagColor", s.bossBagColor);
  v.Colour("bagTieColor", s.bagTieColor);
  v.Colour("moneyMaterialColor", s.moneyMaterialColor);
  v.Colour("throwMaterialColor", s.throwMaterialColor);
  v.Colour("stoneColor", s.stoneColor);
  v.Colour("bossStoneColor", s.bossStoneColor);
  v.Colour("stoneCrackColor", s.stoneCrackColor);
  v.Colour("oreColor", s.oreColor);
  v.Colour("energyColor", s.energyColor);
  v.Colour("sliceEffectColor", s.sliceEffectColor);
  v.Colour("throwEffectColor", s.throwEffectColor);
  v.Colour("miningEffectColor", s.miningEffectColor);
  v.Colour("warnColor", s.warnColor);
  v.Colour("passColor", s.passColor);
  v.Number("bossScale", s.bossScale, 0.1f, 10.0f);
  v.Integer("effectParticles", s.effectParticles, 0, MAX_PARTICLES);
}

template <class V, class S>
void VisitCoin(V& v, S& s) {
  v.Colour("color", s.color);
  v.Colour("rimColor", s.rimColor);
  v.Number("diameter", s.diameter, 0.01f, 10.0f);
  v.Number("height", s.height, 0.01f, 10.0f);
}

template <class V, class S>
void VisitPanels(V& v, S& s) {
  // The lower bound keeps the scale above zero, so a panel cannot collapse to nothing or be
  // mirrored.
  v.Number("canvasScale", s.canvasScale, 0.0001f, 1.0f);
  v.Size("plateSize", s.plateSize);
  v.Number("levelFontSize", s.levelFontSize, 1.0f, 1000.0f);
  v.Number("expFontSize", s.expFontSize, 1.0f, 1000.0f);
  v.Colour("heroPlateColor", s.heroPlateColor);
  v.Colour("textColor", s.textColor);
  v.Colour("expTextColor", s.expTextColor);
  v.Colour("maskColor", s.maskColor);
  v.Number("enemyPanelHeight", s.enemyPanelHeight, 0.0f, 100.0f);
  v.Number("expPanelHeight", s.expPanelHeight, 0.0f, 100.0f);
}

template <class V, class S>
void VisitBoard(V& v, S& s) {
  v.Colour("floorColor", s.floorColor);
  v.Colour("floorAltColor", s.floorAltColor);
  v.Colour("miningFloorColor", s.miningFloorColor);
  v.Colour("miningFloorAltColor", s.miningFloorAltColor);
  v.Colour("waterColor", s.waterColor);
  v.Colour("hedgeColor", s.hedgeColor);
  v.Colour("hedgeTopColor", s.hedgeTopColor);
  v.Colour("fenceColor", s.fenceColor);
  v.Colour("flowerColor", s.flowerColor);
  v.Colour("flowerCenterColor", s.flowerCenterColor);
  v.Colour("trunkColor", s.trunkColor);
  v.Colour("rockColor", s.rockColor);
  v.Colour("rockTopColor", s.rockTopColor);
  v.Colour("crystalColor", s.crystalColor);
  // The reader takes this list only when it has at least one colour, so an empty list in the asset
  // leaves the default list in place.
  v.Colours("confettiColors", s.confettiColors);
  v.Integer("confettiCount", s.confettiCount, 0, MAX_PARTICLES);
  v.Colour("pathColor", s.pathColor);
  v.Number("pathWidth", s.pathWidth, 0.0f, 10.0f);
  v.Integer("decorationCount", s.decorationCount, 0, 400);
}

template <class V, class S>
void VisitPurchase(V& v, S& s) {
  v.Colour("baseColor", s.baseColor);
  v.Colour("padColor", s.padColor);
  v.Colour("plateColor", s.plateColor);
  v.Colour("frameColor", s.frameColor);
  v.Colour("textColor", s.textColor);
  v.Colour("arcadeColor", s.arcadeColor);
  v.Colour("clawColor", s.clawColor);
  v.Colour("stallColor", s.stallColor);
  v.Colour("accentColor", s.accentColor);
  v.Colour("screenColor", s.screenColor);
  v.Colours("appearColors", s.appearColors);
}

template <class V, class S>
void VisitHud(V& v, S& s) {
  // Read as a Size, so neither side can be below 1 and code that divides by the resolution never
  // meets a zero from the asset.
  v.Size("referenceResolution", s.referenceResolution);
  v.Number("matchWidthOrHeight", s.matchWidthOrHeight, 0.0f, 1.0f);
  v.Number("stageFontSize", s.stageFontSize, 1.0f, 1000.0f);
  v.Number("remainFontSize", s.remainFontSize, 1.0f, 1000.0f);
  v.Number("resultFontSize", s.resultFontSize, 1.0f, 1000.0f);
  v.Number("buttonFontSize", s.buttonFontSize, 1.0f, 1000.0f);
  v.Number("stageTop", s.stageTop, -MAX_UI_PIXELS, MAX_UI_PIXELS);
  v.Number("remainTop", s.remainTop, -MAX_UI_PIXELS, MAX_UI_PIXELS);
  v.Size("panelSize", s.panelSize);
  v.Number("panelDrop", s.panelDrop, -MAX_UI_PIXELS, MAX_UI_PIXELS);
  v.Size("buttonSize", s.buttonSize);
  v.Colour("textColor", s.textColor);
  v.Colour("shadowColor", s.shadowColor);
  v.Colour("clearPanelColor", s.clearPanelColor);
  v.Colour("failPanelColor", s.failPanelColor);
  v.Colour("buttonColor", s.buttonColor);
  v.Colour("buttonTextColor", s.buttonTextColor);
  v.Colour("fadeColor", s.fadeColor);
  v.Colour("warningColor", s.warningColor);
  v.Text("clearText", s.clearText);
  v.Text("failText", s.failText);
  v.Text("nextLevelText", s.nextLevelText);
  v.Text("retryText", s.retryText);
  v.Text("hintText", s.hintText);
  v.Number("hintFontSize", s.hintFontSize, 1.0f, 1000.0f);
  v.Number("hintBottom", s.hintBottom, -MAX_UI_PIXELS, MAX_UI_PIXELS);
}

template <class V, class S>
void VisitSettingsPanel(V& v, S& s) {
  v.Flag("enabled", s.enabled);
  v.Number("buttonSide", s.buttonSide, MIN_UI_SIDE, MAX_UI_PIXELS);
  v.Number("buttonInset", s.buttonInset, -MAX_UI_PIXELS, MAX_UI_PIXELS);
  v.Colour("buttonColor", s.buttonColor);
  v.Colour("iconColor", s.iconColor);
  v.Size("panelSize", s.panelSize);
  v.Colour("panelColor", s.panelColor);
  v.Number("titleFontSize", s.titleFontSize, 1.0f, 1000.0f);
  v.Number("rowFontSize", s.rowFontSize, 1.0f, 1000.0f);
  v.Number("rowHeight", s.rowHeight, MIN_UI_SIDE, MAX_UI_PIXELS);
  v.Number("boxSide", s.boxSide, MIN_UI_SIDE, MAX_UI_PIXELS);
  v.Colour("boxColor", s.boxColor);
  v.Colour("checkColor", s.checkColor);
  v.Text("titleText", s.titleText);
  v.Text("muteMusicText", s.muteMusicText);
  v.Text("muteEffectsText", s.muteEffectsText);
  v.Text("reducedMotionText", s.reducedMotionText);
  v.Text("closeText", s.closeText);
  v.Number("reducedShakeTime", s.reducedShakeTime, 0.0f, 10.0f);
  v.Number("reducedShakeScale", s.reducedShakeScale, 0.0f, 1.0f);
  v.Number("reducedConfettiLifetime", s.reducedConfettiLifetime, 0.0f, 1.0f);
}

template <class V, class S>
void VisitReplays(V& v, S& s) {
  v.Flag("enabled", s.enabled);
}

template <class V, class S>
void VisitPar(V& v, S& s) {
  v.Flag("enabled", s.enabled);
  v.Number("fontSize", s.fontSize, 1.0f, 1000.0f);
  v.Number("lineRise", s.lineRise, -MAX_UI_PIXELS, MAX_UI_PIXELS);
  v.Colour("starColor", s.starColor);
  v.Number("starSize", s.starSize, MIN_UI_SIDE, MAX_UI_PIXELS);
}

template <class V, class S>
void VisitHint(V& v, S& s) {
  v.Flag("enabled", s.enabled);
  v.Size("buttonSize", s.buttonSize);
  // This inset is a pair read as a Size, so both parts must be between 1 and 16384. The settings
  // panel's inset of the same name is a single number that may also be zero or negative.
  v.Size("buttonInset", s.buttonInset);
  v.Number("buttonFontSize", s.buttonFontSize, 1.0f, 1000.0f);
  v.Text("buttonText", s.buttonText);
  v.Colour("arrowColor", s.arrowColor);
  v.Number("arrowWidth", s.arrowWidth, 0.05f, 2.0f);
  v.Number("messageFontSize", s.messageFontSize, 1.0f, 1000.0f);
  v.Number("messageBottom", s.messageBottom, -MAX_UI_PIXELS, MAX_UI_PIXELS);
}

template <class V, class S>
void VisitBossSymbol(V& v, S& s) {
  v.Flag("enabled", s.enabled);
  v.Number("size", s.size, MIN_UI_SIDE, MAX_UI_PIXELS);
  v.Colour("badgeColor", s.badgeColor);
  v.Colour("checkColor", s.checkColor);
  v.Colour("crossColor", s.crossColor);
}

// Shared by the five burst sections at the end of VisitAll, so a member or range changed here
// changes for the slice, throw, mining, appear and money confetti effects alike.
template <class V, class S>
void VisitBurst(V& v, S& s) {
  v.Shape("shape", s.shape);
  v.Number("coneAngle", s.coneAngle, 0.0f, 180.0f);
  v.Number("radius", s.radius, 0.0f, 10.0f);
  // Two fields share one JSON member: "speed": [2, 5] sets speedMin to 2 and speedMax to 5. They
  // are read as a pair so that their order can be checked.
  v.Range("speed", s.speedMin, s.speedMax, 0.0f, 100.0f);
  v.Range("lifetime", s.lifetimeMin, s.lifetimeMax, 0.0f, 60.0f);
  v.Number("gravity", s.gravity, -10.0f, 10.0f);
  v.Number("startSize", s.startSize, 0.0f, 10.0f);
  v.Number("endSize", s.endSize, 0.0f, 10.0f);
}

// Ties each group to its name in the asset. `G` is GameSettings when reading and const
// GameSettings when writing, and both directions take this one path. A new group needs its own
// Visit function and a line here; without the line the writer leaves the group out and the reader
// reports it as an unknown member.
template <class V, class G>
void VisitAll(V& v, G& settings) {
  // The lambda is needed because a function template cannot be passed as an argument before its
  // types are fixed. Section calls it with a nested visitor of the same type `V`, not with `v`
  // itself, so the members land inside the section's own object.
  v.Section("camera", settings.camera, [](V& s, auto& g) { VisitCamera(s, g); });
  v.Section("light", settings.light, [](V& s, auto& g) { VisitLight(s, g); });
  v.Section("pools", settings.pools, [](V& s, auto& g) { VisitPools(s, g); });
  v.Section("hero", settings.hero, [](V& s, auto& g) { VisitHero(s, g); });
  v.Section("enemies", settings.enemies, [](V& s, auto& g) { VisitEnemies(s, g); });
  v.Section("coin", settings.coin, [](V& s, auto& g) { VisitCoin(s, g); });
  v.Section("panels", settings.panels, [](V& s, auto& g) { VisitPanels(s, g); });
  v.Section("board", settings.board, [](V& s, auto& g) { VisitBoard(s, g); });
  v.Section("purchase", settings.purchase, [](V& s, auto& g) { VisitPurchase(s, g); });
  v.Section("hud", settings.hud, [](V& s, auto& g) { VisitHud(s, g); });
  v.Section("settingsPanel", settings.settingsPanel,
            [](V& s, auto& g) { VisitSettingsPanel(s, g); });
  v.Section("replays", settings.replays, [](V& s, auto& g) { VisitReplays(s, g); });
  v.Section("par", settings.par, [](V& s, auto& g) { VisitPar(s, g); });
  v.Section("hint", settings.hint, [](V& s, auto& g) { VisitHint(s, g); });
  v.Section("bossSymbol", settings.bossSymbol, [](V& s, auto& g) { VisitBossSymbol(s, g); });
  v.Section("sliceEffect", settings.sliceEffect, [](V& s, auto& g) { VisitBurst(s, g); });
  v.Section("throwEffect", settings.throwEffect, [](V& s, auto& g) { VisitBurst(s, g); });
  v.Section("miningEffect", settings.miningEffect, [](V& s, auto& g) { VisitBurst(s, g); });
  v.Section("appearEffect", settings.appearEffect, [](V& s, auto& g) { VisitBurst(s, g); });
  v.Section("moneyConfetti", settings.moneyConfetti, [](V& s, auto& g) { VisitBurst(s, g); });
}

// The names a particle shape is written with.
constexpr std::pair<engine::ParticleShape, const char*> PARTICLE_SHAPES[] = {
    {engine::ParticleShape::Cone, "Cone"}, {engine::ParticleShape::Sphere, "Sphere"}};

// The type test must come first, since get<double>() throws on a value that is not a number.
// Infinities and NaN can still reach this point in a JSON value built in code.
bool IsFiniteNumber(const json& value) {
  return value.is_number() && std::isfinite(value.get<double>());
}

// Reads "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] with channels in [0, 1].
bool ReadColour(const json& value, engine::Color& out) {
  if (value.is_string()) {
    const std::optional<engine::Color> parsed = engine::ColorFromHex(value.get<std::string>());
    if (!parsed) return false;
    out = *parsed;
    return true;
  }
  if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return false;
  // Alpha starts at 1, so a list of three channels such as [1, 0.5, 0] gives an opaque colour.
  float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!IsFiniteNumber(value[i])) return false;
    // Checked as a double, before narrowing: 1.00000001 would round to exactly 1 as a float and
    // slip past the limit.
    const double channel = value[i].get<double>();
    if (channel < 0.0 || channel > 1.0) return false;
    channels[i] = static_cast<float>(channel);
  }
  // Written only after every channel has passed, so a failed read leaves `out` as it was.
  out = engine::Color{channels[0], channels[1], channels[2], channels[3]};
  return true;
}

// `N` comes from the caller's array, and the list must have exactly that many numbers. A failure
// part-way leaves the earlier elements of `out` already written, so callers read into a local
// array and copy it only on success.
template <std::size_t N>
bool ReadFloats(const json& value, float (&out)[N]) {
  if (!value.is_array() || value.size() != N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (!IsFiniteNumber(value[i])) return false;
    const double number = value[i].get<double>();
    if (std::abs(number) > static_cast<double>(FLOAT_MAX)) return false;
    out[i] = static_cast<float>(number);
  }
  return true;
}

// The director eases its camera moves by the curve clamped to [0, 1]: it must start at 0, end at
// 1 and never fall back on the way, or the camera would jump or shake back and forth.
bool RisesFromZeroToOne(const engine::AnimationCurve& curve) {
  // Allows for rounding in the curve's evaluation: an end value of 0.9995 still counts as 1.
  constexpr float TOLERANCE = 1e-3f;
  constexpr int SAMPLES = 64;
  if (std::abs(curve.Evaluate(0.0f)) > TOLERANCE ||
      std::abs(curve.Evaluate(1.0f) - 1.0f) > TOLERANCE) {
    return false;
  }
  float previous = 0.0f;
  // Starts at 1 because the value at 0 was checked above and `previous` already stands for it. The
  // last step, 64 / 64, lands exactly on t = 1.
  for (int i = 1; i <= SAMPLES; ++i) {
    // Clamped as the director does it, so overshoot is allowed: a curve that goes to 1.1 and
    // settles back to 1 reads as 1 throughout. A fall inside the range, from 0.6 to 0.5 between
    // two samples, is refused.
    const float value =
        engine::Clamp01(curve.Evaluate(static_cast<float>(i) / static_cast<float>(SAMPLES)));
    if (!std::isfinite(value) || value < previous - TOLERANCE) return false;
    previous = value;
  }
  return true;
}

// Reads one JSON object into one group. Its member methods share a pattern: look the name up
// through Member, leave the target alone when it is absent, warn and leave it alone when the value
// is bad, and assign only after all checks have passed. The target therefore has to hold its
// default beforehand, and one bad member does not affect the others. Nested groups get a Reader of
// their own from Section.
class Reader {
 public:
  Reader(const json& object, std::string prefix) : _object(&object), _prefix(std::move(prefix)) {}

  void Number(const char* name, float& out, float min, float max) {
    const json* value = Member(name);
    if (value == nullptr) return;
    if (!IsFiniteNumber(*value)) {
      Warn(name, "is not a number");
      return;
    }
    // Compared as a double, so a number too large for a float is turned down before the cast,
    // which then has only rounding left to do.
    const double number = value->get<double>();
    if (number < static_cast<double>(min) || number > static_cast<double>(max)) {
      Warn(name, fmt::format("is outside [{}, {}]", min, max));
      return;
    }
    out = static_cast<float>(number);
  }

  void Integer(const char* name, int& out, int min, int max) {
    const json* value = Member(name);
    if (value == nullptr) return;
    // Goes by how the number is stored, not by its value: 5.0 is held as floating point and is
    // refused just like 5.5.
    if (!value->is_number_integer()) {
      Warn(name, "is not a whole number");
      return;
    }
    // Fetched in 64 bits so that 3000000000 is seen as out of range. Read straight into an int it
    // would wrap to some other number, which might pass.
    const std::int64_t number = value->get<std::int64_t>();
    if (number < min || number > max) {
      Warn(name, fmt::format("is outside [{}, {}]", min, max));
      return;
    }
    out = static_cast<int>(number);
  }

  void Colour(const char* name, engine::Color& out) {
    const json* value = Member(name);
    if (value == nullptr) return;
    engine::Color parsed;
    if (!ReadColour(*value, parsed)) {
      Warn(name, "is not a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] in 0..1)");
      return;
    }
    out = parsed;
  }

  void Colours(const char* name, std::vector<engine::Color>& out) {
    const json* value = Member(name);
    if (value == nullptr) return;
    std::vector<engine::Color> parsed;
    bool ok = value->is_array() && !value->empty();
    // Stops at the first bad entry, because `ok` is part of the condition. One bad colour rejects
    // the whole list, and the default list stays complete instead of being mixed with the new one.
    for (std::size_t i = 0; ok && i < value->size(); ++i) {
      engine::Color colour;
      ok = ReadColour((*value)[i], colour);
      parsed.push_back(colour);
    }
    if (!ok) {
      Warn(name, "is not a non-empty list of colours");
      return;
    }
    out = std::move(parsed);
  }

  void Vector(const char* name, engine::Vector3& out) {
    const json* value = Member(name);
    if (value == nullptr) return;
    float parsed[3];
    if (!ReadFloats(*value, parsed)) {
      Warn(name, "is not a list of three numbers");
      return;
    }
    out = engine::Vector3(parsed[0], parsed[1], parsed[2]);
  }

  // A width and height of a UI rectangle, each in [MIN_UI_SIDE, MAX_UI_PIXELS].
  void Size(const char* name, engine::Vector2& out) {
    const json* value = Member(name);
    if (value == nullptr) return;
    float parsed[2];
    if (!ReadFloats(*value, parsed)) {
      Warn(name, "is not a list of two numbers");
      return;
    }
    // Both sides are checked before either is stored: [800, 0] keeps the default width as well as
    // the default height.
    for (const float side : parsed) {
      if (side < MIN_UI_SIDE || side > MAX_UI_PIXELS) {
        Warn(name, fmt::format("has a side outside [{}, {}]", MIN_UI_SIDE, MAX_UI_PIXELS));
        return;
      }
    }
    out = engine::Vector2(parsed[0], parsed[1]);
  }

  // [min, max] with min <= max, both in [lo, hi].
  void Range(const char* name, float& min, float& max, float lo, float hi) {
    const json* value = Member(name);
    if (value == nullptr) return;
    float parsed[2];
    if (!ReadFloats(*value, parsed)) {
      Warn(name, "is not a list of two numbers [min, max]");
      return;
    }
    // Three comparisons are enough: with lo <= first, first <= second and second <= hi, the
    // remaining bounds follow. Equal ends are allowed, so [3, 3] gives a fixed value, while [5, 2]
    // is refused.
    if (parsed[0] < lo || parsed[1] > hi || parsed[0] > parsed[1]) {
      Warn(name, fmt::format("is not a range [min, max] within [{}, {}]", lo, hi));
      return;
    }
    min = parsed[0];
    max = parsed[1];
  }

  void Shape(const char* name, engine::ParticleShape& out) {
    const json* value = Member(name);
    if (value == nullptr) return;
    // The names must match exactly, so "cone" gets the warning. The string test stands before
    // get<std::string>(), which would throw on another type.
    for (const auto& [shape, shapeName] : PARTICLE_SHAPES) {
      if (value->is_string() && value->get<std::string>() == shapeName) {
        out = shape;
        return;
      }
    }
    Warn(name, "is not a particle shape (\"Cone\" or \"Sphere\")");
  }

  // A curve that rises over [0, 1]: the easing of camera moves.
  void Curve(const char* name, engine::AnimationCurve& out) {
    const json* value = Member(name);
    if (value == nullptr) return;
    std::string error;
    std::optional<engine::AnimationCurve> parsed = engine::AnimationCurve::FromJson(*value, &error);
    if (!parsed) {
      Warn(name, fmt::format("is not a curve: {}", error));
      return;
    }
    // A curve can be well formed and still be useless as an easing, hence this second check after
    // parsing.
    if (!RisesFromZeroToOne(*parsed)) {
      Warn(name, "does not rise from 0 at t = 0 to 1 at t = 1");
      return;
    }
    out = std::move(*parsed);
  }

  void Flag(const char* name, bool& out) {
    const json* value = Member(name);
    if (value == nullptr) return;
    // Numbers and strings are not converted: 1 and "true" both get the warning.
    if (!value->is_boolean()) {
      Warn(name, "is not true or false");
      return;
    }
    out = value->get<bool>();
  }

  void Text(const char* name, std::string& out) {
    const json* value = Member(name);
    if (value == nullptr) return;
    if (!value->is_string()) {
      Warn(name, "is not a text");
      return;
    }
    out = value->get<std::string>();
  }

  // Reads a nested object with a Reader of its own. If the section is missing or is not an object,
  // the whole group keeps its defaults.
  template <class S, class F>
  void Section(const char* name, S& section, F visit) {
    const json* value = Member(name);
    if (value == nullptr) return;
    if (!value->is_object()) {
      Warn(name, "is not an object");
      return;
    }
    // The inner reader carries the longer path, so a bad trailTime inside "hero" is reported as
    // "hero.trailTime".
    Reader inner(*value, Path(name));
    visit(inner, section);
    // Has to follow the visit, which is what fills the inner list of names. Called earlier, it
    // would report every member as unknown.
    inner.WarnUnknownMembers();
  }

  // One warning for each member that no field read: most likely a misspelt name.
  void WarnUnknownMembers() const {
    // Compares the object's keys with the names looked up so far. A known member with a bad value
    // was looked up too, so it gets its own warning but not this one.
    for (auto it = _object->begin(); it != _object->end(); ++it) {
      bool known = false;
      for (const std::string& seen : _seen) known = known || seen == it.key();
      if (!known) Warn(it.key().c_str(), "is not a known member");
    }
  }

 private:
  // Finds a member and notes that its name is known. Returns null only when the member is absent;
  // an explicit JSON null is returned as a value and then fails the caller's type check with a
  // warning.
  const json* Member(const char* name) {
    _seen.emplace_back(name);
    const auto it = _object->find(name);
    // Turns the iterator into a plain pointer to the element inside the object. It stays valid as
    // long as the JSON is not changed, and reading does not change it.
    return it == _object->end() ? nullptr : &*it;
  }

  // The outermost reader has an empty prefix, so its members are named without a leading dot.
  [[nodiscard]] std::string Path(std::string_view name) const {
    return _prefix.empty() ? std::string(name) : fmt::format("{}.{}", _prefix, name);
  }

  void Warn(std::string_view name, std::string_view problem) const {
    engine::Debug::LogWarning(fmt::format("[GameSettings - Load] \"{}\" {}; keeping the default",
                                          Path(name), problem));
  }

  // Borrowed, not copied: the JSON object must outlive the reader. It does, as readers are local
  // to FromJson and Section while the JSON belongs to their callers.
  const json* _object;
  std::string _prefix;
  // The names passed to Member, whether or not the object had them; WarnUnknownMembers compares
  // against this list.
  std::vector<std::string> _seen;
};

// The float as the shortest decimal that reads back to it, so the asset shows 0.12, not
// 0.11999999731779099.
double Tidy(float value) { return std::strtod(fmt::format("{}", value).c_str(), nullptr); }

// Opacity is judged on the 8-bit alpha, the precision hex digits can hold. An alpha that converts
// to 255 would add nothing to the text, so the shorter form is used.
json ColourJson(engine::Color colour) {
  const bool opaque = engine::ToColor32(colour).a == 255;
  return engine::ColorToHex(colour, !opaque);
}

// The counterpart of Reader. Its methods have the same names and argument counts, so the Visit
// templates compile against either class; a new kind of member needs a method in both. It takes
// values or const references, which lets it walk const settings.
class Writer {
 public:
  explicit Writer(json& out) : _out(&out) {}

  // The unnamed arguments are the range, there only to match Reader's signature. Values are
  // written as they are, without a check, so one set in code outside its range is refused when the
  // asset is read back.
  void Number(const char* name, float value, float, float) { (*_out)[name] = Tidy(value); }
  void Integer(const char* name, int value, int, int) { (*_out)[name] = value; }
  void Colour(const char* name, engine::Color value) { (*_out)[name] = ColourJson(value); }
  void Colours(const char* name, const std::vector<engine::Color>& values) {
    json list = json::array();
    for (engine::Color colour : values) list.push_back(ColourJson(colour));
    (*_out)[name] = std::move(list);
  }
  void Vector(const char* name, engine::Vector3 value) {
    (*_out)[name] = json::array({Tidy(value.x), Tidy(value.y), Tidy(value.z)});
  }
  void Size(const char* name, engine::Vector2 value) {
    (*_out)[name] = json::array({Tidy(value.x), Tidy(value.y)});
  }
  void Curve(const char* name, const engine::AnimationCurve& value) {
    (*_out)[name] = value.ToJson();
  }
  void Range(const char* name, float min, float max, float, float) {
    (*_out)[name] = json::array({Tidy(min), Tidy(max)});
  }
  // Writes the name from the table that Reader searches. A shape without an entry there writes no
  // member at all, so a new shape has to be added to PARTICLE_SHAPES before it can be stored.
  void Shape(const char* name, engine::ParticleShape value) {
    for (const auto& [shape, shapeName] : PARTICLE_SHAPES) {
      if (shape == value) (*_out)[name] = shapeName;
    }
  }
  void Text(const char* name, const std::string& value) { (*_out)[name] = value; }
  void Flag(const char* name, bool value) { (*_out)[name] = value; }

  // `S` is deduced as a const group here. The group is written into its own object first and then
  // moved into the parent under its name.
  template <class S, class F>
  void Section(const char* name, S& section, F visit) {
    json inner = json::object();
    Writer writer(inner);
    visit(writer, section);
    (*_out)[name] = std::move(inner);
  }

 private:
  // Borrowed: the object belongs to ToJson or to the enclosing Section call and has to stay alive
  // while the writer is used.
  json* _out;
};

}  // namespace

// Starts from default settings and lets the JSON override them member by member, so an asset may
// hold just the values it wants to change, and an empty object gives the defaults.
GameSettings GameSettings::FromJson(const nlohmann::json& json) {
  GameSettings settings;
  if (!json.is_object()) {
    engine::Debug::LogWarning(
        "[GameSettings - Load] the settings are not a JSON object; using the defaults");
    return settings;
  }
  Reader reader(json, "");
  VisitAll(reader, settings);
  // The sections check their own members; this call covers the top level and has to come after
  // VisitAll has looked up the group names.
  reader.WarnUnknownMembers();
  const CameraSettings defaults;
  // A check across two members, which the single ranges cannot make. Equal planes are refused too,
  // since they leave no depth between them. It also catches an asset that sets just one plane and
  // clashes with the default of the other.
  if (settings.camera.nearClip >= settings.camera.farClip) {
    engine::Debug::LogWarning(fmt::format(
        "[GameSettings - Load] \"camera.nearClip\" {} is not below \"camera.farClip\" {}; "
        "keeping the default clip planes",
        settings.camera.nearClip, settings.camera.farClip));
    // Both planes go back together: restoring one beside a loaded value could leave the pair in
    // the wrong order still.
    settings.camera.nearClip = defaults.nearClip;
    settings.camera.farClip = defaults.farClip;
  }
  return settings;
}

// Writes every group, including values that equal the defaults, so the result is a full asset to
// edit and FromJson can read it back.
nlohmann::json GameSettings::ToJson() const {
  // This JSON type keeps its object members sorted by name, so the output is alphabetical and does
  // not follow the order of the Visit functions.
  nlohmann::json out = nlohmann::json::object();
  Writer writer(out);
  VisitAll(writer, *this);
  return out;
}

// Locates the file, reads it, parses it and hands the result to FromJson. A failure in the first
// three steps logs one warning and returns default settings, so the caller gets usable settings
// without an error to handle.
GameSettings GameSettings::Load(engine::ResourceCache& resources) {
  // Read here rather than through the cache's JSON loader, so that a missing, unreadable or
  // malformed asset gives exactly one line saying what is wrong and that the defaults are used.
  const std::optional<std::filesystem::path> file = resources.Locate(RESOURCE_PATH, {".json"});
  if (!file) {
    engine::Debug::LogWarning(fmt::format(
        "[GameSettings - Load] the data asset \"{}\" was not found in \"{}\"; using the defaults",
        RESOURCE_PATH, resources.Root().string()));
    return GameSettings{};
  }
  std::string error;
  const std::optional<std::string> text = engine::ReadWholeFile(*file, &error);
  if (!text) {
    engine::Debug::LogWarning(fmt::format(
        "[GameSettings - Load] \"{}\" cannot be read ({}); using the defaults", file->string(),
        error));
    return GameSettings{};
  }
  nlohmann::json parsed;
  try {
    // The library reports malformed text by throwing, and json::exception is the base of its error
    // types. Only the parse is inside the try; FromJson checks types before it converts and
    // reports bad members itself.
    parsed = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    engine::Debug::LogWarning(fmt::format(
        "[GameSettings - Load] \"{}\" is not valid JSON ({}); using the defaults",
        file->string(), e.what()));
    return GameSettings{};
  }
  return FromJson(parsed);
}

}  // namespace Tessellon::Common
