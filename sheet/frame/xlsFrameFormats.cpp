// The frame's cell-format commands over the selection: borders, fills,
// font colours, fonts from the host's font record and number formats,
// each through a format state collected from the selection on every sheet
// of the group, recorded for undo, and the border state read back for the
// host's border dialog.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostFormatRecords.h"
#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsFormatBuilder.h"
#include "sheet/edits/xlsFormatDialog.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

using B = xlsFormatBuilder;

// Side bits of the host's records and the format state's lines, in bit
// order: left, top, right, bottom, inner vertical, inner horizontal.
constexpr int32_t kSideCodes[6] = {B::kLeftStyle, B::kTopStyle, B::kRightStyle, B::kBottomStyle, B::kInnerVStyle,
                                   B::kInnerHStyle};
constexpr uint32_t kNoColour = 0xFFFFFFFFu;
constexpr int32_t kMissingRecord = -259;
// What a change answers to go on with the apply (any other answer is the
// command's, nothing applied).
constexpr int32_t kApply = INT32_MAX;

// 0xRRGGBB as the painter's order (red in the low byte).
uint32_t PainterOrder(uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Colours the commands add to a palette at most; past them a colour takes
// the nearest slot (the border and font records keep 16-bit slots).
constexpr int32_t kMaxPaletteSlots = 4096;

// The palette slot of a host colour (0xRRGGBB), added when the palette has
// no such colour and room for it, else the nearest; -1 without a palette.
int32_t PaletteSlotOf(xlsBook* book, uint32_t rgb) {
  xlsPalette* palette = book != nullptr ? book->getPalette() : nullptr;
  if (palette == nullptr) return -1;
  rgb &= 0xFFFFFFu;
  for (int32_t i = palette->getCount() - 1; i >= 0; --i)
    if (palette->getColor(i) == rgb) return i;
  if (palette->getCount() >= kMaxPaletteSlots) return palette->findIndex(rgb, 0, false);
  return palette->indexOf(rgb, false);
}

}  // namespace

int32_t xlsFrame::applyFormatState(uint32_t action, bool record, const std::function<int32_t(xlsFormatBuilder&)>& change) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  xlsSelection* selection = getSelection();
  if (view == nullptr || view->getSheet() == nullptr || selection == nullptr || selection->getRangeCount() == 0)
    return 0;
  if (isCellEditing()) leaveEditing(true);
  xlsSelectedSheets group(view);
  xlsFormatBuilder state(group);
  if (state.book() == nullptr) return 0;
  const int32_t wanted = change(state);
  if (wanted != kApply) return wanted;
  if (record) {
    // A border change also clears the facing edges of the rows above and
    // below the ranges: the record keeps those rows too.
    int32_t row1 = xlsLastRow(), row2 = 0;
    for (int32_t i = 0; i < selection->getRangeCount(); ++i) {
      const xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(i));
      row1 = std::min(row1, r.row1);
      row2 = std::max(row2, r.row2);
    }
    recordEditOverRows(0x500003, action, std::max(0, row1 - 1), std::min(xlsLastRow(), row2 + 1));
  }
  state.applyToSelection(group);
  afterChange();
  return 1;
}

int32_t xlsFrame::setBorderSide(xlsFormatBuilder* format, int32_t side, int32_t style, uint32_t colour) {
  if (format == nullptr || side < B::kTopStyle || side > B::kInnerHStyle) return 0;
  const int32_t line = side - B::kTopStyle;
  // Style 15 keeps a side that has one line all over the selection.
  if (style == 15 && format->lineStyle(line) != 0 && !format->isMixed(side)) return 0;
  uint32_t reference = 0;
  if (colour != kNoColour) {
    const int32_t slot = PaletteSlotOf(format->book(), colour);
    reference = slot >= 0 ? static_cast<uint32_t>(slot) : (kXlsDirectColourMask | PainterOrder(colour));
  }
  format->setLine(line, static_cast<uint8_t>(std::max(0, std::min(style, 255))), reference);
  return 1;
}

int32_t xlsFrame::setBorder(const xlsBorderRequest* request) {
  if (isGroupProtected()) return kProtected;
  if (request == nullptr) return 0;
  const int32_t style = request->style >= 1 && request->style <= 12 ? request->style : 0;
  const bool record = request->recordType != 340 || request->recordUndo != 0;
  const uint32_t mask = request->sideMask & 0x3F;
  return applyFormatState(1011, record, [&](xlsFormatBuilder& state) {
    for (int32_t bit = 0; bit < 6; ++bit) {
      if (mask == 0)
        setBorderSide(&state, kSideCodes[bit], 0, kNoColour);
      else if ((mask & (1u << bit)) != 0)
        setBorderSide(&state, kSideCodes[bit], style, request->colour);
    }
    return kApply;
  });
}

