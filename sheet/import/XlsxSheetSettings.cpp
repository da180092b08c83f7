// The worksheet settings that describe the sheet rather than its cells:
// the selection of the active pane, the tab colour, sheet protection and
// the odd-page header and footer texts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/import/XlsxSheetHandler.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

namespace {

// A reference list ("A1 C3:D4", commas also separate): the ranges whose
// cells lie on the grid, 0-based; a range past the grid is left out.
void ParseReferenceList(const char* text, std::vector<xlsRange>* out) {
  if (text == nullptr) return;
  const char* p = text;
  while (*p != '\0' && out->size() < 65536) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != ',' && *p != '\t') ++p;
    if (p == start || p - start > 64) continue;
    const std::string token(start, static_cast<size_t>(p - start));
    const size_t colon = token.find(':');
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!XlsxParseCellRef(token.substr(0, colon).c_str(), &r1, &c1)) continue;
    r2 = r1, c2 = c1;
    if (colon != std::string::npos && !XlsxParseCellRef(token.substr(colon + 1).c_str(), &r2, &c2)) continue;
    if (r1 < 0 || c1 < 0 || r1 > xlsLastRow() || c1 > xlsLastColumn()) continue;
    r2 = std::min(r2, xlsLastRow());
    c2 = std::min(c2, xlsLastColumn());
    out->emplace_back(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2));
  }
}

// Low 8 bits of a decimal value, non-zero; "true" too, as the standard's
// booleans are written by some producers.
bool LowByteSet(const char* v) { return std::strcmp(v, "true") == 0 || (std::strtol(v, nullptr, 10) & 0xFF) != 0; }

}  // namespace

void XlsxSheetHandler::readSelection(const char* const* a) {
  const char* pane = XlsxFindAttr(a, "pane");
  if ((pane != nullptr ? std::string(pane) : std::string()) != activePane_) return;
  xlsSelection* sel = sheet_->getWindow()->getSelection();
  const char* sqref = XlsxFindAttr(a, "sqref");
  std::vector<xlsRange> ranges;
  if (sqref != nullptr) {
    sel->clear();
    ParseReferenceList(sqref, &ranges);
    for (const xlsRange& r : ranges) sel->addRange(r.row1, r.col1, r.row2, r.col2);
  }
  int32_t row = 0, col = 0;
  const char* activeCell = XlsxFindAttr(a, "activeCell");
  const bool active = activeCell != nullptr && XlsxParseCellRef(activeCell, &row, &col) && row >= 0 &&
                      row <= xlsLastRow() && col >= 0 && col <= xlsLastColumn();
  if (!active) row = col = 0;
  if (ranges.empty()) {
    sel->addRange(row, col, row, col);
  } else if (active) {
    const int32_t id = std::max(0, std::min(XlsxReadInt(XlsxFindAttr(a, "activeCellId")), sel->getRangeCount() - 1));
    const xlsRange* r = sel->getRangeAt(id);
    if (r != nullptr && row >= r->row1 && row <= r->row2 && col >= r->col1 && col <= r->col2) {
      sel->setActiveCell(row, col, id);
    }
  }
}

void XlsxSheetHandler::readTabColour(const char* const* a) {
  sheet_->tabColour = XlsxReadColorAttr(book_->getPalette(), a);
}

// Attributes in order until the first one not listed; the bytes are only
// ever set. The password is the standard's 16-bit verifier, not a password.
void XlsxSheetHandler::readProtection(const char* const* a) {
  for (const char* const* p = a; p != nullptr && p[0] != nullptr; p += 2) {
    const char* name = XlsxLocalName(p[0]);
    const char* v = p[1] != nullptr ? p[1] : "";
    if (std::strcmp(name, "password") == 0) {
      sheet_->passwordHash = static_cast<int32_t>(std::strtoul(v, nullptr, 16) & 0xFFFFFFFFu);
    } else if (std::strcmp(name, "sheet") == 0) {
      if (std::strcmp(v, "true") == 0 || std::strtol(v, nullptr, 10) != 0) sheet_->setProtected(0, true);
    } else if (std::strcmp(name, "objects") == 0) {
      if (LowByteSet(v)) sheet_->setProtected(1, true);
    } else if (std::strcmp(name, "scenarios") == 0) {
      if (LowByteSet(v)) sheet_->setProtected(2, true);
    } else if (std::strcmp(name, "selectLockedCells") == 0) {
      if (LowByteSet(v)) sheet_->selectLockedCells = 1;
    } else {
      break;
    }
  }
}

void XlsxSheetHandler::readHeaderFooterText(bool header, const char* text, int32_t length) {
  const KrString value = text != nullptr && length > 0 ? Utf8ToKrString(text, std::min(length, 32767)) : KrString();
  xlsPageSetup* setup = sheet_->getPageSetup();
  (header ? setup->m_sHeader : setup->m_sFooter) = value;
}
