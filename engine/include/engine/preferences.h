// Persistent player preferences: integer, float and text values by key, kept in one JSON file
// that is replaced atomically, plus the static facade the game uses to reach the current store.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// One file of preferences. The file is one JSON object whose value types are the preference
/// types: JSON integer = int, JSON floating-point number = float, JSON string = text.
///
/// A key holds one value of one type; setting a value of another type replaces it, and a
/// getter of the wrong type returns its default. Keys and text are UTF-8; invalid UTF-8 is
/// refused with a warning. Not thread-safe: the engine uses it from the main thread.
class PreferenceStore {
 public:
  /// The largest preferences file that is read; a larger one is set aside like a corrupt one.
  static constexpr std::size_t MAXIMUM_FILE_BYTES = std::size_t{4} << 20;

  /// Loads `file` if it exists (a link is followed to the file it names). Each problem is
  /// reported once, as one line:
  /// - A regular file that is not a JSON object, cannot be read or is larger than
  ///   MAXIMUM_FILE_BYTES is moved aside to the first free name of `<file>.corrupt`,
  ///   `<file>.corrupt.1`, ... (an earlier copy is never replaced) as an error, and the store
  ///   starts empty.
  /// - Anything else at the path (a FIFO, a device, a folder) is never read nor replaced: it is
  ///   reported as an error and left as it is, the store starts empty, and Save fails for the
  ///   life of the store. So does a file that could not be moved aside.
  /// - Entries of unsupported types are not used. They are reported with a warning, the file as
  ///   it was is copied to the next free set-aside name and the store is marked dirty, so the
  ///   next flush writes the file without them.
  /// Temporaries left by a writer that was killed are removed. An empty path makes a store kept
  /// in memory only: FlushIfDirty does nothing, Save fails.
  explicit PreferenceStore(std::filesystem::path file);
  /// Detaches itself from the Preferences facade if it is the current store. Does not save:
  /// the owner flushes explicitly.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetInt(std::string_view key, int value);
  [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  /// Non-finite values cannot be stored in JSON and are refused with a warning.
  void SetFloat(std::string_view key, float value);
  [[nodiscard]] std::string GetString(std::string_view key,
                                      std::string_view defaultValue = "") const;
  void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// True when a value changed since the last successful write (setting a key to the value it
  /// already holds is no change).
  [[nodiscard]] bool IsDirty() const { return _dirty; }
  /// Writes all values now (replacing the file atomically; the folder is made when missing). On
  /// failure logs the reason (once until a save succeeds again), keeps the values and the dirty
  /// flag so a later flush retries, and returns false. A file refused when loading is not
  /// written and nothing more is logged.
  bool Save();
  /// Saves only when dirty; the engine calls it at the end of every frame and at exit.
  /// True when nothing needed writing or the write succeeded.
  bool FlushIfDirty();
  [[nodiscard]] const std::filesystem::path& FilePath() const { return _file; }

 private:
  using Value = std::variant<int, float, std::string>;

  void Load();
  void Put(std::string_view key, Value value);
  [[nodiscard]] std::string Serialize() const;

  std::filesystem::path _file;
  std::map<std::string, Value, std::less<>> _values;
  bool _dirty = false;
  bool _saveFailureLogged = false;
  // What is at the path must not be written over (reported when loading).
  bool _fileRefused = false;
};

/// Static access to the current store (set by the engine's world). Without a current store
/// getters return their default, Save returns false, and the setters do nothing and log one
/// warning until a store is set again.
class Preferences {
 public:
  static void SetCurrent(PreferenceStore* store);
  [[nodiscard]] static PreferenceStore* Current();

  [[nodiscard]] static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  [[nodiscard]] static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  [[nodiscard]] static std::string GetString(std::string_view key,
                                             std::string_view defaultValue = "");
  static void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool Save();
};

}  // namespace engine
