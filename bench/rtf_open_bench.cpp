// End-to-end figures for generated RTF documents, measured through the
// shipped library as a host drives it: a document of formatted paragraphs
// (10 MB by default) and one of 200 pictures. Prints the time from IOpen to
// the first painted page, the time to load the whole document and the peak
// resident memory of the process. The tokenizer's own rate is measured by
// bench_rtf_open_tokenizer.
//
//   bench_rtf_open [--lib LIB] [--mb N] [--pictures N]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/KrBenchClock.h"
#include "bench/rtf_open_docs.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

struct Figures {
  std::string name;
  double mb = 0;
  int pages = 0;
  double firstPage = -1;
  double load = 0;
};

bool measure(KmvEngine& engine, const std::string& root, const std::string& name,
             const std::string& rtf, Figures& out) {
  // The file's name takes the process id.
  const std::string path = root + "/bench_rtf_open_" + std::to_string(getpid()) + ".rtf";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(rtf.data(), 1, rtf.size(), f) != rtf.size()) {
    if (f != nullptr) std::fclose(f);
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  std::fclose(f);
  out.name = name;
  out.mb = rtf.size() / 1e6;
  return KrBenchSessionOpen(engine, root, path, &out.firstPage, &out.load, &out.pages);
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  long mb = 10;
  int pictures = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--mb")) mb = std::atol(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pictures")) pictures = std::atoi(argv[i + 1]);
  }
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  Figures text, pics;
  if (!measure(engine, root, "formatted paragraphs", RtfBenchFormattedDocument(mb * 1000000), text))
    return 1;
  if (!measure(engine, root, std::to_string(pictures) + " pictures", RtfBenchPictureDocument(pictures),
               pics))
    return 1;
  std::printf("| document | size | pages | first page | whole load | MB/s |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Figures* f : {&text, &pics}) {
    std::printf("| %s | %.1f MB | %d | %.3f s | %.3f s | %.1f |\n", f->name.c_str(), f->mb, f->pages,
                f->firstPage, f->load, f->load > 0 ? f->mb / f->load : 0.0);
  }
  std::printf("peak resident memory: %.1f MiB\n", KrPeakRssKiB() / 1024.0);
  return 0;
}
