// Sdks: the process's clients of the outside SDKs. By default each is a recording client that
// writes what would have been sent to sdk-calls.jsonl; tests (or a port with real SDKs) install
// their own.
//
//   if (Corvantis::Core::Sdks::Social().IsInitialized()) { ... }   // gate on the social SDK
//
// Main thread only. A client in use stays alive while a call into it runs: installing another
// one releases the old one once nothing else holds it (see the *Shared accessors).
#pragma once

#include <memory>

#include "core/sdk/crash_reporter.h"
#include "core/sdk/mobile_backend.h"
#include "core/sdk/social_platform.h"

namespace Corvantis::Core {

class Sdks {
 public:
  /// The social-platform SDK; its IsInitialized() gates the analytics facade's events.
  [[nodiscard]] static SocialPlatform& Social();
  [[nodiscard]] static MobileBackend& Backend();
  [[nodiscard]] static CrashReporter& Crash();

  /// Shared ownership, for callers whose call may outlive a client swap.
  [[nodiscard]] static std::shared_ptr<SocialPlatform> SocialShared();
  [[nodiscard]] static std::shared_ptr<MobileBackend> BackendShared();
  [[nodiscard]] static std::shared_ptr<CrashReporter> CrashShared();

  /// Installs a client; nullptr puts the recording default back (a fresh one).
  static void SetSocial(std::shared_ptr<SocialPlatform> client);
  static void SetBackend(std::shared_ptr<MobileBackend> client);
  static void SetCrash(std::shared_ptr<CrashReporter> client);
  /// Fresh recording clients for all three.
  static void ResetToDefaults();
};

}  // namespace Corvantis::Core
