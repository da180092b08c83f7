// New drawing objects the host puts on the current sheet: a picture from a
// file, a shape of the insert menu, a text box. A picture file is bounded
// and its kind checked from its first bytes before it is read whole; what
// cannot become a picture leaves no object behind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/KrDibLoad.h"
#include "image/KrPictureFile.h"
#include "image/PictureCache.h"
#include "kwp/view/KwpInkContent.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameTouch_p.h"
#include "sheet/frame/xlsSelectionOverlay.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/objects/xlsSheetObjEdit.h"
#include "sheet/book/xlsSheetObjFactory.h"

namespace {

// Where a new object's box starts: 17 pixels right and below the single
// selected object's top left, else the active cell's top left.
KrPoint NewObjectCorner(xlsPainter* painter, const xlsSelection* selection) {
  // Exactly one selected object shifts the new box by 17 pixels, so repeated inserts step down and
  // right instead of covering each other. With several objects selected, or when the painter has
  // no rectangle for the one, the active cell decides.
  KrRect r(0, 0, 0, 0);
  if (selection != nullptr && selection->getObjectCount() == 1 &&
      painter->objectRect(selection->objectAt(0), &r)) {
    return KrPoint(r.left + 17, r.top + 17);
  }
  const xlsCellPosition cell = selection != nullptr ? selection->getActiveCell() : xlsCellPosition();
  if (painter->getRangeRect(cell.row, cell.col, cell.row, cell.col, &r, true, true) != 0)
    return KrPoint(r.left, r.top);
  // The fallback corner may lie under the headings; addNewObject moves the box clear of them.
  return KrPoint(0, 0);
}

}  // namespace

// Hands the caller the whole file as a buffer that nothing here keeps. The size pointer is
// required; width and height are optional and are written only when the read succeeded.
uint8_t* xlsFrame::readPictureFile(const char* path, uint32_t* size, int32_t* width, int32_t* height) {
  if (path == nullptr || size == nullptr) return nullptr;
  KrImageInfo info;
  uint8_t* bytes = KrReadPictureFile(path, kMaxPictureFileBytes, size, &info);
  if (bytes != nullptr) {
    if (width != nullptr) *width = info.width;
    if (height != nullptr) *height = info.height;
  }
  return bytes;
}

// Drops from the selection each object the current sheet's list no longer holds. Without a sheet
// or a list nothing counts as held, so the selection empties.
void xlsFrame::forgetVanishedObjects() {
  xlsSelection* selection = getSelection();
  if (selection == nullptr || selection->getObjectCount() == 0) return;
  xlsSheet* sheet = getCurrentSheet();
  const xlsSheetObjList* list = sheet != nullptr ? sheet->peekObjects() : nullptr;
  // Runs from the last entry down, so a removal does not shift the entries still to be visited.
  for (int32_t i = selection->getObjectCount() - 1; i >= 0; --i) {
    xlsSheetObj* o = selection->objectAt(i);
    // Compared by address and identifier only: the object may be gone.
    bool held = false;
    for (int32_t k = 0; list != nullptr && k < list->count() && !held; ++k) held = list->at(k) == o;
    if (!held) selection->removeObject(o);
  }
  // Done after the pruning above: a gesture whose tracked object cannot be found any more has
  // nothing left to act on.
  if (m_pObjectGesture != nullptr && getTrackedObject() == nullptr) m_pObjectGesture.reset();
}

