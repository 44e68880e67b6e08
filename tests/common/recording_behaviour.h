// A behaviour that writes every lifecycle call it gets into a shared journal, as
// "<name>.<Call>", so a test can compare the order of calls with what it expects.
#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.h"

namespace test {

using Journal = std::vector<std::string>;

class RecordingBehaviour : public engine::Behaviour {
 public:
  RecordingBehaviour(Journal& journal, std::string name)
      : _journal(&journal), _name(std::move(name)) {}

  void Record(const std::string& call) { _journal->push_back(_name + "." + call); }

 protected:
  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void Update() override { Record("Update"); }
  void LateUpdate() override { Record("LateUpdate"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }
  void OnApplicationPause(bool paused) override {
    Record(paused ? "Pause" : "Resume");
  }

 private:
  Journal* _journal;
  std::string _name;
};

}  // namespace test
