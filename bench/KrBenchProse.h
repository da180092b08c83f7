// Generated prose for the end-to-end figures: lines of a few common words
// (the same for every run) and a DOCX of prose paragraphs.
#pragma once

#include <string>

#include "tests/officex/DocxTestPackage.h"

// A line of about `chars` characters of generated prose.
inline std::string KrBenchProseLine(unsigned& seed, size_t chars) {
  static const char* const kWords[] = {
      "the",    "engine", "lays", "out",   "every",   "line",    "of", "prose", "with",  "care",
      "pages",  "follow", "one",  "after", "another", "while",   "a",  "host",  "waits", "for",
      "images", "that",   "show", "text",  "as",      "printed", "on", "paper", "and",   "screen"};
  std::string line;
  while (line.size() < chars) {
    seed = seed * 1103515245u + 12345u;
    if (!line.empty()) line += ' ';
    line += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
  }
  return line;
}

// A DOCX of `paragraphs` prose paragraphs on A4 pages (fifteen make about a
// page); the file's path (the name with the process's number) is answered.
inline std::string KrBenchProseDocx(const std::string& path, int paragraphs) {
  std::string body;
  unsigned seed = 11;
  for (int i = 0; i < paragraphs; ++i) {
    body += "<w:p><w:r><w:t xml:space=\"preserve\">" + KrBenchProseLine(seed, 420) +
            "</w:t></w:r></w:p>";
  }
  body +=
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
      "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>";
  // The main part's own content type, which other office suites need to
  // take the file as a word-processing document.
  DocxTestEntries entries;
  entries.push_back(
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
       "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
       "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
       "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/"
       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"});
  entries.push_back(
      {"_rels/.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
       "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
       "schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"word/document.xml\"/></Relationships>"});
  entries.push_back({"word/document.xml", DocxDocumentXml(body)});
  return DocxWriteTemp(path, DocxStoredZip(entries));
}
