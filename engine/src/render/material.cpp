// Material copies and the shared defaults.
#include "engine/render/material.h"

#include <atomic>

namespace engine {

// Numbers materials and builds the shared defaults. The counter is atomic, so threads draw
// different numbers; relaxed order is enough because only uniqueness matters. Default and
// DefaultEffect each build one instance on first use and return that same one afterwards, so a
// change made through it reaches all its users; Clone gives a separate copy to edit.
std::uint64_t Material::NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

Material::Material() = default;

Material::Material(engine::Color color, ShadingMode shading, engine::RenderMode mode)
    : _color(color), _renderMode(mode), _shading(shading) {}

std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(*this);
  // A fresh serial keeps the copy distinguishable from its source.
  copy->_serial = NextSerial();
  copy->name = name + " (Instance)";
  return copy;
}

const std::shared_ptr<Material>& Material::Default() {
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>();
    m->name = "Default";
    return m;
  }();
  return material;
}

const std::shared_ptr<Material>& Material::DefaultEffect() {
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>(engine::Color::WHITE, ShadingMode::Unlit,
                                        engine::RenderMode::Transparent);
    m->SetDoubleSided(true);
    m->name = "Default Effect";
    return m;
  }();
  return material;
}

}  // namespace engine
