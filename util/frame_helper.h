// The frame-rate meter: the rate of the last frame (or a moving average), the lowest and the
// highest rate seen, drawn in the top-left corner while Visible, and an event when the average
// moves by one frame per second or more. A persistent object "[FrameHelper]" measures.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/ref.h"

namespace Corvantis::Util {

class FrameHelper {
 public:
  /// Fired with the new average rate.
  using OnChangeFrameAction = engine::Event<float>;

  FrameHelper() = delete;

  /// The behaviour on "[FrameHelper]" that measures each frame and draws the read-out.
  class Comp_ : public engine::Behaviour {
   protected:
    void Start() override;
    void Update() override;
    void OnGUI() override;

   private:
    float _temp = 0.0f;
    bool _useAvg = false;
    std::vector<float> _avgFpsList;
    int _avgIndex = 0;
    float _sumFps = 0.0f;
    std::array<char, 64> _line{};
  };

  /// Keeps the settings (read once, when the meter starts) and makes the meter object in the
  /// current world if there is none yet.
  static void Init(bool useAvg = false, int avgCount = 10);
  /// Destroys the meter object and puts every value and setting back to its first state
  /// (listeners included), so that a later Init starts a fresh meter.
  static void Release();
  /// FPS = 0, MaxFPS = 0, MinFPS = 300.
  static void Clear();

  static void AddOnChangeFrameListener(OnChangeFrameAction::Handler listener);
  static void RemoveOnChangeFrameListener(const OnChangeFrameAction::Handler& listener);
  static void RemoveallOnChangeFrameListeners();

  [[nodiscard]] static bool Visible() { return _visible; }
  static void SetVisible(bool visible) { _visible = visible; }
  /// Rate of the last measured frame.
  [[nodiscard]] static float FPS() { return _fps; }
  [[nodiscard]] static float MinFPS() { return _minFps; }
  [[nodiscard]] static float MaxFPS() { return _maxFps; }
  /// The average last reported to the listeners.
  [[nodiscard]] static float OldAvgFPS() { return _oldAvgFps; }
  [[nodiscard]] static float AvgFPS() { return _avgFps; }
  /// True once the averaging window has been filled once.
  [[nodiscard]] static bool ValidAvgFPS() { return _validAvgFps; }

 private:
  static inline engine::Ref<Comp_> _comp;
  static inline bool _useAvg = false;
  static inline int _avgCount = 0;
  static inline OnChangeFrameAction _onChangeFrameAction;
  static inline bool _visible = false;
  static inline float _fps = 0.0f;
  static inline float _minFps = std::numeric_limits<float>::max();
  static inline float _maxFps = 0.0f;
  static inline float _oldAvgFps = 0.0f;
  static inline float _avgFps = 0.0f;
  static inline bool _validAvgFps = false;
};

}  // namespace Corvantis::Util
