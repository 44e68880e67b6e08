// The shared kit the game's templates and scene are built from: flat-coloured materials,
// faceted low-poly meshes, and one-call helpers that add a shaped part, a frozen rigid body,
// a particle burst or a user-interface widget under a parent.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/render/particle_burst.h"
#include "engine/render/primitives.h"
#include "engine/text/text_generator.h"
#include "game/game_settings.h"

namespace engine {
class BoxCollider;
class GameObject;
class Image;
class Label;
class Material;
class Mesh;
class MeshRenderer;
class RectTransform;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Tessellon::Common::ModelKit {

using MaterialRef = std::shared_ptr<engine::Material>;

// --- Materials --------------------------------------------------------------------------------

/// A lit, opaque material of `color`, shared by every part asking for the same colour so they
/// draw as one batch. Shared: never edit it (renderers tint their own copies).
[[nodiscard]] MaterialRef Lit(engine::Color color);
/// Lit with a glow of the same colour added (pickups, screens, gems).
[[nodiscard]] MaterialRef Glow(engine::Color color, float strength = 0.45f);
/// Lit and alpha blended, both sides drawn (water, glass).
[[nodiscard]] MaterialRef Clear(engine::Color color);
/// A lit material of its own checkered in squares of `a` and `b`, `tiles` squares along each
/// side of a mesh's uv range (sharp edges, repeating).
[[nodiscard]] MaterialRef Checker(engine::Color a, engine::Color b, float tiles);
/// A new lit material of its own, for a template field that must not share (the thrown or
/// money material of an enemy).
[[nodiscard]] MaterialRef Own(engine::Color color, std::string name);

// --- Meshes -------------------------------------------------------------------------------------
// Unit-sized, centred on the origin, flat shaded (one normal per face), built once and shared.

/// An eight-faced gem, 1 tall and 1 wide.
[[nodiscard]] const std::shared_ptr<engine::Mesh>& Gem();
/// A faceted boulder about 1 across; `variant` picks one of four shapes.
[[nodiscard]] const std::shared_ptr<engine::Mesh>& Rock(int variant);
/// A chunky block with bevelled edges and slightly uneven corners, 1 × 1 × 1; `variant` picks
/// one of four.
[[nodiscard]] const std::shared_ptr<engine::Mesh>& Block(int variant);
/// A prism with a triangular cross-section in the xy plane (apex up), 1 × 1 × 1: roofs, ears.
[[nodiscard]] const std::shared_ptr<engine::Mesh>& Wedge();
/// A low-poly cylinder of `sides` (3 to 16) faces, diameter 1, height 1 (y from −0.5 to 0.5).
[[nodiscard]] const std::shared_ptr<engine::Mesh>& Prism(int sides);
/// A crown: a band of eight facets with five points on top, 1 across, 1 tall.
[[nodiscard]] const std::shared_ptr<engine::Mesh>& Crown();

// --- Parts ------------------------------------------------------------------------------------

/// An empty object under `parent` at a local pose.
engine::GameObject* Group(engine::Transform* parent, std::string_view name,
                          engine::Vector3 position = engine::VECTOR3_ZERO,
                          engine::Vector3 euler = engine::VECTOR3_ZERO,
                          engine::Vector3 scale = engine::VECTOR3_ONE);
/// A primitive shape under `parent` with a local pose and a (shared) material.
engine::GameObject* Shape(engine::Transform* parent, std::string_view name,
                          engine::PrimitiveType type, engine::Vector3 position,
                          engine::Vector3 scale, const MaterialRef& material,
                          engine::Vector3 euler = engine::VECTOR3_ZERO);
/// The same with any mesh.
engine::GameObject* Shape(engine::Transform* parent, std::string_view name,
                          const std::shared_ptr<engine::Mesh>& mesh, engine::Vector3 position,
                          engine::Vector3 scale, const MaterialRef& material,
                          engine::Vector3 euler = engine::VECTOR3_ZERO);
/// The renderer of a part made by Shape.
[[nodiscard]] engine::MeshRenderer* RendererOf(engine::GameObject* part);

/// A rigid body that follows its transform until it is released (all constraints frozen).
engine::Rigidbody* AddFrozenBody(engine::GameObject& object, float mass = 1.0f);
/// A box collider (local centre and size), enabled or not.
engine::BoxCollider* AddBox(engine::GameObject& object, engine::Vector3 center,
                            engine::Vector3 size, bool enabled = true);

/// A burst of `count` particles under `parent` that plays each time it is shown, thrown as
/// `tuning` says; one colour, or one of `colors` per particle when several are given.
engine::ParticleBurst* AddBurst(engine::Transform* parent, std::string_view name,
                                engine::Vector3 position, int count,
                                const GameSettings::BurstSettings& tuning,
                                std::span<const engine::Color> colors);

// --- User interface ----------------------------------------------------------------------------

/// A rectangle under `parent`, anchored at `anchor` (both corners), centred on its pivot.
engine::RectTransform* Rect(engine::Transform* parent, std::string_view name,
                            engine::Vector2 anchor, engine::Vector2 position,
                            engine::Vector2 size);
/// A rectangle that fills its parent.
engine::RectTransform* FillRect(engine::Transform* parent, std::string_view name);
/// A plain coloured image on `rect`.
engine::Image* AddImage(engine::RectTransform& rect, engine::Color color, bool raycastTarget);
/// A centred label on `rect`.
engine::Label* AddLabel(engine::RectTransform& rect, std::string_view text, float fontSize,
                        engine::Color color,
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

}  // namespace Tessellon::Common::ModelKit
