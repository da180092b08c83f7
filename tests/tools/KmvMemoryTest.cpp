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

// Opens `path` on a 620 x 877 screen, pages through it (20 pages to warm
// the caches, then 120 spread over the document) and checks that the
// resident set grew by less than 24 MiB; the pages it found, or 0.
int PageThroughAndCheck(const std::string& root, const std::string& path) {
  KmvEngine engine;
  std::string error;
  EXPECT_TRUE(engine.load(KR_ENGINE_LIBRARY, error)) << error;
  KmvSession session(engine);
  EXPECT_TRUE(session.start(root, 620, 877, 0, error)) << error;
  EXPECT_TRUE(session.open(path, nullptr, error)) << error;
  const int pages = session.pageCount();
  if (pages < 2) return pages;
  auto view = [&](int first, int count) {
    KmvScreen screen;
    for (int i = 0; i < count; ++i) {
      const int page = first + static_cast<int>((static_cast<long>(i) * (pages - first)) / count);
      EXPECT_TRUE(session.showPage(page, screen, error)) << error;
    }
  };
  view(1, 20);  // warm up: caches and tiles reach their working size
  const long before = residentKiB();
  view(2, 120);
  const long after = residentKiB();
  EXPECT_LT(after - before, 24 * 1024) << "resident KiB went from " << before << " to " << after;
  session.finish();
  return pages;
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
  EXPECT_GT(PageThroughAndCheck(root, path), 500);
  std::remove(path.c_str());
}

// The same for a 500-page PDF file: each page a few hundred filled and
// stroked paths, every page object pointing at one shared content stream.
TEST(EndToEndMemory, PagingThroughALongPdfDoesNotGrowWithThePagesViewed) {
  const char* t = std::getenv("TMPDIR");
  const std::string root = t && *t ? t : "/tmp";
  const std::string path = root + "/kmv-memory-" + std::to_string(getpid()) + ".pdf";
  constexpr int kPages = 500;
  {
    std::string content;
    for (int i = 0; i < 300; ++i) {
      const int x = 20 + (i % 20) * 28, y = 20 + (i / 20) * 48;
      content += "0." + std::to_string(i % 10) + " 0.3 0.6 rg " + std::to_string(x) + " " +
                 std::to_string(y) + " 24 40 re f 0 G 1 w " + std::to_string(x) + " " +
                 std::to_string(y) + " m " + std::to_string(x + 24) + " " +
                 std::to_string(y + 40) + " l S\n";
    }
    std::string body = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& text) {
      offsets.push_back(body.size());
      body += std::to_string(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    };
    std::string kids;
    for (int p = 0; p < kPages; ++p) kids += std::to_string(4 + p) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "endstream");
    for (int p = 0; p < kPages; ++p) {
      object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>");
    }
    const size_t xref = body.size();
    body += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f\r\n";
    for (size_t off : offsets) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", off);
      body += entry;
    }
    body += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
            " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary) << body;
  }
  EXPECT_EQ(PageThroughAndCheck(root, path), kPages);
  std::remove(path.c_str());
}

}  // namespace
