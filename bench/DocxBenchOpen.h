// The figures of one generated DOCX opened through the shipped library as a
// host drives it (pages, size of document.xml, time to the first painted
// page, time to load it whole), shared by the DOCX end-to-end benchmarks.
#pragma once

#include <cstdio>
#include <string>

#include "bench/KrBenchClock.h"
#include "tests/officex/DocxTestPackage.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

struct DocxBenchFigures {
  int pages = 0;
  double mb = 0;
  double firstPage = -1;
  double load = 0;
};

// Writes the body as `<root>/<stem>.docx` (the file's name takes the process
// id) and opens it; false when it does not open.
inline bool DocxBenchMeasure(KmvEngine& engine, const std::string& root, const std::string& body,
                             const std::string& stem, DocxBenchFigures& out) {
  const std::string xml = DocxDocumentXml(body);
  const std::string path = DocxWriteTemp(root + "/" + stem + ".docx", DocxPackageBytes(xml));
  out.mb = xml.size() / 1e6;
  return KrBenchSessionOpen(engine, root, path, &out.firstPage, &out.load, &out.pages);
}

inline void DocxBenchPrintHeader() {
  std::printf("| document | pages | document.xml | first page | whole load | load per page |\n");
  std::printf("|---|---|---|---|---|---|\n");
}

inline void DocxBenchPrintRow(const char* name, const DocxBenchFigures& f) {
  std::printf("| %s | %d | %.1f MB | %.3f s | %.3f s | %.2f ms |\n", name, f.pages, f.mb, f.firstPage,
              f.load, f.pages > 0 ? f.load * 1000 / f.pages : 0.0);
}
