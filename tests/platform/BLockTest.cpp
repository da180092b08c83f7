/*
 * Checks an exclusive file lock that setLock hands out as a positive descriptor and unLock gives
 * back. setLock answers 0 when the lock is already held and -1 when the file is missing. The test
 * with two processes orders them by a pair of pipes instead of by sleeping.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BTestSupport.h"
#include "platform/BLock.h"

namespace {

class BLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    path = dir.file("engine.lock");
    // The file must exist first, because setLock does not create it.
    writeFile(path, "");
  }
  BTempDir dir;
  std::string path;
};

TEST_F(BLockTest, LockReleaseAndLockAgain) {
  int32_t fd = setLock(path.c_str());
  ASSERT_GT(fd, 0);
  EXPECT_EQ(setLock(path.c_str()), 0);  // a second holder is refused, even in this process
  EXPECT_EQ(unLock(fd), 1);
  int32_t again = setLock(path.c_str());
  EXPECT_GT(again, 0);
  EXPECT_EQ(unLock(again), 1);
}

TEST_F(BLockTest, MissingFileAndBadDescriptors) {
  EXPECT_EQ(setLock(dir.file("missing").c_str()), -1);
  EXPECT_EQ(setLock(nullptr), -1);
  EXPECT_EQ(unLock(-1), 0);
  EXPECT_EQ(unLock(0), 0);  // stdin is never closed for a refused lock
  // F_GETFD fails with -1 on a closed descriptor, so this shows that descriptor 0 is still open.
  EXPECT_NE(::fcntl(0, F_GETFD), -1);
}

TEST_F(BLockTest, LockHeldByAnotherProcessIsRefused) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Hold the lock until the parent has tried.
    int32_t fd = setLock(path.c_str());
    char result = fd > 0 ? 'L' : 'F';
    (void)!::write(ready[1], &result, 1);
    char ignored;
    (void)!::read(done[0], &ignored, 1);
    ::_exit(fd > 0 && unLock(fd) == 1 ? 0 : 1);
  }
  char result = 0;
  // Blocks until the child has tried to lock, so the refusal below cannot be tested too early.
  ASSERT_EQ(::read(ready[0], &result, 1), 1);
  ASSERT_EQ(result, 'L');
  EXPECT_EQ(setLock(path.c_str()), 0);
  char go = 'x';
  ASSERT_EQ(::write(done[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int32_t fd = setLock(path.c_str());  // the holder has gone
  EXPECT_GT(fd, 0);
  EXPECT_EQ(unLock(fd), 1);
  for (int p : {ready[0], ready[1], done[0], done[1]}) ::close(p);
}

}  // namespace