// The common last step of the inserts here. It owns the object from the call on: a return of 0
// means the object has been deleted, 1 means the sheet's list holds it, it is the selection, and
// an insert edit was handed to addEdit.
int32_t xlsFrame::addNewObject(xlsSheetObj* object, const KrRect& box) {
  xlsSheet* sheet = getCurrentSheet();
  xlsSelection* selection = getSelection();
  if (object == nullptr) return 0;
  if (sheet == nullptr || selection == nullptr) {
    delete object;
    return 0;
  }
  xlsSheetObjList* list = sheet->getObjects();
  // Checked before an identifier is taken, so a full list leaves the sheet and the selection as
  // they were.
  if (list->isFull()) {
    delete object;
    return 0;
  }
  object->setId(list->nextFreeId());
  object->setBook(getBook());
  // Never over the heading bands.
  const xlsSelectionOverlay& o = rebuildOverlay();
  KrRect r = box;
  // The box is moved, not cut: with row headings ending at 40, a box from 10 to 110 becomes 40 to
  // 140 and keeps its width of 100. Top and height are treated the same way.
  const int32_t minX = std::max(0, o.rowHeadingRight), minY = std::max(0, o.columnHeadingBottom);
  if (r.left < minX) r = KrRect(minX, r.top, minX + (r.right - r.left), r.bottom);
  if (r.top < minY) r = KrRect(r.left, minY, r.right, minY + (r.bottom - r.top));
  if (!list->add(object)) return 0;  // deleted by the list
  // The position is set only once the object is in the list, through the frame's painter, because
  // the box is in view pixels.
  object->applyTrackedRectWith(&m_painter, r, 0);
  object->geometryChanged = 1;
  cancelObjectGesture();
  selection->selectObject(object);
  addEdit(new (std::nothrow) xlsObjInsertEdit(getBook(), object));
  afterChange();
  return 1;
}

// Returns kProtected, kNoPath, 0 for other failures, or what placePicture gives. With replace set,
// an object must already be selected, which is checked before the file is touched.
int32_t xlsFrame::insertPictureFile(const char* path, bool replace, bool atPoint, int32_t x, int32_t y) {
  if (isGroupProtected()) return kProtected;
  if (path == nullptr) return kNoPath;
  xlsBook* book = getBook();
  xlsSheet* sheet = getCurrentSheet();
  xlsSelection* selection = getSelection();
  if (book == nullptr || sheet == nullptr || selection == nullptr) return 0;
  if (replace && getSelectedObject() == nullptr) return 0;
  // An open cell edit is ended before the file is read, so it is closed even when the file then
  // turns out to be unusable.
  if (isCellEditing()) leaveEditing(true);
  uint32_t size = 0;
  KrImageInfo info;
  uint8_t* bytes = KrReadPictureFile(path, kMaxPictureFileBytes, &size, &info);
  if (bytes == nullptr) return 0;
  // The cache owns the bytes from here on, kept or not.
  const uint32_t id = book->getPictures()->addPictureBytes(bytes, size);
  if (id == 0) return 0;
  // From here placePicture answers for the picture id and releases it when no object comes to use
  // it.
  return placePicture(id, info.width, info.height, replace, atPoint, x, y);
}

// The same path as insertPictureFile, but the bytes come from pixels in memory, which are first
// encoded as a DIB so that the cache gets a picture file image either way.
int32_t xlsFrame::insertPictureBitmap(const void* pixels, int32_t format, int32_t width, int32_t height,
                                      int32_t displayWidth, int32_t displayHeight, bool replace, bool atPoint,
                                      int32_t x, int32_t y) {
  if (isGroupProtected()) return kProtected;
  xlsBook* book = getBook();
  xlsSheet* sheet = getCurrentSheet();
  xlsSelection* selection = getSelection();
  if (book == nullptr || sheet == nullptr || selection == nullptr || pixels == nullptr) return 0;
  if (replace && getSelectedObject() == nullptr) return 0;
  // Only the two formats the engine can keep; the pixels are checked
  // before anything is made, so a refusal leaves no object.
  const int32_t bits = KrHostPixelBits(format, width, height);
  if (bits == 0) return 0;
  if (isCellEditing()) leaveEditing(true);
  int32_t size = 0;
  uint8_t* bytes = ImageSaveDib(width, height, bits, pixels, &size);
  if (bytes == nullptr || size <= 0) {
    // The cache has not taken the buffer yet, so a result without a usable size must be freed
    // here. After addPictureBytes it must not be.
    if (bytes != nullptr) KrFree(bytes);
    return 0;
  }
  const uint32_t id = book->getPictures()->addPictureBytes(bytes, static_cast<uint32_t>(size));
  if (id == 0) return 0;
  // Each display size falls back to the pixel size on its own, so a caller may give only one of
  // them; the proportions then follow that mix.
  return placePicture(id, displayWidth > 0 ? displayWidth : width, displayHeight > 0 ? displayHeight : height,
                      replace, atPoint, x, y);
}

