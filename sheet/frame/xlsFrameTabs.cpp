// The workbook's sheets and tabs for the host: counts, the sheet read on
// demand, the current sheet, the nearest sheet still to read, names and the
// host's sheet record.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "common/text/KrUtf8.h"
#include "platform/BSettings.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjIterator.h"

namespace {

// Gives the host its view of the workbook's sheets: how many there are, which are read or hidden,
// what they are called, and which one is current. Three numberings meet here: a sheet index counts
// all sheets of the book from 0, a tab position counts the visible list from 0, and a page counts
// from 1 and is mapped to an index by getSheetOfPage. loadSheet reads a sheet on demand and
// records it in the read marks, which rebuildTabList sizes again when the visible list changes.
// Mixing up the numberings picks the wrong sheet as soon as one is hidden.
constexpr int32_t kNameBytes = 93;
constexpr int32_t kNameUnits = 31;

// At most 31 UTF-16 units of `name` as UTF-8 into a zeroed 93-byte field;
// a character that would not fit with the terminator is left out.
void CopyName(const KrString& name, char* out) {
  std::memset(out, 0, kNameBytes);
  const auto* units = reinterpret_cast<const uint16_t*>(name.unicode());
  // Units are counted before encoding, so a surrogate pair uses two of the 31.
  const int32_t n = std::min<int32_t>(name.length(), kNameUnits);
  int32_t at = 0;
  for (int32_t i = 0; i < n; ++i) {
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 &&
                      units[i + 1] <= 0xDFFF;
    uint8_t bytes[8];
    const int32_t len = KrUtf8Encode(units + i, pair ? 2 : 1, bytes, sizeof bytes, true);
    // The last byte must stay zero. With 31 characters of three bytes each, 30 take 90 bytes and
    // the next would make 90 + 3 = 93, so it is dropped whole rather than cut.
    if (len <= 0 || at + len >= kNameBytes) break;
    std::memcpy(out + at, bytes, static_cast<size_t>(len));
    at += len;
    // The pair's second unit has been encoded already and must not be encoded again on its own.
    if (pair) ++i;
  }
}

}  // namespace

int32_t xlsFrame::getSheetCount() const {
  const xlsBook* book = getBook();
  return book != nullptr ? book->getCount() : 0;
}

int32_t xlsFrame::loadSheet(int32_t index, int32_t* error) {
  xlsBook* book = getBook();
  if (book == nullptr || index < 0) return 0;
  xlsSheet* sheet = index < book->getCount() ? book->getSheet(index) : nullptr;
  if (sheet == nullptr) return 0;
  // Only an unread sheet goes through the reader; for one already read, the call just brings the
  // view to it.
  if (sheet->loaded == 0) {
    readSheetOf(index);
    // The sheet's page is looked up because m_read is ordered by page, not by sheet index. The
    // mark is set before the result is checked, so it shows that a read was tried, even if it
    // failed.
    for (int32_t page = 1; page <= getVisibleSheetCount(); ++page)
      if (getSheetOfPage(page) == index) m_read[static_cast<size_t>(page - 1)] = 1;
    if (sheet->hidden != 0 && static_cast<size_t>(index) < m_hiddenRead.size())
      m_hiddenRead[static_cast<size_t>(index)] = 1;
    if (sheet->loaded != 0) {
      noteSheetRead(index);
    }
  }
  if (sheet->loaded != 0) {
    // A hidden sheet is read without being shown. A visible one becomes the view's active sheet,
    // so loading it also changes what the user sees.
    if (sheet->hidden == 0 && m_pDocWindow != nullptr) {
      xlsSheetView* view = m_pDocWindow->getSheetView();
      if (view->getSheet() != sheet) view->setActiveSheetIndex(index);
      view->resetMergeLayout();
    }
    return 1;
  }
  // On failure the caller gets the engine's status if it is -1 or -262, and 32 for any other
  // status or when there is no context.
  if (error != nullptr) {
    const KrEngineContext* ctx = KrGetContext();
    const int32_t last = ctx != nullptr ? ctx->m_status.nStatus : 0;
    *error = last == -1 ? -1 : last == -262 ? -262 : 32;
  }
  return 0;
}

int32_t xlsFrame::getCurrentSheetIndex() const {
  if (m_pDocWindow == nullptr) return -1;
  const xlsSheetView* view = m_pDocWindow->getSheetView();
  // -1 stands for no sheet as well as no window, so callers must not use the result as an index
  // unchecked.
  return view->getSheet() != nullptr ? view->getSheetIndex() : -1;
}

