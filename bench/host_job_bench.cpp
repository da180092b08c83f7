// The command-line host's whole job, end to end: kmvhost (a process of its
// own over the shipped library) writes every page of a generated 90-page
// prose PDF and of a long generated DOCX at 150 dpi. Beside it, in the same
// run, `mutool draw -r 150` over the same PDF when MuPDF is installed; the
// ratio host / mutool is printed (goal: at most 1.0), and the DOCX in text
// pages a second (goal: at least 30). Each figure is the best of three runs.
// The serial run at zlib level 6 (the writer before the parallel one) is
// measured too.
//
//   bench_host_job [--pdf-pages N] [--docx-pages N] [--keep DIR]
#include <sys/wait.h>
#include <unistd.h>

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

int main(int argc, char** argv) {
  int pdfPages = 90, docxPages = 100;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--pdf-pages") == 0) pdfPages = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--docx-pages") == 0) docxPages = std::atoi(argv[i + 1]);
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

  std::printf("| job | pages | seconds | pages a second |\n|---|---|---|---|\n");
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
  const double pdfHost =
      row("kmvhost PDF", bestOf3(host + "--out " + quote(out) + " " + quote(pdf) + quiet, clean));
  row("kmvhost PDF, serial, zlib 6",
      bestOf3(host + "--jobs 0 --png-level 6 --out " + quote(out) + " " + quote(pdf) + quiet,
              clean));
  double mutool = -1;
  if (std::system("command -v mutool >/dev/null 2>&1") == 0) {
    std::system(("mkdir -p " + quote(out)).c_str());
    mutool = bestOf3(
        "mutool draw -q -r 150 -o " + quote(out + "/page-%04d.png") + " " + quote(pdf) + quiet,
        clean + " && mkdir -p " + quote(out));
    row("mutool draw -r 150", mutool);
  }
  row("kmvhost DOCX", bestOf3(host + "--out " + quote(out) + " " + quote(docx) + quiet, clean));
  row("kmvhost DOCX, serial, zlib 6",
      bestOf3(host + "--jobs 0 --png-level 6 --out " + quote(out) + " " + quote(docx) + quiet,
              clean));
  if (mutool > 0 && pdfHost > 0) {
    std::printf("\nkmvhost / mutool draw on the %d-page PDF: %.2f (goal: at most 1.0)\n", pdfPages,
                pdfHost / mutool);
  } else {
    std::printf("\nmutool is not installed: no ratio (tools/compare.sh --install-peers)\n");
  }
  if (keep.empty()) std::system(("rm -rf " + quote(root)).c_str());
  return 0;
}
