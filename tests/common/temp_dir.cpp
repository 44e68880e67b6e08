/*
 * Gives each test a uniquely named directory whose lifetime is that of the object, plus whole-file
 * helpers that work in binary mode so bytes pass unchanged.
 */
#include "common/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace test {

TempDir::TempDir() {
  const char* base = std::getenv("TESSELLON_TEST_TMP");
  std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(root);
  std::string pattern = (root / "t-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so `pattern` holds the real directory name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  _path = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing a filesystem_error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace test
