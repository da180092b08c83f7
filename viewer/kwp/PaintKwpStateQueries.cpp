// The editor's document-state queries for the word-processor view: the
// grid settings, the protection mask, the view option, the compatibility
// version, the paper layout of the caret's section and the wrap of the
// selected frame.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/text/KrCodePage.h"

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "viewer/kwp/PaintKwpQueries.h"

namespace {

// Twips to millimetres, rounded half away from zero.
int32_t TwipsToMm(int32_t twips) {
  // The product is taken in 64 bits because a large twip count times 254 would not fit in 32. The
  // ratio 254 / 14400 is 25.4 mm over 1440 twips: 1134 twips give 288036, plus 7200 is 295236, and
  // the division yields 20. Negative values are negated first, since integer division cuts towards
  // zero: -1440 gives -25 this way, but adding the half directly would give -24.
  const int64_t scaled = static_cast<int64_t>(twips) * 254;
  const int64_t half = 7200;
  return static_cast<int32_t>(scaled >= 0 ? (scaled + half) / 14400 : -((-scaled + half) / 14400));
}

// Falls back to the first text line of page 1 when there is no caret or its line leads to no
// section line. The result is null when that fails too, so the caller has to test it.
KwpSection* CaretSection(KwpDoc* doc) {
  KwpLine* line = doc->m_caret.mode != kKwpCaretNone ? doc->m_caret.caretLine : nullptr;
  KwpLine* found = line != nullptr ? doc->findSectionLine(line) : nullptr;
  if (found == nullptr) {
    KwpPage* first = doc->getPageAt(1);
    KwpLine* top = first != nullptr ? first->getFirstTextLine() : nullptr;
    found = top != nullptr ? doc->findSectionLine(top) : nullptr;
  }
  return found != nullptr ? found->getSection() : nullptr;
}

}  // namespace

int32_t GetGridInfo_KWP(int32_t* out) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || out == nullptr) return 1;
  static const int32_t kIds[7] = {10, 11, 12, 9, 21, 22, 23};
  // The order of kIds is the order of the answer, so out needs room for seven words. The result is
  // 1 even without a document, and out is then left as the caller filled it.
  for (int i = 0; i < 7; ++i) out[i] = static_cast<int32_t>(doc->m_view.getOption(kIds[i]));
  return 1;
}

int32_t GetProtectStatus_KWP(int32_t variant) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  // The lock the viewer keeps now, or the one the file had when it opened.
  const bool locked = variant != 0 ? doc->m_bReadOnlyCopy != 0 : doc->m_bReadOnly != 0;
  // The bits are independent and add up: a locked document with a password gives 4 + 8 = 12.
  int32_t mask = locked ? 4 : 0;
  if (doc->m_bPasswordProtected != 0) mask |= 8;
  if (doc->m_bWriteReserved != 0) mask |= 2;
  return mask;
}

int32_t IsEditProtected_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  // Narrower than the mask above: a write reservation alone does not count as protected here.
  return doc->m_bReadOnly != 0 || doc->m_bPasswordProtected != 0 ? 1 : 0;
}

int32_t GetViewOption_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return -1;
  // Only the value 4 is passed on and every other setting reads as 0, which keeps -1 free to mean
  // that no document is open.
  return doc->m_view.getOption(15) == 4 ? 4 : 0;
}

int32_t GetCompatibilityVersion_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? doc->m_nCompatLevel : 0;
}

int32_t GetPaperLayout_KWP(int32_t* out) {
  KwpDoc* doc = KwpDoc::current();
  KwpSection* s = doc != nullptr ? CaretSection(doc) : nullptr;
  // Nothing is written before this test, so a result of 0 leaves out untouched. On success eight
  // words are filled, the margins in whole millimetres in the order left, top, right, bottom.
  if (s == nullptr || out == nullptr) return 0;
  out[0] = s->isLandscape() ? 1 : 0;
  out[1] = s->getPaperKind();
  out[2] = s->getMarginPreset();
  out[3] = s->columnCount;
  out[4] = TwipsToMm(s->marginLeft);
  out[5] = TwipsToMm(s->marginTop);
  out[6] = TwipsToMm(s->marginRight);
  out[7] = TwipsToMm(s->marginBottom);
  return 1;
}

