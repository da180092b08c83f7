/*
 * Writes fields into lines as marker cells and owns each field's text buffer. A field goes in
 * either whole, through insertText, or in steps: insertStartMark, then the cells of the result,
 * then insertResult, which closes the field and gathers the text from those cells. New cells are
 * pooled in the current document, while the search for the start mark reads the pool of the
 * document passed in, so the two must be the same document.
 */
#include "kwp/model/text/KwpFieldBase.h"

#include <cstring>
#include <vector>

#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/text/KwpLineState.h"

KwpFieldBase::KwpFieldBase()
    : fieldKind(kKind), fieldId(0), fieldText(nullptr), fieldTextLength(0) {}

KwpFieldBase::~KwpFieldBase() { KrFree(fieldText); }

namespace {

constexpr uint8_t kKindMarker = 4;
// A walk back to a field's start mark stops after this many cells.
constexpr int32_t kMaxResultCells = 1 << 20;

// The props index a cell written at the position takes its look from.
uint16_t baseProps(KwpLine* line, int32_t position) {
  // Position 0 has no cell before it, so the line's first cell serves; an empty line gives index
  // 0.
  const KwpChar* c = line->getAt(position > 0 ? position - 1 : 0);
  return c != nullptr ? c->propIndex : 0;
}

// Only bit 0 is tested, since start marks may also carry 0x10, 0x40 or 0x80; end marks (2) and run
// cells (4) lack it.
bool isStartMark(KwpDoc* doc, const KwpChar* c) {
  const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
  return p.kind == kKindMarker && (p.kindFlags & 0x01) != 0;
}

}  // namespace

int32_t KwpFieldBase::insertIntoLine(KwpLine* line, int32_t offset) {
  return insertText(KwpDoc::current(), line, offset, false, false);
}

int32_t KwpFieldBase::insertText(KwpDoc* doc, KwpLine* line, int32_t position, bool mark,
                                 bool flags) {
  if (doc == nullptr || line == nullptr || position < 0 || line->getCount() < position) return 0;
  // Bit 2 marks run text; form fields add 16, and 8 as well when flags is set. A field of kind 43
  // whose two marker tests are true ends with 0xC4.
  uint8_t run = fieldKind == kFormKind ? (flags ? 28 : 20) : 4;
  if (markerBit7()) run |= 0x80;
  if (markerBit6()) run |= 0x40;
  // Taken once before the loop, so that the whole run shares the look of the cell that was there
  // before the insertion.
  const uint16_t base = baseProps(line, position);
  for (int32_t i = 0; i < fieldTextLength; ++i) {
    KwpChar cell{};
    cell.set(fieldText[i], base, kKindMarker, run);
    // A failure stops here with the cells of earlier rounds already in the line.
    if (KwpLayout::insertChar(doc, line, position + i, cell, false) == 0) return 0;
  }
  KwpLineState::setPending(line, true);
  if (mark && fieldTextLength > 0) {
    // The caret goes behind the run and the anchor to its start: 3 units at position 5 give caret
    // 8 and anchor 5.
    KwpCaret& caret = doc->m_caret;
    caret.setLine(line, position + fieldTextLength, kKwpCaretText, false, false);
    caret.setSelection(line, position, -1);
    caret.mode = kKwpCaretText;
  }
  doc->setModified(true);
  return 1;
}

int32_t KwpFieldBase::insertAtSelection(KwpDoc* doc, KwpTextPos* out, bool /*flag*/,
                                        bool /*split*/, bool flags) {
  if (doc == nullptr) return 0;
  KwpCaret& caret = doc->m_caret;
  KwpLine* line = caret.caretLine;
  int32_t offset = caret.caretOffset;
  // Text goes in at whichever end of the selection comes first; the selected cells themselves are
  // not removed.
  if (caret.mode == kKwpCaretText && caret.anchorLine != nullptr && caret.isAnchorFirst()) {
    line = caret.anchorLine;
    offset = caret.anchorOffset;
  }
  if (line == nullptr) return 0;
  // Filled in before the insertion, so out holds the position even when insertText then answers 0.
  if (out != nullptr) out->set(line, offset);
  return insertText(doc, line, offset, true, flags);
}

