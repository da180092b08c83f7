// Start-up cost of the font list: engine start plus the first page of a
// generated prose DOCX (text in Calibri, Cambria and Arial, with bold and
// italic runs), through the shipped library as a host drives it, once with
// the fixed list of ten font paths and once with the installed list from
// fontconfig, in alternating rounds of one run. Prints the medians and
// their ratio (installed / fixed), and the first start of each list apart
// (fontconfig is asked once per process).
//
//   bench_font_list [--lib LIB] [--rounds N] [--unnamed]
//
// --unnamed leaves the runs without font names (the document's defaults).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "platform/KrSystemFontList.h"
#include "tests/officex/DocxTestPackage.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

std::string prose(bool named) {
  static const char* const kFaces[] = {"Calibri", "Cambria", "Arial"};
  std::string body;
  for (int i = 0; i < 60; ++i) {
    const std::string face = kFaces[i % 3];
    const std::string fonts =
        named ? "<w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\"/>" : std::string();
    body += "<w:p><w:r><w:rPr>" + fonts +
            "</w:rPr><w:t xml:space=\"preserve\">Paragraph " + std::to_string(i) +
            " of the generated prose, set in " + face +
            " so that its advances decide where the lines break, </w:t></w:r><w:r><w:rPr>" +
            fonts +
            "<w:b/></w:rPr><w:t xml:space=\"preserve\">with a bold run, </w:t></w:r><w:r><w:rPr>" +
            fonts +
            "<w:i/></w:rPr><w:t xml:space=\"preserve\">an italic one</w:t></w:r><w:r><w:rPr>" +
            fonts +
            "</w:rPr><w:t xml:space=\"preserve\"> and plain text after them.</w:t></w:r></w:p>";
  }
  body +=
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
      "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>";
  return DocxDocumentXml(body);
}

// Seconds from engine start to the first screen of the document.
double startAndFirstPage(KmvEngine& engine, const std::string& root, const std::string& path) {
  std::string error;
  KmvSession session(engine);
  const auto at = KrBenchClock::now();
  if (!session.start(root, 1240, 1754, 0, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return -1;
  }
  double first = -1;
  session.setTickListener([&] {
    if (first < 0 && session.screenCount() > 0) first = KrSecondsSince(at);
  });
  const bool opened = session.open(path, nullptr, error);
  if (first < 0 && session.screenCount() > 0) first = KrSecondsSince(at);
  session.setTickListener(nullptr);
  session.finish();
  if (!opened) std::fprintf(stderr, "%s\n", error.c_str());
  return opened ? first : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  int rounds = 15;
  bool named = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--unnamed")) named = false;
    if (i + 1 >= argc) continue;
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  static char slots[100][1024];
  const int32_t n = KrSystemFontListFixed(&slots[0][0], 100, 1024);
  std::string fixed;
  for (int32_t i = 0; i < n; ++i) fixed += (i ? ":" : "") + std::string(slots[i]);
  const std::string root = KrBenchTempRoot();
  const std::string path = DocxWriteTemp(root + "/bench_font_list.docx", DocxPackageBytes(prose(named)));
  KmvEngine engine;
  std::string error;
  if (!engine.load(lib.c_str(), error)) {
    std::fprintf(stderr, "%s: %s\n", lib.c_str(), error.c_str());
    return 1;
  }
  std::vector<double> withFixed, withInstalled;
  double firstFixed = -1, firstInstalled = -1;
  for (int r = 0; r <= rounds; ++r) {
    setenv("KR_SYSTEM_FONTS", fixed.c_str(), 1);
    const double a = startAndFirstPage(engine, root, path);
    unsetenv("KR_SYSTEM_FONTS");
    const double b = startAndFirstPage(engine, root, path);
    if (a < 0 || b < 0) return 1;
    if (r == 0) {
      firstFixed = a;
      firstInstalled = b;
      continue;
    }
    withFixed.push_back(a);
    withInstalled.push_back(b);
  }
  std::remove(path.c_str());
  const double f = median(withFixed), i = median(withInstalled);
  std::printf("| list | faces | first start | median of %d |\n|---|---|---|---|\n", rounds);
  std::printf("| fixed paths | %d | %.1f ms | %.1f ms |\n", n, firstFixed * 1e3, f * 1e3);
  const int32_t installed = KrSystemFontListInstalled(&slots[0][0], 100, 1024);
  std::printf("| fontconfig | %d | %.1f ms | %.1f ms |\n", installed, firstInstalled * 1e3, i * 1e3);
  std::printf("ratio (fontconfig / fixed): %.3f\n", f > 0 ? i / f : 0);
  return 0;
}
