// Stack traces through the C library's unwinder, names resolved by dladdr and demangled.
#include "engine/stack_trace.h"

#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#if __has_include(<execinfo.h>) && __has_include(<dlfcn.h>)
#include <dlfcn.h>
#include <execinfo.h>
#define ENGINE_HAS_UNWINDER 1
#endif
#include <cxxabi.h>

namespace engine {

std::string Demangle(const char* symbol) {
  if (symbol == nullptr) return {};
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(symbol);
}

std::string CaptureStackTrace(int skipFrames) {
#ifdef ENGINE_HAS_UNWINDER
  constexpr int MAX_FRAMES = 64;
  void* frames[MAX_FRAMES];
  const int count = backtrace(frames, MAX_FRAMES);
  std::string text;
  // Frame 0 is this function.
  for (int i = 1 + (skipFrames > 0 ? skipFrames : 0); i < count; ++i) {
    Dl_info info{};
    const void* address = frames[i];
    if (dladdr(address, &info) != 0 && info.dli_sname != nullptr) {
      const auto offset = reinterpret_cast<std::uintptr_t>(address) -
                          reinterpret_cast<std::uintptr_t>(info.dli_saddr);
      fmt::format_to(std::back_inserter(text), "  at {} (+0x{:x})\n", Demangle(info.dli_sname),
                     offset);
    } else if (info.dli_fname != nullptr) {
      const auto offset = reinterpret_cast<std::uintptr_t>(address) -
                          reinterpret_cast<std::uintptr_t>(info.dli_fbase);
      fmt::format_to(std::back_inserter(text), "  at {}+0x{:x}\n", info.dli_fname, offset);
    } else {
      fmt::format_to(std::back_inserter(text), "  at {}\n", address);
    }
  }
  return text;
#else
  (void)skipFrames;
  return {};
#endif
}

}  // namespace engine
