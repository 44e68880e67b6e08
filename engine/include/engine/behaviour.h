// The base of scripted components, with the engine's lifecycle:
//
//   Awake        once, when the behaviour is created on an active object, or when its object
//                first becomes active; for templates and scenes, after the whole tree is built.
//   OnEnable     each time it becomes active and enabled (right after Awake the first time).
//   Start        once, before its first Update, in the Start pass of the frame.
//   FixedUpdate  every fixed step (0.02 s of scaled time by default), before Start and Update.
//   Update       every frame while active and enabled, in creation order.
//   LateUpdate   every frame after the routines' update pass.
//   OnGUI        every frame in the drawing pass, for immediate-mode labels.
//
// FixedUpdate, Update, LateUpdate and OnGUI are called only on behaviours whose class
// overrides them (read from the class given to AddComponent, engine/frame_callbacks.h): the
// world keeps one list per callback of the behaviours that are started, enabled and on an
// active object, in creation order, and a frame walks only those.
//   OnDisable    each time it stops being active and enabled, and before OnDestroy.
//   OnDestroy    once, when it is destroyed (only if Awake ran), however many times its
//                destruction is requested from callbacks on the way.
//   OnApplicationPause(paused)  when the application is paused or resumed.
//   OnApplicationQuit  when its world is destroyed, before the teardown (only if Awake ran).
//
// A disabled behaviour keeps its routines; hiding its object stops them.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/frame_callbacks.h"
#include "engine/game_object.h"
#include "engine/routine.h"

namespace engine {

class Behaviour : public Component {
 public:
  [[nodiscard]] bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  [[nodiscard]] bool IsActiveAndEnabled() const;

  /// Runs the routine at once up to its first wait and returns its handle. On a hidden
  /// object, or once this behaviour's OnDestroy has returned, it logs an error and returns an
  /// empty handle.
  RoutineHandle StartCoroutine(Routine routine);
  /// Stops a routine of this behaviour; an empty or ended handle is ignored. Safe from
  /// anywhere, the routine itself included (it then ends at its next wait).
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();
  /// Running or waiting.
  [[nodiscard]] bool IsRoutineRunning(RoutineHandle handle) const;

 protected:
  Behaviour() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationQuit() {}

 private:
  friend class World;
  friend class RoutineScheduler;
  friend struct FrameCallbackOverrides;

  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enableNotified = false;  // OnEnable ran and OnDisable has not yet
  bool _queuedForStart = false;
  bool _destroying = false;       // its teardown has begun: nothing wakes or enables it now
  bool _destroyNotified = false;  // OnDestroy ran (or was passed over: it never woke)
  bool _released = false;         // out of the world's lists and routines; freed shortly
  std::uint32_t _routineHead = 0xFFFFFFFFu;  // first routine slot of this behaviour, or none
  std::size_t _updateIndex = 0;    // position in the world's behaviour list
  std::uint64_t _sequence = 0;     // creation order: the order of the frame lists
  FrameCallbackMask _overrides = 0;  // the frame callbacks its class overrides
  bool _inFrameLists = false;        // listed for the callbacks it overrides
};

}  // namespace engine