// Computes a rectangle centred on the selected object's box. A picture that already fits keeps its
// size and is never enlarged; a larger one is scaled down with its proportions kept.
bool xlsFrame::fitPictureInSelection(int32_t width, int32_t height, KrRect* out) const {
  xlsSheetObj* object = getSelectedObject();
  KrRect box;
  if (out == nullptr || object == nullptr || !m_painter.objectRect(object, &box)) return false;
  // Widths and centres are worked out in 64 bits, so that differences and sums of extreme
  // coordinates cannot overflow.
  const int64_t bw = int64_t{box.right} - box.left, bh = int64_t{box.bottom} - box.top;
  int64_t w = std::max(1, width), h = std::max(1, height);
  if (w > bw || h > bh) {
    const double ratio = static_cast<double>(h) / static_cast<double>(w);
    if (ratio > 1) {
      // Taller than wide: the box's height bounds it.
      h = bh;
      w = std::llround(static_cast<double>(bh) / ratio);
      if (w > bw) w = bw, h = std::llround(static_cast<double>(bw) * ratio);
    } else {
      // A wide or square picture is first bound by the box's width, then by its height if still
      // too tall. A 400 by 300 picture in a 200 by 100 box has ratio 0.75: width 200 gives height
      // 150, over 100, so height becomes 100 and width 133.
      w = bw;
      h = std::llround(static_cast<double>(bw) * ratio);
      if (h > bh) h = bh, w = std::llround(static_cast<double>(bh) / ratio);
    }
  }
  // Rounding can bring a very flat or thin picture to 0: 1000 by 1 in a box 100 wide gives a
  // height of 0.1. One pixel is the least kept.
  w = std::max<int64_t>(1, w), h = std::max<int64_t>(1, h);
  const int64_t cx = (int64_t{box.left} + box.right) / 2, cy = (int64_t{box.top} + box.bottom) / 2;
  const int64_t left = cx - w / 2, top = cy - h / 2;
  *out = KrRect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                static_cast<int32_t>(top + h));
  return true;
}

