// A fresh directory per test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return _path; }
  /// Path of `name` inside the directory.
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
    return _path / name;
  }

 private:
  std::filesystem::path _path;
};

/// Whole file as bytes; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);
/// Writes the bytes, replacing the file.
void WriteFileText(const std::filesystem::path& path, const std::string& text);

}  // namespace test