int32_t KwpFieldBase::insertStartMark(KwpDoc* doc, KwpLine* line, int32_t position) {
  if (doc == nullptr || line == nullptr || position < 0 || line->getCount() < position) return 0;
  uint8_t bits = fieldKind == kFormKind ? 17 : 1;
  if (markerBit7()) bits |= 0x80;
  if (markerBit6()) bits |= 0x40;
  KwpChar cell{};
  cell.set(static_cast<uint16_t>(fieldId), baseProps(line, position), kKindMarker, bits);
  if (KwpLayout::insertChar(doc, line, position, cell, false) == 0) return 0;
  KwpLineState::setPending(line, true);
  doc->m_nFieldCursor = position + 1;
  return 1;
}

int32_t KwpFieldBase::insertResult(KwpDoc* doc, KwpLine* line, int32_t position) {
  if (fieldKind != kResultKind) return 0;
  if (doc == nullptr || line == nullptr || position < 0 || line->getCount() < position) return 0;
  uint8_t bits = 2;
  uint8_t run = 4;
  if (markerBit7()) {
    bits |= 0x80;
    run |= 0x80;
  }
  if (markerBit6()) {
    bits |= 0x40;
    run |= 0x40;
  }
  KwpChar end{};
  end.set(static_cast<uint16_t>(fieldId), baseProps(line, position), kKindMarker, bits);
  // The end cell goes in first. It shifts only cells from position onwards, so the walk back can
  // start at position - 1 with valid indices.
  if (KwpLayout::insertChar(doc, line, position, end, false) == 0) return 0;
  KwpLineState::setPending(line, true);
  // Back to the start mark: the cells between become the field's run and
  // its text (collected backwards, kept in reading order).
  std::vector<uint16_t> text;
  KwpLine* at = line;
  int32_t i = position - 1;
  bool found = false;
  for (int32_t steps = 0; at != nullptr && !found && steps < kMaxResultCells; ++steps) {
    // The start of a line was passed: go on from the last cell of the previous one. An empty line
    // gives i = -1 and is stepped over in the next round. Each line entered is set pending because
    // its cells may change.
    if (i < 0) {
      at = at->m_pOwner != nullptr ? at->m_pOwner->prevInList(at) : nullptr;
      if (at == nullptr) break;
      i = at->getCount() - 1;
      KwpLineState::setPending(at, true);
      continue;
    }
    KwpChar* c = at->getAt(i);
    if (c == nullptr) break;
    if (isStartMark(doc, c)) {
      found = true;
      break;
    }
    // Only the collected text gets the plain space; the cell keeps its code 0x00A0.
    text.push_back(c->code == 0x00A0 ? 0x20 : c->code);
    c->setKindAndFlags(kKindMarker, run);
    --i;
  }
  std::vector<uint16_t> ordered(text.rbegin(), text.rend());
  // With no cells between the marks, the field keeps the text it had.
  if (!ordered.empty()) setText(ordered.data(), static_cast<int32_t>(ordered.size()));
  doc->m_nFieldCursor = position + 1;
  return 1;
}

void KwpFieldBase::copyBase(const KwpFieldBase& source) {
  if (&source == this) return;
  fieldKind = source.fieldKind;
  // The id is copied too, so a copy meant for the same list needs a new one from its creator.
  fieldId = source.fieldId;
  fieldName = source.fieldName;
  setText(source.fieldText, source.fieldTextLength);
}

bool KwpFieldBase::setText(const uint16_t* units, int32_t count) {
  uint16_t* copy = nullptr;
  if (units != nullptr && count > 0) {
    copy = static_cast<uint16_t*>(KrMalloc((count + 1) * 2));
    if (copy == nullptr) return false;
    std::memcpy(copy, units, static_cast<size_t>(count) * 2);
    copy[count] = 0;
  }
  // Freed after the copy is made, so units may point into the present fieldText, and a refused
  // allocation leaves the old text and length in place.
  KrFree(fieldText);
  fieldText = copy;
  fieldTextLength = copy != nullptr ? count : 0;
  return true;
}
