// Small DOCX packages built in the tests: a ZIP of stored entries with the
// content types, the package relationships and the main part's
// relationships around a body the test gives.
#pragma once

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "tests/KrTempFiles.h"
#include <utility>
#include <vector>

using DocxTestEntries = std::vector<std::pair<std::string, std::string>>;

inline void DocxPut16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

inline void DocxPut32(std::string& s, uint32_t v) {
  DocxPut16(s, v & 0xFFFF);
  DocxPut16(s, v >> 16);
}

// A ZIP archive whose entries are stored (no compression).
inline std::string DocxStoredZip(const DocxTestEntries& entries) {
  std::string out, central;
  for (const auto& e : entries) {
    const uint32_t crc = static_cast<uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(e.second.data()), static_cast<uInt>(e.second.size())));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t size = static_cast<uint32_t>(e.second.size());
    DocxPut32(out, 0x04034b50);
    DocxPut16(out, 20);
    DocxPut16(out, 0);
    DocxPut16(out, 0);  // stored
    DocxPut16(out, 0);
    DocxPut16(out, 0x21);
    DocxPut32(out, crc);
    DocxPut32(out, size);
    DocxPut32(out, size);
    DocxPut16(out, static_cast<uint32_t>(e.first.size()));
    DocxPut16(out, 0);
    out += e.first;
    out += e.second;
    DocxPut32(central, 0x02014b50);
    DocxPut16(central, 20);
    DocxPut16(central, 20);
    DocxPut16(central, 0);
    DocxPut16(central, 0);
    DocxPut16(central, 0);
    DocxPut16(central, 0x21);
    DocxPut32(central, crc);
    DocxPut32(central, size);
    DocxPut32(central, size);
    DocxPut16(central, static_cast<uint32_t>(e.first.size()));
    DocxPut16(central, 0);
    DocxPut16(central, 0);
    DocxPut16(central, 0);
    DocxPut16(central, 0);
    DocxPut32(central, 0);
    DocxPut32(central, offset);
    central += e.first;
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  DocxPut32(out, 0x06054b50);
  DocxPut16(out, 0);
  DocxPut16(out, 0);
  DocxPut16(out, static_cast<uint32_t>(entries.size()));
  DocxPut16(out, static_cast<uint32_t>(entries.size()));
  DocxPut32(out, static_cast<uint32_t>(central.size()));
  DocxPut32(out, centralOffset);
  DocxPut16(out, 0);
  return out;
}

constexpr const char* kDocxWordNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The main part around a body's content.
inline std::string DocxDocumentXml(const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + kDocxWordNs +
         "><w:body>" + body + "</w:body></w:document>";
}

// A package: the main part at `mainPath` (with the given relationship type
// local name), and further parts of the main part given as
// (relationship id, type local name, target, content).
struct DocxTestPart {
  std::string id, type, target, content;
  bool external = false;  // an external target (a web address): no part
};

inline std::string DocxPackageBytes(const std::string& documentXml,
                                    const std::vector<DocxTestPart>& parts = {},
                                    const std::string& mainPath = "word/document.xml") {
  const std::string relBase =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  DocxTestEntries entries;
  entries.push_back({"[Content_Types].xml",
                     "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                     "package/2006/content-types\"><Default Extension=\"rels\" "
                     "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"});
  entries.push_back(
      {"_rels/.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
       "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
           relBase + "officeDocument\" Target=\"" + mainPath + "\"/></Relationships>"});
  if (!documentXml.empty()) entries.push_back({mainPath, documentXml});
  std::string rels =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
      "relationships\">";
  for (const DocxTestPart& p : parts) {
    rels += "<Relationship Id=\"" + p.id + "\" Type=\"" + relBase + p.type + "\" Target=\"" +
            p.target + (p.external ? "\" TargetMode=\"External" : "") + "\"/>";
    if (!p.external) entries.push_back({"word/" + p.target, p.content});
  }
  rels += "</Relationships>";
  entries.push_back({"word/_rels/document.xml.rels", rels});
  return DocxStoredZip(entries);
}

// Writes a package under a name of this process: CTest runs the cases of one program side by side.
inline std::string DocxWriteTemp(const std::string& name, const std::string& bytes) {
  std::string path = name;
  const size_t dot = path.rfind('.');
  path.insert(dot == std::string::npos ? path.size() : dot, "_" + std::to_string(getpid()));
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  KrRemoveAtExit(path);
  return path;
}
