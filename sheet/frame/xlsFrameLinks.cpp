// The host's hyperlink and comment commands on the active cell (a link on
// the selected drawing object when objects are selected). Link
// addresses are kept as the host or the file gives them and handed back
// as they stand: the engine never opens them.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "common/text/KrUtf8.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/XlsxDrawingReader.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/book/xlsFormatBuilder.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

constexpr int32_t kKindPlace = 32, kKindPhone = 31, kKindFile = 7;
constexpr int32_t kMaxCommentBytes = 1536;
// A format change to apply (applyFormatState).
constexpr int32_t kApply = INT32_MAX;

// A NUL-terminated text of at most `size` bytes at `at` (bytes past the
// request's end read as none).
std::string Field(const uint8_t* request, size_t requestSize, size_t at, size_t size) {
  if (request == nullptr || at >= requestSize) return std::string();
  const size_t limit = std::min(size, requestSize - at);
  const char* p = reinterpret_cast<const char*>(request + at);
  return std::string(p, strnlen(p, limit));
}

std::string Utf8(const KrString& s) {
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.unicode()), static_cast<size_t>(s.length()));
  return out;
}

// UTF-8 cut to size - 1 bytes on a character and terminated.
void CopyOut(const std::string& text, char* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return;
  size_t n = text.size();
  if (n > static_cast<size_t>(size) - 1) {
    n = static_cast<size_t>(size) - 1;
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

// A text cut to `bytes` on a character.
std::string CutUtf8(std::string text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t n = bytes;
  while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  return text;
}

// Whether the address names cells of this workbook: "[#][Sheet!]A1[:B2]"
// with a sheet the workbook has (or none).
bool IsPlaceInBook(const xlsBook* book, std::string text) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  const size_t bang = text.rfind('!');
  std::string refs = text;
  if (bang != std::string::npos) {
    std::string name = text.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
    bool found = false;
    for (int32_t i = 0; book != nullptr && i < book->getCount() && !found; ++i)
      found = book->getSheet(i) != nullptr && Utf8(book->getSheet(i)->getName()) == name;
    if (!found) return false;
    refs = text.substr(bang + 1);
  }
  auto cell = [](const std::string& s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    const size_t letters = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])) != 0) ++i;
    if (i == letters || i - letters > 3) return false;
    if (i < s.size() && s[i] == '$') ++i;
    const size_t digits = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0) ++i;
    return i > digits && i == s.size();
  };
  const size_t colon = refs.find(':');
  if (colon == std::string::npos) return cell(refs);
  return cell(refs.substr(0, colon)) && cell(refs.substr(colon + 1));
}

// The kind, address and place of a link to `target` (a place in the
// workbook, else by the address's scheme).
int32_t KindOf(const xlsBook* book, const std::string& target, std::string* address, std::string* place) {
  address->clear();
  place->clear();
  if (IsPlaceInBook(book, target)) {
    *place = target[0] == '#' ? target.substr(1) : target;
    return kKindPlace;
  }
  const int32_t kind = XlsxHyperlinkKind(target, address, place);
  if (kind == kKindPlace) address->clear();
  return kind;
}

// The address a link hands back: its place, or its address (a local
// file's with its scheme again).
std::string TargetOf(int32_t kind, const KrString& address, const KrString& place) {
  std::string target = Utf8(kind == kKindPlace ? place : address);
  if (kind == kKindFile) target = "file:///" + target;
  return target;
}

}  // namespace

// The link of the first selected drawing object: set to the target, or
// taken off without one; one undo step.
int32_t xlsFrame::linkSelectedObject(xlsSheetObj* object, const std::string& target) {
  if (isGroupProtected()) return kProtected;
  cancelObjectGesture();
  // The objects are copied with the sheet, so undo gives the link back.
  recordEdit(0x80000 | xlsSSUndoableEdit::kWithObjects, 1107);
  if (target.empty()) {
    object->setHyperlink(nullptr);
  } else {
    xlsCreateLinkRecord(object);
    xlsObjHyperlink* link = object->hyperlink();
    if (link == nullptr) return 0;
    std::string address, place;
    link->kind = KindOf(getBook(), target, &address, &place);
    link->address = Utf8ToKrString(address.c_str());
    link->location = Utf8ToKrString(place.c_str());
  }
  afterChange();
  return 1;
}

