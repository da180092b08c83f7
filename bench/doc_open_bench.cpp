// End-to-end figures for Word 97 documents of the corpus, measured through
// the shipped library as a host drives it: time from IOpen to the first
// painted page, time to load the whole document, its pages, and peak
// resident memory. The corpus holds no long document: the figures are for
// its largest and most formatted files.
//
//   bench_doc_open [--lib LIB] [--file corpus/relative/path.doc]...
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "tests/KrCorpusFiles.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

// A copy of the file under a name of this process (the timed open removes
// what it opened); empty when the file cannot be read.
std::string copyOf(const std::string& from, const std::string& root) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return "";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string path = root + "/bench_doc_open_" + std::to_string(getpid()) + ".doc";
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? path : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  std::vector<std::string> files = {"doc/MarkAuthorsTable.doc", "doc/Bug33519.doc", "doc/Lists.doc",
                                    "doc/table-merges.doc"};
  bool given = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--file")) {
      if (!given) files.clear();
      given = true;
      files.push_back(argv[i + 1]);
    }
  }
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  std::printf("| document | size | pages | first page | whole load |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const std::string& file : files) {
    const std::string source = KrCorpusDir() + "/" + file;
    const std::string path = copyOf(source, root);
    if (path.empty()) {
      std::fprintf(stderr, "%s: not readable\n", source.c_str());
      continue;
    }
    std::ifstream in(source, std::ios::binary | std::ios::ate);
    const double kb = static_cast<double>(in.tellg()) / 1024.0;
    double firstPage = -1, load = 0;
    int pages = 0;
    if (!KrBenchSessionOpen(engine, root, path, &firstPage, &load, &pages)) return 1;
    std::printf("| %s | %.0f KiB | %d | %.3f s | %.3f s |\n", file.c_str(), kb, pages, firstPage,
                load);
  }
  std::printf("peak resident memory: %.1f MiB\n", KrPeakRssKiB() / 1024.0);
  return 0;
}
