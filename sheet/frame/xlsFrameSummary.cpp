// The workbook's summary for the host: title, author and last author as
// the file's summary information or package properties give them, and as
// the host sets them.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/services/KrSummaryInfo.h"
#include "common/text/KrUtf8.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {

// A text into a host buffer of 1,024 bytes as UTF-8, cut on a character
// boundary.
void CopySummaryText(const KrString& text, char* out) {
  if (out == nullptr) return;
  std::string utf8;
  KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(text.unicode()),
                      static_cast<size_t>(text.length()));
  size_t n = std::min<size_t>(utf8.size(), 1023);
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, utf8.data(), n);
  out[n] = '\0';
}

}  // namespace

int32_t xlsFrame::getSummaryData(char* title, char* author, char* lastAuthor) {
  xlsBook* book = getBook();
  if (book == nullptr) return 0;
  xlsSheet* sheet = book->getSheet(m_nSummarySheet >= 0 ? m_nSummarySheet : 0);
  static const KrString kNone;
  const KrDocProperties* properties = sheet != nullptr ? sheet->summaryProperties() : nullptr;
  CopySummaryText(properties != nullptr ? properties->summary.title : kNone, title);
  CopySummaryText(properties != nullptr ? properties->summary.author : kNone, author);
  CopySummaryText(properties != nullptr ? properties->summary.lastAuthor : kNone, lastAuthor);
  return 1;
}

int32_t xlsFrame::setSummaryData(int32_t mask, const char* title, const char* author, const char* lastAuthor) {
  xlsBook* book = getBook();
  // Kept where the summary is read from.
  xlsSheet* sheet = book != nullptr ? book->getSheet(m_nSummarySheet >= 0 ? m_nSummarySheet : 0) : nullptr;
  KrDocProperties* properties = sheet != nullptr ? sheet->summaryProperties() : nullptr;
  if (properties == nullptr) return 0;
  const struct {
    int32_t bit;
    const char* text;
    KrString* field;
  } fields[] = {{1, title, &properties->summary.title},
                {2, author, &properties->summary.author},
                {4, lastAuthor, &properties->summary.lastAuthor}};
  for (const auto& f : fields) {
    if ((mask & f.bit) == 0 || f.text == nullptr || f.text[0] == 0) continue;
    *f.field = hostText(f.text, -1);
  }
  return 1;
}
