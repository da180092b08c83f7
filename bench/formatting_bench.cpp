// Whole-document formatting end to end: kmvhost (a process of its own over
// the shipped library) opens a generated prose DOCX of 100 and of 1,000
// pages and runs select-all then one format (a font and size, bold,
// numbering, bullets, line spacing). Each action's own time is the run
// with it less the run that only opens the document; printed beside the
// open and as a ratio to it (goal: at most 2). Each figure is the best of
// three runs, the runs taking turns. --before LIB times a library kept from
// before a change in the same run, beside the current one.
//
//   bench_formatting [--before LIB] [--keep DIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "bench/KrBenchProse.h"

namespace {

std::string quote(const std::string& s) { return KrShellQuote(s); }

struct Action {
  const char* name;
  const char* lines;  // after select-all
};
const Action kActions[] = {{"font", "font Arial 14\n"},           {"bold", "bold\n"},
                           {"numbering", "numbering on\n"},       {"bullets", "bullets on\n"},
                           {"line spacing", "line-space 150\n"}};

}  // namespace

int main(int argc, char** argv) {
  const KrBenchKeepBefore options = KrBenchParseKeepBefore(argc, argv);
  const std::string& keep = options.keep;
  const std::string& beforeLibrary = options.before;
  const std::string dir = KrBenchWorkFolder(keep, "bench-formatting");
  if (dir.empty()) return 1;
  const std::string quiet = " >/dev/null 2>&1";
  std::vector<std::string> hosts = {quote(KR_KMVHOST) + " --lib " + quote(KR_BENCH_LIBRARY) + " "};
  if (!beforeLibrary.empty()) hosts.push_back(quote(KR_KMVHOST) + " --lib " + quote(beforeLibrary) + " ");
  const size_t actions = sizeof kActions / sizeof kActions[0];
  if (!beforeLibrary.empty()) std::printf("before: %s\n", beforeLibrary.c_str());
  std::printf("| pages | library | open s | action | action s | ratio to the open |\n|---|---|---|---|---|---|\n");
  for (int pages : {100, 1000}) {
    // Fifteen prose paragraphs make about a page.
    const std::string docx = KrBenchProseDocx(dir + "/prose-" + std::to_string(pages) + ".docx", pages * 15);
    std::vector<std::string> scripts;
    const std::string openOnly = dir + "/open.kmv";
    std::system(("echo echo >" + quote(openOnly)).c_str());
    for (size_t a = 0; a < actions; ++a) {
      const std::string script = dir + "/action-" + std::to_string(a) + ".kmv";
      if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fprintf(f, "select-all\n%s", kActions[a].lines);
        std::fclose(f);
      }
      scripts.push_back(script);
    }
    // best[h][0] the open, best[h][1 + a] the open and action a.
    std::vector<std::vector<double>> best(hosts.size(), std::vector<double>(actions + 1, -1));
    for (int round = 0; round < 3; ++round) {
      for (size_t h = 0; h < hosts.size(); ++h) {
        KrKeepBest(KrTimedCommand(hosts[h] + "--script " + quote(openOnly) + " " + quote(docx) + quiet), &best[h][0]);
        for (size_t a = 0; a < actions; ++a) {
          KrKeepBest(KrTimedCommand(hosts[h] + "--script " + quote(scripts[a]) + " " + quote(docx) + quiet),
                   &best[h][1 + a]);
        }
      }
    }
    for (size_t h = 0; h < hosts.size(); ++h) {
      const double open = best[h][0];
      for (size_t a = 0; a < actions; ++a) {
        const double own = best[h][1 + a] >= 0 && open >= 0 ? best[h][1 + a] - open : -1;
        std::printf("| %d | %s | %.3f | %s | %.3f | %.2f |\n", pages, h == 0 ? "current" : "before", open,
                    kActions[a].name, own, open > 0 ? own / open : -1.0);
      }
    }
    std::fflush(stdout);
  }
  std::printf("\ngoal: each action at most 2 times the open\n");
  if (keep.empty()) std::system(("rm -rf " + quote(dir)).c_str());
  return 0;
}
