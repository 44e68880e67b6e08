// The OpenGL ES 3 backend: shader programs, per-asset GPU copies uploaded when their version
// changes, render texture framebuffers, scene and user-interface draws, and pixel reads.
#include "engine/gles3/gles_device.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>

#include "engine/allocation_counter.h"
#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "gles3/gles_program.h"
#include "gles3/gles_resource.h"

namespace engine {
namespace {

// The interleaved layout of scene meshes (attribute locations 0..3 of the scene shaders).
struct GpuVertex {
  // Vertices are packed with no padding: 12 bytes of position, 12 of normal, 8 of uv and 4 of
  // colour make 36. PrepareMesh describes this layout to GL through offsetof and UploadMesh fills
  // it, so a change to a field must be matched in both.
  float position[3];
  float normal[3];
  float uv[2];
  // Read as normalized bytes, so 255 reaches the shader as 1.0.
  std::uint8_t color[4];
};
static_assert(sizeof(GpuVertex) == 36);

// What each instance of an instanced scene draw reads (attribute locations 4..10).
struct GpuInstance {
  // Four columns of four floats in glm's column order, copied straight from the matrix. A vertex
  // attribute holds at most four floats, so each column takes an attribute location of its own.
  float model[16];
  // Three tightly packed columns of three floats, without the padding a uniform block would add:
  // 64 bytes of model and 36 of normal matrix give the 100-byte stride.
  float normal[9];
};
static_assert(sizeof(GpuInstance) == 100);
// The model columns take locations 4 to 7, so the normal matrix has to start at 8 and ends at 10.
constexpr GLuint kModelLocation = 4;
constexpr GLuint kNormalMatrixLocation = 8;
// The instance stream's first size; it doubles when one draw needs more.
constexpr std::size_t kInstanceStreamBytes = 256 * 1024;

// Uniform locations of one scene program. The lit and unlit programs come from the same sources
// with different defines, and one may lack a uniform that the other has. GL ignores a write to
// location -1, so the same draw code can serve both.
struct SceneUniforms {
  GLint viewProjection = -1;
  GLint textureST = -1;
  GLint texture = -1;
  GLint color = -1;
  GLint emission = -1;
  GLint rim = -1;
  GLint lightDirection = -1;
  GLint lightColor = -1;
  GLint ambient = -1;
  GLint cameraPosition = -1;
  GLint fog = -1;
  GLint fogColor = -1;
  GLint opaque = -1;
  // Starts at 0 while the device's own counter starts at 1, so a program gets the constants on its
  // first draw even if SetSceneConstants was not called before it.
  std::uint64_t constantsVersion = 0;  // the scene constants last given to this program

  void Find(const GlesProgram& p) {
    viewProjection = p.Location("u_viewProjection");
    textureST = p.Location("u_textureST");
    texture = p.Location("u_texture");
    color = p.Location("u_color");
    emission = p.Location("u_emission");
    rim = p.Location("u_rim");
    lightDirection = p.Location("u_lightDirection");
    lightColor = p.Location("u_lightColor");
    ambient = p.Location("u_ambient");
    cameraPosition = p.Location("u_cameraPosition");
    fog = p.Location("u_fog");
    fogColor = p.Location("u_fogColor");
    opaque = p.Location("u_opaque");
  }
};

struct UiUniforms {
  GLint matrix = -1;
  GLint texture = -1;
  GLint alphaOnly = -1;
  GLint clip = -1;
  GLint clipRect = -1;

  void Find(const GlesProgram& p) {
    matrix = p.Location("u_matrix");
    texture = p.Location("u_texture");
    alphaOnly = p.Location("u_alphaOnly");
    clip = p.Location("u_clip");
    clipRect = p.Location("u_clipRect");
  }
};

// With a buffer bound, GL reads the pointer argument of its attribute and index calls as a byte
// offset into that buffer; this makes the cast in one place.
const void* ByteOffset(std::size_t offset) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset));
}

// A caller that does not want the message may pass null.
void SetError(std::string* error, std::string_view text) {
  if (error != nullptr) *error = fmt::format("[GlesDevice] {}", text);
}

// The major version of an "OpenGL ES x.y ..." version string; 0 when it is not one.
int EsMajorVersion(const char* version) {
  // For "OpenGL ES 3.2" the prefix is 10 characters long, the loop reads the 3 and stops at the
  // dot, giving 3. ES 1 strings such as "OpenGL ES-CM 1.1" lack the space after ES and give 0.
  const std::string_view text(version);
  const std::size_t at = text.find("OpenGL ES ");
  if (at == std::string_view::npos) return 0;
  int major = 0;
  for (std::size_t i = at + 10; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    major = major * 10 + (text[i] - '0');
  }
  return major;
}

// Grows a buffer allocation to hold `bytes`, doubling so that a growing stream settles.
std::size_t GrownCapacity(std::size_t current, std::size_t bytes) {
  // With 100 bytes held, a need of 80 keeps 100, a need of 150 gives 200, and a need of 500 gives
  // exactly 500 because doubling would not reach it.
  if (bytes <= current) return current;
  return std::max(bytes, current * 2);
}

