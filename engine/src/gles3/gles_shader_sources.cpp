// The engine's GLSL ES 3.00 shaders: scene surfaces (lit and unlit from one source) and flat
// user-interface geometry.
#include "engine/gles3/gles_device.h"

namespace engine {
namespace {

// Attribute locations shared with the device's vertex layouts. The model and normal matrices
// are per instance, so one call draws every copy of a mesh.
constexpr const char* kSceneVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in mat4 a_model;         // locations 4..7
layout(location = 8) in mat3 a_normalMatrix;  // locations 8..10

uniform mat4 u_viewProjection;
uniform vec4 u_textureST;  // scale in xy, offset in zw

out vec3 v_worldPosition;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;

void main() {
  vec4 world = a_model * vec4(a_position, 1.0);
  v_worldPosition = world.xyz;
  v_normal = a_normalMatrix * a_normal;
  v_uv = a_uv * u_textureST.xy + u_textureST.zw;
  v_color = a_color;
  gl_Position = u_viewProjection * world;
}
)";

// Lambert diffuse from one directional light plus ambient, an optional rim glow, emission and
// linear distance fog. Unlit builds keep only colour, emission and fog. Opaque surfaces write
// alpha 1, so pictures read back from a target have no holes where they are.
constexpr const char* kSceneFragment = R"(#version 300 es
precision highp float;

in vec3 v_worldPosition;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;

uniform sampler2D u_texture;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec4 u_rim;             // rgb, strength in a
uniform vec3 u_lightDirection;  // the way the light travels
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPosition;
uniform vec3 u_fog;             // enabled (0 or 1), start, end
uniform vec3 u_fogColor;
uniform float u_opaque;         // 1: write full alpha, whatever the colour's and texture's

out vec4 o_color;

void main() {
  vec4 base = texture(u_texture, v_uv) * u_color * v_color;
  vec3 rgb = base.rgb;
#ifdef LIT
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, -u_lightDirection), 0.0);
  vec3 toEye = normalize(u_cameraPosition - v_worldPosition);
  float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
  rgb = rgb * (u_ambient + u_lightColor * diffuse) + u_rim.rgb * (u_rim.a * rim);
#endif
  rgb += u_emission;
  if (u_fog.x > 0.5) {
    float d = distance(v_worldPosition, u_cameraPosition);
    float f = clamp((d - u_fog.y) / max(u_fog.z - u_fog.y, 1e-4), 0.0, 1.0);
    rgb = mix(rgb, u_fogColor, f);
  }
  o_color = vec4(rgb, u_opaque > 0.5 ? 1.0 : base.a);
}
)";

constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;

uniform mat4 u_matrix;

out vec2 v_local;
out vec2 v_uv;
out vec4 v_color;

void main() {
  v_local = a_position.xy;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

// Clip rectangles are in the vertices' own space: min edges inside, max edges outside.
constexpr const char* kUiFragment = R"(#version 300 es
precision highp float;

in vec2 v_local;
in vec2 v_uv;
in vec4 v_color;

uniform sampler2D u_texture;
uniform int u_alphaOnly;
uniform int u_clip;
uniform vec4 u_clipRect;  // xMin, yMin, xMax, yMax

out vec4 o_color;

void main() {
  if (u_clip != 0 && (v_local.x < u_clipRect.x || v_local.y < u_clipRect.y ||
                      v_local.x >= u_clipRect.z || v_local.y >= u_clipRect.w)) {
    discard;
  }
  vec4 texel = texture(u_texture, v_uv);
  o_color = u_alphaOnly != 0 ? vec4(v_color.rgb, v_color.a * texel.a) : texel * v_color;
}
)";

}  // namespace

GlesShaderSources GlesShaderSources::Defaults() {
  return GlesShaderSources{kSceneVertex, kSceneFragment, kUiVertex, kUiFragment};
}

}  // namespace engine
