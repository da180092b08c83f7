// The running-sum workbook end to end (bench/running_sum_workbook.py: two
// number columns, a SUM over the growing range above each row, an IF on it
// and a sum; three formulas a row, values stored): kmvhost (a process of
// its own over the shipped library) draws the first page, and exports
// every print page to PDF, at 2,000 and 20,000 rows; beside it, in the same
// run, LibreOffice's `soffice --headless --convert-to pdf` of the same
// files when it is installed. Goals: the first page within 1 s, the whole
// export within a quarter of LibreOffice's; the cost ratio between the two
// sizes at most 12. Then every print page to PNG files (kmvhost --out, the
// print job's PNG files) beside the PDF export of the same pages and, with
// MuPDF installed, beside `mutool draw -r 100` of LibreOffice's PDF of the
// workbook (goal: at most half of mutool's time). Each figure is the best
// of three runs, the runs of both sides taking turns.
// --before LIB times a second engine library (one kept from before a
// change) in the same run, each of its runs beside the current library's.
//
//   bench_running_sum [--keep DIR] [--before LIB]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/KrBenchClock.h"

namespace {

std::string quote(const std::string& s) { return KrShellQuote(s); }
double timed(const std::string& command) { return KrTimedCommand(command); }

double bestOf(int runs, const std::string& command) {
  double best = -1;
  for (int i = 0; i < runs; ++i) {
    const double t = timed(command);
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

struct Figures {
  double firstPage = -1, exportAll = -1, office = -1;
  double beforeFirstPage = -1, beforeExportAll = -1;
  double pngAll = -1, beforePngAll = -1, mutool = -1;
};

// The best of three runs of each command, their runs taking turns, so a
// busy machine slows both alike.
void bestOfTurns(const std::string& a, const std::string& b, double* bestA, double* bestB) {
  for (int i = 0; i < 3; ++i) {
    const double ta = timed(a);
    const double tb = b.empty() ? -1 : timed(b);
    KrKeepBest(ta, bestA);
    KrKeepBest(tb, bestB);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const KrBenchKeepBefore options = KrBenchParseKeepBefore(argc, argv);
  const std::string& keep = options.keep;
  const std::string& beforeLibrary = options.before;
  const std::string dir = KrBenchWorkFolder(keep, "bench-running-sum");
  if (dir.empty()) return 1;
  const std::string quiet = " >/dev/null 2>&1";
  const std::string host = quote(KR_KMVHOST) + " --lib " + quote(KR_BENCH_LIBRARY) + " ";
  const std::string before =
      beforeLibrary.empty() ? std::string() : quote(KR_KMVHOST) + " --lib " + quote(beforeLibrary) + " ";
  const bool office = std::system("command -v soffice >/dev/null 2>&1") == 0;
  const int sizes[2] = {2000, 20000};
  Figures figures[2];
  if (!before.empty())
    std::printf("before: %s\n%-8s %12s %12s %12s %12s %12s %10s %10s\n", beforeLibrary.c_str(), "rows",
                "first before", "first page", "pdf before", "export-pdf", "soffice pdf", "before", "ratio");
  else
    std::printf("%-8s %12s %12s %12s %10s\n", "rows", "first page", "export-pdf", "soffice pdf", "ratio");
  for (int k = 0; k < 2; ++k) {
    const std::string book = dir + "/running-sum-" + std::to_string(sizes[k]) + ".xlsx";
    if (std::system(("python3 " + quote(std::string(KR_SOURCE_ROOT) + "/bench/running_sum_workbook.py") + " " +
                     quote(book) + " " + std::to_string(sizes[k]))
                        .c_str()) != 0)
      return 1;
    const std::string script = dir + "/export-" + std::to_string(sizes[k]) + ".kmv";
    std::system(("echo " + quote("export-pdf " + dir + "/host-" + std::to_string(sizes[k]) + ".pdf") + " >" +
                 quote(script))
                    .c_str());
    Figures& f = figures[k];
    const std::string firstArgs = "--pages 1 --out " + quote(dir + "/first") + " " + quote(book) + quiet;
    const std::string exportArgs = "--script " + quote(script) + " " + quote(book) + quiet;
    bestOfTurns(host + firstArgs, before.empty() ? std::string() : before + firstArgs, &f.firstPage,
                &f.beforeFirstPage);
    bestOfTurns(host + exportArgs, before.empty() ? std::string() : before + exportArgs, &f.exportAll,
                &f.beforeExportAll);
    if (office)
      f.office = bestOf(1, "soffice --headless --convert-to pdf --outdir " + quote(dir + "/office") + " " +
                               quote(book) + quiet);
    const auto ratio = [&](double t) { return f.office > 0 && t > 0 ? t / f.office : -1.0; };
    if (!before.empty())
      std::printf("%-8d %11.3fs %11.3fs %11.3fs %11.3fs %11.3fs %10.3f %10.3f\n", sizes[k], f.beforeFirstPage,
                  f.firstPage, f.beforeExportAll, f.exportAll, f.office, ratio(f.beforeExportAll),
                  ratio(f.exportAll));
    else
      std::printf("%-8d %11.3fs %11.3fs %11.3fs %10.3f\n", sizes[k], f.firstPage, f.exportAll, f.office,
                  ratio(f.exportAll));
  }
  if (!before.empty())
    std::printf("\nbefore: cost ratio 20,000 / 2,000 rows: first page %.2f, export-pdf %.2f\n",
                figures[1].beforeFirstPage / figures[0].beforeFirstPage,
                figures[1].beforeExportAll / figures[0].beforeExportAll);
  std::printf("\ncost ratio 20,000 / 2,000 rows: first page %.2f, export-pdf %.2f (goal: at most 12)\n",
              figures[1].firstPage / figures[0].firstPage, figures[1].exportAll / figures[0].exportAll);
  std::printf("first page at 20,000 rows: %.3f s (goal: within 1 s)\n", figures[1].firstPage);
  if (office)
    std::printf("export-pdf / soffice at 20,000 rows: %.3f (goal: at most 0.25)\n",
                figures[1].exportAll / figures[1].office);
  else
    std::printf("soffice is not installed: no ratio\n");
  // Every print page to PNG, beside MuPDF drawing LibreOffice's PDF of the
  // same workbook at the same resolution.
  const bool mupdf = office && std::system("command -v mutool >/dev/null 2>&1") == 0;
  std::printf("\n%-8s %12s %12s %12s %12s %10s %10s\n", "rows", "png before", "png", "export-pdf",
              "mutool", "png/pdf", "png/mutool");
  for (int k = 0; k < 2; ++k) {
    Figures& f = figures[k];
    const std::string book = dir + "/running-sum-" + std::to_string(sizes[k]) + ".xlsx";
    const std::string out = dir + "/png-" + std::to_string(sizes[k]);
    const std::string clean = "rm -rf " + quote(out) + " && ";
    const std::string pngArgs = "--out " + quote(out) + " " + quote(book) + quiet;
    const std::string mutool = clean + "mkdir -p " + quote(out) + " && mutool draw -q -r 100 -o " +
                               quote(out + "/out%d.png") + " " +
                               quote(dir + "/office/running-sum-" + std::to_string(sizes[k]) + ".pdf") + quiet;
    for (int i = 0; i < 3; ++i) {
      KrKeepBest(timed(clean + host + pngArgs), &f.pngAll);
      if (!before.empty()) KrKeepBest(timed(clean + before + pngArgs), &f.beforePngAll);
      if (mupdf) KrKeepBest(timed(mutool), &f.mutool);
    }
    std::printf("%-8d %11.3fs %11.3fs %11.3fs %11.3fs %10.3f %10.3f\n", sizes[k], f.beforePngAll, f.pngAll,
                f.exportAll, f.mutool, f.exportAll > 0 ? f.pngAll / f.exportAll : -1.0,
                f.mutool > 0 ? f.pngAll / f.mutool : -1.0);
  }
  if (mupdf)
    std::printf("png / mutool at 20,000 rows: %.3f (goal: at most 0.5)\n", figures[1].pngAll / figures[1].mutool);
  else
    std::printf("soffice or mutool is not installed: no PNG ratio\n");
  if (keep.empty()) std::system(("rm -rf " + quote(dir)).c_str());
  return 0;
}
