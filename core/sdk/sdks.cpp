// The clients live in function-local statics, made on first use.
#include "core/sdk/sdks.h"

#include <utility>

namespace Corvantis::Core {
namespace {

// Holds one shared client per SDK in a slot that starts empty. The Shared accessors fill an empty
// slot with a recording client and return a co-owning pointer; the plain accessors go through them
// and return a bare reference. Setters replace the slot's content, so storing null is enough to
// get a new default on the next access.
std::shared_ptr<SocialPlatform>& SocialSlot() {
  static std::shared_ptr<SocialPlatform> client;
  return client;
}
std::shared_ptr<MobileBackend>& BackendSlot() {
  static std::shared_ptr<MobileBackend> client;
  return client;
}
std::shared_ptr<CrashReporter>& CrashSlot() {
  static std::shared_ptr<CrashReporter> client;
  return client;
}

}  // namespace

std::shared_ptr<SocialPlatform> Sdks::SocialShared() {
  auto& slot = SocialSlot();
  if (slot == nullptr) slot = std::make_shared<RecordingSocialPlatform>();
  return slot;
}
std::shared_ptr<MobileBackend> Sdks::BackendShared() {
  auto& slot = BackendSlot();
  if (slot == nullptr) slot = std::make_shared<RecordingMobileBackend>();
  return slot;
}
std::shared_ptr<CrashReporter> Sdks::CrashShared() {
  auto& slot = CrashSlot();
  if (slot == nullptr) slot = std::make_shared<RecordingCrashReporter>();
  return slot;
}

// The reference owns nothing: once the temporary pointer is gone, the slot keeps the client alive.
SocialPlatform& Sdks::Social() { return *SocialShared(); }
MobileBackend& Sdks::Backend() { return *BackendShared(); }
CrashReporter& Sdks::Crash() { return *CrashShared(); }

void Sdks::SetSocial(std::shared_ptr<SocialPlatform> client) { SocialSlot() = std::move(client); }
// If the slot held the last reference to a RecordingMobileBackend, this assignment blocks until
// its workers are joined.
void Sdks::SetBackend(std::shared_ptr<MobileBackend> client) { BackendSlot() = std::move(client); }
void Sdks::SetCrash(std::shared_ptr<CrashReporter> client) { CrashSlot() = std::move(client); }

void Sdks::ResetToDefaults() {
  SetSocial(nullptr);
  SetBackend(nullptr);
  SetCrash(nullptr);
}

}  // namespace Corvantis::Core
