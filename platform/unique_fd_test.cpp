#include "platform/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace {

// Whether `fd` is an open descriptor of this process.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// The two ends of a pipe, each an open descriptor the test owns until a UniqueFd takes it.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read = fds[0];
    write = fds[1];
  }
};

TEST(UniqueFd, ClosesWhatItHoldsWhenItGoesOrTakesAnother) {
  Pipe p;
  {
    platform::UniqueFd fd(p.read);
    EXPECT_TRUE(fd.valid());
    EXPECT_EQ(fd.get(), p.read);
    fd.reset(p.write);
    EXPECT_FALSE(isOpen(p.read));
    EXPECT_TRUE(isOpen(p.write));
  }
  EXPECT_FALSE(isOpen(p.write));
}

TEST(UniqueFd, AMoveHandsTheDescriptorOnAndClosesWhatTheTargetHeld) {
  Pipe p;
  platform::UniqueFd a(p.read), b(p.write);
  b = std::move(a);
  EXPECT_FALSE(isOpen(p.write));
  EXPECT_FALSE(a.valid());
  EXPECT_EQ(b.get(), p.read);
  platform::UniqueFd c(std::move(b));
  EXPECT_FALSE(b.valid());
  EXPECT_TRUE(isOpen(p.read));
  EXPECT_EQ(c.get(), p.read);
}

TEST(UniqueFd, ReleaseGivesTheDescriptorUpAndCloseReportsTheClose) {
  Pipe p;
  platform::UniqueFd fd(p.read);
  EXPECT_EQ(fd.release(), p.read);
  EXPECT_FALSE(fd.valid());
  EXPECT_TRUE(isOpen(p.read));
  EXPECT_EQ(::close(p.read), 0);

  platform::UniqueFd w(p.write);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(isOpen(p.write));
  EXPECT_FALSE(w.valid());
  EXPECT_TRUE(w.close());  // nothing held: nothing to fail
}

}  // namespace