void Uniform(GLint location, Color c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
void UniformRgb(GLint location, Color c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

// The GL objects and the cached GL state of one device. The caches hold only while program and
// framebuffer changes go through UseProgram and BindFramebuffer, so a direct GL call that leaves
// another one bound would make them stale.
struct GlesDevice::Impl {
  // Shared with the resources stored on meshes, textures and render textures. It also identifies
  // the device: a resource that does not belong to this state is replaced instead of used.
  std::shared_ptr<GlesSharedState> state = std::make_shared<GlesSharedState>();
  GlesProgram lit;
  GlesProgram unlit;
  GlesProgram ui;
  SceneUniforms litUniforms;
  SceneUniforms unlitUniforms;
  UiUniforms uiUniforms;
  GLuint uiVertexArray = 0;
  GLuint uiBuffers[2] = {0, 0};  // vertices, indices
  std::size_t uiVertexBytes = 0;
  std::size_t uiIndexBytes = 0;
  // Instance data of scene draws, written one draw after another and orphaned when full, so
  // the driver never waits on a region still being read.
  GLuint instanceBuffer = 0;
  std::size_t instanceBytes = 0;
  std::size_t instanceOffset = 0;
  // CPU-side staging for one DrawMeshInstanced call, kept between calls to reuse its allocation.
  std::vector<GpuInstance> instances;

  SceneConstants constants;
  // Raised by each SetSceneConstants. Each scene program remembers the number it last received, so
  // constants are sent at most once per program and change, not once per draw.
  std::uint64_t constantsVersion = 1;

  GLuint backBuffer = 0;
  int backWidth = 1;
  int backHeight = 1;
  // Not owned and never dereferenced here; it is only compared with null to tell whether the back
  // buffer is the current target.
  const RenderTexture* boundTarget = nullptr;  // bound now; nullptr: the back buffer
  // Lets PrepareTarget put the caller's framebuffer back after it has bound another one to set it
  // up.
  GLuint boundFramebuffer = 0;
  // Size of whatever is bound now, back buffer or render texture; ReadPixels checks its rectangle
  // against it.
  int targetWidth = 1;
  int targetHeight = 1;
  GLuint currentProgram = 0;

  std::vector<GpuVertex> scratch;
  GlesDeviceStats stats;
  bool reportedBadUi = false;

  // Makes GL calls, so the device's context must be current when the device is destroyed. It also
  // runs when Create gives up halfway, which is why names that are still 0 are skipped. The two
  // interface buffers are generated in one call, so testing the first covers both.
  ~Impl() {
    state->ReleaseAll();
    lit.Destroy();
    unlit.Destroy();
    ui.Destroy();
    if (uiVertexArray != 0) glDeleteVertexArrays(1, &uiVertexArray);
    if (uiBuffers[0] != 0) glDeleteBuffers(2, uiBuffers);
    if (instanceBuffer != 0) glDeleteBuffers(1, &instanceBuffer);
  }

  // Skips the GL call when the program is already in use. The cache starts at 0, and Create leaves
  // program 0 bound to match it.
  void UseProgram(GLuint program) {
    if (currentProgram == program) return;
    glUseProgram(program);
    currentProgram = program;
  }

  void BindFramebuffer(GLuint framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer = framebuffer;
  }

  GlesMeshResource& PrepareMesh(const Mesh& mesh);
  void UploadMesh(const Mesh& mesh, GlesMeshResource& copy);
  void BindTexture(const Texture2D& texture);
  void UseOverlayState(const Matrix4x4& matrix, bool depthTest);
  GlesTargetResource& PrepareTarget(const RenderTexture& target);
  void ApplySceneConstants(SceneUniforms& u);
  std::size_t StreamInstances(std::size_t count);
  void DrawInstances(const GlesMeshResource& copy, std::size_t count, bool mirrored);
};

GlesMeshResource& GlesDevice::Impl::PrepareMesh(const Mesh& mesh) {
  // The cast gives null both when the mesh has no GPU copy yet and when its copy is of another
  // type. Either way, or when the copy belongs to another device, a new one is built.
  auto* copy = dynamic_cast<GlesMeshResource*>(mesh.GpuData());
  if (copy == nullptr || !copy->BelongsTo(state.get())) {
    auto created = std::make_unique<GlesMeshResource>(state);
    glGenVertexArrays(1, &created->vertexArray);
    glGenBuffers(2, created->buffers);
    // The vertex array records the attribute setup and the element buffer binding that follow, so
    // a draw later needs to bind only the vertex array.
    glBindVertexArray(created->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, created->buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, created->buffers[1]);
    const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          ByteOffset(offsetof(GpuVertex, color)));
    // The instance attributes point into the instance stream at each draw.
    for (GLuint column = 0; column < 4; ++column) {
      // A divisor of 1 advances the attribute once per instance instead of once per vertex, so all
      // vertices of an instance see the same matrix.
      glEnableVertexAttribArray(kModelLocation + column);
      glVertexAttribDivisor(kModelLocation + column, 1);
    }
    for (GLuint column = 0; column < 3; ++column) {
      glEnableVertexAttribArray(kNormalMatrixLocation + column);
      glVertexAttribDivisor(kNormalMatrixLocation + column, 1);
    }
    glBindVertexArray(0);
    // The raw pointer is taken before ownership moves to the mesh. Moving the unique_ptr does not
    // move the resource itself, so the pointer still refers to it.
    copy = created.get();
    mesh.SetGpuData(std::move(created));
  }
  // A new copy and an outdated one take the same path here: only a version that differs from the
  // mesh's leads to an upload.
  if (copy->version != mesh.Version()) UploadMesh(mesh, *copy);
  return *copy;
}

void GlesDevice::Impl::UploadMesh(const Mesh& mesh, GlesMeshResource& copy) {
  const std::span<const Vector3> positions = mesh.Vertices();
  const std::span<const Vector3> normals = mesh.Normals();
  const std::span<const Vector2> uvs = mesh.Uv();
  const std::span<const Color32> colors = mesh.Colors();
  const std::span<const std::uint32_t> triangles = mesh.Triangles();
  // The separate arrays of the mesh are woven into one interleaved array. The scratch vector is
  // shared by all uploads and keeps its capacity between them.
  scratch.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    GpuVertex& v = scratch[i];
    // Missing streams get defaults: normals point up, uvs are zero and colours are white, which
    // leaves a tint unchanged. A stream that is not empty is read at every vertex index, so it
    // must be at least as long as the positions.
    const Vector3 n = normals.empty() ? VECTOR3_UP : normals[i];
    const Vector2 uv = uvs.empty() ? Vector2(0.0f) : uvs[i];
    const Color32 c = colors.empty() ? Color32{255, 255, 255, 255} : colors[i];
    v.position[0] = positions[i].x, v.position[1] = positions[i].y, v.position[2] = positions[i].z;
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = c.a;
  }
  // Meshes uploaded more than once are rebuilt often (trails, lines, particles): give them
  // room to grow and stream into it.
  const bool dynamic = copy.uploads > 0;
  const GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  const std::size_t vertexBytes = scratch.size() * sizeof(GpuVertex);
  const std::size_t indexBytes = triangles.size() * sizeof(std::uint32_t);

  // The element buffer binding belongs to the bound vertex array, so this mesh's own must be bound
  // before its index buffer is; otherwise the index buffer of another vertex array would be
  // replaced.
  glBindVertexArray(copy.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, copy.buffers[0]);
  // The first upload allocates exactly what it needs. Say 100 vertices take 3600 bytes; a second
  // upload of 120 needs 4320 and gets 7200, and later ones up to 200 vertices then fit without a
  // new allocation.
  if (!dynamic || vertexBytes > copy.vertexBytes) {
    copy.vertexBytes = dynamic ? GrownCapacity(copy.vertexBytes, vertexBytes) : vertexBytes;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(copy.vertexBytes), nullptr, usage);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), scratch.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, copy.buffers[1]);
  if (!dynamic || indexBytes > copy.indexBytes) {
    copy.indexBytes = dynamic ? GrownCapacity(copy.indexBytes, indexBytes) : indexBytes;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(copy.indexBytes), nullptr, usage);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes),
                  triangles.data());
  // Unbinding keeps later element buffer bindings from changing this mesh's vertex array.
  glBindVertexArray(0);

  // The draw uses this count and not the buffer size, since a buffer that has grown may hold
  // unused bytes past the last index.
  copy.indexCount = static_cast<GLsizei>(triangles.size());
  // Recorded only after the data has been sent, so that the next PrepareMesh skips the upload
  // until the mesh changes again.
  copy.version = mesh.Version();
  ++copy.uploads;
  ++stats.meshUploads;
}

