// Saves interrupted by SIGKILL: a child process changes and saves the profile in a loop and is
// killed at random moments, and a child is killed after each file call of one save in turn.
// Every time, the file on disk must still be a whole profile (the one before the last save or
// the one after), never torn, never replaced by a fresh one.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "common/kill_after_file_call.h"
#include "core/file_save_util.h"
#include "user_test_access.h"

namespace {

namespace fs = std::filesystem;
using Corvantis::Core::FileSaveUtil;
using Corvantis::Core::User;
using Corvantis::Core::UserTestAccess;

using UserKill = test::UserFixture;

// In the child: load the profile, then add a coin and save, over and over, until killed. After
// its first save it writes one byte to `ready`, so the parent kills it mid-loop however slowly
// a loaded machine starts it.
[[noreturn]] void SaveForever(int ready) {
  UserTestAccess::Reset();
  User::Init();
  if (User::NickName() != "survivor") _exit(2);  // it found no profile, or a fresh one
  for (int i = 0; i < 1'000'000; ++i) {
    User::SetCoin(User::Coin() + 1);
    if (!User::Save()) _exit(3);
    if (i == 0) {
      const char byte = 1;
      if (write(ready, &byte, 1) != 1) _exit(4);
      close(ready);
    }
  }
  _exit(0);
}

// Waits up to a minute for the child's first save; false if it never came.
bool AwaitFirstSave(int ready) {
  pollfd entry{ready, POLLIN, 0};
  char byte = 0;
  return poll(&entry, 1, 60'000) == 1 && read(ready, &byte, 1) == 1;
}

TEST_F(UserKill, AKilledSaveLeavesTheOldOrTheNewProfile) {
  User::Init();
  User::SetNickName("survivor");
  User::SetCoin(1);
  ASSERT_TRUE(User::Save());
  const std::string created = UserTestAccess::Data().createTime;

  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> delayMicroseconds(0, 5'000);
  int lastCoin = 1;
  constexpr int ROUNDS = 40;
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      SaveForever(ready[1]);
    }
    close(ready[1]);
    const bool saved = AwaitFirstSave(ready[0]);
    close(ready[0]);
    if (!saved) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(saved) << "the child never saved";

    usleep(static_cast<useconds_t>(delayMicroseconds(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own, status " << status;

    std::string text;
    ASSERT_EQ(FileSaveUtil::TryLoad("UserData", true, true, text),
              FileSaveUtil::LoadStatus::Loaded);
    const auto record = UserTestAccess::FromJson(text);
    ASSERT_TRUE(record.has_value()) << "a whole profile";
    EXPECT_EQ(record->nick_name, "survivor") << "not a fresh profile";
    EXPECT_EQ(record->createTime, created);
    EXPECT_GE(record->coin, lastCoin) << "a value the child wrote, or the one before it";
    lastCoin = record->coin;

    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      EXPECT_EQ(entry.path().filename(), test::PROFILE_FILE_NAME)
          << "no kept-aside copy, and TryLoad removed the killed writers' temporaries";
    }
  }
  EXPECT_GT(lastCoin, 1) << "the children got to save";
}

// One save, cut after its first file call, then after its second, and so on until a save runs
// through: each cut leaves the old profile or the new one, and the next load tidies up.
TEST_F(UserKill, ASaveCutAfterAnyFileCallLeavesTheOldOrTheNewProfile) {
  User::Init();
  User::SetNickName("survivor");
  User::SetCoin(1);
  ASSERT_TRUE(User::Save());
  const std::string created = UserTestAccess::Data().createTime;

  const auto prepare = [] {
    UserTestAccess::Reset();
    User::Init();
    User::SetNickName("survivor2");
    User::SetCoin(2);
  };
  const auto save = [] {
    if (!User::Save()) _exit(3);
  };
  bool sawNew = false;
  constexpr int MOST_CALLS = 200;  // a save makes a handful
  int n = 1;
  for (; n <= MOST_CALLS; ++n) {
    SCOPED_TRACE("killed after file call " + std::to_string(n));
    const test::TracedRun run = test::KillAfterFileCall(n, prepare, save);
    if (run.problem == "system calls cannot be traced here") GTEST_SKIP() << run.problem;
    ASSERT_EQ(run.problem, "");

    std::string text;
    ASSERT_EQ(FileSaveUtil::TryLoad("UserData", true, true, text),
              FileSaveUtil::LoadStatus::Loaded);
    const auto record = UserTestAccess::FromJson(text);
    ASSERT_TRUE(record.has_value()) << "a whole profile";
    EXPECT_EQ(record->createTime, created);
    const bool isNew = record->coin == 2 && record->nick_name == "survivor2";
    const bool isOld = record->coin == 1 && record->nick_name == "survivor";
    EXPECT_TRUE(isNew || isOld) << "coin " << record->coin << ", " << record->nick_name;
    // A later cut comes after the call that put the new profile in place.
    EXPECT_FALSE(sawNew && isOld) << "once renamed in, the new profile stays";
    sawNew = sawNew || isNew;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      EXPECT_EQ(entry.path().filename(), test::PROFILE_FILE_NAME)
          << "no kept-aside copy, and TryLoad removed the killed writer's temporary";
    }
    if (!run.killed) {
      EXPECT_TRUE(isNew) << "a save that runs through leaves the new profile";
      break;
    }
    // The next cut starts from the old profile again.
    if (isNew) {
      UserTestAccess::Reset();
      User::Init();
      User::SetNickName("survivor");
      User::SetCoin(1);
      ASSERT_TRUE(User::Save());
    }
  }
  EXPECT_LE(n, MOST_CALLS) << "the save never ran through";
  EXPECT_GT(n, 2) << "a save writes, syncs and renames";
}

}  // namespace
