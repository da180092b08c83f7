// Small PDF files made in the tests: objects are numbered from 1 and the
// classic table is computed from where they land.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfParser.h"
#include "pdf/stream/PdfMemStream.h"

struct PdfTestFile {
  std::string bytes;
  std::vector<long> offsets;  // of objects 1..n

  // Appends "n 0 obj <body> endobj"; answers the object number.
  int add(const std::string& body) {
    offsets.push_back(static_cast<long>(bytes.size()));
    int num = static_cast<int>(offsets.size());
    bytes += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    return num;
  }
  // Appends a whole object text "n 0 obj..." as it is.
  int addRaw(const std::string& text) {
    offsets.push_back(static_cast<long>(bytes.size()));
    bytes += text + "\n";
    return static_cast<int>(offsets.size());
  }
  // A classic table and trailer with the given extra trailer entries.
  void finish(const std::string& trailerExtra = "/Root 1 0 R") {
    long xref = static_cast<long>(bytes.size());
    bytes += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f\r\n";
    for (long off : offsets) {
      char line[32];
      std::snprintf(line, sizeof(line), "%010ld 00000 n\r\n", off);
      bytes += line;
    }
    bytes += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " " + trailerExtra +
             " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  }
};

// A memory stream over its own copy of `bytes`.
inline PdfMemStream* PdfTestStream(const std::string& bytes) {
  char* copy = static_cast<char*>(PdfMem::alloc(static_cast<int64_t>(bytes.size()) + 1));
  std::memcpy(copy, bytes.data(), bytes.size());
  PdfObject none;
  PdfMemStream* s = new PdfMemStream(copy, 0, static_cast<int64_t>(bytes.size()), &none);
  s->setNeedFree(true);
  return s;
}

// One object parsed from text, without a table.
inline PdfObject PdfTestParse(const std::string& text) {
  PdfParser parser(nullptr, new PdfLexer(nullptr, PdfTestStream(text)), false);
  PdfObject obj;
  parser.getObj(&obj);
  return obj;
}
