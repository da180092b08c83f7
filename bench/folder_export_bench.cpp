// Folders of documents exported to PDF as a host does it: the shipped
// library loaded once through its exported interface, one engine started,
// and every document opened, exported whole (the export-pdf action of
// kmvhost's scripts) and closed in turn. Printed: the documents, the ones
// that failed, the total seconds and PDF bytes, and the slowest documents
// with their pages, seconds and PDF bytes. The pages are the PDF's (a
// workbook's view counts its sheets, its PDF the printed pages). A folder
// is taken flat (its MANIFEST.tsv and other non-documents left out); a
// file is taken as given.
//
//   bench_folder_export [--lib LIB] [--keep DIR] [--slowest N] PATH...
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvPages.h"
#include "tools/kmvhost/KmvScript.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

struct Document {
  std::string path;
  double seconds = 0;
  int pages = 0;
  long pdfBytes = -1;  // negative: no PDF came out
};

bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long sizeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The pages of a written PDF: the count of its page tree's root, the
// largest count a page tree node gives; -1 when the file has none.
int pdfPageCount(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  std::string bytes;
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  int pages = -1;
  for (const char* type : {"/Type /Pages", "/Type/Pages"}) {
    for (size_t at = bytes.find(type); at != std::string::npos; at = bytes.find(type, at + 1)) {
      // The node's dictionary: from its opening to its closing bracket.
      const size_t open = bytes.rfind("<<", at);
      const size_t close = bytes.find(">>", at);
      if (open == std::string::npos || close == std::string::npos) continue;
      const size_t count = bytes.find("/Count", open);
      if (count == std::string::npos || count > close) continue;
      pages = std::max(pages, std::atoi(bytes.c_str() + count + 6));
    }
  }
  return pages;
}

// The documents of a folder, by name; its manifests and notes are no documents.
void addFolder(const std::string& folder, std::vector<std::string>& out) {
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name[0] == '.' || name == "MANIFEST.tsv" || name == "README.md") continue;
    if (!isFolder(folder + "/" + name)) names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) out.push_back(folder + "/" + n);
}

std::string stem(const std::string& path) {
  std::string base = path.substr(path.rfind('/') + 1);
  const size_t dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

// Opens, exports and closes one document in the started session; the
// seconds of the three together.
Document exportOne(KmvEngine& engine, KmvSession& session, const std::string& path,
                   const std::string& pdf) {
  Document doc;
  doc.path = path;
  std::vector<KmvScriptStep> steps;
  std::string error;
  std::istringstream script("export-pdf \"" + pdf + "\"\n");
  if (!KmvParseScript(script, "export", KmvScriptActions(), steps, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return doc;
  }
  std::FILE* quiet = std::fopen("/dev/null", "w");
  std::remove(pdf.c_str());
  const auto at = KrBenchClock::now();
  {
    KmvScriptContext context(engine, session, KmvPageSettings{}, quiet != nullptr ? quiet : stdout);
    const KmvActionResult opened = context.open(path);
    if (opened.status == KmvActionResult::kDone) {
      // As kmvhost does after its open: the print-page count waits for the
      // engine to finish the screen the open's fit started, so that the
      // export starts from the same state (the pictures the screen decoded
      // are the ones the export reuses). The pages reported are the PDF's.
      (void)KmvSheetPrintPageCount(session);
      KmvRunScript(context, steps, "export", true);
    } else {
      std::fprintf(stderr, "%s\n", opened.message.c_str());
    }
    session.close();
  }
  doc.seconds = KrSecondsSince(at);
  if (quiet != nullptr) std::fclose(quiet);
  doc.pdfBytes = sizeOf(pdf);
  if (doc.pdfBytes >= 0) doc.pages = std::max(0, pdfPageCount(pdf));
  return doc;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY, keep;
  size_t slowest = 10;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lib" && i + 1 < argc) {
      lib = argv[++i];
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--slowest" && i + 1 < argc) {
      slowest = static_cast<size_t>(std::atoi(argv[++i]));
    } else if (isFolder(a)) {
      addFolder(a, paths);
    } else {
      paths.push_back(a);
    }
  }
  if (paths.empty()) {
    std::fprintf(stderr,
                 "usage: bench_folder_export [--lib LIB] [--keep DIR] [--slowest N] PATH...\n");
    return 2;
  }
  const std::string out = KrBenchWorkFolder(keep, "kmv-folder-export");
  if (out.empty()) return 1;

  const auto loadAt = KrBenchClock::now();
  KmvEngine engine;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  KmvSession session(engine);
  KmvPageSettings pages;
  int width = 0, height = 0;
  KmvPageImageSize(session, 1, pages, width, height);
  std::string error;
  if (!session.start(KrBenchTempRoot(), width, height, pages.dpi, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const double startSeconds = KrSecondsSince(loadAt);

  std::vector<Document> docs;
  double total = 0;
  long bytes = 0;
  int failed = 0, pageTotal = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    // Numbered, so that documents of one name in two folders keep both PDFs.
    const std::string pdf = out + "/" + std::to_string(i) + "-" + stem(paths[i]) + ".pdf";
    docs.push_back(exportOne(engine, session, paths[i], pdf));
    const Document& d = docs.back();
    total += d.seconds;
    pageTotal += d.pages;
    if (d.pdfBytes < 0) {
      ++failed;
    } else {
      bytes += d.pdfBytes;
    }
    if (keep.empty()) std::remove(pdf.c_str());
  }
  session.finish();
  if (keep.empty()) std::remove(out.c_str());

  std::printf("| documents | failed | pages | engine start s | export s | PDF bytes |\n");
  std::printf("|---|---|---|---|---|---|\n");
  std::printf("| %zu | %d | %d | %.3f | %.3f | %ld |\n\n", docs.size(), failed, pageTotal,
              startSeconds, total, bytes);
  std::sort(docs.begin(), docs.end(),
            [](const Document& a, const Document& b) { return a.seconds > b.seconds; });
  std::printf("| slowest | pages | seconds | share | PDF bytes |\n|---|---|---|---|---|\n");
  for (size_t i = 0; i < docs.size() && i < slowest; ++i) {
    const Document& d = docs[i];
    std::printf("| %s | %d | %.3f | %.1f %% | %ld |\n", d.path.c_str(), d.pages, d.seconds,
                total > 0 ? 100 * d.seconds / total : 0.0, d.pdfBytes);
  }
  return failed == 0 ? 0 : 3;
}
