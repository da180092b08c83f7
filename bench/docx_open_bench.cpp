// End-to-end figures for generated DOCX documents of about 100 and 1,000
// pages, measured through the shipped library as a host drives it: time
// from IOpen to the first painted page, time to load the whole document,
// and peak resident memory. The conversion rate of word/document.xml
// (MB/s over the whole load, layout included) is set against a floor taken
// in the same run: plain expat over the same bytes with empty handlers.
//
//   bench_docx_open [--lib LIB] [--pages N]
#include <expat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "tests/officex/DocxTestPackage.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = KrBenchClock;

// About 45 paragraphs a page of mixed runs, a heading style and a header.
std::string bodyFor(int pages) {
  std::string body;
  const int paragraphs = pages * 45;
  for (int i = 0; i < paragraphs; ++i) {
    if (i % 45 == 0) {
      body += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Chapter " +
              std::to_string(i / 45 + 1) + "</w:t></w:r></w:p>";
      continue;
    }
    body +=
        "<w:p><w:pPr><w:spacing w:after=\"60\"/></w:pPr><w:r><w:t xml:space=\"preserve\">"
        "Paragraph " +
        std::to_string(i) +
        " of the generated document, </w:t></w:r><w:r><w:rPr><w:b/><w:color "
        "w:val=\"C00000\"/></w:rPr><w:t>with a bold run</w:t></w:r><w:r><w:t "
        "xml:space=\"preserve\"> and plain text after it.</w:t></w:r></w:p>";
  }
  body +=
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId9\"/>"
      "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
      "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>";
  return body;
}

const char* kStyles =
    "<?xml version=\"1.0\"?><w:styles "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz "
    "w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
    "w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:spacing w:before=\"240\"/></w:pPr><w:rPr><w:b/><w:sz "
    "w:val=\"32\"/></w:rPr></w:style>"
    "</w:styles>";

// Plain expat over the bytes with empty handlers: MB/s.
double expatFloor(const std::string& xml) {
  const auto at = Clock::now();
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetElementHandler(
      parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
  XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
  XML_ParserFree(parser);
  return xml.size() / 1e6 / KrSecondsSince(at);
}

struct Figures {
  int target = 0;
  int pages = 0;
  double mb = 0;
  double firstPage = -1;
  double load = 0;
  double floor = 0;
};

bool measure(KmvEngine& engine, const std::string& root, int pages, Figures& out) {
  const std::string xml = DocxDocumentXml(bodyFor(pages));
  const std::string header = std::string("<?xml version=\"1.0\"?><w:hdr ") + kDocxWordNs +
                             "><w:p><w:r><w:t>Generated document</w:t></w:r></w:p></w:hdr>";
  // The file's name takes the process id.
  const std::string path =
      DocxWriteTemp(root + "/bench_docx_open.docx",
                    DocxPackageBytes(xml, {{"rId1", "styles", "styles.xml", kStyles},
                                           {"rId9", "header", "header1.xml", header}}));
  out.target = pages;
  out.mb = xml.size() / 1e6;
  out.floor = expatFloor(xml);
  return KrBenchSessionOpen(engine, root, path, &out.firstPage, &out.load, &out.pages);
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  std::vector<int> targets = {100, 1000};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--pages")) targets = {std::atoi(argv[i + 1])};
  }
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  std::printf(
      "| document | pages | document.xml | first page | whole load | MB/s | expat floor MB/s | "
      "floor / ours |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (int target : targets) {
    Figures f;
    if (!measure(engine, root, target, f)) return 1;
    const double rate = f.mb / f.load;
    std::printf("| ~%d pages | %d | %.1f MB | %.3f s | %.3f s | %.1f | %.1f | %.1f |\n", f.target,
                f.pages, f.mb, f.firstPage, f.load, rate, f.floor, f.floor / rate);
  }
  std::printf("peak resident memory: %.1f MiB\n", KrPeakRssKiB() / 1024.0);
  return 0;
}