// Puts a cached picture on the sheet, either into the selected picture object or as a new one. It
// is entered with the id just added to the cache, and each failing path gives that id back through
// release.
int32_t xlsFrame::placePicture(uint32_t id, int32_t displayWidth, int32_t displayHeight, bool replace,
                               bool atPoint, int32_t x, int32_t y) {
  xlsBook* book = getBook();
  xlsSheet* sheet = getCurrentSheet();
  xlsSelection* selection = getSelection();
  if (replace) {
    xlsSheetObj* object = getSelectedObject();
    KrShape* shape = object != nullptr ? object->shape() : nullptr;
    KrRect fitted;
    // The selected object must already carry a picture; a plain shape is refused, not turned into
    // a picture.
    if (shape == nullptr || shape->picture() == nullptr ||
        !fitPictureInSelection(displayWidth, displayHeight, &fitted)) {
      book->getPictures()->release(id, 1, 1);
      return 0;
    }
    cancelObjectGesture();
    // The sheet's copy keeps the object with its old picture for undo.
    recordEdit(0x4a0008, 1103);
    object->pictureFlag = 1;
    object->pictureId = id;
    object->keepAspect = 1;
    // The id is held twice, in the object and in its shape's picture format. Both must be changed
    // together, here and in the new object below.
    shape->picture()->m_nPictureId = id;
    shape->picture()->m_nMode = 0;
    // The old crop was measured for the old picture, so it is zeroed and then marked as not set.
    const KrCropRect none{0, 0, 0, 0, 0};
    shape->picture()->setCrop(&none);
    shape->picture()->m_crop.set = 0;
    object->applyTrackedRectWith(&m_painter, fitted, 1);
    object->geometryChanged = 1;
    // The cached image was made from the former picture and has to be rebuilt.
    dropCachedImage(object);
    afterChange();
    return 1;
  }
  xlsSheetObj* object = xlsCreateSheetObjForShape(1, sheet, true);
  KrShape* shape = object != nullptr ? object->shape() : nullptr;
  // Covers both a failed creation and an object without a shape; deleting a null pointer does
  // nothing.
  if (shape == nullptr) {
    delete object;
    book->getPictures()->release(id, 1, 1);
    return 0;
  }
  object->pictureFlag = 1;
  object->pictureId = id;
  object->keepAspect = 1;
  shape->picture()->m_nPictureId = id;
  shape->picture()->m_nMode = 0;
  const int64_t zoom = std::max(1, getZoomPercent());
  // The zoom value is divided by 10000, so 10000 leaves a size as given and 640 at 5000 becomes
  // 320. The product is 64 bits wide, and the result is held between 1 and 32767 pixels.
  const int64_t w = std::max<int64_t>(1, std::min<int64_t>(int64_t{displayWidth} * zoom / 10000, 32767));
  const int64_t h = std::max<int64_t>(1, std::min<int64_t>(int64_t{displayHeight} * zoom / 10000, 32767));
  const KrPoint at = atPoint ? KrPoint(x, y) : NewObjectCorner(&m_painter, selection);
  const int32_t result =
      addNewObject(object, KrRect(at.x, at.y, static_cast<int32_t>(at.x + w), static_cast<int32_t>(at.y + h)));
  // The object was already deleted by addNewObject, so only the picture's cache entry is left to
  // give back.
  if (result != 1) book->getPictures()->release(id, 1, 1);
  return result;
}

// The meaning of a, b, c and d depends on the shape id: for 101 to 199 they are two end points,
// otherwise left, top, width and height.
int32_t xlsFrame::insertShape(int32_t shapeId, int32_t style, int32_t a, int32_t b, int32_t c, int32_t d,
                              int32_t rotation) {
  if (isGroupProtected()) return kProtected;
  xlsSheet* sheet = getCurrentSheet();
  if (getBook() == nullptr || sheet == nullptr || getSelection() == nullptr) return 0;
  if (isCellEditing()) leaveEditing(true);
  xlsSheetObj* object = xlsCreateSheetObjForShape(shapeId, sheet, false);
  if (object == nullptr) return 0;
  applyShapeQuickStyle(object, style);
  bool flipH = false, flipV = false;
  int64_t left = a, top = b, w = c, h = d;
  if (shapeId >= 101 && shapeId <= 199) {
    // End points become a box plus flips that remember the direction. From (300, 50) to (100, 90)
    // gives left 100, top 50, width 200, height 40, with flipH set and flipV clear.
    left = std::min(a, c), top = std::min(b, d);
    w = std::llabs(int64_t{c} - a), h = std::llabs(int64_t{d} - b);
    flipH = c < a, flipV = d < b;
  }
  w = std::min<int64_t>(std::max<int64_t>(w, 0), 1 << 20);
  h = std::min<int64_t>(std::max<int64_t>(h, 0), 1 << 20);
  // Only when both sizes are 0 is the default size used. A level or upright line has just one of
  // them at 0, keeps its length, and gets a thickness of 1 below.
  if (w == 0 && h == 0) {
    int32_t twipsW = 1400, twipsH = 1400;
    xlsGetDefaultShapeSize(object->getShapeType(), &twipsW, &twipsH);
    w = KrLogToPixel(twipsW, m_painter.getDpiX(), m_painter.getZoom());
    h = KrLogToPixel(twipsH, m_painter.getDpiY(), m_painter.getZoom());
  }
  w = std::max<int64_t>(w, 1), h = std::max<int64_t>(h, 1);
  // With the corner held within 2^24 and the sizes within 2^20, left + w and top + h stay far
  // inside 32 bits for the casts below.
  left = std::max<int64_t>(-(1 << 24), std::min<int64_t>(left, 1 << 24));
  top = std::max<int64_t>(-(1 << 24), std::min<int64_t>(top, 1 << 24));
  object->setFlips(flipH, flipV);
  // The flips are stored in the shape as well as in the object, and the two must agree.
  if (KrShape* shape = object->shape()) {
    shape->m_bFlipH = flipH ? 1 : 0;
    shape->m_bFlipV = flipV ? 1 : 0;
  }
  object->applyRotation(rotation);
  return addNewObject(object, KrRect(static_cast<int32_t>(left), static_cast<int32_t>(top),
                                     static_cast<int32_t>(left + w), static_cast<int32_t>(top + h)));
}

