// Sizes a widget asks of the layout group that arranges it, overriding what its content says.
#pragma once

#include "engine/behaviour.h"

namespace engine {

/// Values below zero mean "not set": the content's own size is used for that one.
class LayoutElement : public Behaviour {
 public:
  /// Layout groups leave an object that ignores layout where it is and skip it.
  [[nodiscard]] bool IgnoreLayout() const { return _ignoreLayout; }
  void SetIgnoreLayout(bool ignore) { _ignoreLayout = ignore; NoteChanged(); }

  [[nodiscard]] float MinWidth() const { return _minWidth; }
  void SetMinWidth(float value) { _minWidth = value; NoteChanged(); }
  [[nodiscard]] float MinHeight() const { return _minHeight; }
  void SetMinHeight(float value) { _minHeight = value; NoteChanged(); }
  [[nodiscard]] float PreferredWidth() const { return _preferredWidth; }
  void SetPreferredWidth(float value) { _preferredWidth = value; NoteChanged(); }
  [[nodiscard]] float PreferredHeight() const { return _preferredHeight; }
  void SetPreferredHeight(float value) { _preferredHeight = value; NoteChanged(); }
  /// Share of the leftover space, relative to the other children's.
  [[nodiscard]] float FlexibleWidth() const { return _flexibleWidth; }
  void SetFlexibleWidth(float value) { _flexibleWidth = value; NoteChanged(); }
  [[nodiscard]] float FlexibleHeight() const { return _flexibleHeight; }
  void SetFlexibleHeight(float value) { _flexibleHeight = value; NoteChanged(); }

 private:
  bool _ignoreLayout = false;
  float _minWidth = -1.0f;
  float _minHeight = -1.0f;
  float _preferredWidth = -1.0f;
  float _preferredHeight = -1.0f;
  float _flexibleWidth = -1.0f;
  float _flexibleHeight = -1.0f;
};

}  // namespace engine
