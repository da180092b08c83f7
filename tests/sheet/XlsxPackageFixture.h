// Small XLSX packages built in memory: a workbook part naming its sheets,
// the worksheets, and optionally the styles and the shared strings.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/storage/ZipFixture.h"

inline const char* const kRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A small package: the workbook names its sheets (`sheets` holds the `sheet`
// elements); each worksheet, the styles and the shared strings are given
// whole (an empty text leaves the part out).
struct XlsxFixture {
  std::string workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>";
  std::vector<std::string> sheets = {"<sheetData/>"};
  std::string styles;
  std::string strings;
  std::string workbookPr;
  // Elements after the sheets (definedNames).
  std::string afterSheets;
  bool withWorkbook = true;
  // Further entries as they are (drawing parts, relationship parts, media).
  std::vector<std::pair<std::string, std::string>> parts;
  // Further relationships of the package itself, and of the workbook part.
  std::string rootRels;
  std::string workbookRels;

  std::string build() const {
    zipfx::ZipFixture f;
    f.entries.push_back(
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"});
    f.entries.push_back(
        {"_rels/.rels", std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") + kRel +
                            "officeDocument\" Target=\"xl/workbook.xml\"/>" + rootRels + "</Relationships>"});
    std::string rels = "<Relationships>";
    for (size_t i = 0; i < sheets.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      rels += std::string("<Relationship Id=\"rId") + n + "\" Type=\"" + kRel +
              "worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
      f.entries.push_back(
          {"xl/worksheets/sheet" + n + ".xml",
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
               sheets[i] + "</worksheet>"});
    }
    if (!styles.empty()) {
      rels += std::string("<Relationship Id=\"rS\" Type=\"") + kRel +
              "styles\" Target=\"styles.xml\"/>";
      f.entries.push_back({"xl/styles.xml", "<styleSheet>" + styles + "</styleSheet>"});
    }
    if (!strings.empty()) {
      rels += std::string("<Relationship Id=\"rT\" Type=\"") + kRel +
              "sharedStrings\" Target=\"sharedStrings.xml\"/>";
      f.entries.push_back({"xl/sharedStrings.xml", strings});
    }
    f.entries.push_back({"xl/_rels/workbook.xml.rels", rels + workbookRels + "</Relationships>"});
    for (const auto& p : parts) f.entries.push_back({p.first, p.second});
    if (withWorkbook) {
      f.entries.push_back(
          {"xl/workbook.xml",
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
               workbookPr + "<sheets>" + workbook + "</sheets>" + afterSheets + "</workbook>"});
    }
    return f.build();
  }
};
