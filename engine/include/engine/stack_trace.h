// Stack trace text of the calling thread, one frame per line, for error reports.
#pragma once

#include <string>

namespace engine {

/// The current call stack as text ("  at function (module+0xoffset)" per line), innermost
/// first, leaving out `skipFrames` frames above the caller. Empty where the platform offers
/// no unwinder.
[[nodiscard]] std::string CaptureStackTrace(int skipFrames = 0);

/// The readable form of a mangled C++ symbol; the input itself when it cannot be demangled.
[[nodiscard]] std::string Demangle(const char* symbol);

}  // namespace engine