void GlesDevice::Impl::BindTexture(const Texture2D& texture) {
  auto* copy = dynamic_cast<GlesTextureResource*>(texture.GpuData());
  if (copy == nullptr || !copy->BelongsTo(state.get())) {
    auto created = std::make_unique<GlesTextureResource>(state);
    glGenTextures(1, &created->texture);
    copy = created.get();
    texture.SetGpuData(std::move(created));
  }
  // Unit 0 is the only texture unit in use; Create points the sampler of each program at it once.
  // The texture stays bound for the parameter calls below and for the draw that follows.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, copy->texture);
  if (copy->version != texture.Version()) {
    // An alpha-only texture is one red channel, swizzled to read as white with that alpha,
    // so the shaders sample it as they sample its RGBA form.
    const bool alpha8 = texture.Format() == TextureFormat::Alpha8;
    const void* pixels = alpha8 ? static_cast<const void*>(texture.GetAlpha8().data())
                                : static_cast<const void*>(texture.GetPixels32().data());
    const GLenum format = alpha8 ? GL_RED : GL_RGBA;
    // Rows of one-byte pixels are packed without padding. At an alignment of 4, GL would take a
    // 5-pixel row to be 8 bytes long and skew the image; RGBA rows are multiples of 4 already.
    glPixelStorei(GL_UNPACK_ALIGNMENT, alpha8 ? 1 : 4);
    // Same size and format: the existing storage is overwritten in place. Any other change needs
    // new storage, and the swizzle is set again with it because it depends on the format.
    if (copy->width == texture.Width() && copy->height == texture.Height() &&
        copy->alpha8 == alpha8) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.Width(), texture.Height(), format,
                      GL_UNSIGNED_BYTE, pixels);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, alpha8 ? GL_R8 : GL_RGBA8, texture.Width(),
                   texture.Height(), 0, format, GL_UNSIGNED_BYTE, pixels);
      const GLint swizzle[4] = {alpha8 ? GL_ONE : GL_RED, alpha8 ? GL_ONE : GL_GREEN,
                                alpha8 ? GL_ONE : GL_BLUE, alpha8 ? GL_RED : GL_ALPHA};
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
      copy->width = texture.Width();
      copy->height = texture.Height();
      copy->alpha8 = alpha8;
    }
    copy->version = texture.Version();
    ++stats.textureUploads;
  }
  // Only level 0 is ever uploaded, so neither filter may use mipmaps; GL's default minifying
  // filter does, and would leave the texture incomplete.
  const GLint filter = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  // Filter and wrap are plain fields of the texture, compared at every bind, so changing them
  // takes effect without a new version or an upload of pixels.
  if (copy->filter != filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    copy->filter = filter;
  }
  const GLint wrap = texture.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  if (copy->wrap != wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    copy->wrap = wrap;
  }
}

