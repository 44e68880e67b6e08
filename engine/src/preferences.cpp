// The preference store and its facade. Values live in a sorted map, so the file is written in
// a stable key order; every write goes through WriteFileAtomically, and only a regular file of
// bounded size is ever read.
#include "engine/preferences.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/atomic_file.h"
#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// How many skipped keys one load warning names before summarising the rest.
constexpr std::size_t MAXIMUM_SKIPPED_KEYS_NAMED = 5;
// Set-aside names tried (`.corrupt`, `.corrupt.1`, ...) before giving up.
constexpr int MAXIMUM_ASIDE_NAMES = 1000;
// The kernel's own bound on the links one lookup follows.
constexpr int MAXIMUM_STORE_LINKS_FOLLOWED = 40;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. The JSON writer
// would refuse anything else, so it is refused at the door instead.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t codePoint;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codePoint = lead & 0x07u;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    static constexpr std::uint32_t SMALLEST_FOR_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < SMALLEST_FOR_LENGTH[length]) return false;
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Same type and same value; floats compare by bits so that -0 replaces 0.
template <class V>
bool SameValue(const V& a, const V& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

std::string_view TypeName(fs::file_type type) {
  switch (type) {
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::directory: return "a folder";
    default: return "not a regular file";
  }
}

// The file that links at `file` lead to, or `file` itself: what is set aside goes beside the
// real file, so that a link the player made keeps leading to the preferences.
fs::path RealFile(const fs::path& file) {
  fs::path current = file;
  for (int followed = 0; followed < MAXIMUM_STORE_LINKS_FOLLOWED; ++followed) {
    std::error_code ec;
    if (!fs::is_symlink(current, ec)) return current;
    const fs::path next = fs::read_symlink(current, ec);
    if (ec) return current;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return current;
}

// The n-th set-aside name of `file`: `<file>.corrupt`, then `<file>.corrupt.1`, ...
fs::path AsideName(const fs::path& file, int n) {
  fs::path aside = fs::path(file).concat(".corrupt");
  if (n > 0) aside.concat(fmt::format(".{}", n));
  return aside;
}

std::string Entries(std::size_t count) {
  return fmt::format("{} {}", count, count == 1 ? "entry" : "entries");
}

bool NameTaken(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Moves the file at `file` to its first free set-aside name; an earlier one is never replaced.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& reason) {
  const fs::path real = RealFile(file);
  for (int n = 0; n < MAXIMUM_ASIDE_NAMES; ++n) {
    const fs::path aside = AsideName(real, n);
    int result = ::renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    // Filesystems without the flag: look first, then rename.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      if (NameTaken(aside)) continue;
      result = ::rename(real.c_str(), aside.c_str());
    }
    if (result == 0) return aside;
    if (errno == EEXIST) continue;
    reason = std::generic_category().message(errno);
    return std::nullopt;
  }
  reason = fmt::format("'{}' and the next {} names are taken", AsideName(real, 0).string(),
                       MAXIMUM_ASIDE_NAMES - 1);
  return std::nullopt;
}

// Writes `bytes`, the file as it was read, to its first free set-aside name.
std::optional<fs::path> KeepAside(const fs::path& file, std::string_view bytes,
                                  std::string& reason) {
  const fs::path real = RealFile(file);
  for (int n = 0; n < MAXIMUM_ASIDE_NAMES; ++n) {
    const fs::path aside = AsideName(real, n);
    if (NameTaken(aside)) continue;
    if (!WriteFileAtomically(aside, bytes, &reason,
                             {.createFolders = false, .writeThrough = false})) {
      return std::nullopt;
    }
    return aside;
  }
  reason = fmt::format("'{}' and the next {} names are taken", AsideName(real, 0).string(),
                       MAXIMUM_ASIDE_NAMES - 1);
  return std::nullopt;
}

std::atomic<PreferenceStore*> g_currentStore{nullptr};
std::atomic<bool> g_warnedNoStore{false};

void WarnNoStore(std::string_view action) {
  if (g_warnedNoStore.exchange(true)) return;
  Debug::LogWarningFormat("Preferences.{}: no preference store is set; nothing was changed",
                          action);
}

}  // namespace

PreferenceStore::PreferenceStore(fs::path file) : _file(std::move(file)) { Load(); }

PreferenceStore::~PreferenceStore() {
  PreferenceStore* self = this;
  g_currentStore.compare_exchange_strong(self, nullptr);
}

