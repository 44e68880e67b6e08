// Shader compilation with the GL info log on failure.
#include "gles3/gles_program.h"

#include <fmt/format.h>

#include <vector>

namespace engine {
namespace {

// Turns vertex and fragment source text into one linked GL program, reporting failures as text
// rather than throwing. Build drops the program it held, splices the defines into both sources,
// compiles them in turn and links the result, and _program is set only once the link has
// succeeded. InfoLog serves both the compile and the link step, and has to run while the failed
// object still exists. Everything that touches GL here needs a current context.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  if (length <= 1) return "(no info log)";
  std::vector<char> text(static_cast<std::size_t>(length));
  GLsizei written = 0;
  if (isProgram) {
    glGetProgramInfoLog(object, length, &written, text.data());
  } else {
    glGetShaderInfoLog(object, length, &written, text.data());
  }
  std::string log(text.data(), static_cast<std::size_t>(written));
  while (!log.empty() && (log.back() == '\n' || log.back() == '\0')) log.pop_back();
  return log;
}

// The source with `defines` inserted after its first line (which holds #version).
std::string WithDefines(std::string_view source, std::string_view defines) {
  // "#version 300 es\nvoid main..." with defines "#define LIT" becomes "#version 300 es\n#define
  // LIT\nvoid main...". GLSL ES requires #version to come first, so the defines cannot simply be
  // prepended.
  if (defines.empty()) return std::string(source);
  const std::size_t lineEnd = source.find('\n');
  if (lineEnd == std::string_view::npos) return std::string(source);
  std::string out(source.substr(0, lineEnd + 1));
  out += defines;
  if (!defines.empty() && defines.back() != '\n') out += '\n';
  out += source.substr(lineEnd + 1);
  return out;
}

// Returns a shader the caller must delete, or 0 with `*error` filled in. `error` is written
// without a check, so it must not be null.
GLuint Compile(GLenum kind, const std::string& source, std::string_view label, std::string* error) {
  const GLuint shader = glCreateShader(kind);
  if (shader == 0) {
    *error = fmt::format("{}: cannot create a shader object", label);
    return 0;
  }
  const char* text = source.c_str();
  const auto length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    *error = fmt::format("{} {} shader does not compile: {}", label,
                         kind == GL_VERTEX_SHADER ? "vertex" : "fragment", InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlesProgram::~GlesProgram() { Destroy(); }

// Zeroing the name makes a repeated call harmless, and makes Location answer -1 until the next
// successful Build.
void GlesProgram::Destroy() {
  if (_program != 0) glDeleteProgram(_program);
  _program = 0;
}

bool GlesProgram::Build(std::string_view label, std::string_view vertexSource,
                        std::string_view fragmentSource, std::string_view defines,
                        std::string* error) {
  // The old program goes first, so a failed Build leaves the object empty instead of keeping the
  // previous program.
  Destroy();
  // Compile needs somewhere to write even when the caller passed a null `error`.
  std::string message;
  const GLuint vertex =
      Compile(GL_VERTEX_SHADER, WithDefines(vertexSource, defines), label, &message);
  // Skipped after a vertex failure, so `message` still holds the vertex shader's error.
  const GLuint fragment =
      vertex != 0
          ? Compile(GL_FRAGMENT_SHADER, WithDefines(fragmentSource, defines), label, &message)
          : 0;
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    if (error != nullptr) *error = message;
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // GL only marks attached shaders for deletion; they go away with the program, so no shader names
  // need to be kept.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (error != nullptr) {
      *error = fmt::format("{} program does not link: {}", label, InfoLog(program, true));
    }
    glDeleteProgram(program);
    return false;
  }
  _program = program;
  return true;
}

GLint GlesProgram::Location(const char* uniform) const {
  return _program != 0 ? glGetUniformLocation(_program, uniform) : -1;
}

}  // namespace engine
