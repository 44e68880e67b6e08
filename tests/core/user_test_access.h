// Test-only access to the profile facade: a fresh-process reset, a fixed clock, the loaded
// record and the record reader, plus a fixture that gives every test its own data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "core/local_date_time.h"
#include "core/user.h"
#include "core/user_data.h"
#include "engine/application.h"

namespace Corvantis::Core {

struct UserTestAccess {
  static void Reset() { User::ResetState(); }
  static void SetNow(std::function<LocalDateTime()> now) { User::SetNowFunction(std::move(now)); }
  static bool IsDirty() { return User::IsDirty(); }
  /// The loaded record (loading it when needed).
  static User::UserData& Data() { return User::Data(); }
  static std::optional<User::UserData> FromJson(std::string_view json) {
    return User::UserData::FromJson(json);
  }
};

}  // namespace Corvantis::Core

namespace test {

/// The profile file's name on disk: Base64 of the UTF-16LE bytes of "UserData".
inline constexpr const char* PROFILE_FILE_NAME = "VQBzAGUAcgBEAGEAdABhAA==";

/// A data folder of its own, the facade reset around each test, a settable clock, and the log
/// captured (and kept off standard error).
class UserFixture : public ::testing::Test {
 protected:
  UserFixture() {
    info.persistentDataPath = dir.Path();
    engine::Application::SetCurrent(&info);
    Corvantis::Core::UserTestAccess::Reset();
    Corvantis::Core::UserTestAccess::SetNow([this] { return now; });
  }
  ~UserFixture() override {
    Corvantis::Core::UserTestAccess::Reset();
    engine::Application::SetCurrent(nullptr);
  }

  [[nodiscard]] std::filesystem::path ProfilePath() const { return dir / PROFILE_FILE_NAME; }

  test::TempDir dir;
  engine::ApplicationInfo info;
  test::LogCapture log;
  // 12/17/2026 6:42:43 PM
  Corvantis::Core::LocalDateTime now{2026, 12, 17, 18, 42, 43};
};

}  // namespace test
