// The command-line host's whole job, end to end: kmvhost (a process of its
// own over the shipped library) writes every page of a generated 94-page
// prose PDF and of a long generated DOCX at 150 dpi. Beside it, in the same
// run, `mutool draw -r 150` over the same PDF when MuPDF is installed.
// The PDF is drawn by both in turn, several times (--runs, default 5), and
// the medians of the whole-process figures are printed (wall seconds, user
// + system CPU seconds of all threads, peak resident memory) with the
// medians of the paired ratios host / mutool (goals: CPU at most 0.4, wall
// at most 1.0). --before LIB runs a library kept from before a change in
// the same turns (with --before-host, the command-line host kept with it). The DOCX is timed in
// text pages a second (goal: at least 30), best of three, and the serial run at zlib level 6 (the
// writer before the parallel one) beside each.
//
//   bench_host_job [--pdf-pages N] [--docx-pages N] [--runs N] [--before LIB]
//                  [--before-host KMVHOST] [--keep DIR]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "bench/KrBenchProse.h"

namespace {

std::string quote(const std::string& s) { return KrShellQuote(s); }
double timed(const std::string& command) { return KrTimedCommand(command); }

double bestOf3(const std::string& command, const std::string& clean) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    std::system(clean.c_str());
    const double t = timed(command);
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

std::string proseLine(unsigned& seed, size_t chars) { return KrBenchProseLine(seed, chars); }

// A PDF of `pages` A4 pages, each with about 50 lines of prose in
// Helvetica, one content stream a page.
std::string writeProsePdf(const std::string& path, int pages) {
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  unsigned seed = 7;
  for (int p = 0; p < pages; ++p) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(5 + 2 * p) + " 0 R >>");
    std::string content = "BT /F1 11 Tf 14 TL 60 790 Td\n";
    for (int l = 0; l < 52; ++l) content += "(" + proseLine(seed, 86) + ") '\n";
    content += "ET\n";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
  }
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << out;
  return path;
}

std::string writeProseDocx(const std::string& path, int pages) {
  return KrBenchProseDocx(path, pages * 9);
}

int countPages(const std::string& dir) {
  int n = 0;
  for (int p = 1; p < 100000; ++p) {
    char name[32];
    std::snprintf(name, sizeof name, "/page-%04d.png", p);
    if (access((dir + name).c_str(), F_OK) != 0) break;
    ++n;
  }
  return n;
}

}  // namespace

void printRun(const char* who, int pages, const KrChildRun& r) {
  if (!r.ok) {
    std::printf("| %s | - | failed | - | - |\n", who);
    return;
  }
  std::printf("| %s | %d | %.3f | %.3f | %.1f |\n", who, pages, r.wall, r.cpu(),
              r.peakKiB / 1024.0);
}

double Cpu(const KrChildRun& r) { return r.cpu(); }
double Wall(const KrChildRun& r) { return r.wall; }

int main(int argc, char** argv) {
  int pdfPages = 94, docxPages = 100, runs = 5;
  std::string keep, before, beforeHost = KR_KMVHOST;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--pdf-pages") == 0) pdfPages = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--docx-pages") == 0) docxPages = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--before") == 0) before = argv[i + 1];
    if (std::strcmp(argv[i], "--before-host") == 0) beforeHost = argv[i + 1];
    if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
  }
  const char* t = std::getenv("TMPDIR");
  std::string pattern = std::string(t && *t ? t : "/tmp") + "/kmv-hostjob-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return 1;
  const std::string root = keep.empty() ? buffer.data() : keep;
  std::system(("mkdir -p " + quote(root)).c_str());
  const std::string pdf = writeProsePdf(root + "/prose.pdf", pdfPages);
  const std::string docx = writeProseDocx(root + "/prose.docx", docxPages);
  const std::string host = quote(KR_KMVHOST) + " --lib " + quote(KR_BENCH_LIBRARY) + " --dpi 150 ";
  const std::string out = root + "/pages";
  const std::string clean = "rm -rf " + quote(out);
  const std::string quiet = " >/dev/null 2>&1";

  const bool mupdf = std::system("command -v mutool >/dev/null 2>&1") == 0;
  // The PDF in turns: host, mutool, the library from before.
  std::vector<KrChildRun> ours, theirs, earlier;
  const std::string mutoolDraw =
      "mutool draw -q -r 150 -o " + quote(out + "/page-%04d.png") + " " + quote(pdf) + quiet;
  const std::string hostBefore = quote(beforeHost) + " --lib " + quote(before) +
                                 " --dpi 150 --out " + quote(out) + " " + quote(pdf) + quiet;
  for (int r = 0; r < runs; ++r) {
    std::system(clean.c_str());
    ours.push_back(KrRunChild(host + "--out " + quote(out) + " " + quote(pdf) + quiet));
    if (mupdf) {
      std::system((clean + " && mkdir -p " + quote(out)).c_str());
      theirs.push_back(KrRunChild(mutoolDraw));
    }
    if (!before.empty()) {
      std::system(clean.c_str());
      earlier.push_back(KrRunChild(hostBefore));
    }
  }
  std::system(clean.c_str());
  std::system((host + "--out " + quote(out) + " " + quote(pdf) + quiet).c_str());
  const int drawn = countPages(out);
  std::printf("The %d-page PDF at 150 dpi, medians of %d runs in turn (whole process)\n\n",
              pdfPages, runs);
  std::printf("| run | pages | wall s | CPU s | peak MB |\n|---|---|---|---|---|\n");
  printRun("kmvhost PDF", drawn, KrMedianRun(ours));
  if (!before.empty()) printRun("kmvhost PDF, before", drawn, KrMedianRun(earlier));
  if (mupdf) printRun("mutool draw -r 150", pdfPages, KrMedianRun(theirs));
  if (mupdf) {
    std::printf(
        "\nkmvhost / mutool draw (paired medians): CPU %.2f (goal: at most 0.4), wall %.2f (goal: "
        "at most 1.0)\n",
        KrMedianRatio(ours, theirs, Cpu), KrMedianRatio(ours, theirs, Wall));
  } else {
    std::printf("\nmutool is not installed: no ratio (tools/compare.sh --install-peers)\n");
  }
  if (!before.empty()) {
    std::printf("kmvhost / before (paired medians): CPU %.2f, wall %.2f\n",
                KrMedianRatio(ours, earlier, Cpu), KrMedianRatio(ours, earlier, Wall));
  }
  std::printf("\n| job | pages | seconds | pages a second |\n|---|---|---|---|\n");
  auto row = [&](const char* name, double seconds) {
    const int pages = countPages(out);
    if (seconds < 0) {
      std::printf("| %s | - | failed | - |\n", name);
      return seconds;
    }
    std::printf("| %s | %d | %.3f | %.1f |\n", name, pages, seconds, pages / seconds);
    std::fflush(stdout);
    return seconds;
  };
  row("kmvhost PDF, serial, zlib 6",
      bestOf3(host + "--jobs 0 --png-level 6 --out " + quote(out) + " " + quote(pdf) + quiet,
              clean));
  row("kmvhost DOCX", bestOf3(host + "--out " + quote(out) + " " + quote(docx) + quiet, clean));
  row("kmvhost DOCX, serial, zlib 6",
      bestOf3(host + "--jobs 0 --png-level 6 --out " + quote(out) + " " + quote(docx) + quiet,
              clean));
  if (keep.empty()) std::system(("rm -rf " + quote(root)).c_str());
  return 0;
}