GlesTargetResource& GlesDevice::Impl::PrepareTarget(const RenderTexture& target) {
  auto* copy = dynamic_cast<GlesTargetResource*>(target.GpuData());
  if (copy == nullptr || !copy->BelongsTo(state.get())) {
    auto created = std::make_unique<GlesTargetResource>(state);
    copy = created.get();
    target.SetGpuData(std::move(created));
  }
  // Storage is rebuilt only when the target's version has moved on. GL names are kept across
  // rebuilds, and only what they hold is specified anew.
  if (copy->version == target.Version()) return *copy;

  if (copy->framebuffer == 0) glGenFramebuffers(1, &copy->framebuffer);
  if (copy->texture == 0) glGenTextures(1, &copy->texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, copy->texture);
  // Allocates storage with undefined contents, so a target has to be cleared or fully drawn before
  // its pixels mean anything.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.Width(), target.Height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  const GLint filter = target.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  const GLint wrap = target.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glBindTexture(GL_TEXTURE_2D, 0);

  glBindFramebuffer(GL_FRAMEBUFFER, copy->framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy->texture, 0);
  if (target.DepthBits() > 0) {
    if (copy->renderbuffer == 0) glGenRenderbuffers(1, &copy->renderbuffer);
    // Rounds up to the next depth format: 1 to 16 bits give 16, 17 to 24 give 24, and more than
    // that gives 32-bit float.
    const GLenum format = target.DepthBits() <= 16   ? GL_DEPTH_COMPONENT16
                          : target.DepthBits() <= 24 ? GL_DEPTH_COMPONENT24
                                                     : GL_DEPTH_COMPONENT32F;
    glBindRenderbuffer(GL_RENDERBUFFER, copy->renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, target.Width(), target.Height());
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              copy->renderbuffer);
  } else {
    // A target rebuilt without depth detaches and deletes its old renderbuffer. The name goes back
    // to 0 so that a later rebuild with depth generates a new one.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (copy->renderbuffer != 0) glDeleteRenderbuffers(1, &copy->renderbuffer);
    copy->renderbuffer = 0;
  }
  // The version is stored below even when the framebuffer is incomplete, so a failed setup is
  // remembered and not repeated on each call until the target changes.
  copy->complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  copy->width = target.Width();
  copy->height = target.Height();
  copy->version = target.Version();
  // Setup had to bind this framebuffer; the one in use before is put back, so that preparing a
  // target does not by itself redirect drawing.
  glBindFramebuffer(GL_FRAMEBUFFER, boundFramebuffer);
  return *copy;
}

void GlesDevice::Impl::ApplySceneConstants(SceneUniforms& u) {
  // Uniform writes go to the program in use, so the caller must have called UseProgram for the
  // program that these locations belong to. With the device at version 2, lit draws bring the lit
  // program to 2 while the unlit one stays behind until it is next used.
  if (u.constantsVersion == constantsVersion) return;
  const SceneConstants& c = constants;
  glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(c.viewProjection));
  glUniform3fv(u.lightDirection, 1, glm::value_ptr(c.lightDirection));
  UniformRgb(u.lightColor, c.lightColor);
  UniformRgb(u.ambient, c.ambient);
  glUniform3fv(u.cameraPosition, 1, glm::value_ptr(c.cameraPosition));
  // Three fog values share one vector: on or off in x, then start and end distance.
  glUniform3f(u.fog, c.fog ? 1.0f : 0.0f, c.fogStart, c.fogEnd);
  UniformRgb(u.fogColor, c.fogColor);
  u.constantsVersion = constantsVersion;
}

