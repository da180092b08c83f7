/*
 * Builds frames with the parts the layout expects and makes deep copies of them. A new text box
 * gets its rectangle before the shape format that is tied to it, and then its content, which
 * ensureStandardContent() completes with a first line and a paragraph mark. Page layouts run
 * through a table of placeholder numbers and append the resulting frames to the document's
 * floating frames. Copying is a recursion between duplicateAt() and copyContent() that goes down
 * through groups. Text attributes are pool indexes: a record is copied, changed and looked up
 * again, so other text that shares it is not affected.
 */
#include "kwp/layout/KwpFrameBuild.h"

#include "common/geometry/KrRect.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/document/KwpTextLayoutDefaults.h"
#include "kwp/layout/HwpObjectRecord.h"
#include "kwp/layout/KwpFrameRings_p.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpPlaceholders.h"
#include "kwp/layout/OleLinkRecord.h"
#include "kwp/layout/OleObjectRecord.h"
#include "graphics/shape/KrShapeFormat.h"

namespace KwpLayout {

namespace {

// The sub-kind byte by which the selection code tells drawn text boxes from
// other text frames.
constexpr uint8_t kDrawnTextBox = 31;
constexpr int32_t kSlideMinSide = 361;
constexpr int32_t kSlideTextBoxPreset = 202;
constexpr uint8_t kAlignLeft = 0;
constexpr uint8_t kAlignRight = 1;
constexpr uint8_t kAlignCentre = 2;

bool isSlideDoc(const KwpDoc* doc) { return doc != nullptr && doc->m_nViewKind == 3; }

// Frame types whose content is a KwpLinkedText. A type listed here is copied line by line and can
// be given a first line, so the list must match what linkedText() answers.
bool holdsLines(uint8_t t) {
  return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20 || t == 23;
}

uint16_t defaultCharIndex(KwpDoc* doc) {
  return doc->m_charProps.findOrAdd(doc->m_charProps.defaultRecord());
}

int32_t paraIndexFor(KwpDoc* doc, const KwpFrame* frame) {
  KwpParaProps para(doc->m_paraProps.defaultRecord());
  if (frame->m_nType == kKwpFrameCell) {
    // Cell text takes the alignment of the engine's document defaults.
    if (const KwpTextLayoutDefaults* defaults = KwpTextLayoutDefaults::current()) {
      // Only the alignment nibble is replaced; the upper bits, such as word wrap, stay. An align
      // of 0x80 with a default of 0x02 becomes 0x82.
      para.align = static_cast<uint8_t>((para.align & 0xF0) | (defaults->defaultPara.align & 0x0F));
    }
  }
  int32_t index = doc->m_paraProps.findOrAdd(para);
  return index < 0 ? 0 : index;
}

// Lines with their own cells; null when memory for the cells runs out.
KwpLinkedText* copyLines(const KwpLinkedText* source, KwpFrame* owner) {
  KwpLinkedText* text = new KwpLinkedText();
  text->setOwnerFrame(owner);
  for (KwpLine* l = source->first(); l != nullptr; l = source->nextInList(l)) {
    KwpLine* copy = new KwpLine(*l);
    int32_t n = l->getCount();
    if (n > 0) {
      KwpItemList* cells = new KwpItemList();
      // A short count fails the whole copy, so a frame with half its text is not handed out. At
      // this point neither cells nor copy belongs to text, which is why they are deleted on their
      // own.
      if (cells->copyRange(l->cells(), 0, n, false) != n) {
        delete cells;
        delete copy;
        delete text;
        return nullptr;
      }
      copy->setCells(cells);
    }
    text->append(copy);
  }
  return text;
}

KwpFrame* duplicateAt(KwpFrame* frame, int32_t depth);

// Gives the copy its own content; false when a content that exists could
// not be copied.
bool copyContent(KwpFrame* frame, KwpFrame* copy, int32_t depth) {
  void* content = frame->content();
  // The clone only borrows the source's content: drop that first.
  copy->releaseContent();
  if (content == nullptr) return true;
  uint8_t t = frame->m_nType;
  if (frame->isGroup()) {
    KwpFrameList* members = new KwpFrameList();
    KwpFrameList* source = frame->memberList();
    for (KwpFrame* f = source != nullptr ? source->first() : nullptr; f != nullptr;
         f = source->next(f)) {
      // A member that cannot be copied is left out; the others stay.
      KwpFrame* child = duplicateAt(f, depth + 1);
      // Each level adds one to the depth, and duplicateAt() answers null past kMaxNesting; a group
      // nested too deep is therefore dropped from the copy rather than failing it.
      if (child != nullptr) members->insertByOrder(child, kKwpOrderAppend);
    }
    copy->setContent(members);
    return true;
  }
  if (holdsLines(t)) {
    KwpLinkedText* source = frame->linkedText();
    if (source == nullptr) return true;
    KwpLinkedText* lines = copyLines(source, copy);
    if (lines == nullptr) return false;
    copy->setContent(lines);
    return true;
  }
  if (t == kKwpFrameEmbedded) {
    // A record kind that is not copied leaves the copy without content.
    KwpObject* record = copyObjectRecord(content);
    if (record != nullptr) copy->setContent(record);
    return true;
  }
  if (t == 4 || (t >= 6 && t <= 10) || t == kKwpFrameTable || t == kKwpFrameInk) {
    void* own = KwpLinkCloneContent(t, content);
    if (own == nullptr) return false;
    copy->setContent(own);
    return true;
  }
  // Contents of other types are not copied.
  return true;
}

KwpFrame* duplicateAt(KwpFrame* frame, int32_t depth) {
  if (frame == nullptr || depth > KwpFrameRings::kMaxNesting) return nullptr;
  KwpFrame* copy = frame->clone(nullptr);
  // The borrowed content was released at the start of copyContent(), so deleting the half-made
  // copy leaves the source's content alone.
  if (!copyContent(frame, copy, depth)) {
    delete copy;
    return nullptr;
  }
  if (KrShapeFormat* format = frame->shapeFormat()) {
    // The format is given the address of the copy's own rectangle, not the source's. Both branches
    // replace whatever clone() left in this field.
    copy->setShapeFormat(KwpLinkCopyShapeFormat(format, &copy->m_rect));
  } else {
    copy->setShapeFormat(nullptr);
  }
  KwpDoc* doc = KwpFrameRings::docOf(frame);
  // Members of a group come through here as well, so each copied member gets an id of its own.
  // Without a document the id stays as clone() set it.
  if (doc != nullptr) copy->setId(doc->issueFrameId(), 0);
  copy->ensureStamp();
  return copy;
}

struct PageLayout {
  int32_t layout;
  int32_t code;
  int32_t placeholders[5];  // 0 ends the list
};

// Layout 4, for example, stores code 28 and creates placeholders 1, 9 and 12. Shorter rows are
// filled with zeros, which end them; the row of layout 5 uses all five slots and has no zero, so
// applyPageLayout() also bounds its index. A number without a row, such as 7, gives no
// placeholders.
constexpr PageLayout kPageLayouts[] = {
    {1, 7, {2, 3}},
    {2, 8, {1, 6}},
    {3, 25, {15, 16}},
    {4, 28, {1, 9, 12}},
    {5, 32, {1, 10, 11, 13, 14}},
    {6, 12, {1}},
    {8, 23, {18, 19, 17}},
    {9, 24, {21, 22, 20}},
    {10, 41, {1, 7}},
    {11, 13, {4, 8}},
    {12, 11, {5}},
};
constexpr int32_t kNoLayoutCode = 10;
constexpr int32_t kPicturePlaceholder = 20;

const PageLayout* findLayout(int32_t layout) {
  for (const PageLayout& l : kPageLayouts) {
    if (l.layout == layout) return &l;
  }
  return nullptr;
}

void placePicturePlaceholder(KwpDoc* doc, KwpPage* page, const KrRect& rect) {
  KwpFrame* f = doc->createFrame(kKwpFramePicture);
  f->m_rect = rect;
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->m_nPlaceholderKind = placeholderKind(kPicturePlaceholder);
  f->ensureStamp();
  doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
}

void placeTextPlaceholder(KwpDoc* doc, KwpPage* page, int32_t number, const KrRect& rect,
                          int32_t fontSize) {
  // The plain flag gives placeholders the rectangle format even in slide documents, where a text
  // box would otherwise take the slide preset.
  KwpFrame* f = createTextFrame(doc, page, rect.left, rect.top, rect.right, rect.bottom, true);
  if (f == nullptr) return;
  if (number == 10 || number == 13 || number == 18 || number == 21) {
    f->m_nAutoSize = 2;
  } else if (number == 1 || number == 2 || number == 4) {
    f->m_nAutoSize = 1;
  }
  if (number == 4 || number == 7 || number == 8) f->m_nVertical = 2;
  f->m_textInsets[0] = 144;
  f->m_textInsets[1] = 72;
  f->m_textInsets[2] = 144;
  f->m_textInsets[3] = 72;
  KwpLine* first = KwpFrame::firstLine(f);
  if (first != nullptr) {
    // Changes are made to a local copy of the record and pooled again below; writing to the pooled
    // one would alter every line that shares its index.
    KwpParaProps para(doc->m_paraProps.getAt(first->m_nParaIndex));
    bool rtl = (doc->m_paraProps.defaultRecord().paraFlags & 0x01) != 0;
    para.lineRule = 1;
    para.lineValue = 120.0;
    para.paraFlags = static_cast<uint8_t>(rtl ? (para.paraFlags | 0x01) : (para.paraFlags & ~0x01));
    // Placeholders 1 to 4 are centred; the others start at the reading edge, which is right when
    // the document's default paragraph runs right to left. Number 9 in such a document gets align
    // nibble 1.
    uint8_t align = number <= 4 ? kAlignCentre : rtl ? kAlignRight : kAlignLeft;
    para.align = static_cast<uint8_t>((para.align & 0xF0) | align);
    int32_t index = doc->m_paraProps.findOrAdd(para);
    if (index >= 0) first->m_nParaIndex = index;
    // The text size of the placeholder goes to its first character only; the
    // document's default record stays as it is for all other text.
    KwpCharProps chars(doc->m_charProps.defaultRecord());
    // Both the East Asian and the Latin size are set, so mixed text keeps one size; 200 serves
    // when the placeholder names none.
    uint16_t size = static_cast<uint16_t>(fontSize != 0 ? fontSize : 200);
    chars.size = size;
    chars.altSize = size;
    if (KwpChar* c = first->getFirst()) c->propIndex = doc->m_charProps.findOrAdd(chars);
  }
  int32_t kind = placeholderKind(number);
  f->m_nPlaceholderKind = kind;
  if (kind == 6) f->m_nFlags5 = static_cast<uint8_t>(f->m_nFlags5 | 0x08);
  f->ensureStamp();
  doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
}

}  // namespace

// The copy is chosen by the record's kind; a record whose class does not
// match its kind is not copied rather than read as the wrong class.
KwpObject* copyObjectRecord(void* content) {
  // content must not be null and must have been stored as a KwpObject pointer, since a void
  // pointer has to go back through the type it came from. copyContent() has already returned for
  // null.
  const OleObject* record = static_cast<const OleObject*>(static_cast<KwpObject*>(content));
  // A reader's record whose data lives in its document copies itself with
  // that source; a bare copy of its fields could no longer be taken out.
  if (OleObject* own = record->copyWithSource()) return own;
  switch (record->kind()) {
    case 1:
    case 3:
    case 5:
      return record->recordClass() == 1
                 ? OleObjectRecord::clone(static_cast<const OleObjectRecord*>(record))
                 : nullptr;
    case 2:
    case 4:
    case 6:
      return record->recordClass() == 2
                 ? OleLinkRecord::clone(static_cast<const OleLinkRecord*>(record))
                 : nullptr;
    case 7:
      return record->recordClass() == 7
                 ? new HwpObjectRecord(*static_cast<const HwpObjectRecord*>(record))
                 : nullptr;
    default:
      return nullptr;  // later kinds are not copied
  }
}

int32_t defaultLineHeight(KwpDoc* doc) {
  if (doc == nullptr) return 1;
  int32_t size = doc->m_charProps.defaultRecord().size;
  return size > 0 ? size : 1;
}

// Fills in what is missing from the outside in: the list, its first line, then the line's cells.
// Text that is already there is kept, so repeated calls change nothing, and pageBreak has no
// effect on a first line that has characters.
int32_t ensureStandardContent(KwpDoc* doc, KwpFrame* frame, bool pageBreak) {
  if (doc == nullptr || frame == nullptr || !holdsLines(frame->m_nType)) return 0;
  if (frame->linkedText() == nullptr) frame->setContent(frame->createContent(frame->m_nType));
  KwpLinkedText* text = frame->linkedText();
  if (text == nullptr) return 0;
  KwpLine* first = text->first();
  if (first == nullptr) {
    first = new KwpLine();
    first->setFlag(kKwpLineParaPos, 3);
    // The line is left unplaced and pending so that layout can take it up; its height until then
    // is the default character size.
    KwpLineState::setPending(first, true);
    first->m_nTop = kKwpLineUnplaced;
    first->m_nExtentA = defaultLineHeight(doc);
    first->m_nExtentB = 0;
    first->m_nParaIndex = paraIndexFor(doc, frame);
    text->append(first);
  }
  if (first->cells() == nullptr || first->getCount() == 0) {
    KwpItemList* cells = new KwpItemList(1);
    KwpChar* c = cells->cellAt(0);
    uint16_t base = defaultCharIndex(doc);
    bool breakRole = pageBreak && frame->m_nType == kKwpFrameBody;
    c->set(10, base, kKwpCharText, breakRole ? 1 : 0);
    first->setCells(cells);
  }
  return 1;
}

KwpFrame* createTextFrame(KwpDoc* doc, KwpPage* page, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, bool plain) {
  if (doc == nullptr) return nullptr;
  KwpFrame* f = doc->createFrame(kKwpFrameTextBox);
  f->m_nSubKind = kDrawnTextBox;
  // New text boxes run horizontally, without wrap and without outer insets.
  f->m_nVertical = 0;
  f->m_nDirection2 = 0;
  KrRect rect(left, top, right, bottom);
  rect.normalize();
  // The smallest side is 361 in slide documents, else one more than the default line height. At a
  // default size of 200, a box from 100 to 150 is widened to end at 301; left and top stay where
  // they are.
  int32_t minSide = isSlideDoc(doc) ? kSlideMinSide : defaultLineHeight(doc) + 1;
  if (rect.right - rect.left < minSide) rect.right = rect.left + minSide;
  if (rect.bottom - rect.top < minSide) rect.bottom = rect.top + minSide;
  f->m_rect = rect;
  if (page != nullptr) {
    f->setPage(page, 0);
    f->m_nCreationPage = page->m_nPageNumber;
    f->m_nOrderKey = page->nextOrderKey();
  }
  // The shape code builds the drawing format: the slide text-box preset in
  // slide documents unless a plain box is asked for, else a rectangle; none
  // while it is missing.
  f->setShapeFormat(
      KwpLinkCreateShapeFormatOfKind(&f->m_rect, isSlideDoc(doc) && !plain ? kSlideTextBoxPreset : 1));
  f->setContent(f->createContent(kKwpFrameTextBox));
  ensureStandardContent(doc, f, false);
  return f;
}

KwpFrame* createPageTextBox(KwpDoc* doc, KwpPage* page, uint32_t lineColour) {
  if (doc == nullptr || page == nullptr || page->secondRing() == nullptr) return nullptr;
  KwpFrame* f = doc->createFrame(kKwpFrameTextBox);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nVertical = 0;
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 & ~0x03);
  f->m_rect = KrRect(0, 0, page->getWidth(), page->getHeight());
  f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
  if (KrShapeFormat* s = f->shapeFormat()) s->m_line.m_crColor = lineColour;
  f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x10);  // the box grows with its text
  f->setContent(f->createContent(kKwpFrameTextBox));
  page->secondRing()->insertByOrder(f, kKwpOrderAppend);
  f->setPage(page, 0);
  ensureStandardContent(doc, f, false);
  return f;
}

