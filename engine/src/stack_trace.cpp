// Stack traces through the C library's unwinder. Names come from the executable's own symbol
// table (read once from /proc/self/exe, so functions with internal linkage are named too) and
// from dladdr for shared libraries; C++ names are demangled.
#include "engine/stack_trace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#if defined(__linux__) && __has_include(<execinfo.h>) && __has_include(<elf.h>)
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#define ENGINE_HAS_UNWINDER 1
#endif
#include <cxxabi.h>

namespace engine {

// Gives back the input unchanged when it is not a mangled C++ name, so plain C symbols such as
// "main" can be passed too. A null pointer gives an empty string.
std::string Demangle(const char* symbol) {
  if (symbol == nullptr) return {};
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so the deleter has to be free rather than
  // delete.
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(symbol);
}

#ifdef ENGINE_HAS_UNWINDER
namespace {

// The function symbols of the main executable, sorted by address.
class ExecutableSymbols {
 public:
  // The table is loaded by the first caller; others arriving meanwhile wait in call_once. After
  // that it is only read, so lookups need no lock.
  static const ExecutableSymbols& Get() {
    static std::once_flag once;
    static ExecutableSymbols symbols;
    std::call_once(once, [] { symbols.Load(); });
    return symbols;
  }

  /// The name and offset of the function containing `address`, if it lies in the executable.
  bool Lookup(std::uintptr_t address, std::string& name, std::uintptr_t& offset) const {
    // Keeps the unsigned subtraction below from wrapping for addresses under the load bias.
    if (address < _bias) return false;
    const std::uintptr_t target = address - _bias;
    // upper_bound finds the first function starting after the target, so the one before it is the
    // only candidate. With functions at 0x1000 (size 0x40) and 0x1080, target 0x1050 steps back to
    // 0x1000 and is then rejected, because that function ends at 0x1040.
    auto it = std::upper_bound(_functions.begin(), _functions.end(), target,
                               [](std::uintptr_t a, const Function& f) { return a < f.start; });
    if (it == _functions.begin()) return false;
    --it;
    // A symbol recorded with size 0 counts as one byte long, so it matches at its exact start and
    // nowhere else.
    if (target >= it->start + std::max<std::uintptr_t>(it->size, 1)) return false;
    name = _names.data() + it->nameOffset;
    offset = target - it->start;
    return true;
  }

 private:
  struct Function {
    std::uintptr_t start;
    std::uintptr_t size;
    std::size_t nameOffset;
  };

  // pread may deliver fewer bytes than asked for, so this loops until the whole range is in. End
  // of file before that counts as failure.
  static bool ReadAt(int fd, void* out, std::size_t size, std::uint64_t at) {
    auto* bytes = static_cast<char*>(out);
    while (size > 0) {
      const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(at));
      if (got <= 0) return false;
      bytes += got;
      size -= static_cast<std::size_t>(got);
      at += static_cast<std::uint64_t>(got);
    }
    return true;
  }

  void Load() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* self) {
          // Symbol values are link-time addresses. The bias is what the loader added to them, 0
          // for an executable that is not position independent, and Lookup subtracts it again.
          static_cast<ExecutableSymbols*>(self)->_bias = info->dlpi_addr;
          return 1;  // the first entry is the executable itself
        },
        this);
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    Elf64_Ehdr header{};
    // The section headers are read straight into an array of Elf64_Shdr, which only works if the
    // file's entries have exactly that size.
    if (ReadAt(fd, &header, sizeof header, 0) && header.e_shentsize == sizeof(Elf64_Shdr)) {
      std::vector<Elf64_Shdr> sections(header.e_shnum);
      if (ReadAt(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff)) {
        for (const Elf64_Shdr& section : sections) {
          // For a symbol table, sh_link is the index of the section holding its names. It comes
          // from the file, so it is checked before it is used as an index. A stripped executable
          // has no such section; the table then stays empty and each Lookup fails.
          if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size()) continue;
          LoadTable(fd, section, sections[section.sh_link]);
          break;
        }
      }
    }
    close(fd);
    // Lookup's binary search relies on this order, and the symbol table itself is not sorted by
    // address.
    std::sort(_functions.begin(), _functions.end(),
              [](const Function& a, const Function& b) { return a.start < b.start; });
  }

  void LoadTable(int fd, const Elf64_Shdr& table, const Elf64_Shdr& strings) {
    std::vector<Elf64_Sym> symbols(table.sh_size / sizeof(Elf64_Sym));
    // The extra zero byte ends the last name even if the string table does not.
    _names.resize(strings.sh_size + 1, '\0');
    if (!ReadAt(fd, symbols.data(), symbols.size() * sizeof(Elf64_Sym), table.sh_offset) ||
        !ReadAt(fd, _names.data(), strings.sh_size, strings.sh_offset)) {
      _names.clear();
      return;
    }
    for (const Elf64_Sym& symbol : symbols) {
      // Undefined symbols, such as functions imported from shared libraries, have the value 0 and
      // no code here.
      if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0) continue;
      // Keeps each stored offset inside _names, so Lookup can read the name without checking.
      if (symbol.st_name >= strings.sh_size) continue;
      _functions.push_back({symbol.st_value, symbol.st_size, symbol.st_name});
    }
  }

  std::uintptr_t _bias = 0;
  std::vector<Function> _functions;
  std::vector<char> _names;
};

}  // namespace
#endif

// With skipFrames 1 the loop starts at frame 2 and leaves out the direct caller as well; negative
// values count as 0. The result has one line per frame, innermost first, and is empty where there
// is no unwinder.
std::string CaptureStackTrace(int skipFrames) {
#ifdef ENGINE_HAS_UNWINDER
  constexpr int MAX_FRAMES = 64;
  void* frames[MAX_FRAMES];
  // Stacks deeper than MAX_FRAMES lose their outermost callers.
  const int count = backtrace(frames, MAX_FRAMES);
  const ExecutableSymbols& executable = ExecutableSymbols::Get();
  std::string text;
  // Frame 0 is this function.
  for (int i = 1 + (skipFrames > 0 ? skipFrames : 0); i < count; ++i) {
    // A return address points just past the call; look up the call itself.
    const auto address = reinterpret_cast<std::uintptr_t>(frames[i]) - 1;
    std::string name;
    std::uintptr_t offset = 0;
    // Zeroed so that dli_fname is still null if dladdr fails, which leads to the bare address in
    // the last branch.
    Dl_info info{};
    if (executable.Lookup(address, name, offset)) {
      fmt::format_to(std::back_inserter(text), "  at {} (+0x{:x})\n", Demangle(name.c_str()),
                     offset);
    } else if (dladdr(frames[i], &info) != 0 && info.dli_sname != nullptr) {
      offset = address - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
      fmt::format_to(std::back_inserter(text), "  at {} (+0x{:x})\n", Demangle(info.dli_sname),
                     offset);
    } else if (info.dli_fname != nullptr) {
      // No symbol is known, but the module is. The offset from its load base stays the same from
      // run to run, unlike the address.
      offset = address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
      fmt::format_to(std::back_inserter(text), "  at {}+0x{:x}\n", info.dli_fname, offset);
    } else {
      fmt::format_to(std::back_inserter(text), "  at 0x{:x}\n", address);
    }
  }
  return text;
#else
  (void)skipFrames;
  return {};
#endif
}

}  // namespace engine