int32_t GetTextWrap_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || doc->m_selFrames.getCount() != 1) return -1;
  const KwpFrame* f = doc->m_selFrames.firstItem();
  if (f == nullptr) return -1;
  // An inline frame is answered before the flags are read, so its wrap bits have no effect on the
  // result.
  if (f->isInline()) return 1;
  // Bits 4 and 5 choose the wrap, and bit 0x02 matters only when both are clear. Flags of 0x22
  // give (0x22 >> 4) & 3 = 2 and so the answer 2, while 0x02 alone gives 4. Both bits set give -1,
  // the same answer as for no single selected frame.
  switch ((f->m_nFlags0 >> 4) & 3) {
    case 1:
      return 3;
    case 2:
      return 2;
    case 3:
      return -1;
    default:
      return (f->m_nFlags0 & 0x02) != 0 ? 4 : 0;
  }
}

void SetFindModeChange_KWP(int32_t flag) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return;
  // Only bit 0x10 of the byte changes, and only the lowest bit of flag counts: 1 sets it, 0 and 2
  // clear it.
  doc->m_state[2] = static_cast<uint8_t>((doc->m_state[2] & ~0x10) | ((flag & 1) << 4));
}

int32_t GetFontStyleAttr_KWP(int32_t id, uint8_t* record) {
  KwpDoc* doc = KwpDoc::current();
  const KwpStyle* style = doc != nullptr && record != nullptr ? doc->m_styles.findById(id) : nullptr;
  if (style == nullptr) return 0;
  // The whole record is cleared first, so a style without a name leaves an empty string and the
  // bytes between the name and the words at 512 are zero. An unknown id returns before this and
  // leaves the record alone.
  std::memset(record, 0, kKrFontStyleRecordBytes);
  if (!style->name.isNull()) {
    char* name = reinterpret_cast<char*>(record);
    KrWideCharToMultiByte(kKrCodePageUtf8, reinterpret_cast<const uint16_t*>(style->name.unicode()), style->name.length(), name, 128);
    // The last of the name's 128 bytes is forced to zero, so the string ends inside its space
    // however long the name was.
    name[127] = 0;
  }
  const KwpCharProps& c = style->charProps();
  // Only the low four bits hold the alignment used here, and the table below lets 1 to 3 through:
  // 0x12 is reported as 2, while 0x04 becomes 0.
  const int32_t align = style->paraProps().align & 0x0F;
  // Nine words fill the record's 36 bytes after the name.
  const int32_t words[9] = {style->id,
                            c.size / 20,
                            c.altSize,
                            c.attrA,
                            c.attrB,
                            align >= 1 && align <= 3 ? align : 0,
                            static_cast<int8_t>(c.signedAttr),
                            c.style,
                            c.widthScale};
  static_assert(512 + sizeof words == kKrFontStyleRecordBytes, "the words end the record");
  std::memcpy(record + 512, words, sizeof words);
  return 1;
}

namespace {

bool IsTextFrameType(uint8_t type) {
  return type == 2 || type == 3 || type == 16 || (type >= 18 && type <= 20);
}

// The paragraph the style question is about: the caret's line in caret and
// range states, else the first line of the first selected text frame.
KwpLine* StyleQuestionLine(KwpDoc* doc) {
  // In caret and range states the selected frames are not consulted, even when the caret's line
  // has no owner frame: the answer is then null, not the frame's first line.
  const KwpCaret& caret = doc->m_caret;
  if (caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText) {
    KwpLine* line = caret.caretLine;
    return line != nullptr && line->ownerFrame() != nullptr ? line : nullptr;
  }
  const KwpFrame* frame = doc->m_selFrames.firstItem();
  if (frame == nullptr || !IsTextFrameType(frame->m_nType)) return nullptr;
  return KwpFrame::firstLine(frame);
}

}  // namespace

// Compared afresh each time: an answer kept with the line would outlive a
// change of the paragraph's formatting.
int32_t GetCurrentFontStyleAttr_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return -1;
  KwpLine* line = StyleQuestionLine(doc);
  if (line == nullptr) return -1;
  // The first character stands for the whole line, wherever the caret is in it. An empty line has
  // none, so the default character record is compared instead.
  const KwpChar* first = line->getFirst();
  const KwpCharProps& chars = first != nullptr
                                  ? KwpChar::recordIn(&doc->m_charProps, first->propIndex)
                                  : doc->m_charProps.defaultRecord();
  const KwpParaProps& para = doc->m_paraProps.getAt(line->m_nParaIndex);
  // At most the first eight styles are compared and the lowest matching position wins. The result
  // is that position in the style sheet, not the style's id.
  const int32_t count = std::min(doc->m_styles.getCount(), 8);
  for (int32_t i = 0; i < count; ++i) {
    const KwpStyle* style = doc->m_styles.getAt(i);
    if (style == nullptr) continue;
    if (KwpView::compareParaProps(style->paraProps(), para, false) == 1 &&
        style->charProps().equals(chars)) {
      return i;
    }
  }
  return -1;
}

