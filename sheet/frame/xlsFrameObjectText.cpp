// The alignment and font commands on selected drawing objects: what the
// host asks of the cells goes to the text of each selected object instead,
// all of it one undo step.
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "common/text/KrUtf8.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostFormatRecords.h"
#include "sheet/objects/xlsSheetObjEdit.h"
#include "sheet/paint/xlsObjectImage.h"

int32_t xlsFrame::editSelectedObjectTexts(const std::function<void(xlsShapeText*)>& change, bool record) {
  xlsSelection* selection = getSelection();
  const int32_t count = selection != nullptr ? selection->getObjectCount() : 0;
  if (count == 0) return 0;
  beginCompoundEdit();
  for (int32_t i = 0; i < count; ++i) {
    xlsSheetObj* object = selection->objectAt(i);
    if (object == nullptr) continue;
    const xlsShapeText before = object->text;
    change(&object->text);
    // The object is drawn again with its new text.
    dropCachedImage(object);
    xlsNotifyObjectChanged(object->getSheet(), object, 1, 0);
    if (record) addEdit(new (std::nothrow) xlsObjTextEdit(getBook(), object, before, object->hasText));
  }
  endCompoundEdit(true);
  afterChange();
  return 1;
}

namespace {

// The host's alignment codes as a shape text's paragraph alignment (0 left,
// 1 centre, 2 right, 3 justified) and block anchor (0 top, 1 middle,
// 2 bottom); -1 for a code that keeps the text's own.
int32_t ObjectHorizontal(int32_t code) {
  switch (code) {
    case 265: return 0;
    case 266: return 1;
    case 267: return 2;
    case 268: return 3;
    default: return -1;
  }
}

int32_t ObjectVertical(int32_t code) {
  switch (code) {
    case 269: return 0;
    case 270: return 1;
    case 271: return 2;
    default: return -1;
  }
}

}  // namespace

int32_t xlsFrame::alignSelectedObjects(int32_t horizontal, int32_t vertical) {
  const int32_t h = ObjectHorizontal(horizontal), v = ObjectVertical(vertical);
  return editSelectedObjectTexts([h, v](xlsShapeText* text) {
    // One alignment for the whole text: every paragraph takes it.
    if (h >= 0)
      for (xlsShapeParagraph& p : text->paragraphs) p.align = static_cast<uint8_t>(h);
    if (v >= 0) text->anchor = static_cast<uint8_t>(v);
  });
}

int32_t xlsFrame::setSelectedObjectsFont(const xlsHostFontRecord* record, const KrString& name) {
  using R = xlsHostFontRecord;
  const uint32_t mask = record->u32(R::kMask);
  const uint32_t style = record->u32(R::kStyle);
  const uint16_t underlineType = record->u16(R::kUnderline);
  const int32_t points = record->u16(R::kSize16);
  const uint32_t colour = record->u32(R::kColour);
  std::string face;
  if ((mask & R::kMaskName) == R::kMaskName && name.length() > 0) {
    KrAppendUtf16AsUtf8(&face, reinterpret_cast<const uint16_t*>(name.unicode()), static_cast<size_t>(name.length()));
  }
  const bool recordUndo = record->u32(R::kRecordUndo) != 0;
  // Nothing a text run keeps is given: nothing to change (as for cells).
  if ((mask & (R::kMaskName | R::kMaskSize | R::kMaskBold | R::kMaskItalic | R::kMaskUnderline | R::kMaskColour)) == 0)
    return 0;
  return editSelectedObjectTexts([&](xlsShapeText* text) {
    // The first run's look, changed as the record asks, becomes the look
    // of the whole text. Runs draw no strike-out or raised text, so those
    // bits of the record change nothing here.
    xlsShapeTextRun look;
    for (const xlsShapeParagraph& p : text->paragraphs)
      if (!p.runs.empty()) {
        look = p.runs.front();
        break;
      }
    if (!face.empty()) look.face = face;
    if ((mask & R::kMaskSize) != 0 && points > 0) look.sizeTwips = points * 20;
    if ((mask & R::kMaskBold) != 0) look.bold = (style & R::kBold) != 0 ? 1 : 0;
    if ((mask & R::kMaskItalic) != 0) look.italic = (style & R::kItalic) != 0 ? 1 : 0;
    // A text run has one underline: single and double both draw it (a
    // record without a type means single, as for the cells).
    if ((mask & R::kMaskUnderline) != 0)
      look.underline =
          (style & R::kUnderlined) != 0 && (underlineType == 0 || underlineType == 1 || underlineType == 3) ? 1 : 0;
    if ((mask & R::kMaskColour) != 0 && colour != 0xFFFFFFFFu) {
      look.hasColour = 1;
      // The host gives 0xRRGGBB; runs keep 0x00BBGGRR (red in the low byte).
      look.colour = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    }
    for (xlsShapeParagraph& p : text->paragraphs)
      for (xlsShapeTextRun& run : p.runs) {
        std::u16string kept = std::move(run.text);
        run = look;
        run.text = std::move(kept);
      }
  }, recordUndo);
}
