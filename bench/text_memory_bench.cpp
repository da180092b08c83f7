// A large plain text end to end, beside the reference suite: kmvhost (a
// process of its own over the shipped library) opens a generated text of
// common English words, 14 a line, waits for the whole load and writes the
// first page; in the same run, taking turns with it, LibreOffice's `soffice
// --headless --convert-to pdf` converts the same file where it is installed.
// Texts of 1, 10 and 50 MiB by default (the suite at 1 and 10 MiB only: it
// takes minutes and gigabytes at 50). The host hands the engine a heap
// budget of 2,048 MiB (--heap-mib), so that every size loads whole: at the
// host's default 256 MiB a text past about 25 MiB loads only in part. Each figure is the median of
// the runs of whole-process figures: wall seconds, user + system CPU seconds, peak resident memory.
// Printed: the table; the growth of the peak per MiB between sizes (the load must stay linear); at
// each size the suite also converted, the median of the paired ratios (goal at 10 MiB: a peak of at
// most a quarter of the suite's, no slower than before).
//
//   bench_text_memory [--sizes 1,10,50] [--suite-sizes 1,10] [--runs N] [--heap-mib N]
//                     [--keep DIR] [--before LIB] [--before-host KMVHOST]
//
// --before LIB times a library kept from before a change beside the
// current one, in turn with it (with --before-host, the host kept with it).
// A host kept from before --heap-mib runs at its own default budget: its
// "pages loaded" then shows whether the text loaded whole.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"

namespace {

// Words of everyday English prose (the commonest, as lists of word
// frequencies give them), drawn at random, 14 to a line.
bool writeText(const std::string& path, long bytes) {
  static const char* const kWords[] = {
      "the",    "of",   "and",    "to",   "in",    "is",   "it",    "you",   "that",  "he",
      "was",    "for",  "on",     "are",  "with",  "as",   "his",   "they",  "be",    "at",
      "one",    "have", "this",   "from", "or",    "had",  "by",    "not",   "but",   "what",
      "some",   "we",   "can",    "out",  "other", "were", "all",   "there", "when",  "up",
      "use",    "your", "how",    "said", "an",    "each", "she",   "which", "do",    "their",
      "time",   "if",   "will",   "way",  "about", "many", "then",  "them",  "would", "write",
      "like",   "so",   "these",  "her",  "long",  "make", "thing", "see",   "him",   "two",
      "has",    "look", "more",   "day",  "could", "go",   "come",  "did",   "my",    "sound",
      "no",     "most", "number", "who",  "over",  "know", "water", "than",  "call",  "first",
      "people", "may",  "down",   "side", "been",  "now",  "find"};
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::mt19937 random(1);
  std::uniform_int_distribution<size_t> pick(0, sizeof kWords / sizeof kWords[0] - 1);
  long written = 0;
  std::string line;
  while (written < bytes) {
    line.clear();
    for (int w = 0; w < 14; ++w) {
      if (w) line += ' ';
      line += kWords[pick(random)];
    }
    line += '\n';
    written += static_cast<long>(std::fwrite(line.data(), 1, line.size(), f));
  }
  return std::fclose(f) == 0;
}

std::vector<long> listOf(const char* text) {
  std::vector<long> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!item.empty()) out.push_back(std::atol(item.c_str()));
  }
  return out;
}

bool contains(const std::vector<long>& v, long x) {
  for (long y : v) {
    if (y == x) return true;
  }
  return false;
}

// The page count the host's summary gives for the text (-1 when none).
int pagesOf(const std::string& kmvhost, const std::string& lib, const std::string& heap,
            const std::string& script, const std::string& text) {
  const std::string command = KrShellQuote(kmvhost) + " --lib " + KrShellQuote(lib) + heap +
                              " --script " + KrShellQuote(script) + " " + KrShellQuote(text) +
                              " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  int pages = -1;
  char line[256];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    if (std::strncmp(line, "pages ", 6) == 0) pages = std::atoi(line + 6);
  }
  pclose(p);
  return pages;
}

// " --heap-mib N" for a host whose usage offers it; a host kept from before
// the option (it then keeps its own default budget) gets nothing.
std::string heapOption(const std::string& kmvhost, int heapMebibytes) {
  const std::string probe = KrShellQuote(kmvhost) + " --usage 2>&1 | grep -q -e --heap-mib";
  if (std::system(probe.c_str()) != 0) return std::string();
  return " --heap-mib " + std::to_string(heapMebibytes);
}

struct Row {
  long mib = 0;
  int pages = -1, beforePages = -1;
  KrChildRun ours, before, suite;
  std::vector<KrChildRun> oursRuns, beforeRuns, suiteRuns;
};

double Cpu(const KrChildRun& r) { return r.cpu(); }
double Wall(const KrChildRun& r) { return r.wall; }
double Peak(const KrChildRun& r) { return double(r.peakKiB); }

