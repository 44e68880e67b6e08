// A linked GLSL ES program with its uniform locations looked up once.
#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <string_view>

namespace engine {

class GlesProgram {
 public:
  GlesProgram() = default;
  ~GlesProgram();
  GlesProgram(const GlesProgram&) = delete;
  GlesProgram& operator=(const GlesProgram&) = delete;

  /// Compiles and links; false with "<label> vertex shader: <info log>" (or fragment, or
  /// link) in `*error`. `defines` goes right after the source's first (#version) line.
  bool Build(std::string_view label, std::string_view vertexSource, std::string_view fragmentSource,
             std::string_view defines, std::string* error);
  void Destroy();

  [[nodiscard]] GLuint Id() const { return _program; }
  /// -1 for uniforms the program does not use (setting those is a no-op in GL).
  [[nodiscard]] GLint Location(const char* uniform) const;

 private:
  GLuint _program = 0;
};

}  // namespace engine