// Builds a text box from a plain shape at the active cell. Empty text still gives a box, just
// without a paragraph and with hasText left alone.
int32_t xlsFrame::insertTextBox(const char* text) {
  if (isGroupProtected()) return kProtected;
  xlsSheet* sheet = getCurrentSheet();
  xlsSelection* selection = getSelection();
  if (getBook() == nullptr || sheet == nullptr || selection == nullptr) return 0;
  xlsSheetObj* object = xlsCreateSheetObjForShape(1, sheet, false);
  if (object == nullptr) return 0;
  object->setShapeType(xlsSheetObj::kTextBox);
  object->isTextBoxShape = 1;
  applyShapeQuickStyle(object, 0);
  if (KrShape* shape = object->shape()) {
    // Set after the quick style, so that this solid white fill replaces whatever fill the style
    // gave.
    KrFillFormat fill;
    fill.reset(kFillSolid);
    fill.setColor(0xFFFFFF);
    fill.setBackColor(0xFFFFFF);
    shape->setFill(fill);
  }
  const KrString words = hostText(text, -1);
  if (words.length() > 0) {
    xlsShapeParagraph paragraph;
    xlsShapeTextRun run;
    // Text is cut at kMaxUnits UTF-16 units, the same limit setTextBoxText applies.
    run.text.assign(reinterpret_cast<const char16_t*>(words.unicode()),
                    std::min<size_t>(static_cast<size_t>(words.length()), xlsShapeText::kMaxUnits));
    paragraph.runs.push_back(run);
    object->text.paragraphs.push_back(paragraph);
    object->hasText = 1;
  }
  const xlsCellPosition cell = selection->getActiveCell();
  KrRect r(0, 0, 0, 0);
  // The result is not checked: r begins as zeros, and addNewObject moves the box off the headings
  // in any case.
  m_painter.getRangeRect(cell.row, cell.col, cell.row, cell.col, &r, true, true);
  // The width is half the screen whatever the zoom, while the height follows the zoom.
  const int32_t w = std::max(1, KrGetScreenWidthPx() / 2);
  const int32_t h = std::max(1, KrLogToPixel(300, m_painter.getDpiY(), m_painter.getZoom()));
  return addNewObject(object, KrRect(r.left, r.top, r.left + w, r.top + h));
}

// The stroke owns its ink until penRelease passes it to an object and clears the pointer. This
// body runs before the members are destroyed, so the painter the ink draws on still exists during
// endDraw.
xlsFrame::PenStroke::~PenStroke() {
  if (ink != nullptr) ink->endDraw();
  delete ink;
}