int32_t GetImageShow_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? static_cast<int32_t>(doc->m_view.getOption(5)) : -1;
}

int32_t GetTopUndoInfo_KWP() {
  KwpDoc* doc = KwpDoc::current();
  // Looks at the top entry without undoing it. A result of 0 means an empty history or no
  // document.
  const KwpUndoEntry* top = doc != nullptr ? doc->m_undo.topUndo() : nullptr;
  return top != nullptr ? top->kind : 0;
}

int32_t GetTopRedoInfo_KWP() {
  KwpDoc* doc = KwpDoc::current();
  const KwpUndoEntry* top = doc != nullptr ? doc->m_undo.topRedo() : nullptr;
  return top != nullptr ? top->kind : 0;
}

namespace {

// Accepts the same type numbers as IsTextFrameType above, so a change to one list belongs in the
// other too, or the style question and the status mask would disagree about a frame.
bool TextFrameType(uint8_t t) { return t == 2 || t == 3 || t == 16 || (t >= 18 && t <= 20); }

// The cell of a cell frame is whole or the first of its pieces: the cell
// commands that need a whole cell may run there.
bool WholeCell(const KwpFrame* f) {
  return f != nullptr && f->m_pCell != nullptr && f->m_pCell->m_nPieceState <= 1;
}

}  // namespace

// Builds the mask in three stages: document bits, then what is selected, then where the caret is.
// Later stages may clear bits that earlier ones set, so their order matters. With the caret in
// neither insert nor range state the mask is returned after the second stage.
uint32_t GetEditStatus_KWP(KwpDoc* doc) {
  if (doc == nullptr) return 0;
  uint32_t m = 0;
  if (doc->m_undo.canRedo()) m |= 0x1;
  if (doc->m_undo.canUndo()) m |= 0x2;
  if (doc->isModified()) m |= 0x10;
  // The header or footer being edited (word-processing documents).
  if (doc->m_nViewKind == 1) {
    int32_t edit[3] = {0, 0, 0};
    if (doc->m_view.getSectionInfo(nullptr, edit, nullptr, nullptr, nullptr, nullptr) == 1) {
      if (edit[1] == 1) m |= 0x4000000;
      if (edit[1] == 2) m |= 0x8000000;
    }
  }
  const KwpCaret& c = doc->m_caret;
  m |= 0x400;
  const int32_t frames = doc->m_selFrames.getCount();
  // A block of cells takes precedence: the selected frames are not examined while one exists.
  if (doc->m_tableSel.hasBlock()) {
    m |= 0xC00800;
  } else if (frames >= 1) {
    m |= 0xC00000;
    if (frames > 1) m |= 0x20000;
    bool held = false;
    for (const KwpObjNode* n = doc->m_selFrames.firstNode(); n != nullptr; n = doc->m_selFrames.nextNode(n)) {
      if (n->item != nullptr && (n->item->m_nFlags1 & 0x08) != 0) held = true;
      // The walk stops at the last node itself, so it does not depend on nextNode returning null
      // at the end of the ring.
      if (n == doc->m_selFrames.lastNode()) break;
    }
    // A single frame with flag 0x08 takes both 0xC00000 bits from the whole selection, however
    // many others are selected.
    if (held) m &= ~0xC00000u;
    const KwpFrame* only = doc->m_selFrames.firstItem();
    const bool textOnly =
        frames == 1 && only != nullptr && only->m_nType != kKwpFrameTable && TextFrameType(only->m_nType);
    if (textOnly) m |= 0x200;
  }
  if (c.mode != kKwpCaretInsert && c.mode != kKwpCaretText) return m;
  m |= 0x80000000u;
  KwpFrame* f = c.caretLine != nullptr ? c.caretLine->ownerFrame() : nullptr;
  if (c.mode == kKwpCaretInsert) {
    if (f != nullptr && (f->m_nType == kKwpFrameCell || f->m_nType == kKwpFrameTable)) {
      m |= 0x20;
      if (WholeCell(f)) m |= 0x1000;
    }
    // Takes back the bit set just above for any insert or range state, as the range branch below
    // also does for this frame type.
    if (f != nullptr && f->m_nType == kKwpFrameNotes) m &= ~0x80000000u;
    m |= 0x8200;
    return m;
  }
  // A range: the anchor is its start, the caret its end.
  if (c.anchorLine == nullptr || c.caretLine == nullptr) return m;
  // An empty range clears the 0xC00000 bits even when selected frames had set them.
  if (c.anchorLine == c.caretLine && c.anchorOffset == c.caretOffset) {
    m &= ~0xC00000u;
  } else {
    m |= 0xC00000;
  }
  m |= 0x200;
  if (f != nullptr) {
    if (f->m_nType == kKwpFrameCell || f->m_nType == kKwpFrameTable) m |= 0x20;
    if (f->m_nType == kKwpFrameNotes) {
      m &= ~0x80000000u;
      // The whole of the frame's text selected.
      KwpLine* first = KwpFrame::firstLine(f);
      KwpLine* last = KwpFrame::lastLine(f);
      // The order of the tests matters: caretLine is known not to be null, so once it equals last,
      // last may be used. The final offset is one short of the count, so a last line with a count
      // of 12 is fully selected with the caret at 11.
      if (c.anchorLine == first && c.anchorOffset == 0 && c.caretLine == last &&
          c.caretOffset == last->getCount() - 1) {
        m &= ~0x800200u;
      }
    }
  }
  KwpFrame* af = c.anchorLine->ownerFrame();
  const KwpPage* ap = af != nullptr ? af->getPage() : nullptr;
  const KwpPage* cp = f != nullptr ? f->getPage() : nullptr;
  // Set only when the caret lies more than ten pages after the anchor: from page 3 to page 14 sets
  // it, to page 13 does not.
  if (ap != nullptr && cp != nullptr && cp->m_nPageNumber - ap->m_nPageNumber > 10) m |= 0x2000000;
  m |= 0x8000;
  return m;
}