KwpFrame* duplicateFrame(KwpFrame* frame) { return duplicateAt(frame, 0); }

int32_t pageLayoutCode(int32_t layout) {
  const PageLayout* l = findLayout(layout);
  return l != nullptr ? l->code : kNoLayoutCode;
}

// Adds frames and does not look for earlier placeholders, so applying a layout twice gives two
// sets. An unknown layout creates nothing, stores code 10 and still answers 1.
int32_t applyPageLayout(KwpDoc* doc, KwpPage* page, int32_t layout) {
  if (doc == nullptr || page == nullptr) return 0;
  const PageLayout* l = findLayout(layout);
  for (int32_t i = 0; l != nullptr && i < 5 && l->placeholders[i] != 0; ++i) {
    int32_t number = l->placeholders[i];
    KrRect rect;
    int32_t fontSize = 0;
    if (placeholderRectForSize(page->getWidth(), page->getHeight(), number, &rect, &fontSize) ==
        0) {
      continue;
    }
    if (number == kPicturePlaceholder) {
      placePicturePlaceholder(doc, page, rect);
    } else {
      placeTextPlaceholder(doc, page, number, rect, fontSize);
    }
  }
  page->m_nSlideLayout = pageLayoutCode(layout);
  return 1;
}

}  // namespace KwpLayout