// Copies the first `count` of `instances` into the stream; the byte offset where they start.
std::size_t GlesDevice::Impl::StreamInstances(std::size_t count) {
  const std::size_t bytes = count * sizeof(GpuInstance);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // When the data does not fit in the rest of the buffer, new storage is requested and writing
  // restarts at 0. At 262144 bytes and 100 per instance, 2621 instances fit. A full stream keeps
  // its size for a small draw, while a single draw of 3000 needs 300000 bytes and doubles it to
  // 524288.
  if (instanceOffset + bytes > instanceBytes) {
    instanceBytes = GrownCapacity(std::max(instanceBytes, kInstanceStreamBytes), bytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes), nullptr, GL_STREAM_DRAW);
    instanceOffset = 0;
  }
  const std::size_t at = instanceOffset;
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                  instances.data());
  // Moves past this draw's data so the next draw does not overwrite it: 10 instances written at 0
  // put the next ones at 1000.
  instanceOffset += bytes;
  return at;
}

// One call for the first `count` of `instances`, all turning the same way on screen.
void GlesDevice::Impl::DrawInstances(const GlesMeshResource& copy, std::size_t count,
                                     bool mirrored) {
  // This must come before the attribute pointers: it leaves the instance buffer bound to
  // GL_ARRAY_BUFFER, and glVertexAttribPointer records the buffer bound there. Binding the vertex
  // array does not change that binding.
  const std::size_t at = StreamInstances(count);
  glBindVertexArray(copy.vertexArray);
  const auto stride = static_cast<GLsizei>(sizeof(GpuInstance));
  for (GLuint column = 0; column < 4; ++column) {
    // The pointers are set again for each draw because the data starts somewhere new each time.
    // For data at byte 1000, model column 2 starts at 1032, and normal column 1, after the 64
    // bytes of model, at 1076.
    glVertexAttribPointer(kModelLocation + column, 4, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(at + offsetof(GpuInstance, model) + column * 4 * sizeof(float)));
  }
  for (GLuint column = 0; column < 3; ++column) {
    glVertexAttribPointer(
        kNormalMatrixLocation + column, 3, GL_FLOAT, GL_FALSE, stride,
        ByteOffset(at + offsetof(GpuInstance, normal) + column * 3 * sizeof(float)));
  }
  // A mirroring transform (negative determinant) reverses the winding on screen: its front
  // faces are then the anticlockwise ones, for culling and gl_FrontFacing alike.
  glFrontFace(mirrored ? GL_CCW : GL_CW);
  glDrawElementsInstanced(GL_TRIANGLES, copy.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(count));
  glBindVertexArray(0);
  ++stats.drawCalls;
}

// Creation -------------------------------------------------------------------------------------

GlesDevice::GlesDevice(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

GlesDevice::~GlesDevice() = default;

std::unique_ptr<GlesDevice> GlesDevice::Create(std::string* error) {
  return Create(GlesShaderSources::Defaults(), error);
}

std::unique_ptr<GlesDevice> GlesDevice::Create(const GlesShaderSources& sources,
                                               std::string* error) {
  // GL returns null here when no context is current, which makes this the test for one; it has to
  // precede every other GL call.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version == nullptr) {
    SetError(error, "no OpenGL ES context is current on this thread");
    return nullptr;
  }
  if (EsMajorVersion(version) < 3) {
    SetError(error, fmt::format("the current context is not OpenGL ES 3 or later: {}", version));
    return nullptr;
  }
  // GL may hold several error flags, and each call clears one. The limit of 32 keeps a context
  // that goes on reporting errors from looping forever.
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    // Errors left by earlier code in this context are not ours.
  }

  auto impl = std::make_unique<Impl>();
  std::string message;
  // The builds stop at the first failure, so the message describes that program. The impl then
  // goes out of scope, and its destructor releases the programs already built.
  if (!impl->lit.Build("lit scene", sources.sceneVertex, sources.sceneFragment, "#define LIT 1\n",
                       &message) ||
      !impl->unlit.Build("unlit scene", sources.sceneVertex, sources.sceneFragment, "", &message) ||
      !impl->ui.Build("user interface", sources.uiVertex, sources.uiFragment, "", &message)) {
    SetError(error, message);
    return nullptr;
  }
  impl->litUniforms.Find(impl->lit);
  impl->unlitUniforms.Find(impl->unlit);
  impl->uiUniforms.Find(impl->ui);
  // A sampler's unit is stored in its program, so setting it once is enough as long as BindTexture
  // keeps to unit 0.
  for (const auto& [program, sampler] : {std::pair{impl->lit.Id(), impl->litUniforms.texture},
                                         std::pair{impl->unlit.Id(), impl->unlitUniforms.texture},
                                         std::pair{impl->ui.Id(), impl->uiUniforms.texture}}) {
    glUseProgram(program);
    glUniform1i(sampler, 0);
  }
  // Matches the cached program of 0. Were the last program left in use, the cache would not agree
  // with GL.
  glUseProgram(0);

  // One vertex array and buffer pair serves DrawUi and DrawLines. The attribute pointers name the
  // buffer and not its storage, so they stay valid when each draw reallocates it.
  glGenVertexArrays(1, &impl->uiVertexArray);
  glGenBuffers(2, impl->uiBuffers);
  glBindVertexArray(impl->uiVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, impl->uiBuffers[0]);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl->uiBuffers[1]);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        ByteOffset(offsetof(UiVertex, color)));
  glBindVertexArray(0);
  glGenBuffers(1, &impl->instanceBuffer);

  // Whatever framebuffer is bound during creation becomes the back buffer, and the viewport gives
  // its size, at least 1 by 1. SetBackBuffer can change both later.
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  impl->backBuffer = static_cast<GLuint>(framebuffer);
  impl->boundFramebuffer = impl->backBuffer;
  impl->backWidth = impl->targetWidth = std::max(viewport[2], 1);
  impl->backHeight = impl->targetHeight = std::max(viewport[3], 1);

  glFrontFace(GL_CW);  // the engine's front faces are clockwise on screen
  glCullFace(GL_BACK);
  // Accepts fragments at equal depth, so geometry drawn again at the same place still shows.
  glDepthFunc(GL_LEQUAL);
  // Colour uses ordinary alpha blending, while alpha adds up as coverage. Source alpha 0.25 over
  // an opaque pixel gives 0.25 + 0.75 = 1, so the target stays opaque; the colour factors would
  // give 0.8125.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DITHER);

  // GL keeps an error flag until it is read, so one check here covers the whole setup above, old
  // errors having been drained first.
  if (const GLenum problem = glGetError(); problem != GL_NO_ERROR) {
    SetError(error, fmt::format("setting up failed with GL error 0x{:04X}", problem));
    return nullptr;
  }
  return std::unique_ptr<GlesDevice>(new GlesDevice(std::move(impl)));
}