void printRow(const char* who, long mib, int pages, const KrChildRun& r) {
  const std::string count = pages >= 0 ? std::to_string(pages) : std::string("-");
  if (!r.ok) {
    std::printf("| %s | %ld MiB | %s | failed | - | - |\n", who, mib, count.c_str());
    return;
  }
  std::printf("| %s | %ld MiB | %s | %.2f | %.2f | %.1f |\n", who, mib, count.c_str(), r.wall,
              r.cpu(), r.peakKiB / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {1, 10, 50};
  std::vector<long> suiteSizes = {1, 10};
  int runs = 3;
  int heapMebibytes = 2048;
  std::string beforeHost = KR_KMVHOST;
  const KrBenchKeepBefore kb = KrBenchParseKeepBefore(argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--sizes")) sizes = listOf(argv[i + 1]);
    if (!std::strcmp(argv[i], "--suite-sizes")) suiteSizes = listOf(argv[i + 1]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--heap-mib")) heapMebibytes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--before-host")) beforeHost = argv[i + 1];
  }
  const std::string root = KrBenchWorkFolder(kb.keep, "kmv-textmemory");
  if (root.empty()) return 1;
  const bool suite = std::system("command -v soffice >/dev/null 2>&1") == 0;
  const std::string quiet = " >/dev/null 2>&1";
  const std::string pages = root + "/pages";
  const std::string oursHeap = heapOption(KR_KMVHOST, heapMebibytes);
  const std::string beforeHeap = heapOption(beforeHost, heapMebibytes);
  auto host = [&](const std::string& kmvhost, const std::string& lib, const std::string& heap,
                  const std::string& text) {
    return KrShellQuote(kmvhost) + " --lib " + KrShellQuote(lib) + heap + " --pages 1 --out " +
           KrShellQuote(pages) + " " + KrShellQuote(text) + quiet;
  };
  const std::string profile = "-env:UserInstallation=file://" + root + "/profile";
  auto convert = [&](const std::string& text) {
    return "soffice --headless --norestore " + KrShellQuote(profile) +
           " --convert-to pdf --outdir " + KrShellQuote(root + "/suite") + " " +
           KrShellQuote(text) + quiet;
  };
  const std::string summary = root + "/summary.kmv";
  if (FILE* f = std::fopen(summary.c_str(), "w")) {
    std::fputs("summary\n", f);
    std::fclose(f);
  }
  std::vector<Row> rows;
  for (long mib : sizes) {
    Row row;
    row.mib = mib;
    const std::string text = root + "/text-" + std::to_string(mib) + ".txt";
    if (!writeText(text, mib * 1024 * 1024)) {
      std::fprintf(stderr, "cannot write %s\n", text.c_str());
      return 1;
    }
    const bool withSuite = suite && contains(suiteSizes, mib);
    if (withSuite) std::system(convert(text).c_str());  // the profile is made on the first run
    for (int r = 0; r < runs; ++r) {
      std::system(("rm -rf " + KrShellQuote(pages)).c_str());
      row.oursRuns.push_back(KrRunChild(host(KR_KMVHOST, KR_BENCH_LIBRARY, oursHeap, text)));
      if (!kb.before.empty())
        row.beforeRuns.push_back(KrRunChild(host(beforeHost, kb.before, beforeHeap, text)));
      if (withSuite) row.suiteRuns.push_back(KrRunChild(convert(text)));
    }
    row.pages = pagesOf(KR_KMVHOST, KR_BENCH_LIBRARY, oursHeap, summary, text);
    if (!kb.before.empty())
      row.beforePages = pagesOf(beforeHost, kb.before, beforeHeap, summary, text);
    row.ours = KrMedianRun(row.oursRuns);
    row.before = KrMedianRun(row.beforeRuns);
    row.suite = KrMedianRun(row.suiteRuns);
    rows.push_back(row);
    if (kb.keep.empty()) std::remove(text.c_str());
  }
  std::printf("medians of %d runs (whole process), engine heap budget %d MiB%s\n\n", runs,
              heapMebibytes,
              !kb.before.empty() && beforeHeap.empty() ? " (before: the host's default)" : "");
  std::printf(
      "| run | text | pages loaded | wall s | CPU s | peak MB |\n|---|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    printRow("kmvhost, first page", r.mib, r.pages, r.ours);
    if (!r.beforeRuns.empty()) printRow("kmvhost before", r.mib, r.beforePages, r.before);
    if (!r.suiteRuns.empty()) printRow("soffice --convert-to pdf", r.mib, -1, r.suite);
  }
  std::printf("\n");
  for (size_t i = 1; i < rows.size(); ++i) {
    const Row& a = rows[i - 1];
    const Row& b = rows[i];
    if (!a.ours.ok || !b.ours.ok || b.mib == a.mib) continue;
    std::printf("peak growth %ld -> %ld MiB: %.2f MB per MiB; CPU %.3f s per MiB\n", a.mib, b.mib,
                (b.ours.peakKiB - a.ours.peakKiB) / 1024.0 / double(b.mib - a.mib),
                (b.ours.cpu() - a.ours.cpu()) / double(b.mib - a.mib));
  }
  for (const Row& r : rows) {
    if (!r.suiteRuns.empty()) {
      std::printf(
          "%ld MiB, ours / the suite's (paired medians): peak %.2f (goal at 10 MiB: at most 0.25), "
          "wall %.2f, CPU %.2f\n",
          r.mib, KrMedianRatio(r.oursRuns, r.suiteRuns, Peak),
          KrMedianRatio(r.oursRuns, r.suiteRuns, Wall),
          KrMedianRatio(r.oursRuns, r.suiteRuns, Cpu));
    }
    if (!r.beforeRuns.empty()) {
      std::printf("%ld MiB, ours / before (paired medians): peak %.2f, wall %.2f, CPU %.2f\n",
                  r.mib, KrMedianRatio(r.oursRuns, r.beforeRuns, Peak),
                  KrMedianRatio(r.oursRuns, r.beforeRuns, Wall),
                  KrMedianRatio(r.oursRuns, r.beforeRuns, Cpu));
    }
  }
  if (!suite)
    std::printf(
        "\nLibreOffice is not installed: no comparison (tools/compare.sh --install-peers)\n");
  if (kb.keep.empty()) std::system(("rm -rf " + KrShellQuote(root)).c_str());
  return 0;
}