int32_t xlsFrame::setCurrentSheet(int32_t index) {
  if (m_pDocWindow == nullptr) return 1;
  xlsSheetView* view = m_pDocWindow->getSheetView();
  if (getCurrentSheetIndex() != index) view->setActiveSheetIndex(index);
  const xlsSheet* sheet = view->getSheet();
  // Refreshed even when the sheet was already current, since its protection may have changed in
  // the meantime.
  m_bSheetProtected = sheet != nullptr && sheet->isProtected() ? 1 : 0;
  return 1;
}

int32_t xlsFrame::countVisibleLoadedSheets() const {
  const xlsBook* book = getBook();
  int32_t n = 0;
  for (int32_t i = 0; book != nullptr && i < book->getCount(); ++i) {
    const xlsSheet* s = book->getSheet(i);
    // Hidden sheets are left out here and counted by countHiddenLoadedSheets, so the two sums
    // together give all loaded sheets.
    n += s != nullptr && s->hidden == 0 && s->loaded != 0 ? 1 : 0;
  }
  return n;
}

int32_t xlsFrame::countHiddenLoadedSheets() const {
  const xlsBook* book = getBook();
  int32_t n = 0;
  for (int32_t i = 0; book != nullptr && i < book->getCount(); ++i) {
    const xlsSheet* s = book->getSheet(i);
    n += s != nullptr && s->hidden != 0 && s->loaded != 0 ? 1 : 0;
  }
  return n;
}

int32_t xlsFrame::countHiddenSheets() const {
  const xlsBook* book = getBook();
  int32_t n = 0;
  for (int32_t i = 0; book != nullptr && i < book->getCount(); ++i) {
    const xlsSheet* s = book->getSheet(i);
    n += s != nullptr && s->hidden != 0 ? 1 : 0;
  }
  return n;
}

int32_t xlsFrame::getTabCount() const {
  const xlsBook* book = getBook();
  return book != nullptr ? book->getVisibleCount() : 0;
}

int32_t xlsFrame::getSheetIndexAtTab(int32_t position) const {
  if (position < 0 || position >= getTabCount()) return -1;
  // The book needs no null test: without one getTabCount is 0 and every position has been refused
  // above.
  return getBook()->getVisibleAt(position);
}

int32_t xlsFrame::getCurrentTabPosition() const {
  const int32_t current = getCurrentSheetIndex();
  for (int32_t p = 0; p < getTabCount(); ++p)
    if (getSheetIndexAtTab(p) == current) return p;
  // Reached when the current sheet is not in the visible list.
  return -1;
}

int32_t xlsFrame::findNearestUnloadedTab() const {
  const xlsBook* book = getBook();
  const int32_t tabs = getTabCount();
  if (book == nullptr || tabs == 0) return -1;
  const int32_t cur = getCurrentSheetIndex();
  const int32_t last = getSheetIndexAtTab(tabs - 1);
  // Accepts any number, so the search below may step past either end of the book.
  auto wanted = [&](int32_t i) {
    const xlsSheet* s = i >= 0 && i < book->getCount() ? book->getSheet(i) : nullptr;
    return s != nullptr && s->hidden == 0 && s->loaded == 0;
  };
  int32_t found = -1;
  // Searches outwards one step at a time until both sides are used up. With the current sheet at 2
  // and the last tab's sheet at 5, the order is 3, 1, 4, 0, 5. The later sheet is tried first, so
  // it wins a tie.
  for (int32_t k = 1; found < 0 && !(cur + k > last && cur - k < 0); ++k) {
    if (wanted(cur + k)) found = cur + k;
    else if (wanted(cur - k)) found = cur - k;
  }
  if (found < 0) return -1;
  // The search worked in sheet indexes; the host needs the tab position, which is smaller when
  // hidden sheets come before it.
  for (int32_t p = 0; p < tabs; ++p) {
    if (getSheetIndexAtTab(p) != found) continue;
    return p > last ? -1 : p;
  }
  return -1;
}

int32_t xlsFrame::renameSheetAtTab(const KrString& name, int32_t position) {
  if (name.length() == 0 || position < 0 || position >= getTabCount()) return 0;
  const int32_t index = getSheetIndexAtTab(position);
  xlsSheet* sheet = getBook()->getSheet(index);
  if (sheet == nullptr) return 0;
  if (index == getCurrentSheetIndex()) {
    // Giving the current sheet its own name counts as success and does not mark the workbook as
    // modified.
    if (KrString::compare(sheet->getName(), name) == 0) return 1;
    // As the active sheet is renamed: another sheet's name is refused (-1).
    const int32_t result = sheet->renameSheet(name);
    if (result == 1) setModified(true);
    return result;
  }
  return sheet->setName(name, true, true);
}

