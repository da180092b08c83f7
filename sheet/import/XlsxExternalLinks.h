// The external workbooks of an XLSX workbook: each externalReference of the
// workbook part names an external-link part holding the other workbook's
// file name, its sheet names and the cell values last seen there. They
// become the formula engine's links, whose cached values answer references
// to a workbook that is not open; formula texts name the book ("[1]" as
// written becomes "[Book2.xlsx]").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OoxmlPackage;
class xlsBook;

struct XlsxExternalBook {
  // Sheets and cells kept of one link at most; the rest is left out.
  static constexpr size_t kMaxSheets = 65535;
  static constexpr size_t kMaxCells = size_t{1} << 22;
  std::string relationshipId;
  std::string fileName;  // the external workbook's file name ("" unknown)
  std::vector<std::string> sheets;
  int64_t cachedCells = 0;  // values handed to the link
  // Reads the part and hands the sheets and values to the book's formula
  // links; false when the part is missing.
  bool read(OoxmlPackage& package, xlsBook* book);
};

// The formula text with each external book number ("[1]") replaced by that
// book's file name, quoted where the name needs it; texts inside string
// constants and numbers naming no book stay as written.
std::string XlsxNameExternalBooks(const std::string& formula, const std::vector<XlsxExternalBook>& books);