// Targets --------------------------------------------------------------------------------------

void GlesDevice::SetBackBuffer(unsigned framebuffer, int width, int height) {
  _impl->backBuffer = framebuffer;
  SetBackBufferSize(width, height);
  // While a render texture is bound the new back buffer is only remembered;
  // SetRenderTarget(nullptr) binds it later.
  if (_impl->boundTarget == nullptr) _impl->BindFramebuffer(framebuffer);
}

void GlesDevice::SetBackBufferSize(int width, int height) {
  _impl->backWidth = std::max(width, 1);
  _impl->backHeight = std::max(height, 1);
  // The current target size follows only when the back buffer is what is bound; a bound render
  // texture keeps its own size.
  if (_impl->boundTarget == nullptr) {
    _impl->targetWidth = _impl->backWidth;
    _impl->targetHeight = _impl->backHeight;
  }
}

int GlesDevice::BackBufferWidth() const { return _impl->backWidth; }
int GlesDevice::BackBufferHeight() const { return _impl->backHeight; }

bool GlesDevice::SetRenderTarget(const RenderTexture* target) {
  const AllocationCounter::DriverScope driver;  // the driver's own heap calls
  Impl& d = *_impl;
  d.state->DeleteQueued();
  if (target == nullptr) {
    d.BindFramebuffer(d.backBuffer);
    d.boundTarget = nullptr;
    d.targetWidth = d.backWidth;
    d.targetHeight = d.backHeight;
    return true;
  }
  GlesTargetResource& copy = d.PrepareTarget(*target);
  // On failure the previous target stays bound and recorded, since PrepareTarget restored its
  // framebuffer and nothing below has run. The caller must check the result, or its draws land in
  // the old target.
  if (!copy.complete) return false;
  d.BindFramebuffer(copy.framebuffer);
  d.boundTarget = target;
  d.targetWidth = target->Width();
  d.targetHeight = target->Height();
  return true;
}

// SetRenderTarget does not touch the viewport, so callers set it after changing target. The
// scissor rectangle is kept equal to it for Clear, which enables the scissor test only for the
// length of the clear.
void GlesDevice::SetViewport(int x, int y, int width, int height) {
  glViewport(x, y, width, height);
  glScissor(x, y, width, height);
}

void GlesDevice::Clear(bool clearColor, bool clearDepth, Color color) {
  const AllocationCounter::DriverScope driver;  // the driver's own heap calls
  GLbitfield bits = 0;
  if (clearColor) {
    // glClear obeys the write masks. In particular, a transparent or overlay draw leaves depth
    // writes off, and without the depth mask call below a depth clear would then do nothing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (clearDepth) {
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (bits == 0) return;
  // Only the viewport: cameras sharing a target each clear their own rectangle.
  glEnable(GL_SCISSOR_TEST);
  glClear(bits);
  glDisable(GL_SCISSOR_TEST);
}

bool GlesDevice::ReadPixels(int x, int y, int width, int height, Texture2D& out) {
  const Impl& d = *_impl;
  // Subtracting the width instead of adding it to x avoids integer overflow for large x. In a
  // target 100 wide, a 40-wide read may start at 60 at most; a read wider than the target makes
  // the right side negative, which any valid x exceeds.
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > d.targetWidth - width ||
      y > d.targetHeight - height) {
    return false;
  }
  // The texture is resized only when its size differs, so repeated reads of one size reuse its
  // storage.
  if ((out.Width() != width || out.Height() != height) && !out.Reinitialize(width, height)) {
    return false;
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Reads from the framebuffer bound now, so the wanted target must be set first. Writing into
  // client memory makes GL wait until the earlier draws are finished.
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.MutablePixels32().data());
  out.Apply();
  return true;
}