void xlsFrame::rebuildTabList(int32_t allLoaded) {
  xlsBook* book = getBook();
  if (book == nullptr) return;
  if (allLoaded != 0) {
    for (int32_t i = 0; i < book->getCount(); ++i)
      if (xlsSheet* s = book->getSheet(i)) s->getWindow()->setZoom(10000);
  }
  // The rebuild stands first in the condition so that it runs in both cases; the other way round,
  // allLoaded would skip it and the marks would follow an old list.
  if (book->rebuildVisibleList(allLoaded != 0) || allLoaded != 0) {
    // The pages follow the tabs; a sheet now counted as read stays read.
    std::vector<uint8_t> read(static_cast<size_t>(getVisibleSheetCount()), 0);
    for (int32_t p = 1; p <= getVisibleSheetCount(); ++p) {
      const xlsSheet* s = book->getSheet(getSheetOfPage(p));
      // Marks are taken afresh from the sheets themselves, since a page may now stand for another
      // sheet. With allLoaded set, every page counts as read.
      read[static_cast<size_t>(p - 1)] = allLoaded != 0 || (s != nullptr && s->loaded != 0) ? 1 : 0;
    }
    m_read.swap(read);
  }
}

int32_t xlsFrame::getSheetNameList(char** slots, int32_t slotCount) const {
  const xlsBook* book = getBook();
  if (book == nullptr || slots == nullptr) return 0;
  int32_t slot = 0;
  for (int32_t i = 0; i < book->getCount() && slot < slotCount; ++i) {
    const xlsSheet* s = book->getSheet(i);
    // Hidden sheets use up no slot, so the names come out packed in book order. Each slot must
    // hold 93 bytes, because CopyName clears the whole field.
    if (s == nullptr || s->hidden != 0) continue;
    // A null slot: this sheet is passed over and the slot waits for the next.
    if (slots[slot] == nullptr) continue;
    CopyName(s->getName(), slots[slot]);
    ++slot;
  }
  return 1;
}

int32_t xlsFrame::getSheetInfo(int32_t position, SheetInfo* record) {
  if (record == nullptr || position < 0 || position >= getTabCount()) return 0;
  const int32_t index = getSheetIndexAtTab(position);
  const xlsBook* book = getBook();
  xlsSheet* sheet = book != nullptr && index >= 0 && index < book->getCount() ? book->getSheet(index) : nullptr;
  // Success is returned with the record untouched, so the caller should fill it with defaults
  // beforehand.
  if (sheet == nullptr) return 1;
  CopyName(sheet->getName(), record->name);
  record->isProtected = sheet->isProtected() ? 1 : 0;
  // Frozen panes as the view's settings have them, whichever sheet is asked about.
  const xlsSheetWindow* settings = m_pDocWindow != nullptr ? m_pDocWindow->getSheetView()->getSettings() : nullptr;
  record->hasFrozenPanes =
      settings != nullptr && (settings->getFrozenRows() != 0 || settings->getFrozenCols() != 0) ? 1 : 0;
  const xlsPageSetup* setup = sheet->getPageSetup();
  record->hasPageBreaks = !setup->m_aRowBreaks.empty() || !setup->m_aColBreaks.empty() ? 1 : 0;
  const xlsSheetWindow* own = sheet->peekWindow();
  // Set but not cleared here: for a left-to-right sheet the field keeps the value the caller gave
  // it.
  if (own != nullptr && own->isRightToLeft()) record->rightToLeft = 1;
  return 1;
}

int32_t xlsFrame::writeObjectImages(int32_t index, std::vector<std::string>* out) {
  xlsBook* book = getBook();
  if (book == nullptr || index < 0 || index >= book->getCount()) return 0;
  // An unread sheet has to be loaded before its objects can be listed. If it is visible, loadSheet
  // also makes it the active one.
  if (book->getSheet(index) != nullptr && book->getSheet(index)->loaded == 0) loadSheet(index, nullptr);
  xlsSheet* sheet = book->getSheet(index);
  if (sheet == nullptr || sheet->peekObjects() == nullptr) return 0;
  // The images go to the engine's temporary folder.
  const char* folder = BGetTempPath();
  if (folder == nullptr || folder[0] == '\0') return 0;
  // The objects are drawn from their anchors alone: a painter bound to the
  // sheet at 100 % places them without a paint of its own.
  const int32_t res = KrGetEngineSetting() > 0 ? KrGetEngineSetting() : 96;
  xlsPainter view;
  // The painter must have its book and sheet, and then its resolution, before the first object is
  // placed.
  view.attach(book, sheet);
  view.setDevice(res, res, 10000);
  int32_t written = 0;
  xlsSheetObjIterator walk(sheet->getObjects());
  for (int32_t more = walk.first(); more != 0; more = walk.next()) {
    char path[1024];
    // An object that yields no image is passed over and does not stop the rest, so the result
    // counts the images written, not the objects.
    if (saveObjectImage(&view, walk.current(), folder, path, sizeof path) != 1) continue;
    ++written;
    if (out != nullptr) out->emplace_back(path);
  }
  return written;
}
