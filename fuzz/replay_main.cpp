// Replays a fuzz target's corpus without libFuzzer: feeds every file of the folder given on the
// command line, in name order, to the target's LLVMFuzzerTestOneInput. A broken check aborts;
// an empty or missing folder fails, so a misplaced corpus cannot pass unnoticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  if (error || files.empty()) {
    std::fprintf(stderr, "no corpus files in %s\n", argv[1]);
    return 1;
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // A buffer of exactly the file's size, so the sanitizers see a read past its end.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::vector<std::uint8_t> input(error ? 0 : static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (error || !in ||
        !in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(size))) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    static const std::uint8_t empty = 0;
    LLVMFuzzerTestOneInput(input.empty() ? &empty : input.data(), input.size());
  }
  std::printf("replayed %zu inputs from %s\n", files.size(), argv[1]);
  return 0;
}