// Drawing --------------------------------------------------------------------------------------

void GlesDevice::SetSceneConstants(const SceneConstants& constants) {
  _impl->constants = constants;
  ++_impl->constantsVersion;
}

void GlesDevice::DrawMesh(const Mesh& mesh, const Material& material,
                          const Matrix4x4& localToWorld) {
  // A single draw is an instanced draw of one, so both share the same shaders, state and winding
  // rules.
  DrawMeshInstanced(mesh, material, std::span<const Matrix4x4>(&localToWorld, 1));
}

void GlesDevice::DrawMeshInstanced(const Mesh& mesh, const Material& material,
                                   std::span<const Matrix4x4> localToWorld) {
  if (!mesh.IsDrawable() || localToWorld.empty()) return;
  Impl& d = *_impl;
  // Our own room for the instance data grows outside the driver's count.
  d.instances.resize(localToWorld.size());
  const AllocationCounter::DriverScope driver;  // the driver's own heap calls
  const bool lit = material.IsLit();
  SceneUniforms& u = lit ? d.litUniforms : d.unlitUniforms;
  // The program has to be in use before the constants and material values are written, as
  // glUniform calls act on the current program.
  d.UseProgram(lit ? d.lit.Id() : d.unlit.Id());
  d.ApplySceneConstants(u);
  const GlesMeshResource& copy = d.PrepareMesh(mesh);

  Uniform(u.color, material.Color());
  const Vector2 scale = material.MainTextureScale();
  const Vector2 offset = material.MainTextureOffset();
  glUniform4f(u.textureST, scale.x, scale.y, offset.x, offset.y);
  UniformRgb(u.emission, material.EmissionColor());
  Uniform(u.rim, material.RimColor());
  const std::shared_ptr<Texture2D>& texture = material.MainTexture();
  // A material without a texture samples white instead, so the shader needs no variant without
  // one.
  d.BindTexture(texture ? *texture : *Texture2D::White());

  // Each state a scene draw depends on is set here, because an overlay draw before it may have
  // turned depth testing, depth writes or culling off.
  glEnable(GL_DEPTH_TEST);
  const bool transparent = material.RenderMode() == RenderMode::Transparent;
  glUniform1f(u.opaque, transparent ? 0.0f : 1.0f);
  if (transparent) {
    glEnable(GL_BLEND);
    // Transparent surfaces are tested against depth but do not write it, so they do not hide what
    // is drawn behind them later.
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  if (material.DoubleSided()) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }

  // Runs of instances turning the same way share a call; a change of winding starts the next.
  std::size_t count = 0;
  bool mirrored = false;
  // Determinant signs of +, +, -, + give three calls with 2, 1 and 1 instances. The order of the
  // instances is kept, which matters for transparent ones.
  for (const Matrix4x4& matrix : localToWorld) {
    const glm::mat3 linear(matrix);
    const float determinant = glm::determinant(linear);
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // scales the normal's x by 0.5. A nearly flat matrix has no usable inverse and would yield
    // infinities, so its linear part is used as it is.
    const glm::mat3 normalMatrix =
        std::abs(determinant) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
    const bool flips = determinant < 0.0f;
    if (count > 0 && flips != mirrored) {
      d.DrawInstances(copy, count, mirrored);
      // The staging array can be refilled from the start, because DrawInstances has already copied
      // the finished run into the GPU stream.
      count = 0;
    }
    mirrored = flips;
    GpuInstance& instance = d.instances[count++];
    std::memcpy(instance.model, glm::value_ptr(matrix), sizeof(instance.model));
    std::memcpy(instance.normal, glm::value_ptr(normalMatrix), sizeof(instance.normal));
  }
  // Sends the last run. It is never empty, since the list had at least one matrix and the loop
  // always ends with an instance pending.
  d.DrawInstances(copy, count, mirrored);
}

// What flat geometry (canvases, labels, guide lines) draws with: the flat program and its
// matrix, blending on, no depth writes, no culling, and the depth test only when asked for.
void GlesDevice::Impl::UseOverlayState(const Matrix4x4& matrix, bool depthTest) {
  // The matrix is written every time, without a version check, so the flat program must be in use
  // first.
  UseProgram(ui.Id());
  glUniformMatrix4fv(uiUniforms.matrix, 1, GL_FALSE, glm::value_ptr(matrix));
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
}

