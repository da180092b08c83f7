// A generated 90-page prose DOCX exported whole to PDF, end to end: kmvhost
// (a process of its own over the shipped library) runs `export-pdf`; beside
// it, in the same run, LibreOffice's `soffice --headless --convert-to pdf`
// on the same file where it is installed (tools/compare.sh
// --install-peers). Printed: the seconds (best of three), the file's size,
// the host's peak resident memory, the share of the suite's words found
// intact in pdftotext's text of our file (where poppler is installed), and
// the goals: at most a quarter of the suite's time, at most 1.5 times its
// size, under 64 MB.
//
//   bench_pdf_export [--pages N] [--keep DIR]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "bench/KrBenchProse.h"

namespace {

struct Outcome {
  double seconds = -1;  // negative: failed
  long peakKiB = 0;
};

// A shell command run as a child of its own (KrRunChild: its wall time and
// the peak memory wait4 reports).
Outcome runTimed(const std::string& command) {
  Outcome o;
  const KrChildRun r = KrRunChild(command);
  if (!r.ok) return o;
  o.seconds = r.wall;
  o.peakKiB = r.peakKiB;
  return o;
}

Outcome bestOf3(const std::string& command, const std::string& clean) {
  Outcome best;
  for (int i = 0; i < 3; ++i) {
    std::system(clean.c_str());
    const Outcome o = runTimed(command);
    if (o.seconds < 0) return o;
    if (best.seconds < 0 || o.seconds < best.seconds) best.seconds = o.seconds;
    if (o.peakKiB > best.peakKiB) best.peakKiB = o.peakKiB;
  }
  return best;
}

long sizeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::string output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

int pagesOf(const std::string& pdf) {
  const std::string info = output("pdfinfo " + KrShellQuote(pdf) + " 2>/dev/null");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

}  // namespace

int main(int argc, char** argv) {
  int pages = 90;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--pages") == 0) pages = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
  }
  const char* t = std::getenv("TMPDIR");
  std::string pattern = std::string(t && *t ? t : "/tmp") + "/kmv-pdfexport-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return 1;
  const std::string root = keep.empty() ? buffer.data() : keep;
  std::system(("mkdir -p " + KrShellQuote(root) + "/suite").c_str());
  const std::string docx = KrBenchProseDocx(root + "/prose.docx", pages * 15);
  const std::string ours = root + "/prose.pdf";
  std::FILE* script = std::fopen((root + "/export.kmv").c_str(), "w");
  if (script == nullptr) return 1;
  std::fprintf(script, "export-pdf %s\n", ours.c_str());
  std::fclose(script);
  const std::string quiet = " >/dev/null 2>&1";
  const Outcome engine =
      bestOf3(KrShellQuote(KR_KMVHOST) + " --lib " + KrShellQuote(KR_BENCH_LIBRARY) + " --script " +
                  KrShellQuote(root + "/export.kmv") + " " + KrShellQuote(docx) + quiet,
              "rm -f " + KrShellQuote(ours));
  const long ourSize = sizeOf(ours);

  std::printf("| export | pages | seconds | file bytes | peak memory MB |\n|---|---|---|---|---|\n");
  if (engine.seconds < 0) {
    std::printf("| kmvhost export-pdf | - | failed | - | - |\n");
    return 1;
  }
  std::printf("| kmvhost export-pdf | %d | %.3f | %ld | %.1f |\n", pagesOf(ours), engine.seconds,
              ourSize, engine.peakKiB / 1024.0);
  std::fflush(stdout);

  Outcome suite;
  long suiteSize = -1;
  // The suite names its file after the document's.
  const std::string base = docx.substr(docx.rfind('/') + 1);
  const std::string theirs = root + "/suite/" + base.substr(0, base.rfind('.')) + ".pdf";
  if (std::system("command -v soffice >/dev/null 2>&1") == 0) {
    const std::string profile = "-env:UserInstallation=file://" + root + "/profile";
    const std::string convert = "soffice --headless --norestore " + KrShellQuote(profile) +
                                " --convert-to pdf --outdir " + KrShellQuote(root + "/suite") + " " +
                                KrShellQuote(docx) + quiet;
    std::system(convert.c_str());  // the profile is made on the first run
    suite = bestOf3(convert, "rm -f " + KrShellQuote(theirs));
    suiteSize = sizeOf(theirs);
    if (suite.seconds > 0) {
      std::printf("| soffice --convert-to pdf | %d | %.3f | %ld | %.1f |\n", pagesOf(theirs),
                  suite.seconds, suiteSize, suite.peakKiB / 1024.0);
    }
  } else {
    std::printf("\nLibreOffice is not installed: no comparison (tools/compare.sh --install-peers)\n");
  }
  std::printf("\npeak memory %.1f MB (goal: under 64)\n", engine.peakKiB / 1024.0);
  if (suite.seconds > 0 && suiteSize > 0) {
    std::printf("time / the suite's: %.2f (goal: at most 0.25)\n", engine.seconds / suite.seconds);
    std::printf("size / the suite's: %.2f (goal: at most 1.5)\n", double(ourSize) / suiteSize);
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
      std::map<std::string, int> left;
      for (const std::string& w : words(output("pdftotext " + KrShellQuote(ours) + " - 2>/dev/null"))) {
        ++left[w];
      }
      const std::vector<std::string> reference =
          words(output("pdftotext " + KrShellQuote(theirs) + " - 2>/dev/null"));
      size_t found = 0;
      for (const std::string& w : reference) {
        auto it = left.find(w);
        if (it != left.end() && it->second > 0) --it->second, ++found;
      }
      std::printf("words of the suite's text found intact in ours: %.1f %% of %zu\n",
                  reference.empty() ? 0.0 : 100.0 * double(found) / double(reference.size()),
                  reference.size());
    }
  }
  if (keep.empty()) {
    std::system(("rm -rf " + KrShellQuote(root)).c_str());
  } else {
    // The document goes with the process: a copy stays with the rest.
    std::system(("cp " + KrShellQuote(docx) + " " + KrShellQuote(root + "/prose.docx")).c_str());
  }
  return 0;
}