void PreferenceStore::Load() {
  if (_file.empty()) return;  // kept in memory only (tools, benchmarks)
  RemoveStaleTemporaryFiles(_file);

  std::error_code ec;
  const fs::file_status status = fs::status(_file, ec);
  if (status.type() == fs::file_type::not_found) return;
  // A FIFO would block the read until some writer came, a device could be read forever, and
  // neither may be renamed aside or replaced: it stays as it is and the store never writes.
  if (!ec && status.type() != fs::file_type::regular) {
    _fileRefused = true;
    Debug::LogErrorFormat(
        "Preferences file '{}' is {}, not a regular file; leaving it as it is, starting with "
        "empty preferences and saving none this session",
        _file.string(), TypeName(status.type()));
    return;
  }

  // Whatever is at the path but cannot be used is moved aside rather than overwritten by the
  // next save, so the player's data is never silently lost.
  auto setAside = [this](const std::string& problem) {
    std::string reason;
    if (const std::optional<fs::path> aside = MoveAside(_file, reason)) {
      Debug::LogErrorFormat(
          "Preferences file '{}' {}; moved it to '{}' and starting with empty preferences",
          _file.string(), problem, aside->string());
    } else {
      _fileRefused = true;
      Debug::LogErrorFormat(
          "Preferences file '{}' {}; could not move it aside ({}); starting with empty "
          "preferences and saving none this session",
          _file.string(), problem, reason);
    }
  };

  if (const std::uintmax_t size = fs::file_size(_file, ec); !ec && size > MAXIMUM_FILE_BYTES) {
    setAside(fmt::format("is {} bytes, more than the {} a preferences file may have", size,
                         MAXIMUM_FILE_BYTES));
    return;
  }
  std::string readError;
  const std::optional<std::string> text = ReadRegularFile(_file, MAXIMUM_FILE_BYTES, &readError);
  if (!text) {
    setAside(fmt::format("cannot be read ({})", readError));
    return;
  }
  const Json root = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    setAside("is corrupt (not valid JSON)");
    return;
  }
  if (!root.is_object()) {
    setAside(fmt::format("is corrupt (a JSON {} instead of an object)", root.type_name()));
    return;
  }

  std::vector<std::string> skipped;
  for (const auto& [key, value] : root.items()) {
    switch (value.type()) {
      case Json::value_t::number_integer: {
        const auto number = value.get<std::int64_t>();
        if (number >= INT_MIN && number <= INT_MAX) {
          _values.insert_or_assign(key, static_cast<int>(number));
          continue;
        }
        break;
      }
      case Json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT_MAX)) {
          _values.insert_or_assign(key, static_cast<int>(number));
          continue;
        }
        break;
      }
      case Json::value_t::number_float: {
        // Converting a double outside the float range is undefined, so it is checked first.
        const auto number = value.get<double>();
        if (std::isfinite(number) && std::fabs(number) <= static_cast<double>(FLT_MAX)) {
          _values.insert_or_assign(key, static_cast<float>(number));
          continue;
        }
        break;
      }
      case Json::value_t::string:
        _values.insert_or_assign(key, value.get_ref<const std::string&>());
        continue;
      default:
        break;
    }
    skipped.push_back(fmt::format("'{}' ({})", key, value.is_number() ? "number out of range"
                                                                       : value.type_name()));
  }
  if (skipped.empty()) return;
  std::string named;
  for (std::size_t i = 0; i < skipped.size() && i < MAXIMUM_SKIPPED_KEYS_NAMED; ++i) {
    if (i > 0) named += ", ";
    named += skipped[i];
  }
  if (skipped.size() > MAXIMUM_SKIPPED_KEYS_NAMED) {
    named += fmt::format(" and {} more", skipped.size() - MAXIMUM_SKIPPED_KEYS_NAMED);
  }
  // The next save would drop those entries, so the file as it was is kept aside first. Once it
  // is, the store is dirty: the next flush writes the file without them, and the next load
  // does not keep another copy of the same entries.
  std::string reason;
  if (const std::optional<fs::path> aside = KeepAside(_file, *text, reason)) {
    _dirty = true;
    Debug::LogWarningFormat(
        "Preferences file '{}': {} of unsupported type not used: {}; the file as it was is kept "
        "at '{}'",
        _file.string(), Entries(skipped.size()), named, aside->string());
  } else {
    _fileRefused = true;
    Debug::LogErrorFormat(
        "Preferences file '{}': {} of unsupported type not used: {}; could not keep the file "
        "aside ({}), so it is left as it is and no preferences are saved this session",
        _file.string(), Entries(skipped.size()), named, reason);
  }
}