int32_t xlsFrame::setPenDrawing(bool on) {
  if (getCurrentSheet() == nullptr) return 0;
  // An unfinished stroke is dropped whether the mode is turned on or off, and even when protection
  // then refuses the mode.
  m_pPenStroke.reset();
  if (!on) {
    // Only pen mode is cleared; another draw mode stays. Turning off comes before the protection
    // check, so it works on a protected sheet too.
    if (isPenDrawing()) m_nDrawMode = 0;
    return 1;
  }
  if (isGroupProtected()) return kProtected;
  if (isCellEditing()) leaveEditing(true);
  cancelObjectGesture();
  m_nDrawMode = kPenDrawMode;
  return 1;
}

bool xlsFrame::penPress(int32_t x, int32_t y) {
  // A stroke whose release never came is dropped.
  m_pPenStroke.reset();
  if (!isPenDrawing() || getCurrentSheet() == nullptr || isGroupProtected()) return false;
  // The heading bands take no ink.
  const KrPoint origin = penDrawingOrigin();
  if (x < origin.x || y < origin.y) return false;
  auto* stroke = new (std::nothrow) PenStroke();
  if (stroke == nullptr) return false;
  // Frees the stroke on each early return below. It moves into m_pPenStroke only once it is ready,
  // so penMove and penRelease never meet a half-built one.
  std::unique_ptr<PenStroke> held(stroke);
  if (m_nPenTool == kLassoTool || m_nPenTool == kEraserTool) {
    // These tools draw no ink: their path is all they keep.
    try {
      // The path starts with the press point, which is why penMove may call back() on it. The null
      // ink marks such a stroke for penMove and penRelease.
      stroke->path.push_back(KrPoint(x, y));
    } catch (const std::bad_alloc&) {
      return false;
    }
    m_pPenStroke = std::move(held);
    if (m_nPenTool == kEraserTool) eraseAlong(KrPoint(x, y), KrPoint(x, y));
    return true;
  }
  try {
    stroke->ink = new KwpInkContent();
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The ink needs a painter to draw on; a one-pixel, 16-bit canvas is enough, since the stroke's
  // points are what is kept.
  if (stroke->canvas.create(1, 1, 16) != 1 || !stroke->painter.begin(&stroke->canvas))
    return false;
  KwpInkContent& ink = *stroke->ink;
  ink.setMode(KwpInkContent::kPen);
  // The colour holds red in its lowest byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
  // Alpha comes from a field of its own.
  ink.setColorRGBA(static_cast<uint8_t>(m_nPenColor & 0xFF), static_cast<uint8_t>((m_nPenColor >> 8) & 0xFF),
                   static_cast<uint8_t>((m_nPenColor >> 16) & 0xFF), static_cast<uint8_t>(m_nPenAlpha));
  ink.setWidth(m_nPenWidth);
  ink.m_nResolution = std::max(1, m_painter.getResX());
  if (!ink.beginDraw(&stroke->painter, 100) || !ink.beginStroke(x, y, 0, 255)) return false;
  m_pPenStroke = std::move(held);
  return true;
}

bool xlsFrame::penMove(int32_t x, int32_t y) {
  if (m_pPenStroke == nullptr) return false;
  // Points over the heading bands are left out.
  const KrPoint origin = penDrawingOrigin();
  // Returns true although nothing is added: the stroke stays alive and goes on when the pen comes
  // back over the cells.
  if (x < origin.x || y < origin.y) return true;
  if (m_pPenStroke->ink == nullptr) {
    std::vector<KrPoint>& path = m_pPenStroke->path;
    // A full path swallows further points, and the eraser then stops erasing as well until the
    // next press.
    if (path.size() >= static_cast<size_t>(KwpInkContent::kMaxLassoPoints)) return true;
    const KrPoint last = path.back();
    path.push_back(KrPoint(x, y));
    if (m_nPenTool == kEraserTool) eraseAlong(last, KrPoint(x, y));
    return true;
  }
  // Time is counted, not measured: each added point is stamped 16 after the one before, and
  // penRelease stamps the last point the same way.
  m_pPenStroke->time += 16;
  return m_pPenStroke->ink->addPoint(x, y, m_pPenStroke->time, 255);
}

bool xlsFrame::penRelease(int32_t x, int32_t y) {
  if (m_pPenStroke == nullptr) return false;
  // The stroke ends within the cells, never over the heading bands.
  const KrPoint origin = penDrawingOrigin();
  x = std::max(x, origin.x);
  y = std::max(y, origin.y);
  if (m_pPenStroke->ink == nullptr) {
    // Adds the last point by the usual way. The clamping above keeps penMove from leaving it out
    // as a point over the headings.
    penMove(x, y);
    if (m_nPenTool == kEraserTool) {
      finishEraser();
    } else {
      finishLasso();
    }
    // Reset only after the tool has finished, since the path belongs to the stroke.
    m_pPenStroke.reset();
    return true;
  }
  // Taken out of the member first, so that the frame has no stroke in progress on any way out
  // below and the early returns free it.
  std::unique_ptr<PenStroke> stroke = std::move(m_pPenStroke);
  KwpInkContent& ink = *stroke->ink;
  ink.endStroke(x, y, stroke->time + 16, 255);
  KrRect b;
  ink.bounds(&b);
  xlsSheet* sheet = getCurrentSheet();
  if (sheet == nullptr || isGroupProtected()) return true;
  // The edges are widened by one pixel, so a dot with bounds 10 to 10 becomes 10 to 11 and the
  // object's box is never empty.
  const KrRect box(b.left, b.top, std::max(b.right + 1, b.left + 1), std::max(b.bottom + 1, b.top + 1));
  const int32_t res = std::max(1, m_painter.getResX());
  // A twip is 1/1440 inch: at a resolution of 96, 48 pixels become 720. The product is made in 64
  // bits before the division.
  auto twips = [res](int32_t px) { return static_cast<int32_t>(int64_t{px} * 1440 / res); };
  if (!ink.commitStroke(KrRect(twips(box.left), twips(box.top), twips(box.right), twips(box.bottom)))) return true;
  // The drawing keeps the stroke, not the scratch target.
  if (ink.m_pTarget != nullptr && ink.m_pTarget->m_pPen == &ink.m_pen) ink.m_pTarget->selectPen(ink.m_pTarget->m_pDefaultPen);
  // The painter dies with the stroke at the end of this method, while the ink lives on in the
  // object, so the ink must not keep pointing at it.
  ink.setTarget(nullptr);
  ink.setActive(false);
  xlsSheetObj* object = xlsCreateInkObj(sheet, 1);
  if (object == nullptr) return true;
  object->setInk(stroke->ink, true);
  object->inkHidden = m_bPenBusy != 0 ? 0 : 1;
  // The object has the ink now; without this the stroke's destructor would delete it a second
  // time.
  stroke->ink = nullptr;
  addNewObject(object, box);
  if (object->inkHidden != 0) {
    if (xlsSheetView* view = getSheetView()) view->invalidate();
  }
  // The pen keeps drawing: the new drawing is not left selected.
  if (xlsSelection* selection = getSelection()) selection->clearObjects();
  return true;
}

// Replaces the text of the first selected object, with no check that it is a text box. A null or
// empty selection gives 0.
int32_t xlsFrame::setTextBoxText(const char* utf8) {
  xlsSelection* selection = getSelection();
  xlsSheetObj* object = selection != nullptr && selection->getObjectCount() > 0 ? selection->objectAt(0) : nullptr;
  if (object == nullptr) return 0;
  const KrString words = hostText(utf8, -1);
  // The old text and its flag are copied before setPlainText overwrites them, because the edit
  // needs both to put the object back.
  const xlsShapeText before = object->text;
  const uint8_t had = object->hasText;
  object->setPlainText(std::u16string(reinterpret_cast<const char16_t*>(words.unicode()),
                                      std::min<size_t>(static_cast<size_t>(words.length()), xlsShapeText::kMaxUnits)));
  dropCachedImage(object);
  addEdit(new (std::nothrow) xlsObjTextEdit(getBook(), object, before, had));
  afterChange();
  return 1;
}

// The buffer must have room for 1,024 bytes, as no size is passed in. On a return of 0 it is left
// untouched.
int32_t xlsFrame::getTextBoxText(char* buffer) const {
  xlsSelection* selection = getSelection();
  const xlsSheetObj* object = selection != nullptr && selection->getObjectCount() > 0 ? selection->objectAt(0) : nullptr;
  if (buffer == nullptr || object == nullptr || object->hasText == 0) return 0;
  const std::u16string units = object->text.plainText();
  // UTF-8, whole characters only, at most 1,023 bytes and a NUL.
  size_t n = 0;
  for (size_t i = 0; i < units.size();) {
    uint32_t cp = units[i];
    size_t used = 1;
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. It takes
      // two units, hence used = 2.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      used = 2;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      // A surrogate without its partner has no valid UTF-8 form, so the replacement character
      // stands in for it.
      cp = 0xFFFD;
    }
    char bytes[4];
    size_t k = 0;
    if (cp < 0x80) {
      bytes[k++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
      bytes[k++] = static_cast<char>(0xC0 | (cp >> 6));
      bytes[k++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
      bytes[k++] = static_cast<char>(0xE0 | (cp >> 12));
      bytes[k++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      bytes[k++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      bytes[k++] = static_cast<char>(0xF0 | (cp >> 18));
      bytes[k++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      bytes[k++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      bytes[k++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    // Stops at the first character that does not fit whole: with 1,022 bytes written, a three-byte
    // one ends the text there. At most n is 1,023, which leaves the last place for the NUL.
    if (n + k > 1023) break;
    for (size_t j = 0; j < k; ++j) buffer[n++] = bytes[j];
    i += used;
  }
  buffer[n] = 0;
  return 1;
}

// Needs exactly one selected object. Each output pointer may be null, and none is written on
// failure.
int32_t xlsFrame::getTextBoxTextArea(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  xlsSelection* selection = getSelection();
  if (selection == nullptr || selection->getObjectCount() != 1) return 0;
  const xlsSheetObj* object = selection->objectAt(0);
  KrRect r;
  if (object == nullptr || object->shape() == nullptr) return 0;
  if (const xlsEmbeddedView* embedded = object->embeddedView()) {
    // An object shown through a view of its own: the shape's text area
    // within that view's rectangle.
    r = embedded->rect();
    object->shape()->computeTextRect(r);
    r = object->shape()->textRectInBox(r);
  } else if (!m_painter.objectRect(object, &r)) {
    return 0;
  }
  if (left != nullptr) *left = r.left;
  if (top != nullptr) *top = r.top;
  if (right != nullptr) *right = r.right;
  if (bottom != nullptr) *bottom = r.bottom;
  return 1;
}

// Only sets the flag on the single selected object; no text changes and no edit is recorded.
int32_t xlsFrame::setTextBoxEditing(bool on) {
  xlsSelection* selection = getSelection();
  if (selection == nullptr || selection->getObjectCount() != 1 || selection->objectAt(0) == nullptr) return 0;
  selection->objectAt(0)->textEditing = on ? 1 : 0;
  return 1;
}

// Tells whether the first selected object is of a kind that takes text: lines, charts and pictures
// are not. The text itself is not looked at, so an empty text box also gives 1.
int32_t xlsFrame::objectHasText() const {
  xlsSelection* selection = getSelection();
  const xlsSheetObj* o = selection != nullptr && selection->getObjectCount() > 0 ? selection->objectAt(0) : nullptr;
  if (o == nullptr || o->isLineShape() || o->isChart() || o->pictureFlag != 0 || o->pictureId != 0) return 0;
  return 1;
}
