// A comma-separated file shown as a workbook of one sheet.
#include <string>

#include "common/context/KrFile.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/xlsCsvReader.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// The sheet name of a file: its name after the last '/', without what
// follows its last '.', at most 31 units; empty when nothing is left.
KrString SheetNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  const KrString text = xlsFrame::hostText(name.data(), static_cast<int32_t>(name.size()));
  if (text.length() <= 31) return text;
  int32_t n = 31;
  if (text.at(n - 1).unicode() >= 0xD800 && text.at(n - 1).unicode() <= 0xDBFF) --n;
  return KrString(text.unicode(), static_cast<uint32_t>(n));
}

// A field's text: ASCII as it is (the common case, spared the decoder's
// buffers), anything else as host text is decoded.
KrString CsvFieldText(const char* bytes, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    if (static_cast<uint8_t>(bytes[i]) >= 0x80) return xlsFrame::hostText(bytes, length);
  }
  return KrString(bytes, length);
}

}  // namespace

int32_t xlsFrame::readCsvFile(const char* path, int32_t* status) {
  int32_t local = 1;
  if (status == nullptr) status = &local;
  if (path == nullptr) {
    *status = -1;
    return 0;
  }
  if (newDocument(0, 1, 1) != 1) {
    *status = -1;
    return 0;
  }
  xlsBook* book = getBook();
  xlsSheet* sheet = book != nullptr ? book->getSheet(0) : nullptr;
  if (sheet != nullptr) {
    // The new workbook's one sheet counts as read: there is nothing more to
    // read from the file later.
    rebuildTabList(1);
    if (KrFile* file = KrFileOpen(path, "rb", 0, 0, 0)) {
      // The file closes even when a cancelled job unwinds through the time
      // check.
      struct Closer {
        KrFile* file;
        ~Closer() { KrFileClose(file); }
      } closer{file};
      xlsCsvReader reader(file, &CsvFieldText);
      // The engine's time check once every 100 lines.
      for (int32_t row = 0; reader.readCsvLine(sheet, row) == 1; ++row) {
        if (row % 100 == 99) KrContainerTimeCheck();
      }
      if (reader.beyondGrid() && m_pBook != nullptr)
        m_pBook->addWarning(xlsxBook::kWarningBeyondGrid);
      const KrString name = SheetNameOf(path);
      if (!name.isEmpty()) sheet->setName(name);
      noteSheetRead(0);
    }
  }
  m_path = path;
  *status = 1;
  return 1;
}
