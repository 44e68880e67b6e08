// Builds the coin: a rim disc (whose bounds give the stacking height) with a brighter face.
#include "game/templates/coin_template.h"

#include "engine/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_settings.h"
#include "game/modes/money/stacked_coin.h"
#include "game/templates/model_kit.h"

namespace Tessellon::Common::CoinTemplate {

// Registers a builder that assembles the coin from two discs, then adds the physics parts and
// hands them to the StackedCoin. The wiring comes last because it needs the finished rim, body and
// collider.
engine::TemplateRef Create(const GameSettings& settings) {
  // Copied so that the builder does not depend on `settings` outliving this call.
  const GameSettings::CoinSettings look = settings.coin;
  return engine::Template::Create(NAME, [look](engine::GameObject& root) {
    using engine::Vector3;
    engine::Transform* self = root.GetTransform();
    const float d = look.diameter;
    const float h = look.height;
    engine::GameObject* rim = ModelKit::Shape(self, "Rim", ModelKit::Prism(12),
                                              Vector3(0.0f, h * 0.5f, 0.0f), Vector3(d, h, d),
                                              ModelKit::Lit(look.rimColor));
    // At 1.04 times the height, the face stands out 2% of `h` above and below the rim. That is why
    // the bounds come from the rim.
    ModelKit::Shape(self, "Face", ModelKit::Prism(12), Vector3(0.0f, h * 0.5f, 0.0f),
                    Vector3(d * 0.78f, h * 1.04f, d * 0.78f), ModelKit::Lit(look.color));

    engine::Rigidbody* body = ModelKit::AddFrozenBody(root, 0.2f);
    engine::BoxCollider* collider =
        ModelKit::AddBox(root, Vector3(0.0f, h * 0.5f, 0.0f), Vector3(d, h, d), false);
    auto* coin = root.AddComponent<StackedCoin>();
    coin->SetMainMeshForBounds(ModelKit::RendererOf(rim));
    coin->SetRigid(body);
    coin->SetCollider(collider);
  });
}

}  // namespace Tessellon::Common::CoinTemplate