int32_t xlsFrame::getBorderStyle() {
  xlsSheetView* view = getSheetView();
  if (view == nullptr || view->getSheet() == nullptr || getSelectionRangeCount() == 0) return 0;
  xlsSelectedSheets group(view);
  const xlsFormatBuilder state(group);
  for (int32_t side : kSideCodes) {
    const int32_t s = state.lineStyle(side - B::kTopStyle);
    if (s == 0) continue;
    return s >= 2 && s <= 12 ? s : 1;
  }
  return 0;
}

int32_t xlsFrame::getBorderProperty(KrBorderPropertyRecord* record) {
  if (record == nullptr) return 0;
  xlsSheetView* view = getSheetView();
  if (view == nullptr || view->getSheet() == nullptr || getSelectionRangeCount() == 0) return 0;
  xlsSelectedSheets group(view);
  const xlsFormatBuilder state(group);
  if (state.book() == nullptr) return 0;
  std::memset(record, 0, sizeof *record);
  record->nType = 326;
  uint32_t* colours[6] = {&record->nBorderLeftColor,  &record->nBorderTopColor,     &record->nBorderRightColor,
                          &record->nBorderBottomColor, &record->nBorderVerticalColor, &record->nBorderHorizantalColor};
  for (int32_t bit = 0; bit < 6; ++bit) {
    const int32_t line = kSideCodes[bit] - B::kTopStyle;
    if (state.lineStyle(line) != 0) record->nBorderMask |= 1u << bit;
    *colours[bit] = PainterOrder(state.resolvedColour(line));
  }
  record->nBorderStyle = getBorderStyle();
  record->nBorderWidth = 0;
  if (state.fillPatternSet != 0 && state.fillPattern != 0 && state.fillColourSet != 0) {
    const xlsPalette* palette = state.book()->getPalette();
    const uint32_t ref = static_cast<uint32_t>(state.fillColourSecond);
    record->nCellColor = PainterOrder(palette != nullptr ? palette->getColorRef(ref) & 0xFFFFFFu : 0);
  } else {
    record->nCellColor = kNoColour;
  }
  record->bBorderVerticalEnabled = state.innerVAvailable() ? 1 : 0;
  record->bBorderHorizantalEnabled = state.innerHAvailable() ? 1 : 0;
  return 1;
}

int32_t xlsFrame::setFillColour(int32_t record, int32_t red, int32_t green, int32_t blue) {
  const bool none = red == -1 && green == -1 && blue == -1;
  if (!none && (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255)) return -1;
  return applyFormatState(1013, record != 0, [&](xlsFormatBuilder& state) {
    if (none) {
      state.setFillPattern(0);
      state.setFillColourReference(0);
      return kApply;
    }
    const int32_t slot = PaletteSlotOf(state.book(), static_cast<uint32_t>((red << 16) | (green << 8) | blue));
    if (slot < 0) return 0;
    state.setFillPattern(1);
    state.setFillColourReference(slot);
    return kApply;
  });
}

int32_t xlsFrame::toggleFormatFlag11(int32_t record) {
  return applyFormatState(1016, record != 0, [](xlsFormatBuilder& state) {
    // Off only when every cell of the selection wraps already.
    const bool allWrap = !state.isMixed(B::kWrap) && state.getWrap() != 0;
    state.setWrap(allWrap ? 0 : 1);
    return kApply;
  });
}

int32_t xlsFrame::setFontColour(int32_t record, int32_t red, int32_t green, int32_t blue) {
  if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) return -1;
  return applyFormatState(1032, record != 0, [&](xlsFormatBuilder& state) {
    const int32_t slot = PaletteSlotOf(state.book(), static_cast<uint32_t>((red << 16) | (green << 8) | blue));
    if (slot < 0) return 0;
    state.setFontColourReference(slot);
    return kApply;
  });
}

