#include "platform/BLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int32_t setLock(const char* path) {
  if (path == nullptr) return -1;
  int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fd == 0) {
    // 0 already means "refused"; with stdin closed, move the descriptor up.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
    ::close(fd);
    if (moved < 0) return -1;
    fd = moved;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return 0;
  }
  return fd;
}

int32_t unLock(int32_t descriptor) {
  // Never close a descriptor setLock did not hand out (0 is stdin).
  if (descriptor <= 0) return 0;
  int32_t released = ::flock(descriptor, LOCK_UN) == 0 ? 1 : 0;
  ::close(descriptor);
  return released;
}

// The host's thread bracket needs nothing on this platform.
void BGetThreadsEnter(void) {}

void BGetThreadsLeave(void) {}
