// A file replaced by a save: the replaced file is closed on a thread of its own afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/replacefile.h"
#include "support/wait.h"

namespace {

int Threads() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A fork right after a save that replaced a large file (whose blocks take a while to free) waits
// for the thread that closes it: a child forked while it ran would keep every lock it held then
// (the allocator's among them) held for good, and a child that allocates before it runs its
// program (a test's child, a save made as another user) would wait forever.
TEST(ReplacedFile, AForkWaitsForTheCloseOfTheFileASaveReplaced) {
  char tmpl[] = "/tmp/qevreplacedXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/data.bin";
  const int before = Threads();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const std::string block(1 << 20, 'x');
      for (int k = 0; k < 64; ++k) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ASSERT_TRUE(platform::WriteWholeFile(path, "the new data"));
    const pid_t child = fork();
    if (child == 0) {
      void* p = std::malloc(100);  // takes the allocator's locks
      std::free(p);
      _exit(0);
    }
    ASSERT_GT(child, 0);
    const int after = Threads();
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 60);
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    EXPECT_EQ(after, before);
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child was held by a lock";
  }
  std::filesystem::remove_all(tmpl);
}

}  // namespace
