// The preferences file: any bytes at the path load without loss (what is not used is kept
// aside byte for byte), the values read are the file's, and what a store writes loads back to
// the same values and is written again unchanged.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/preferences.h"
#include "fuzz_check.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, emptied for every input.
fs::path Folder() { return fuzz::ScratchFolder("preferences"); }

std::optional<std::string> ReadAll(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return text;
}

// The values a store loaded from `text` are the file's entries of the types it keeps.
void CheckValues(const engine::PreferenceStore& store, std::string_view text) {
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (!root.is_object()) return;
  for (const auto& [key, value] : root.items()) {
    if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT32_MAX) continue;
      if (number < INT32_MIN || number > INT32_MAX) continue;
      FUZZ_CHECK(store.GetInt(key, -1) == static_cast<int>(number) &&
                     store.GetInt(key, 1) == static_cast<int>(number),
                 "an integer entry is read as written");
    } else if (value.is_string()) {
      FUZZ_CHECK(store.HasKey(key), "a text entry is kept");
      FUZZ_CHECK(store.GetString(key, "\x01") == value.get<std::string>(),
                 "a text entry is read as written");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::error_code ec;
  const fs::path folder = Folder();
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  const fs::path file = folder / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  engine::PreferenceStore first(file);
  const bool whole = fs::exists(file) && !first.IsDirty();
  if (!whole) {
    const std::optional<std::string> kept = ReadAll(folder / "prefs.json.corrupt");
    FUZZ_CHECK(kept.has_value() && *kept == text, "a file not used whole is kept aside");
  }
  CheckValues(first, text);

  FUZZ_CHECK(first.Save(), "a store saves into its own folder");
  const std::optional<std::string> written = ReadAll(file);
  FUZZ_CHECK(written.has_value(), "a saved store leaves its file");

  engine::PreferenceStore second(file);
  FUZZ_CHECK(!second.IsDirty(), "a written file loads whole");
  FUZZ_CHECK(second.Save(), "the reloaded store saves");
  FUZZ_CHECK(ReadAll(file) == written, "written preferences load back to the same values");
  fs::remove_all(folder, ec);
  return 0;
}
