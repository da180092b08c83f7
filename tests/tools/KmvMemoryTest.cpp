// Paging through a large text document does not make the process grow with
// the number of pages viewed: the engine keeps a bounded window of rendered
// pages, and its heap stays within the host's default budget (256 MiB).
// Resident-set figures are meaningless under the sanitizers, so this binary
// is left out of the sanitizer build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

TEST(EndToEndMemory, PagingThroughALargeTextDoesNotGrowWithThePagesViewed) {
  const char* t = std::getenv("TMPDIR");
  const std::string root = t && *t ? t : "/tmp";
  const std::string path = root + "/kmv-memory-" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int i = 0; out && static_cast<long>(out.tellp()) < 4L * 1024 * 1024; ++i) {
      line = "line " + std::to_string(i) + ": ordinary words fill this line of the document\n";
      out << line;
    }
  }
  KmvEngine engine;
  std::string error;
  ASSERT_TRUE(engine.load(KR_ENGINE_LIBRARY, error)) << error;
  KmvSession session(engine);
  ASSERT_TRUE(session.start(root, 620, 877, 0, error)) << error;
  ASSERT_TRUE(session.open(path, nullptr, error)) << error;
  const int pages = session.pageCount();
  ASSERT_GT(pages, 500);
  auto view = [&](int first, int count) {
    KmvScreen screen;
    for (int i = 0; i < count; ++i) {
      const int page = first + static_cast<int>((static_cast<long>(i) * (pages - first)) / count);
      ASSERT_TRUE(session.showPage(page, screen, error)) << error;
    }
  };
  view(1, 20);  // warm up: caches and tiles reach their working size
  const long before = residentKiB();
  view(2, 120);
  const long after = residentKiB();
  EXPECT_LT(after - before, 24 * 1024) << "resident KiB went from " << before << " to " << after;
  session.finish();
  std::remove(path.c_str());
}

}  // namespace
