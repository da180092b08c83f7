// Helpers of the sheet-model tests: UTF-8 <-> buffers, rendering a value
// through a code, and the tab-separated case tables beside the tests.
#pragma once

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/values/xlsValue.h"

inline std::string SheetUtf8(const xlsTextBuffer& b) {
  std::string out;
  for (int32_t i = 0; i < b.getLength(); ++i) {
    uint32_t c = b.charAt(i);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline KrString SheetKr(const std::string& utf8) {
  std::u16string u = KrUtf8ToUtf16(utf8);
  if (u.empty()) return KrString("");
  return KrString(reinterpret_cast<const KrChar*>(u.data()), static_cast<uint32_t>(u.size()));
}

inline void SheetSetText(xlsTextBuffer* b, const std::string& utf8) { b->assign(SheetKr(utf8)); }

// The display text of a value through a code ("<compile error>" when the
// code does not compile).
inline std::string SheetRender(const std::string& code, const xlsValue& v, bool invariant = true,
                               bool date1904 = false, int32_t shortenWidth = 0) {
  xlsNumFormatContext context;
  context.date1904 = date1904;
  xlsNumFormat format;
  int32_t err = 0;
  if (!format.parse(&context, SheetKr(code), &err, invariant ? 0x300 : 0)) return "<compile error>";
  xlsFormattedText out;
  format.formatValue(&context, &v, &out);
  if (shortenWidth > 0) xlsNumFormatSection::shorten(&context, &out, shortenWidth);
  xlsTextBuffer plain;
  out.toDisplayText(&plain);
  return SheetUtf8(plain);
}

inline std::string SheetRenderNumber(const std::string& code, double d) {
  xlsValue v;
  v.setNumber(d);
  return SheetRender(code, v);
}

inline std::string SheetDataDir() {
#ifdef KR_SHEET_TEST_DATA
  return KR_SHEET_TEST_DATA;
#else
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) + "/data";
#endif
}

// Undoes the backslash escapes of the case tables (\\ \t \n \r).
inline std::string SheetUnescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The rows of a table: tab-separated fields, "#" lines skipped.
inline std::vector<std::vector<std::string>> SheetReadTable(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      size_t tab = line.find('\t', start);
      fields.push_back(SheetUnescape(
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(fields);
  }
  return rows;
}

// The keys of a known-deviations table: the first two tab-separated fields
// of each row ("workbook<TAB>cell"), the header and "#" lines skipped.
// A computed value as the corpus tests' failure lines show it: its kind and text.
inline std::string SheetResultText(const xlsOperand& r) {
  switch (r.type) {
    case xlsOperand::kNumber:
      return "n:" + numberText(r.number);
    case xlsOperand::kText:
      return "s:" + r.text;
    case xlsOperand::kBoolean:
      return r.number != 0 ? "b:1" : "b:0";
    case xlsOperand::kError:
      return std::string("e:") + errorText(static_cast<int32_t>(r.number));
    default:
      return "?";
  }
}

inline std::set<std::string> SheetKnownDeviations(const char* path) {
  std::set<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || line.compare(0, tab, "workbook") == 0) continue;
    out.insert(line.substr(0, line.find('\t', tab + 1)));
  }
  return out;
}