void GetOpInfo_KWP(KwpDoc* doc, int32_t* record) {
  // The three words get their defaults first, so without a document the answer is -1, 0, 0. The
  // record itself is not tested and must be valid.
  record[0] = -1;
  record[1] = 0;
  record[2] = 0;
  if (doc == nullptr) return;
  uint32_t status = GetEditStatus_KWP(doc);
  const KwpCaret& c = doc->m_caret;
  // In a text box, or in a cell of a table that lies in one.
  auto inBox = [](const KwpLine* line, const KwpTable** table) {
    const KwpFrame* f = line != nullptr ? line->ownerFrame() : nullptr;
    if (f == nullptr) return false;
    if (f->m_nType == kKwpFrameBody) return true;
    if (f->m_nType != kKwpFrameCell || f->m_pCell == nullptr) return false;
    const KwpFrame* tf = f->m_pCell->getTableFrame();
    const KwpLine* anchor = tf != nullptr ? tf->m_pAnchorLine : nullptr;
    const KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
    if (table != nullptr) *table = f->m_pCell->getTable();
    return holder != nullptr && holder->m_nType == kKwpFrameBody;
  };
  if (c.mode == kKwpCaretInsert && inBox(c.caretLine, nullptr)) status |= 0x40000;
  if (c.mode == kKwpCaretText) {
    const KwpTable* ta = nullptr;
    const KwpTable* tc = nullptr;
    const bool a = inBox(c.anchorLine, &ta), b = inBox(c.caretLine, &tc);
    // inBox fills the table pointer only for a cell, so text directly in a box leaves it null.
    // Both ends in box text compare null with null and pass; one end in box text and the other in
    // a cell differ, and the bit stays clear.
    if (a && b && ta == tc) status |= 0x40000;
  }
  record[1] = static_cast<int32_t>(status);
  // A block or selected frames win over the caret and give 7. Otherwise the caret's mode is the
  // answer, and any state but insert and range leaves the -1.
  if (doc->m_tableSel.hasBlock() || doc->m_selFrames.getCount() > 0) {
    record[0] = 7;
  } else if (c.mode == kKwpCaretInsert || c.mode == kKwpCaretText) {
    record[0] = c.mode;
  }
}
