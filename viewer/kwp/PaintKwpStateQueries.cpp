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
#include "viewer/kwp/PaintKwpQueries.h"

namespace {

// Twips to millimetres, rounded half away from zero.
int32_t TwipsToMm(int32_t twips) {
  const int64_t scaled = static_cast<int64_t>(twips) * 254;
  const int64_t half = 7200;
  return static_cast<int32_t>(scaled >= 0 ? (scaled + half) / 14400 : -((-scaled + half) / 14400));
}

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
  for (int i = 0; i < 7; ++i) out[i] = static_cast<int32_t>(doc->m_view.getOption(kIds[i]));
  return 1;
}

int32_t GetProtectStatus_KWP(int32_t variant) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  // The lock the viewer keeps now, or the one the file had when it opened.
  const bool locked = variant != 0 ? doc->m_bReadOnlyCopy != 0 : doc->m_bReadOnly != 0;
  int32_t mask = locked ? 4 : 0;
  if (doc->m_bPasswordProtected != 0) mask |= 8;
  if (doc->m_bWriteReserved != 0) mask |= 2;
  return mask;
}

int32_t GetViewOption_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return -1;
  return doc->m_view.getOption(15) == 4 ? 4 : 0;
}

int32_t GetCompatibilityVersion_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? doc->m_nCompatLevel : 0;
}

int32_t GetPaperLayout_KWP(int32_t* out) {
  KwpDoc* doc = KwpDoc::current();
  KwpSection* s = doc != nullptr ? CaretSection(doc) : nullptr;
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
  if (f->isInline()) return 1;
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
  doc->m_state[2] = static_cast<uint8_t>((doc->m_state[2] & ~0x10) | ((flag & 1) << 4));
}

int32_t GetFontStyleAttr_KWP(int32_t id, uint8_t* record) {
  KwpDoc* doc = KwpDoc::current();
  const KwpStyle* style = doc != nullptr && record != nullptr ? doc->m_styles.findById(id) : nullptr;
  if (style == nullptr) return 0;
  std::memset(record, 0, kKrFontStyleRecordBytes);
  if (!style->name.isNull()) {
    char* name = reinterpret_cast<char*>(record);
    KrWideCharToMultiByte(kKrCodePageUtf8, reinterpret_cast<const uint16_t*>(style->name.unicode()), style->name.length(), name, 128);
    name[127] = 0;
  }
  const KwpCharProps& c = style->charProps();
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
  const KwpChar* first = line->getFirst();
  const KwpCharProps& chars = first != nullptr
                                  ? KwpChar::recordIn(&doc->m_charProps, first->propIndex)
                                  : doc->m_charProps.defaultRecord();
  const KwpParaProps& para = doc->m_paraProps.getAt(line->m_nParaIndex);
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
  const KwpUndoEntry* top = doc != nullptr ? doc->m_undo.topUndo() : nullptr;
  return top != nullptr ? top->kind : 0;
}

int32_t GetTopRedoInfo_KWP() {
  KwpDoc* doc = KwpDoc::current();
  const KwpUndoEntry* top = doc != nullptr ? doc->m_undo.topRedo() : nullptr;
  return top != nullptr ? top->kind : 0;
}