void PreferenceStore::Put(std::string_view key, Value value) {
  if (!IsValidUtf8(key)) {
    Debug::LogWarning("PreferenceStore: refused a key that is not valid UTF-8");
    return;
  }
  auto it = _values.find(key);
  if (it == _values.end()) {
    _values.emplace(std::string(key), std::move(value));
  } else if (SameValue(it->second, value)) {
    return;
  } else {
    it->second = std::move(value);
  }
  _dirty = true;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

void PreferenceStore::SetInt(std::string_view key, int value) { Put(key, value); }

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Debug::LogWarningFormat("PreferenceStore: refused a non-finite value for '{}'", key);
    return;
  }
  Put(key, value);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = _values.find(key);
  if (it != _values.end()) {
    if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
  }
  return std::string(defaultValue);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (!IsValidUtf8(value)) {
    Debug::LogWarningFormat("PreferenceStore: refused a value for '{}' that is not valid UTF-8",
                            IsValidUtf8(key) ? key : std::string_view("?"));
    return;
  }
  Put(key, std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const { return _values.contains(key); }

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = _values.find(key);
  if (it == _values.end()) return;
  _values.erase(it);
  _dirty = true;
}

void PreferenceStore::DeleteAll() {
  if (_values.empty()) return;
  _values.clear();
  _dirty = true;
}

std::string PreferenceStore::Serialize() const {
  Json root = Json::object();
  for (const auto& entry : _values) {
    // A plain reference, not a structured binding: clang 14 (the fuzz build) cannot capture one.
    const std::string& key = entry.first;
    // Floats are written as doubles: the shortest double text converts back to the same float,
    // and it always carries a fraction or exponent, so it reloads as a float, not an int.
    std::visit(
        [&root, &key](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>) {
            root[key] = static_cast<double>(v);
          } else {
            root[key] = v;
          }
        },
        entry.second);
  }
  // Every string was checked to be UTF-8, so the replace handler never acts; it only makes
  // sure that dump() cannot throw.
  return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool PreferenceStore::Save() {
  if (_file.empty()) {
    Debug::LogError("Could not save preferences: the store has no file");
    return false;
  }
  // Refused when loading, which said so once: nothing at the path may be written over.
  if (_fileRefused) return false;
  std::string reason;
  // The data folder is the program's own: made when missing. Anything at the path that is not
  // a regular file (a FIFO or device put there since loading) is refused, never written to.
  if (!WriteFileAtomically(_file, Serialize(), &reason,
                           {.createFolders = true, .writeThrough = false})) {
    if (!_saveFailureLogged) {
      Debug::LogErrorFormat("Could not save preferences: {}", reason);
      _saveFailureLogged = true;
    }
    return false;
  }
  _dirty = false;
  _saveFailureLogged = false;
  return true;
}

bool PreferenceStore::FlushIfDirty() { return !_dirty || _file.empty() || Save(); }

void Preferences::SetCurrent(PreferenceStore* store) {
  g_currentStore = store;
  g_warnedNoStore = false;
}

PreferenceStore* Preferences::Current() { return g_currentStore; }

int Preferences::GetInt(std::string_view key, int defaultValue) {
  PreferenceStore* store = g_currentStore;
  return store != nullptr ? store->GetInt(key, defaultValue) : defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
  if (PreferenceStore* store = g_currentStore) {
    store->SetInt(key, value);
  } else {
    WarnNoStore("SetInt");
  }
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
  PreferenceStore* store = g_currentStore;
  return store != nullptr ? store->GetFloat(key, defaultValue) : defaultValue;
}

void Preferences::SetFloat(std::string_view key, float value) {
  if (PreferenceStore* store = g_currentStore) {
    store->SetFloat(key, value);
  } else {
    WarnNoStore("SetFloat");
  }
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
  PreferenceStore* store = g_currentStore;
  return store != nullptr ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  if (PreferenceStore* store = g_currentStore) {
    store->SetString(key, value);
  } else {
    WarnNoStore("SetString");
  }
}

bool Preferences::HasKey(std::string_view key) {
  PreferenceStore* store = g_currentStore;
  return store != nullptr && store->HasKey(key);
}

void Preferences::DeleteKey(std::string_view key) {
  if (PreferenceStore* store = g_currentStore) {
    store->DeleteKey(key);
  } else {
    WarnNoStore("DeleteKey");
  }
}

void Preferences::DeleteAll() {
  if (PreferenceStore* store = g_currentStore) {
    store->DeleteAll();
  } else {
    WarnNoStore("DeleteAll");
  }
}

bool Preferences::Save() {
  if (PreferenceStore* store = g_currentStore) return store->Save();
  WarnNoStore("Save");
  return false;
}

}  // namespace engine
