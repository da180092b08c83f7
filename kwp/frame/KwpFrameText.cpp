// The plain text of a text frame, its paragraph count and the standard
// header and footer presets.
#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

// Frames anchored in frames anchored in ...: deeper than any document.
constexpr int32_t kMaxAnchorDepth = 16;
// A table's cell chain walked at most this far.
constexpr int32_t kMaxCells = 1 << 20;
constexpr uint16_t kPageNumberField = 132;

// getText leaves its output untouched for a type outside this list, and countIn returns 0 for it
// unless it is a table.
bool isTextFrameType(uint8_t t) {
  return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20 || t == 23;
}

// Text cells and field-text cells (kind 4 with flag bit 2) count as text.
bool isTextCell(const KwpChar& c) {
  uint8_t kind = c.getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c.getFlags() & 0x04) != 0);
}

// Declared ahead because the two counters call each other: text leads to anchored frames, and a
// table leads to the text in its cells.
int32_t countIn(const KwpFrame* frame, int32_t depth);

// Counts the marks that end a non-empty paragraph, not the paragraphs themselves. Cells "a", mark,
// mark, "b" give 1: the second mark has nothing before it, and "b" has no mark after it. sawText
// carries over from line to line, so a wrapped paragraph still counts once.
int32_t countTextParagraphs(const KwpFrame* frame, int32_t depth) {
  const KwpLinkedText* text = frame->linkedText();
  const KwpDoc* doc = KwpDoc::current();
  if (text == nullptr) return 0;
  int32_t count = 0;
  bool sawText = false;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharObject) {
        const KwpFrame* anchored = doc != nullptr ? doc->m_floatFrames.findById(c->code) : nullptr;
        // The test against frame stops a frame anchored in itself; longer cycles end at the depth
        // limit.
        if (anchored != nullptr && anchored != frame) count += countIn(anchored, depth + 1);
        // An object makes its paragraph non-empty even when its frame cannot be found.
        sawText = true;
        continue;
      }
      if (isTextCell(*c) && (c->code == 10 || c->code == 11)) {
        if (sawText) ++count;
        sawText = false;
      } else {
        sawText = true;
      }
    }
  }
  return count;
}

int32_t countIn(const KwpFrame* frame, int32_t depth) {
  if (frame == nullptr || depth > kMaxAnchorDepth) return 0;
  if (frame->m_nType == kKwpFrameTable) {
    const KwpTable* table = frame->table();
    if (table == nullptr) return 0;
    int32_t count = 0, steps = 0;
    for (KwpCell* cell = table->firstCell(); cell != nullptr && steps < kMaxCells;
         cell = cell->nextCell(true), ++steps) {
      if (cell->m_pFrame != nullptr) count += countIn(cell->m_pFrame, depth + 1);
      // The cell chain may lead back to the first cell; stopping here keeps that cell from being
      // counted twice.
      if (cell->nextCell(true) == table->firstCell()) break;
    }
    return count;
  }
  return isTextFrameType(frame->m_nType) ? countTextParagraphs(frame, depth) : 0;
}

}  // namespace

// Appends to out without clearing it. Any cell that is not text becomes one space, so the text
// inside anchored frames is not included, and code 11 is copied as it stands. Cells "a", object,
// mark give four characters: a, space, CR, LF.
void KwpFrame::getText(KrString* out) const {
  if (out == nullptr || !isTextFrameType(m_nType)) return;
  const KwpLinkedText* text = linkedText();
  if (text == nullptr) return;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (!isTextCell(*c)) {
        *out += KrChar(32);
      } else if (c->code == 10) {
        *out += KrChar(13);
        *out += KrChar(10);
      } else {
        *out += KrChar(c->code);
      }
    }
  }
}

int32_t KwpFrame::countParagraphs() const { return countIn(this, 0); }

// The answer needs both results: 1 with *out 3 to 5 for a lone page number, 0 with *out 1 or 2 for
// a stored preset, 0 with *out 0 for neither.
int32_t KwpFrame::getHeaderFooterPreset(int32_t* out) const {
  if (out != nullptr) *out = 0;
  if (m_nType != kKwpFrameHeader && m_nType != kKwpFrameFooter) return 0;
  const KwpLinkedText* text = linkedText();
  KwpLine* line = text != nullptr ? text->first() : nullptr;
  if (line == nullptr || text->nextInList(line) != nullptr) return 0;
  const int32_t n = line->getCount();
  const KwpDoc* doc = KwpDoc::current();
  if (n > 2) {
    if (doc == nullptr) return 0;
    KrString s;
    // The codes of all cells are compared, the closing mark included, so a preset matches only if
    // it holds them too.
    for (int32_t i = 0; i < n; ++i) s += KrChar(line->getAt(i)->code);
    for (int32_t k = 0; k < 2; ++k) {
      const KrString& preset = doc->m_headerFooterPresets[k];
      if (!preset.isEmpty() && KrString::compare(s, preset) == 0) {
        if (out != nullptr) *out = k + 1;
        return 0;
      }
    }
    return 0;
  }
  if (n != 2) return 0;
  const KwpChar* field = line->getAt(0);
  const KwpChar* end = line->getAt(1);
  if (field->code != kPageNumberField || end->code != 10 || !isTextCell(*end)) return 0;
  // Without a document the alignment stays 0, which selects preset 3.
  int32_t align = 0;
  if (doc != nullptr) align = doc->m_paraProps.getAt(line->m_nParaIndex).align & 0x0F;
  int32_t preset = align == 0 ? 3 : align == 2 ? 4 : align == 1 ? 5 : 0;
  if (out != nullptr) *out = preset;
  return preset != 0 ? 1 : 0;
}
