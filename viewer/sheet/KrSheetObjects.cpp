/*
 * Checks the host's drawing-object commands and passes them to the sheet frame of the open
 * workbook, which does the actual work. Each entry point first fetches that frame, and fetching it
 * also lays it out for the view's present page, resolution and zoom, so pixel distances are read
 * at the scale the user sees. A command's values arrive as doubles and are range-checked before
 * they are cast to integers. The object list and the text-box insertion take the same route
 * without a command number.
 */
#include "viewer/sheet/KrSheetObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

namespace {

// The frame of the workbook on view, laid out for the host's view.
xlsFrame* WorkbookFrame() {
  if (!KrIsDocumentOpen() || KrGetDocumentClass(KrGetDocument()) != 2) return nullptr;
  xlsFrame* frame = KrGetEditDocument();
  if (frame == nullptr) return nullptr;
  const KrDocView* view = KrGetDocument();
  xlsHostView host;
  if (view != nullptr) {
    host.page = view->m_nCurPage > 0 ? view->m_nCurPage : 1;
    // The frame's own resolution wins over the view's, and 96 is the last resort. The vertical
    // value falls back to the horizontal one: with no frame resolution and a view of 160 by 0,
    // both become 160.
    host.dpiX = frame->getResolution() > 0 ? frame->getResolution() : view->m_nResX > 0 ? view->m_nResX : 96;
    host.dpiY = frame->getResolution() > 0 ? frame->getResolution() : view->m_nResY > 0 ? view->m_nResY : host.dpiX;
    host.zoom = view->m_nZoom > 0 ? view->m_nZoom : 10000;
  }
  frame->layoutForView(host);
  return frame;
}

// A whole number within [lo, hi].
bool Whole(double v, double lo, double hi) { return std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi; }

}  // namespace

int32_t KrSheetObjectCommand(int32_t command, const double* values, int32_t count) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return 0;
  // Indexed by command, so the order must follow the enum; entry 0 is never read. The range test
  // stands before the count test in the condition below, which keeps this lookup inside the table.
  static const int32_t kCounts[] = {0, 1, 2, 3, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1};
  if (command < kKrSheetObjectSelect || command > kKrSheetObjectPenDrawMode || values == nullptr ||
      count < kCounts[command])
    return -1;
  const double kPixels = 1 << 24;
  switch (command) {
    case kKrSheetObjectSelect:
      // The bounds matter for the cast as well: converting a double that does not fit the integer
      // type is undefined in C++.
      if (!Whole(values[0], 0, 1 << 30)) return -1;
      // A second value 1 adds the object to those selected.
      if (count >= 2 && values[1] == 1) return frame->addObjectToSelection(static_cast<int32_t>(values[0]));
      return frame->selectObjectAt(static_cast<int32_t>(values[0]));
    case kKrSheetObjectMove:
      if (!Whole(values[0], -kPixels, kPixels) || !Whole(values[1], -kPixels, kPixels)) return -1;
      return frame->moveSelectedObject(static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]));
    case kKrSheetObjectResize:
      if (!Whole(values[0], 0, 7) || !Whole(values[1], -kPixels, kPixels) || !Whole(values[2], -kPixels, kPixels))
        return -1;
      return frame->resizeSelectedObject(static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]),
                                         static_cast<int32_t>(values[2]));
    case kKrSheetObjectRotate:
      // 9.0e15 lies just below 2^53, so each whole number in this range is held exactly by a
      // double and survives the cast to 64 bits.
      if (!Whole(values[0], -9.0e15, 9.0e15)) return -1;
      return frame->rotateSelectedObject(static_cast<int64_t>(values[0]));
    case kKrSheetObjectPen:
      if (!Whole(values[0], 0, 255)) return -1;
      return frame->setPenTool(static_cast<int32_t>(values[0]));
    case kKrSheetObjectDrawByHand: {
      if (!Whole(values[0], 0, 112) || (count >= 2 && !Whole(values[1], 0, 66))) return -1;
      // Zero leaves the drawing mode and answers 1 whether or not a drawing was under way; a style
      // sent along is range-checked but not used.
      if (values[0] == 0) {
        frame->cancelShapeDrawing();
        return 1;
      }
      // The host's record: the style at word 5, the identifier at word 6.
      uint8_t record[16] = {};
      const auto style = static_cast<uint16_t>(count >= 2 ? values[1] : 1);
      const auto id = static_cast<uint16_t>(values[0]);
      // Both words are stored low byte first: style 66 gives record[10] = 0x42 and record[11] = 0,
      // identifier 112 gives record[12] = 0x70 and record[13] = 0.
      record[10] = static_cast<uint8_t>(style), record[11] = static_cast<uint8_t>(style >> 8);
      record[12] = static_cast<uint8_t>(id), record[13] = static_cast<uint8_t>(id >> 8);
      return frame->startShapeDrawing(record, sizeof record);
    }
    case kKrSheetObjectSnapToGrid:
      if (!Whole(values[0], 0, 1)) return -1;
      frame->setSnapToGrid(values[0] != 0);
      return 1;
    case kKrSheetObjectPenColor:
      if (!Whole(values[0], 0, 0xFFFFFF)) return -1;
      return frame->setPenColor(static_cast<uint32_t>(values[0]));
    case kKrSheetObjectPenWidth:
      if (!Whole(values[0], 0, 14400)) return -1;
      return frame->setPenWidth(static_cast<int32_t>(values[0]));
    case kKrSheetObjectPenAlpha:
      if (!Whole(values[0], 0, 255)) return -1;
      return frame->setPenAlpha(static_cast<int32_t>(values[0]));
    case kKrSheetObjectPenDrawMode:
      if (!Whole(values[0], 0, 1)) return -1;
      return frame->setPenDrawMode(static_cast<int32_t>(values[0]));
    case kKrSheetObjectPenData:
      if (!Whole(values[0], 0, 2)) return -1;
      if (values[0] == 0) return frame->deletePenData();
      frame->setPenDataHidden(values[0] == 1);
      return 1;
    // Only the crop command gets here, as the range test above has refused unknown numbers. Its
    // fractions need not be whole, so they are tested for being finite only; the count table has
    // made sure that four are present.
    default:
      for (int32_t i = 0; i < 4; ++i)
        if (!std::isfinite(values[i])) return -1;
      return frame->cropSelectedObject(values[0], values[1], values[2], values[3]);
  }
}

int32_t KrGetSheetObjectList(char* buffer, int32_t size) {
  xlsFrame* frame = WorkbookFrame();
  if (frame == nullptr) return -1;
  const std::string text = frame->describeObjects();
  if (buffer != nullptr && size > 0) {
    // One byte is kept back for the NUL. A 50-byte list and a size of 20 give 19 bytes plus the
    // NUL and the answer 50, from which the caller sees how large a buffer to bring; a null buffer
    // just asks for the length.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
}

int32_t KrInsertSheetTextBox(const char* text) {
  xlsFrame* frame = WorkbookFrame();
  return frame != nullptr ? frame->insertTextBox(text) : 0;
}