int32_t xlsFrame::insertHyperlink(const uint8_t* request, size_t size) {
  if (isGroupProtected()) return kProtected;
  xlsSheet* sheet = getActiveSheet();
  const xlsSelection* selection = getSelection();
  if (request == nullptr || sheet == nullptr || selection == nullptr || m_pDocWindow == nullptr) return 0;
  std::string text = Field(request, size, 2, kHostLinkTextSize);
  const std::string target = Field(request, size, 2 + kHostLinkTextSize, kHostLinkTextSize);
  if (xlsSheetObj* object = getSelectedObject()) return linkSelectedObject(object, target);
  const xlsCellPosition active = selection->getActiveCell();
  xlsRange cell(active.row, active.col, active.row, active.col);
  if (const xlsRange* m = sheet->getMergedRange(active.row, active.col)) cell = *m;
  if (isCellEditing()) leaveEditing(true);
  recordEdit(0x200000, 1038);
  xlsHyperlinkList* links = sheet->getHyperlinks();
  links->clearIn(cell);
  const bool linked = !target.empty();
  if (linked) {
    xlsHyperlink link;
    link.range = cell;
    std::string address, place;
    link.kind = KindOf(getBook(), target, &address, &place);
    link.address = Utf8ToKrString(address.c_str());
    link.location = Utf8ToKrString(place.c_str());
    if (text.empty()) text = target;
    link.display = Utf8ToKrString(text.c_str());
    links->add(link);
  }
  if (!text.empty()) m_pDocWindow->setCellText(getCurrentSheetIndex(), cell.row1, cell.col1, hostText(text.c_str(), -1));
  // The hyperlink look (blue, underlined), or the plain one without a link.
  applyFormatState(1038, false, [&](xlsFormatBuilder& state) {
    xlsPalette* palette = getBook() != nullptr ? getBook()->getPalette() : nullptr;
    if (palette == nullptr) return 0;
    state.setFontColourReference(linked ? palette->indexOf(0x0000FF, true) : palette->indexOf(0, true));
    state.setUnderline(0, linked ? 1 : 0);
    state.setUnderline(1, 0);
    return kApply;
  });
  afterChange();
  return 1;
}

int32_t xlsFrame::getHyperLinkInfo(int32_t* kind, char* text, char* address) {
  if (kind != nullptr) *kind = 0;
  if (text != nullptr) text[0] = 0;
  if (address != nullptr) address[0] = 0;
  xlsSheet* sheet = getActiveSheet();
  const xlsSelection* selection = getSelection();
  if (sheet == nullptr || selection == nullptr || m_pDocWindow == nullptr) return 0;
  xlsCellPosition active = selection->getActiveCell();
  if (const xlsRange* m = sheet->getMergedRange(active.row, active.col)) active.row = m->row1, active.col = m->col1;
  const KrString shown = m_pDocWindow->getCellText(sheet, active.row, active.col);
  CopyOut(Utf8(shown), text, kHostLinkTextSize);
  const xlsHyperlinkList* links = sheet->peekHyperlinks();
  const xlsHyperlink* link = links != nullptr ? links->find(active.row, active.col) : nullptr;
  if (link != nullptr) {
    // A local file's address is kept without its scheme.
    if (kind != nullptr) *kind = link->kind;
    CopyOut(TargetOf(link->kind, link->address, link->location), address, kHostLinkTextSize);
    return 1;
  }
  // Else the link of the selected drawing object.
  const xlsSheetObj* object = getSelectedObject();
  const xlsObjHyperlink* objectLink = object != nullptr ? object->hyperlink() : nullptr;
  if (objectLink != nullptr && (!objectLink->address.isEmpty() || !objectLink->location.isEmpty())) {
    if (kind != nullptr) *kind = objectLink->kind;
    CopyOut(TargetOf(objectLink->kind, objectLink->address, objectLink->location), address, kHostLinkTextSize);
    return 1;
  }
  std::string number = Utf8(shown);
  if (number.compare(0, 4, "tel:") == 0) number.erase(0, 4);
  if (number.empty() || !xlsSheet::isPhoneNumber(Utf8ToKrString(number.c_str()), false)) return 0;
  number.erase(std::remove_if(number.begin(), number.end(), [](char c) { return c == '-' || c == '(' || c == ')'; }),
               number.end());
  if (kind != nullptr) *kind = kKindPhone;
  CopyOut("tel:" + number, address, kHostLinkTextSize);
  return 1;
}

