// The layer-name table: fixed built-in names plus user names, looked up by linear search over
// 32 entries (names are looked up rarely, when objects are set up).
#include "engine/layer_names.h"

#include <array>
#include <cstddef>
#include <utility>

#include "engine/log.h"

namespace engine {
namespace {

// Maps layer numbers to names and back through one shared table, filled from this list on first
// use. Layers listed here are fixed; the others start with an empty name, and SetLayerName can
// fill them. ClearUserLayerNames rebuilds the whole table from this list.
constexpr std::array<std::pair<int, std::string_view>, 5> BUILT_IN = {{
    {0, "Default"},
    {1, "TransparentFX"},
    {2, "Ignore Raycast"},
    {4, "Water"},
    {5, "UI"},
}};

std::array<std::string, LayerNames::LAYER_COUNT> MakeBuiltInTable() {
  std::array<std::string, LayerNames::LAYER_COUNT> table{};
  for (const auto& [layer, name] : BUILT_IN) table[static_cast<std::size_t>(layer)] = name;
  return table;
}

std::array<std::string, LayerNames::LAYER_COUNT>& Table() {
  static std::array<std::string, LayerNames::LAYER_COUNT> table = MakeBuiltInTable();
  return table;
}

bool InRange(int layer) { return layer >= 0 && layer < LayerNames::LAYER_COUNT; }

}  // namespace

int LayerNames::NameToLayer(std::string_view name) {
  // Unnamed layers hold an empty string, so without this check an empty name would match layer 3.
  if (name.empty()) return -1;
  const auto& table = Table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The lowest layer wins among duplicates: a user layer 8 named "UI" still resolves to 5.
    if (table[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string LayerNames::LayerToName(int layer) {
  // An unnamed layer and one out of range both give an empty string.
  return InRange(layer) ? Table()[static_cast<std::size_t>(layer)] : std::string{};
}

bool LayerNames::IsBuiltIn(int layer) {
  for (const auto& entry : BUILT_IN) {
    if (entry.first == layer) return true;
  }
  return false;
}

bool LayerNames::SetLayerName(int layer, std::string name) {
  if (!InRange(layer)) {
    Debug::LogErrorFormat("LayerNames.SetLayerName: layer {} is outside 0 to {}", layer,
                          LAYER_COUNT - 1);
    return false;
  }
  if (IsBuiltIn(layer)) {
    Debug::LogErrorFormat("LayerNames.SetLayerName: layer {} is built in and keeps its name",
                          layer);
    return false;
  }
  // Duplicates are accepted, and an empty name makes the layer unnamed again.
  Table()[static_cast<std::size_t>(layer)] = std::move(name);
  return true;
}

void LayerNames::ClearUserLayerNames() { Table() = MakeBuiltInTable(); }

}  // namespace engine
