// End-to-end figures for a generated DOCX of about 200 pages of tables (one
// table of 10 columns and 5,000 rows) against a text-only document of about
// 100 pages in the same run, measured through the shipped library as a host
// drives it: time from IOpen to the first painted page, time to load the
// whole document, both per page and as a ratio to the text document, and
// peak resident memory.
//
//   bench_docx_tables [--lib LIB] [--rows N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/DocxBenchOpen.h"
#include "bench/KrBenchClock.h"

namespace {

const char* kSection =
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>";

// About 45 paragraphs a page of mixed runs.
std::string textBody(int pages) {
  std::string body;
  for (int i = 0; i < pages * 45; ++i) {
    body += "<w:p><w:r><w:t xml:space=\"preserve\">Paragraph " + std::to_string(i) +
            " of the generated document, </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>with a "
            "bold run</w:t></w:r><w:r><w:t xml:space=\"preserve\"> and plain text after "
            "it.</w:t></w:r></w:p>";
  }
  return body + kSection;
}

// One bordered table of ten columns with a header row.
std::string tableBody(int rows) {
  std::string body =
      "<w:p><w:r><w:t>Generated tables</w:t></w:r></w:p><w:tbl><w:tblPr>"
      "<w:tblW w:w=\"9026\" w:type=\"dxa\"/><w:tblBorders>";
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    body += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:color=\"000000\"/>";
  }
  body += "</w:tblBorders></w:tblPr><w:tblGrid>";
  for (int c = 0; c < 10; ++c) body += "<w:gridCol w:w=\"902\"/>";
  body += "</w:tblGrid>";
  for (int r = 0; r < rows; ++r) {
    body += r == 0 ? "<w:tr><w:trPr><w:tblHeader/></w:trPr>" : "<w:tr>";
    for (int c = 0; c < 10; ++c) {
      body += "<w:tc><w:tcPr><w:tcW w:w=\"902\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>R" +
              std::to_string(r) + "C" + std::to_string(c) + "</w:t></w:r></w:p></w:tc>";
    }
    body += "</w:tr>";
  }
  return body + "</w:tbl><w:p/>" + kSection;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  int rows = 5000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--rows")) rows = std::atoi(argv[i + 1]);
  }
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  DocxBenchFigures text, tables;
  if (!DocxBenchMeasure(engine, root, textBody(100), "bench_docx_tables_text", text)) return 1;
  if (!DocxBenchMeasure(engine, root, tableBody(rows), "bench_docx_tables_tables", tables)) return 1;
  DocxBenchPrintHeader();
  for (const auto& row : {std::make_pair("text only", &text), std::make_pair("tables", &tables)}) {
    DocxBenchPrintRow(row.first, *row.second);
  }
  if (text.pages > 0 && tables.pages > 0 && text.load > 0) {
    std::printf("tables / text, whole load per page: %.2f; first page: %.2f\n",
                (tables.load / tables.pages) / (text.load / text.pages),
                text.firstPage > 0 ? tables.firstPage / text.firstPage : 0.0);
  }
  std::printf("peak resident memory: %.1f MiB\n", KrPeakRssKiB() / 1024.0);
  return 0;
}