int32_t xlsFrame::setComment(const uint8_t* request, size_t size) {
  if (isGroupProtected()) return kProtected;
  xlsSheet* sheet = getActiveSheet();
  const xlsSelection* selection = getSelection();
  if (request == nullptr || sheet == nullptr || selection == nullptr) return 0;
  const std::string text = CutUtf8(Field(request, size, 4, kMaxCommentBytes + 1), kMaxCommentBytes);
  const xlsCellPosition active = selection->getActiveCell();
  recordEdit(0x200000, 1039);
  xlsCommentList* comments = sheet->getComments();
  xlsComment comment(active.row, active.col);
  if (const xlsComment* old = comments->find(active.row, active.col)) {
    comment = *old;
  } else {
    comment.author = comments->defaultAuthor();
  }
  comment.text = hostText(text.c_str(), -1);
  comment.runs.clear();
  if (!comments->set(comment)) return 0;
  afterChange();
  return 1;
}

int32_t xlsFrame::deleteComment() {
  if (isGroupProtected()) return kProtected;
  xlsSheet* sheet = getActiveSheet();
  const xlsSelection* selection = getSelection();
  if (sheet == nullptr || sheet->peekComments() == nullptr || selection == nullptr) return 0;
  xlsCommentList* comments = sheet->getComments();
  const xlsCellPosition active = selection->getActiveCell();
  if (comments->find(active.row, active.col) == nullptr) return 0;
  recordEdit(0x200000, 1040);
  comments->remove(active.row, active.col);
  afterChange();
  return 1;
}

int32_t xlsFrame::getCurCommentPos(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  int32_t* out[4] = {left, top, right, bottom};
  for (int32_t* p : out)
    if (p != nullptr) *p = 0;
  xlsSheet* sheet = getActiveSheet();
  const xlsSelection* selection = getSelection();
  const xlsCommentList* comments = sheet != nullptr ? sheet->peekComments() : nullptr;
  const xlsSheetObjList* objects = sheet != nullptr ? sheet->peekObjects() : nullptr;
  if (selection == nullptr || comments == nullptr || objects == nullptr) return 0;
  const xlsCellPosition active = selection->getActiveCell();
  const xlsComment* comment = comments->find(active.row, active.col);
  if (comment == nullptr) return 0;
  // Its box: by the id it keeps, else the box that names its cell.
  const xlsSheetObj* box = comment->objectId != 0 ? objects->findById(comment->objectId) : nullptr;
  for (int32_t i = 0; box == nullptr && i < objects->count(); ++i) {
    const xlsSheetObj* o = objects->at(i);
    if (o != nullptr && o->commentFlag != 0 && o->commentRow == comment->row && o->commentCol == comment->col) box = o;
  }
  KrRect r;
  if (box == nullptr || !m_painter.objectRect(box, &r) || r.right <= r.left || r.bottom <= r.top) return 0;
  const int32_t values[4] = {r.left, r.top, r.right, r.bottom};
  for (int i = 0; i < 4; ++i)
    if (out[i] != nullptr) *out[i] = values[i];
  return 1;
}
