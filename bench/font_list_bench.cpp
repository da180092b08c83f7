// Start-up cost of the font list: engine start plus the first page of a
// generated prose DOCX (text in Calibri, Cambria and Arial, with bold and
// italic runs), through the shipped library as a host drives it, in
// alternating rounds of one run:
// - today's fixed list of ten font paths as the engine took it before the
//   installed list existed, every face opened at start (the paths are
//   written with a doubled slash, so that the platform does not recognise
//   them and the engine opens them at once);
// - the same paths as they are, which the engine opens when first needed;
// - the installed list from fontconfig (its faces opened when needed).
// Prints the medians and the fastest rounds (steadier on a loaded machine),
// the ratios to today's list and the first start of each apart (fontconfig
// is asked once per process).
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
    body +=
        "<w:p><w:r><w:rPr>" + fonts + "</w:rPr><w:t xml:space=\"preserve\">Paragraph " +
        std::to_string(i) + " of the generated prose, set in " + face +
        " so that its advances decide where the lines break, </w:t></w:r><w:r><w:rPr>" + fonts +
        "<w:b/></w:rPr><w:t xml:space=\"preserve\">with a bold run, </w:t></w:r><w:r><w:rPr>" +
        fonts + "<w:i/></w:rPr><w:t xml:space=\"preserve\">an italic one</w:t></w:r><w:r><w:rPr>" +
        fonts + "</w:rPr><w:t xml:space=\"preserve\"> and plain text after them.</w:t></w:r></w:p>";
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

double least(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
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
  std::string fixed, eager;
  for (int32_t i = 0; i < n; ++i) {
    std::string path = slots[i];
    fixed += (i ? ":" : "") + path;
    eager += (i ? ":" : "") + path.insert(path.rfind('/'), "/");
  }
  const std::string root = KrBenchTempRoot();
  const std::string path =
      DocxWriteTemp(root + "/bench_font_list.docx", DocxPackageBytes(prose(named)));
  KmvEngine engine;
  std::string error;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  // Today's list, the fixed paths opened lazily, the installed list.
  const char* const lists[3] = {eager.c_str(), fixed.c_str(), nullptr};
  std::vector<double> times[3];
  double first[3] = {-1, -1, -1};
  for (int r = 0; r <= rounds; ++r) {
    for (int k = 0; k < 3; ++k) {
      if (lists[k] != nullptr) {
        setenv("KR_SYSTEM_FONTS", lists[k], 1);
      } else {
        unsetenv("KR_SYSTEM_FONTS");
      }
      const double t = startAndFirstPage(engine, root, path);
      if (t < 0) return 1;
      if (r == 0) {
        first[k] = t;
      } else {
        times[k].push_back(t);
      }
    }
  }
  unsetenv("KR_SYSTEM_FONTS");
  std::remove(path.c_str());
  const double m[3] = {median(times[0]), median(times[1]), median(times[2])};
  const double lo[3] = {least(times[0]), least(times[1]), least(times[2])};
  const int32_t installed = KrSystemFontListInstalled(&slots[0][0], 100, 1024);
  const char* const names[3] = {"fixed paths, opened at start (today)",
                                "fixed paths, opened when needed",
                                "fontconfig, opened when needed"};
  const int32_t counts[3] = {n, n, installed};
  std::printf(
      "| list | faces | first start | median of %d | fastest | median / today |\n"
      "|---|---|---|---|---|---|\n",
      rounds);
  for (int k = 0; k < 3; ++k) {
    std::printf("| %s | %d | %.1f ms | %.1f ms | %.1f ms | %.3f |\n", names[k], counts[k],
                first[k] * 1e3, m[k] * 1e3, lo[k] * 1e3, m[0] > 0 ? m[k] / m[0] : 0);
  }
  std::printf("ratio (fontconfig / today's fixed list): %.3f median, %.3f fastest\n",
              m[0] > 0 ? m[2] / m[0] : 0, lo[0] > 0 ? lo[2] / lo[0] : 0);
  std::printf("ratio (fontconfig / fixed list opened when needed): %.3f median, %.3f fastest\n",
              m[1] > 0 ? m[2] / m[1] : 0, lo[1] > 0 ? lo[2] / lo[1] : 0);
  return 0;
}
