// FreeType faces shared per file and index, and FreeType's error texts.
#include "font_face.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace engine {
namespace {

// Process-wide FreeType state. Never destroyed: faces held by static objects may be closed
// during static destruction, after any ordinary static would already be gone.
struct FreeTypeState {
  FT_Library library = nullptr;
  FT_Error initError = 0;
  std::map<std::pair<std::string, int>, std::weak_ptr<FontFace>> faces;
};

FreeTypeState& State() {
  static FreeTypeState* const state = [] {
    auto* created = new FreeTypeState();
    created->initError = FT_Init_FreeType(&created->library);
    if (created->initError != 0) created->library = nullptr;
    return created;
  }();
  return *state;
}

}  // namespace

// FreeType reads the file through this stream, a few bytes at a time, instead of mapping it:
// a CJK font's glyphs lie far apart in a file of megabytes, and every mapped page touched
// brings its neighbours into the process's resident set, while a read costs only the bytes
// FreeType keeps.
struct FontFace::File {
  int descriptor = -1;
  FT_StreamRec stream{};

  ~File() {
    if (descriptor >= 0) ::close(descriptor);
  }

  static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count) {
    // A count of 0 is a seek: 0 if the offset is inside the file.
    if (count == 0) return offset > stream->size ? 1 : 0;
    const int descriptor = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
      const ssize_t got = ::pread(descriptor, buffer + done, count - done,
                                  static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<unsigned long>(got);
    }
    return done;
  }

  // The file at `path` opened for FreeType; nullptr with the reason in `error`.
  static std::unique_ptr<File> Open(const std::filesystem::path& path, std::string& error) {
    auto file = std::make_unique<File>();
    file->descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (file->descriptor < 0 || ::fstat(file->descriptor, &status) != 0) {
      error = fmt::format("cannot be read ({})", std::strerror(errno));
      return nullptr;
    }
    file->stream.size = static_cast<unsigned long>(status.st_size);
    file->stream.descriptor.value = file->descriptor;
    file->stream.read = &File::Read;
    return file;
  }

  FT_Error OpenFace(FT_Library library, FT_Long index, FT_Face* face) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    return FT_Open_Face(library, &args, index, face);
  }
};

std::string FreeTypeErrorText(FT_Error error) {
  // FreeType's own table of error names, expanded here because the library is built without
  // its error strings.
#undef FTERRORS_H_
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERRORDEF(name, code, text) \
  case code:                          \
    return text;
#define FT_ERROR_END_LIST \
  default:                \
    break;                \
    }
#include FT_ERRORS_H
  return fmt::format("FreeType error {}", error);
}

FontFace::FontFace(std::unique_ptr<File> file, FT_Face face, std::filesystem::path path,
                   int index)
    : _file(std::move(file)),
      _face(face),
      _path(std::move(path)),
      _index(index),
      _family(face->family_name != nullptr ? face->family_name : ""),
      _unitsPerEm(static_cast<float>(face->units_per_EM)),
      _hasKerning(FT_HAS_KERNING(face)) {
  _name = _family;
  if (face->style_name != nullptr && *face->style_name != '\0') {
    _name += ' ';
    _name += face->style_name;
  }
}

FontFace::~FontFace() { FT_Done_Face(_face); }

std::shared_ptr<FontFace> FontFace::Open(const std::filesystem::path& path, int index,
                                         std::string& error) {
  FreeTypeState& state = State();
  if (state.library == nullptr) {
    error = fmt::format("FreeType did not start: {}", FreeTypeErrorText(state.initError));
    return nullptr;
  }
  if (index < 0) {
    error = fmt::format("face index {} is negative", index);
    return nullptr;
  }
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    error = "no such file";
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "not a regular file";
    return nullptr;
  }
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  if (ec) canonical = path;

  const auto key = std::make_pair(canonical.string(), index);
  if (const auto found = state.faces.find(key); found != state.faces.end()) {
    if (std::shared_ptr<FontFace> alive = found->second.lock()) return alive;
  }

  std::unique_ptr<File> file = File::Open(canonical, error);
  if (!file) return nullptr;
  FT_Face face = nullptr;
  const FT_Error opened = file->OpenFace(state.library, index, &face);
  if (opened != 0) {
    if (opened == FT_Err_Invalid_Argument && index > 0) {
      // Index out of range: say how many faces there are, if the file reads as a font at all.
      FT_Face probe = nullptr;
      if (file->OpenFace(state.library, -1, &probe) == 0) {
        error = fmt::format("face index {} is out of range (the file holds {} faces)", index,
                            probe->num_faces);
        FT_Done_Face(probe);
        return nullptr;
      }
    }
    error = fmt::format("not a font FreeType can read ({})", FreeTypeErrorText(opened));
    return nullptr;
  }
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    error = "not a scalable outline font";
    return nullptr;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);

  std::shared_ptr<FontFace> shared(new FontFace(std::move(file), face, canonical, index));
  // Forget faces nobody holds any more, so the table stays as small as the set of open fonts.
  std::erase_if(state.faces, [](const auto& entry) { return entry.second.expired(); });
  state.faces[key] = shared;
  return shared;
}

bool FontFace::SetPixelSize(int pixels) {
  if (pixels == _pixelSize) return true;
  if (FT_Set_Pixel_Sizes(_face, 0, static_cast<FT_UInt>(pixels)) != 0) {
    _pixelSize = 0;
    return false;
  }
  _pixelSize = pixels;
  return true;
}

}  // namespace engine