int32_t xlsFrame::setFont(const xlsHostFontRecord* record) {
  if (isGroupProtected()) return kProtected;
  if (record == nullptr) return kMissingRecord;
  using R = xlsHostFontRecord;
  const uint32_t mask = record->u32(R::kMask);
  const uint32_t style = record->u32(R::kStyle);
  const uint16_t underlineType = record->u16(R::kUnderline);
  const int32_t points = record->u16(R::kSize16);
  char face[R::kFaceSize + 1] = {};
  std::memcpy(face, record->bytes + R::kFace, R::kFaceSize);
  const KrString name = hostText(face, -1);
  const bool recordUndo = record->u32(R::kEventType) != 307 || record->u32(R::kRecordUndo) != 0;
  if ((mask & R::kMaskSize) != 0 && points > 409) return -1;
  if (const xlsSelection* selection = getSelection(); selection != nullptr && selection->getObjectCount() > 0)
    return setSelectedObjectsFont(record, name);
  return applyFormatState(1014, recordUndo, [&](xlsFormatBuilder& state) {
    bool any = false;
    if ((mask & R::kMaskName) != 0 && name.length() > 0) state.setFontName(name), any = true;
    if ((mask & R::kMaskSize) != 0 && points > 0) state.setFontHeight(points * 20), any = true;
    if ((mask & R::kMaskBold) != 0) state.setBold((style & R::kBold) != 0 ? 1 : 0), any = true;
    if ((mask & R::kMaskItalic) != 0) state.setItalic((style & R::kItalic) != 0 ? 1 : 0), any = true;
    if ((mask & R::kMaskStrikeout) != 0) state.setStrikeout((style & R::kStrikeout) != 0 ? 1 : 0), any = true;
    if ((mask & R::kMaskSuperscript) != 0) state.setSuperscript((style & R::kSuperscript) != 0 ? 1 : 0), any = true;
    if ((mask & R::kMaskSubscript) != 0) state.setSubscript((style & R::kSubscript) != 0 ? 1 : 0), any = true;
    if ((mask & R::kMaskUnderline) != 0) {
      const bool on = (style & R::kUnderlined) != 0;
      // Single (a record without a type means single), double, and the
      // accounting forms of both.
      state.setUnderline(0, on && (underlineType == 1 || underlineType == 0) ? 1 : 0);
      state.setUnderline(1, on && underlineType == 3 ? 1 : 0);
      state.setUnderline(2, on && underlineType == 21 ? 1 : 0);
      state.setUnderline(3, on && underlineType == 22 ? 1 : 0);
      any = true;
    }
    if ((mask & R::kMaskColour) != 0 && record->u32(R::kColour) != kNoColour) {
      const int32_t slot = PaletteSlotOf(state.book(), record->u32(R::kColour));
      if (slot >= 0) state.setFontColourReference(slot), any = true;
    }
    return any ? kApply : 0;
  });
}

int32_t xlsFrame::setNumberFormat(const uint8_t* record, size_t size) {
  if (isGroupProtected()) return kProtected;
  using R = xlsHostNumberFormatRecord;
  if (record == nullptr || size < R::kSize) return kMissingRecord;
  const auto u16 = [record](size_t at) { return static_cast<int32_t>(record[at] | (record[at + 1] << 8)); };
  xlsNumberFormatChoices choices;
  choices.category = u16(R::kCategory);
  choices.decimals = u16(R::kDecimals);
  choices.thousands = u16(R::kThousands) != 0;
  choices.currencySymbol = u16(R::kCurrency);
  choices.negativeStyle = u16(R::kNegative);
  choices.accountingSymbol = u16(R::kAccounting);
  choices.dateType = u16(R::kDate);
  choices.timeType = u16(R::kTime);
  choices.fractionType = u16(R::kFraction);
  xlsTextBuffer code;
  BuildNumberFormatCode(nullptr, &code, choices);
  if (code.getLength() == 0) return -3;
  const KrString text = code.toString();
  const bool recordUndo = u16(0) != 806 || record[R::kRecordUndo] != 0;
  return applyFormatState(1015, recordUndo, [&](xlsFormatBuilder& state) {
    // One cell that has this format already: nothing to change.
    const xlsSelection* selection = getSelection();
    const xlsRange* first = selection != nullptr ? selection->getRangeAt(0) : nullptr;
    if (selection != nullptr && selection->getRangeCount() == 1 && first != nullptr && first->row1 == first->row2 &&
        first->col1 == first->col2 && !state.isMixed(B::kNumberFormatText) && state.getNumberFormatCode() == text)
      return 1;
    state.setNumberFormatCode(text);
    return kApply;
  });
}