void GlesDevice::DrawUi(const UiMesh& mesh, const Matrix4x4& matrix, bool depthTest) {
  if (mesh.Empty() || mesh.vertices.empty()) return;
  Impl& d = *_impl;
  // Every index is checked before anything is uploaded, because one past the end would make the
  // GPU read beyond this mesh's vertices. The error is logged once per device so that a bad mesh
  // drawn every frame does not flood the log.
  const std::uint32_t highest = *std::max_element(mesh.indices.begin(), mesh.indices.end());
  if (highest >= mesh.vertices.size()) {
    if (!d.reportedBadUi) {
      Debug::LogError(fmt::format(
          "[GlesDevice] DrawUi: index {} is out of range for {} vertices; the mesh is skipped",
          highest, mesh.vertices.size()));
      d.reportedBadUi = true;
    }
    return;
  }

  const AllocationCounter::DriverScope driver;  // the driver's own heap calls
  // One buffer pair for all flat geometry, orphaned per draw so the driver never waits.
  const std::size_t vertexBytes = mesh.vertices.size() * sizeof(UiVertex);
  const std::size_t indexBytes = mesh.indices.size() * sizeof(std::uint32_t);
  // The capacity only grows, and the full capacity is requested at each draw even for a smaller
  // mesh, so that the driver is asked for blocks of one steady size.
  d.uiVertexBytes = GrownCapacity(d.uiVertexBytes, vertexBytes);
  d.uiIndexBytes = GrownCapacity(d.uiIndexBytes, indexBytes);
  // Bound before the index buffer, whose binding is stored in the vertex array, and kept bound
  // until the last command is drawn.
  glBindVertexArray(d.uiVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, d.uiBuffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiVertexBytes), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), mesh.vertices.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.uiBuffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiIndexBytes), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes),
                  mesh.indices.data());

  d.UseOverlayState(matrix, depthTest);
  const UiUniforms& u = d.uiUniforms;
  const auto draw = [&](const UiDrawCommand& command) {
    // A command covers indices from firstIndex up to but not including end. With first 6 and count
    // 6 the end is 12, so a mesh of 10 indices skips that command while its others still draw. The
    // sum is made in std::size_t, the type of the size it is compared with.
    const std::size_t end = static_cast<std::size_t>(command.firstIndex) + command.indexCount;
    if (command.indexCount == 0 || end > mesh.indices.size()) return;
    d.BindTexture(command.texture != nullptr ? *command.texture : *Texture2D::White());
    glUniform1i(u.alphaOnly, command.alphaOnly ? 1 : 0);
    glUniform1i(u.clip, command.clip ? 1 : 0);
    // The rectangle is sent only when clipping is on; otherwise the uniform keeps an older value,
    // which the clip flag set above marks as unused.
    if (command.clip) {
      const Rect& r = command.clipRect;
      glUniform4f(u.clipRect, r.XMin(), r.YMin(), r.XMax(), r.YMax());
    }
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
        ByteOffset(static_cast<std::size_t>(command.firstIndex) * sizeof(std::uint32_t)));
    ++d.stats.drawCalls;
  };
  // A mesh without commands is drawn whole, by one command that covers all its indices and has no
  // texture, hence white.
  if (mesh.commands.empty()) {
    draw(UiDrawCommand{nullptr, 0, static_cast<std::uint32_t>(mesh.indices.size())});
  } else {
    for (const UiDrawCommand& command : mesh.commands) draw(command);
  }
  glBindVertexArray(0);
}

// Guide lines through the flat-geometry program and buffers: the white texture, no clip.
void GlesDevice::DrawLines(std::span<const UiVertex> vertices, const Matrix4x4& matrix,
                           bool depthTest) {
  // Lines take vertices in pairs, so clearing the lowest bit drops an unpaired last one: 5
  // vertices draw 2 lines, and a single vertex draws nothing.
  const std::size_t count = vertices.size() & ~std::size_t{1};
  if (count == 0) return;
  Impl& d = *_impl;
  const AllocationCounter::DriverScope driver;  // the driver's own heap calls
  const std::size_t vertexBytes = count * sizeof(UiVertex);
  // Shares the vertex buffer and its recorded capacity with DrawUi. The index buffer is left
  // alone, since glDrawArrays reads vertices in order.
  d.uiVertexBytes = GrownCapacity(d.uiVertexBytes, vertexBytes);
  glBindVertexArray(d.uiVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, d.uiBuffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiVertexBytes), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices.data());

  d.UseOverlayState(matrix, depthTest);
  const UiUniforms& u = d.uiUniforms;
  // These uniforms keep their values between draws, so an earlier interface command may have left
  // alpha-only or clipping on.
  glUniform1i(u.alphaOnly, 0);
  glUniform1i(u.clip, 0);
  d.BindTexture(*Texture2D::White());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(count));
  ++d.stats.drawCalls;
  glBindVertexArray(0);
}

void GlesDevice::Finish() {
  const AllocationCounter::DriverScope driver;
  // Blocks until the GPU has completed all commands issued so far, so it is costly in the middle
  // of a frame.
  glFinish();
}

const GlesDeviceStats& GlesDevice::Stats() const { return _impl->stats; }

}  // namespace engine
