/*
 * Implements the drawing objects of a sheet: the plain object, the group that owns its members,
 * the chart frame built on the group, and the list that owns a sheet's top-level objects. An
 * object owns its shape, hyperlink and OLE object, borrows its sheet and book, and is linked to
 * the views showing it through a chain of attached records. Changes reach those views either at
 * once along that chain or later through a process-wide pending list, which is drained by a flush.
 * Copying runs in layers: clone makes the right type, and copyFrom then calls its base before
 * copying its own part. Teardown is ordered, because registration, pending list and views all hold
 * pointers to the object and must let go before its parts are freed.
 */
#include "sheet/book/xlsSheetObj.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "common/services/KrUnits.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "image/KrOleObject.h"
#include "kwp/view/KwpInkContent.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/window/xlsEmbeddedView.h"
#include "sheet/window/xlsSheetView.h"

// Looks at the runs and not at the paragraph count: two paragraphs without text count as empty
// here, although plainText gives "\n" for them.
bool xlsShapeText::isEmpty() const {
  for (const xlsShapeParagraph& p : paragraphs) {
    for (const xlsShapeTextRun& r : p.runs) {
      if (!r.text.empty()) return false;
    }
  }
  return true;
}

// Puts a line break between paragraphs and none after the last, so "a" and "b" give "a\nb". An
// empty paragraph still contributes its break, which keeps the line count equal to the paragraph
// count.
std::u16string xlsShapeText::plainText() const {
  std::u16string out;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) out.push_back(u'\n');
    for (const xlsShapeTextRun& r : paragraphs[i].runs) out += r.text;
  }
  return out;
}

// A null sheet is allowed and leaves the book null too. Code that reads m_pSheet or m_pBook
// therefore has to test them first.
xlsSheetObj::xlsSheetObj(xlsSheet* sheet)
    : m_pSheet(sheet), m_pBook(sheet != nullptr ? sheet->getBook() : nullptr) {
  ooxmlOffsets = false;
  // The outline is shown from the start: solid black, one device pixel.
  m_line.setAutomatic(1, KrGetDeviceDpi());
  m_line.setAutoFlags(1);
}

namespace {

// Objects waiting for the next flush of a sheet view (engine-wide).
std::vector<xlsSheetObj*>& PendingUpdates() {
  // The vector is never deleted, so an object destroyed while the program exits can still take
  // itself off the list.
  static auto* pending = new std::vector<xlsSheetObj*>();
  return *pending;
}

}  // namespace

// A registered object needs its sheet alive here, because unregister asks the sheet's registry.
// The views are released before the shape, ink and OLE object are freed, so no attached record
// still points at an object whose parts are gone.
xlsSheetObj::~xlsSheetObj() {
  unregister();
  // A deleted object no longer waits for its notice.
  std::vector<xlsSheetObj*>& pending = PendingUpdates();
  pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
  releaseViews();
  delete cachedImage;
  delete m_pLink;
  delete m_pShape;
  setInk(nullptr, false);
  delete m_pOle;
  dropTrackingImage();
}

void xlsSheetObj::releaseViews() {
  // The embedded view goes first (it detaches itself); the other attached
  // records belong to their views and only forget the object.
  delete m_pEmbedded;
  m_pEmbedded = nullptr;
  for (xlsEmbeddedView* v = m_pItems; v != nullptr;) {
    // The next record is read before the link is cut, since the walk would otherwise end after the
    // first one.
    xlsEmbeddedView* next = v->link;
    v->link = nullptr;
    v->forgetObject();
    v = next;
  }
  m_pItems = nullptr;
}

// Puts the object back to its starting values for reuse. The sheet stays and the book is read from
// it again; the owned parts go through their setters, which free the old value. Registration,
// pending notice and views are dropped first, as in the destructor, so nobody outside sees a
// half-reset object.
void xlsSheetObj::init() {
  unregister();
  std::vector<xlsSheetObj*>& pending = PendingUpdates();
  pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
  releaseViews();
  delete cachedImage;
  cachedImage = nullptr;
  imageCached = 0;
  setHyperlink(nullptr);
  setShape(nullptr);
  setInk(nullptr, false);
  setOleObject(nullptr);
  dropTrackingImage();
  track = xlsObjTracking();
  m_pParent = nullptr;
  m_pBook = m_pSheet != nullptr ? m_pSheet->getBook() : nullptr;
  m_nShapeType = 0;
  m_nId = 0;
  m_nRotation = 0;
  m_nFlips = 0;
  m_nLogicalWidth = m_nLogicalHeight = 0;
  anchor = xlsAnchor();
  ooxmlOffsets = false;
  anchorKind = 2;
  editMode = 0;
  extWidth = extHeight = 0;
  logical = KrRect(0, 0, 0, 0);
  name = description = recordName = text2 = text3 = KrString();
  text = xlsShapeText();
  commentFlag = pictureFlag = hasText = isTextBoxShape = skipInWalks = mark = groupedMark = 0;
  commentRow = commentCol = -1;
  visible = printsWithSheet = 1;
  pictureId = 0;
  equation.reset();
  freeForm.reset();
  control = xlsControlState();
  oleFlag = 0;
  embedded = xlsEmbeddedObject();
  std::fill(optionBytes, optionBytes + 3, 0);
  inkPen = inkHidden = keepAspect = geometryChanged = textEditing = 0;
  recordId = recordOptions = 0;
  std::fill(recordStates, recordStates + 8, 0);
  textAlignCode = 0;
  width = height = initialWidth = initialHeight = 1440;
  scaleX = scaleY = 100;
  scaleLock = 0;
  textAngle = 0;
  position = KrPoint(0, 0);
  const double box[4] = {0, 0, 1000, 1000};
  std::copy(box, box + 4, coordBox);
  alpha = 255;
  fontSizeWord = 36;
  recordWords[0] = 2;
  recordWords[1] = 0;
  spareViewRect = KrRect(0, 0, 1000, 1000);
}

// Members are owned and are deleted with the reset. The test against this keeps a group listed
// among its own members from deleting itself.
void xlsGroupBase::init() {
  xlsSheetObj::init();
  for (xlsSheetObj* child : m_children) {
    if (child != this) delete child;
  }
  m_children.clear();
  childBox = KrRect(0, 0, 0, 0);
}

// Puts the record at the head of the chain, so the record attached last is the one
// scheduleDeferredUpdate looks at. The object does not own it.
void xlsSheetObj::attachItem(xlsEmbeddedView* item) {
  if (item == nullptr) return;
  item->link = m_pItems;
  m_pItems = item;
}

void xlsSheetObj::detachItem(xlsEmbeddedView* item) {
  if (item != nullptr && item == m_pEmbedded) m_pEmbedded = nullptr;
  // Walks the addresses of the links and not the records, so removing the head needs no special
  // case. A record that is not in the chain changes nothing.
  for (xlsEmbeddedView** p = &m_pItems; *p != nullptr; p = &(*p)->link) {
    if (*p == item) {
      *p = item->link;
      item->link = nullptr;
      return;
    }
  }
}

// Only a chart makes an inner view for a sheet view; a plain drawing object shows none.
xlsEmbeddedInnerView* xlsSheetObj::bindCompanion(xlsSheetView*, void*) { return nullptr; }

// The order matters: unregister uses m_pSheet to find the registry, so it has to run before the
// new sheet is stored. The book always follows the sheet, and a group passes the change down
// through its members recursively.
void xlsSheetObj::setSheet(xlsSheet* sheet) {
  // A registration belongs to the sheet that gave it.
  if (sheet != m_pSheet) unregister();
  m_pSheet = sheet;
  m_pBook = sheet != nullptr ? sheet->getBook() : nullptr;
  if (!isGroupObject()) return;
  // Members go with their group (the group depth is bounded where groups are made).
  auto* group = static_cast<xlsGroupBase*>(this);
  for (int32_t i = 0; i < group->childCount(); ++i) {
    if (xlsSheetObj* child = group->childAt(i)) child->setSheet(sheet);
  }
}

// The image and its two marks are cleared together, so that imageReady never stands for an image
// already freed.
void xlsSheetObj::dropTrackingImage() {
  delete track.image;
  track.image = nullptr;
  track.imageReady = 0;
  track.imageFor = 0;
}

// Takes ownership and frees the previous object. Passing the one already held is harmless, because
// the comparison keeps it from being deleted.
void xlsSheetObj::setOleObject(KrOleObject* object) {
  if (object != m_pOle) delete m_pOle;
  m_pOle = object;
}

// The old content is freed only when it was owned and is really being replaced. Passing the same
// content again just changes who owns it. The content is stamped with the object's id at this
// moment, so the id has to be set before this call.
void xlsSheetObj::setInk(KwpInkContent* content, bool owns) {
  if (m_pInk != content && m_bOwnsInk != 0) delete m_pInk;
  m_pInk = content;
  m_bOwnsInk = content != nullptr && owns ? 1 : 0;
  if (m_pInk != nullptr) m_pInk->m_nOwnerWord = m_nId;
}

// The factor 10000 has to match the one in getLogicalWidth, and likewise for the height pair, or a
// size would not come back as it was stored.
void xlsSheetObj::setLogicalWidth(int32_t px, int32_t resolution) {
  m_nLogicalWidth = KrPixelToLog(px, resolution, 10000);
}

void xlsSheetObj::setLogicalHeight(int32_t px, int32_t resolution) {
  m_nLogicalHeight = KrPixelToLog(px, resolution, 10000);
}

int32_t xlsSheetObj::getLogicalWidth(int32_t resolution) const {
  return KrLogToPixel(m_nLogicalWidth, resolution, 10000);
}

int32_t xlsSheetObj::getLogicalHeight(int32_t resolution) const {
  return KrLogToPixel(m_nLogicalHeight, resolution, 10000);
}

xlsObj* xlsSheetObj::clone(void* context) const {
  auto* copy = new xlsSheetObj(m_pSheet);
  copy->copyFrom(this, context);
  return copy;
}

// The source must be an xlsSheetObj, as the cast is unchecked. Sheet, book, parent, registration
// and attached views are left alone: they say where this object lives, not what it looks like. The
// id is copied before the ink at the end, because setInk stamps the ink with it.
void xlsSheetObj::copyFrom(const xlsObj* source, void*) {
  if (source == nullptr || source == this) return;
  const auto* o = static_cast<const xlsSheetObj*>(source);
  anchor = o->anchor;
  ooxmlOffsets = o->ooxmlOffsets;
  anchorKind = o->anchorKind;
  editMode = o->editMode;
  extWidth = o->extWidth;
  extHeight = o->extHeight;
  logical = o->logical;
  m_nLogicalWidth = o->m_nLogicalWidth;
  m_nLogicalHeight = o->m_nLogicalHeight;
  name = o->name;
  description = o->description;
  recordName = o->recordName;
  text2 = o->text2;
  text3 = o->text3;
  text = o->text;
  commentFlag = o->commentFlag;
  commentRow = o->commentRow;
  commentCol = o->commentCol;
  pictureFlag = o->pictureFlag;
  visible = o->visible;
  hasText = o->hasText;
  printsWithSheet = o->printsWithSheet;
  isTextBoxShape = o->isTextBoxShape;
  pictureId = o->pictureId;
  equation = o->equation;
  freeForm = o->freeForm;
  control = o->control;
  oleFlag = o->oleFlag;
  embedded = o->embedded;
  std::copy(o->optionBytes, o->optionBytes + 3, optionBytes);
  recordId = o->recordId;
  recordOptions = o->recordOptions;
  std::copy(o->recordStates, o->recordStates + 8, recordStates);
  textAlignCode = o->textAlignCode;
  inkPen = o->inkPen;
  inkHidden = o->inkHidden;
  keepAspect = o->keepAspect;
  m_nShapeType = o->m_nShapeType;
  m_nId = o->m_nId;
  m_nRotation = o->m_nRotation;
  m_nFlips = o->m_nFlips;
  std::copy(o->recordWords, o->recordWords + 2, recordWords);
  std::copy(o->coordBox, o->coordBox + 4, coordBox);
  alpha = o->alpha;
  spareViewRect = o->spareViewRect;
  // The copy answers the fill and outline its source does.
  m_fill.copyFrom(&o->m_fill, nullptr);
  m_line.copyFrom(&o->m_line, nullptr);
  // The link is duplicated, since each object deletes its own; sharing the pointer would free it
  // twice. The same holds for the shape below.
  setHyperlink(o->m_pLink != nullptr ? new xlsObjHyperlink(*o->m_pLink) : nullptr);
  KrShape* shape = nullptr;
  if (o->m_pShape != nullptr) shape = o->m_pShape->clone();
  setShape(shape);
  // An ink drawing's copy holds strokes of its own, under the copy's id.
  setInk(o->m_pInk != nullptr ? o->m_pInk->clone() : nullptr, true);
}

// The first test that matches wins. An object with no shape that is neither group nor chart
// answers as a group before any flag is looked at; then come the comment flag, the control kind
// and the picture flag, and the shape type decides last. A rectangle shape with commentFlag set is
// thus a comment, not a rectangle.
int32_t xlsSheetObj::getObjectType() const {
  if (m_pShape == nullptr && m_nShapeType != kGroup && m_nShapeType != kChart) return kKindGroup;
  if (commentFlag != 0) return kKindComment;
  if (control.kind != 0) return control.kind;
  if (pictureFlag != 0) return kKindPicture;
  switch (m_nShapeType) {
    case 20:
    case 32:
      return kKindLine;
    case kChart:
      return kKindChart;
    case kPictureFrame:
      return kKindPicture;
    case kFreeform:
      return kKindPolygon;
    case kGroup:
    case -1:
      return kKindGroup;
    case kRect:
    case kRoundRect:
    case kTextBox:
      return kKindRectangle;
    case kEllipse:
      return kKindOval;
    case kArc:
      return kKindArc;
    default:
      return kKindDrawing;
  }
}

bool xlsSheetObj::isLineShape() const {
  if (m_pShape == nullptr) return false;
  return m_nShapeType == kLine || (m_nShapeType >= 32 && m_nShapeType <= 40);
}

// Answers the outermost group, or null for an object without a parent. For an object in group B,
// itself in group A, it answers A. The depth limit ends the walk even if the parent links formed a
// ring.
const xlsSheetObj* xlsSheetObj::getTopGroup() const {
  const xlsSheetObj* top = m_pParent;
  for (int32_t depth = 0; top != nullptr && top->m_pParent != nullptr && depth < xlsGroup::kMaxDepth + 1; ++depth) {
    top = top->m_pParent;
  }
  return top;
}

// The copy is first made on the source's sheet and then moved, so that setSheet carries the
// members of a group along. With a null sheet the copy stays on the source's sheet. The caller
// owns the result.
xlsSheetObj* xlsSheetObj::cloneInto(xlsSheet* sheet, void* context) const {
  auto* copy = static_cast<xlsSheetObj*>(clone(context));
  if (copy == nullptr || sheet == nullptr || sheet == getSheet()) return copy;
  copy->setSheet(sheet);
  return copy;
}

// An object with no attached record is not queued, as no view would show the change. The refresh
// is asked for even when the object is already waiting, and only from the view of the first
// record.
void xlsSheetObj::scheduleDeferredUpdate() {
  if (m_pItems == nullptr) return;
  std::vector<xlsSheetObj*>& pending = PendingUpdates();
  // Waiting once is enough: the notice says the object changed.
  if (std::find(pending.begin(), pending.end(), this) == pending.end()) pending.push_back(this);
  if (xlsSheetView* view = m_pItems->sheetView()) view->refresh();
}

void xlsSheetObj::flushDeferredUpdates() {
  std::vector<xlsSheetObj*>& pending = PendingUpdates();
  while (!pending.empty()) {
    // The object leaves the list before it is notified, so a notice that deletes it or queues it
    // again works on a consistent list. The newest entry goes first, and objects queued by a
    // notice are handled in this same flush.
    xlsSheetObj* object = pending.back();
    pending.pop_back();
    object->notifyChanged2(0, 0);
  }
}

size_t xlsSheetObj::deferredUpdateCount() { return PendingUpdates().size(); }

xlsSheetObj* xlsSheetObj::getRegistration() const {
  return isRegistered() && m_pSheet != nullptr ? m_pSheet->registryEntry(m_nRegistration) : nullptr;
}

// Only the object's own sheet is accepted, because the number is later looked up in m_pSheet. An
// earlier registration is given back first, so an object never holds two.
void xlsSheetObj::registerIn(xlsSheet* sheet) {
  if (sheet == nullptr || sheet != m_pSheet) return;
  unregister();
  m_nRegistration = sheet->registerObject(this);
}

void xlsSheetObj::unregister() {
  // The entry is compared with this object before it is removed, so a number that now belongs to
  // another object does not cost that one its registration.
  if (isRegistered() && m_pSheet != nullptr && m_pSheet->registryEntry(m_nRegistration) == this)
    m_pSheet->unregisterObject(m_nRegistration);
  m_nRegistration = -1;
}

void xlsSheetObj::notifySheet(int32_t flag, int32_t detail) { xlsNotifyObjectChanged(m_pSheet, this, flag, detail); }

void xlsSheetObj::notifyChanged(int32_t, int32_t detail) { notifySheet(0, detail); }

// Objects of different kinds are refused. The work is done by copyFrom, so everything it copies
// comes over, anchor and id included; the context tells it which books the two objects belong to.
void xlsSheetObj::copyFormatFrom(const xlsSheetObj* other) {
  if (other == nullptr || other == this || other->getObjectType() != getObjectType()) return;
  xlsCopyContext context;
  context.sourceBook = other->getBook();
  context.destinationBook = getBook();
  copyFrom(other, &context);
}

// Takes ownership and frees the old shape. The early return protects the shape already held from
// being deleted and then kept.
void xlsSheetObj::setShape(KrShape* shape) {
  if (shape == m_pShape) return;
  delete m_pShape;
  m_pShape = shape;
}

void xlsSheetObj::setRotation(int32_t degrees) {
  // The remainder keeps the sign of the angle, so negative results are lifted into 0 to 359: -90
  // becomes 270, and 725 becomes 5.
  degrees %= 360;
  if (degrees < 0) degrees += 360;
  m_nRotation = degrees;
  // The shape is drawn with its own turn: it takes the angle too, and a
  // picture of the object taken at the old angle is no longer good.
  if (m_pShape != nullptr && m_pShape->m_nRotation != degrees) {
    m_pShape->m_nRotation = degrees;
    imageCached = 0;
    // The next paint builds the outline again.
    geometryChanged = 1;
  }
}

void xlsSheetObj::repaintInViews() {
  for (xlsEmbeddedView* v = m_pItems; v != nullptr; v = v->link)
    if (v->sheetView() != nullptr) v->sheetView()->onObjectChanged(this, true, false);
}

// The views are told on both sides of the change, once while the old state still holds and once
// with the new one. An unchanged state returns early and causes no repaint.
void xlsSheetObj::setVisible(bool on) {
  if ((visible != 0) == on) return;
  repaintInViews();
  visible = on ? 1 : 0;
  repaintInViews();
}

namespace {

// A format's colour reference as 0x00RRGGBB: a palette slot's colour, or a
// direct colour (kept in the painter's order).
uint32_t PaletteColour(xlsBook* book, int32_t ref) {
  const uint32_t word = static_cast<uint32_t>(ref);
  // A direct colour has its red in the low byte, so the outer bytes are swapped: low bytes
  // 0x332211 become 0x112233. The mask test must come first, since such a word is no palette
  // index. Without a palette a slot reference gives 0.
  if ((word & kXlsDirectColourMask) != 0) return ((word & 0xFF) << 16) | (word & 0xFF00) | ((word >> 16) & 0xFF);
  const xlsPalette* palette = book != nullptr ? book->getPalette() : nullptr;
  return palette != nullptr ? palette->getColor(ref) : 0;
}

// The user slot (8 and up) nearest to the colour; the slot itself when the
// workbook has no palette.
int32_t NearestSlot(xlsBook* book, uint32_t rgb, int32_t fallback) {
  const xlsPalette* palette = book != nullptr ? book->getPalette() : nullptr;
  // A palette of eight entries or fewer has no user slot, so it gives the fallback as well.
  return palette != nullptr && palette->getCount() > 8 ? palette->findIndex(rgb & 0xFFFFFF, -1, true) : fallback;
}

}  // namespace

uint32_t xlsSheetObj::getFillForeColor() const { return PaletteColour(m_pBook, getFill()->foreColor); }

uint32_t xlsSheetObj::getFillBackColor() const { return PaletteColour(m_pBook, getFill()->backColor); }

int32_t xlsSheetObj::nearestPaletteSlot(uint32_t rgb, int32_t fallback) const {
  return NearestSlot(m_pBook, rgb, fallback);
}

void xlsSheetObj::setFillPattern(int32_t pattern) {
  getFill()->setPattern(pattern);
  notifyChanged(0, 0);
}

// The current reference serves as the fallback, so without a usable palette the fill keeps its
// colour. The notice goes out either way.
void xlsSheetObj::setFillBackColor(uint32_t rgb) {
  getFill()->setBackColor(NearestSlot(m_pBook, rgb, getFill()->backColor));
  notifyChanged(0, 0);
}

void xlsSheetObj::setFillForeColor(uint32_t rgb) {
  getFill()->setForeColor(NearestSlot(m_pBook, rgb, getFill()->foreColor));
  notifyChanged(0, 0);
}

// Reads with the reader's unicode flag switched off and then restores it, because the reader is
// shared and later fields depend on the flag.
KrString xlsSheetObj::readText(xlsObjectRecordReader& reader, uint32_t length) {
  const bool unicode = reader.unicode;
  reader.unicode = false;
  KrString text = reader.chars(length);
  reader.unicode = unicode;
  return text;
}

KrString xlsSheetObj::readText2(xlsObjectRecordReader& reader) {
  // The length takes two bytes in BIFF8 and one byte before it; reading the wrong width would
  // shift every field that follows. A failed read gives an empty string.
  const uint32_t length = reader.biff8() ? reader.u16() : reader.u8();
  return reader.failed() ? KrString() : readText(reader, length);
}

// Version 12 stores a 16-bit length followed by the characters, read with the reader's own unicode
// setting. If the length cannot be read, the name is set to empty and not left at its old value.
void xlsSheetObj::readRecordName(xlsObjectRecordReader& reader) {
  KrString name;
  if (reader.version == 12) {
    const uint32_t length = reader.u16();
    if (!reader.failed()) name = reader.chars(length);
  } else {
    name = reader.prefixedText();
  }
  setRecordName(name);
}

// Takes positions as cell index plus fraction: column 2.5 is stored as column 2 with offset 512,
// row 3.25 as row 3 with offset 64. Everything is checked before anything is changed, so false
// leaves the anchor as it was. Swapped corners are put in order, columns and rows separately.
bool xlsSheetObj::setAnchorBox(double col1, double row1, double col2, double row2) {
  const bool large = m_pBook != nullptr && m_pBook->isLargeGrid();
  const double cols = large ? 16384 : 256, rows = large ? 1048576 : 65536;
  // NaN fails every comparison and is refused with the rest.
  if (!(col1 >= 0 && row1 >= 0 && col2 >= 0 && row2 >= 0)) return false;
  // The upper limits are exclusive: in the large grid column 16383.5 passes and 16384 is refused.
  if (!(col1 < cols && col2 < cols && row1 < rows && row2 < rows)) return false;
  if (col2 < col1) std::swap(col1, col2);
  if (row2 < row1) std::swap(row1, row2);
  repaintInViews();
  auto cell = [](double v) { return static_cast<int32_t>(v); };
  auto offset = [](double v, int32_t unit) {
    return static_cast<int16_t>((v - static_cast<int32_t>(v)) * unit);
  };
  anchor.col1 = cell(col1);
  anchor.row1 = cell(row1);
  anchor.col2 = cell(col2);
  anchor.row2 = cell(row2);
  anchor.dx1 = offset(col1, 1024);
  anchor.dy1 = offset(row1, 256);
  anchor.dx2 = offset(col2, 1024);
  anchor.dy2 = offset(row2, 256);
  // The offsets just written are 1024ths of a column and 256ths of a row, so the flag has to go;
  // otherwise getAnchorBox would divide them by the cell size.
  ooxmlOffsets = false;
  repaintInViews();
  return true;
}

xlsSheetObj::AnchorBox xlsSheetObj::getAnchorBox() const {
  const xlsRowColInfoList* rows = m_pSheet != nullptr ? m_pSheet->getRowInfoList() : nullptr;
  const xlsRowColInfoList* cols = m_pSheet != nullptr ? m_pSheet->getColumnInfoList() : nullptr;
  // Turns a cell and an offset back into a position. Plain offsets are divided by the fixed unit,
  // so 512 in column 2 gives 2.5. With ooxmlOffsets the cell's own size divides: 300 in a column
  // of size 1200 adds 0.25, while 1500 is capped at 1.0 and so reaches the next cell's edge at
  // most.
  auto part = [&](int32_t cell, int32_t offset, int32_t unit, const xlsRowColInfoList* list) {
    if (!ooxmlOffsets) return cell + static_cast<double>(offset) / unit;
    // Twips into a cell of no known size count for nothing.
    const int32_t size = list != nullptr ? list->sizeOrZero(cell) : 0;
    return cell + (size > 0 ? std::min(1.0, static_cast<double>(offset) / size) : 0.0);
  };
  AnchorBox box;
  box.col1 = part(anchor.col1, anchor.dx1, 1024, cols);
  box.row1 = part(anchor.row1, anchor.dy1, 256, rows);
  box.col2 = part(anchor.col2, anchor.dx2, 1024, cols);
  box.row2 = part(anchor.row2, anchor.dy2, 256, rows);
  return box;
}

// Builds a code from 256, a horizontal part of 1 to 3 and a vertical part of 0, 16 or 32. Since
// bit 5 is the upper bit of v, the 16 is added only when v is 2. For w = 0x22, h is 1 and v is 2,
// which gives 256 + 1 + 16 = 273.
void xlsSheetObj::setTextAlignFromOptions(uint32_t w) {
  const uint32_t h = (w >> 1) & 3, v = (w >> 4) & 3;
  const bool bit5 = (w & 0x20) != 0;
  if (h != 3 && (w & 0x4) != 0) {
    textAlignCode = v == 3 ? 290 : v < 3 && bit5 ? 274 : 258;
    return;
  }
  textAlignCode = 256 + (h == 3 ? 3 : 1) + (v < 3 && bit5 ? 16 : 0) + (v == 3 ? 32 : 0);
}

void xlsSheetObj::setHyperlink(xlsObjHyperlink* link) {
  if (link == m_pLink) return;
  delete m_pLink;
  m_pLink = link;
}

xlsGroupBase::xlsGroupBase(xlsSheet* sheet) : xlsSheetObj(sheet) {}

xlsGroupBase::~xlsGroupBase() {
  for (xlsSheetObj* child : m_children) {
    if (child != this) delete child;
  }
}

// The group takes ownership of the child and becomes its parent. Null and the group itself are
// ignored, since a group inside itself would make every walk over the members endless.
void xlsGroupBase::addChild(xlsSheetObj* child) {
  if (child == nullptr || child == this) return;
  child->setParent(this);
  m_children.push_back(child);
}

// The old members are deleted and the source's are cloned, so the two groups share none. Each
// clone goes through addChild, which sets its parent to this group. A source that is not a group
// leaves this one without members.
void xlsGroupBase::copyFrom(const xlsObj* source, void* context) {
  if (source == nullptr || source == this) return;
  xlsSheetObj::copyFrom(source, context);
  for (xlsSheetObj* child : m_children) {
    if (child != this) delete child;
  }
  m_children.clear();
  const auto* other = dynamic_cast<const xlsGroupBase*>(source);
  if (other == nullptr) return;
  childBox = other->childBox;
  for (const xlsSheetObj* child : other->m_children) {
    if (child == nullptr || child == other) continue;
    if (auto* copy = static_cast<xlsSheetObj*>(child->clone(context))) addChild(copy);
  }
}

// Answers null when no object can be made for the shape type. The anchor and ooxmlOffsets have to
// travel together, since the flag decides how the offsets are read.
xlsSheetObj* xlsGroupBase::convertToPlainObject() {
  xlsSheetObj* plain = xlsCreateSheetObjForShape(getShapeType(), getSheet(), false);
  if (plain == nullptr) return nullptr;
  plain->anchor = anchor;
  plain->ooxmlOffsets = ooxmlOffsets;
  plain->getFill()->copyFrom(getFill(), nullptr);
  plain->getLine()->copyFrom(getLine(), nullptr);
  plain->setBook(getBook());
  spareViewRect = KrRect(0, 0, 1000, 1000);
  return plain;
}

xlsGroup::xlsGroup(xlsSheet* sheet) : xlsGroupBase(sheet) { m_nShapeType = kGroup; }

xlsObj* xlsGroup::clone(void* context) const {
  auto* copy = new xlsGroup(getSheet());
  copy->copyFrom(this, context);
  return copy;
}

// Starts from an inverted rectangle that the first member replaces: members (10,20,50,60) and
// (30,5,90,40) give (10,5,90,60). With no members it answers false and leaves out untouched; out
// may be null when only the answer matters.
bool xlsGroup::unionChildBounds(KrRect* out) const {
  bool any = false;
  KrRect u(0x7FFFFFFF, 0x7FFFFFFF, 0, 0);
  for (const xlsSheetObj* child : m_children) {
    if (child == nullptr || child == this) continue;
    const KrRect& r = child->logical;
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
    any = true;
  }
  if (any && out != nullptr) *out = u;
  return any;
}

// Appends one record as a four-byte head, id and size with the low byte first, followed by the
// data: id 0x1002 with three bytes starts 02 10 03 00. The size has to fit 16 bits and the whole
// stream stays within kMaxBytes. A refused record leaves the stream unchanged, and data is not
// touched when size is 0.
bool xlsChartStream::add(uint16_t id, const uint8_t* data, size_t size) {
  if (size > 0xFFFF || records.size() + 4 + size > kMaxBytes) return false;
  const uint8_t head[4] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(size),
                           static_cast<uint8_t>(size >> 8)};
  records.insert(records.end(), head, head + 4);
  if (size > 0) records.insert(records.end(), data, data + size);
  return true;
}

xlsChartFrame::xlsChartFrame(xlsSheet* sheet) : xlsGroup(sheet) { m_nShapeType = kChart; }

// The drawing is released here and not in the base destructor, because the attached records must
// still be linked for their inner views to be told.
xlsChartFrame::~xlsChartFrame() {
  delete picture;
  releaseDrawing();
}

// The inner views hear that the content is gone before the drawing is freed, so they can stop
// using it in time. Without a drawing nothing is sent.
void xlsChartFrame::releaseDrawing() {
  if (drawing == nullptr) return;
  for (xlsEmbeddedView* v = attachedItems(); v != nullptr; v = v->link)
    if (v->innerView() != nullptr) v->innerView()->contentGone();
  SheetReleaseChartDrawing(drawing);
  drawing = nullptr;
}

xlsEmbeddedInnerView* xlsChartFrame::bindCompanion(xlsSheetView* companion, void*) {
  xlsEmbeddedInnerView* view = companion != nullptr ? companion->createChartView(this) : nullptr;
  if (view != nullptr) view->setListener(&listener_);
  return view;
}

// Counts one modification of the book for each change, however many records are attached. Only the
// sheet view whose record holds this inner view is told.
void xlsChartFrame::ViewListener::innerViewChanged(xlsEmbeddedInnerView* view) {
  if (xlsBook* book = frame_->getBook()) ++book->modificationCounter;
  for (xlsEmbeddedView* v = frame_->attachedItems(); v != nullptr; v = v->link)
    if (v->innerView() == view && v->sheetView() != nullptr) v->sheetView()->onObjectChanged(frame_, true, true);
}

// The picture and its sizes are dropped together, so no size outlives the picture it describes.
void xlsChartFrame::itemReleased(xlsObjectItem* item) {
  delete picture;
  picture = nullptr;
  pictureWidth = pictureHeight = 0;
  xlsGroup::itemReleased(item);
}

xlsObj* xlsChartFrame::clone(void* context) const {
  auto* copy = new xlsChartFrame(getSheet());
  copy->copyFrom(this, context);
  return copy;
}

xlsObj* xlsxChartFrame::clone(void* context) const {
  auto* copy = new xlsxChartFrame(getSheet());
  copy->copyFrom(this, context);
  return copy;
}

// The group part is copied first. A source that is no chart frame stops there, and the chart's own
// data stays as it was. The old drawing is released before the pointer is overwritten, as it would
// otherwise leak with its views still attached to it.
void xlsChartFrame::copyFrom(const xlsObj* source, void* context) {
  if (source == nullptr || source == this) return;
  xlsGroup::copyFrom(source, context);
  const auto* other = dynamic_cast<const xlsChartFrame*>(source);
  if (other == nullptr) return;
  chartPart = other->chartPart;
  chartStream = other->chartStream ? std::make_unique<xlsChartStream>(*other->chartStream) : nullptr;
  sourceRange = other->sourceRange;
  moreRanges = other->moreRanges;
  hasSourceRange = other->hasSourceRange;
  sourceKind = other->sourceKind;
  byRows = other->byRows;
  lineFormat_.copyFrom(&other->lineFormat_, context);
  fillFormat_.copyFrom(&other->fillFormat_, context);
  hasShadow = other->hasShadow;
  shadowDx = other->shadowDx;
  shadowDy = other->shadowDy;
  shadowColour = other->shadowColour;
  releaseDrawing();
  // The copy holds the chart its source holds now, edits included; a
  // source whose chart was not made yet is made again from the copied
  // part, records or cells.
  drawing = other->drawing != nullptr ? SheetCopyChartDrawing(other->drawing) : nullptr;
  dirty = 1;
}

// The list takes ownership even when it refuses: a full list deletes the object. After a false
// answer the caller must not use the pointer again.
bool xlsSheetObjList::add(xlsSheetObj* object) {
  if (object == nullptr) return false;
  if (count() >= kMaxObjects) {
    delete object;
    return false;
  }
  m_items.push_back(object);
  touch();
  return true;
}

// Deletes the object as well as its entry, so pointers to it held elsewhere become invalid. An
// index out of range is ignored and leaves the stamp unchanged.
void xlsSheetObjList::removeAt(int32_t i) {
  if (i < 0 || i >= count()) return;
  delete m_items[static_cast<size_t>(i)];
  m_items.erase(m_items.begin() + i);
  touch();
}

void xlsSheetObjList::clear() {
  for (xlsSheetObj* o : m_items) delete o;
  m_items.clear();
  touch();
}

void xlsSheetObjList::touch() {
  // One counter for every list, so that a list made again where an old one
  // stood never repeats the old one's stamp.
  static uint64_t s_stamps = 0;
  m_stamp = ++s_stamps;
}

// The item points back to the object without owning it. Its visible part starts as the whole
// rectangle.
xlsObjectItem* xlsSheetObj::createItem(const KrRect& rect) {
  auto* item = new xlsObjectItem;
  item->object = this;
  item->key = m_nId;
  item->rect = rect;
  item->visible = rect;
  return item;
}

void xlsSheetObj::itemReleased(xlsObjectItem*) {}

// Gives the area that a repaint of the object has to cover. A rectangle (0,0,100,50) turned by 30
// degrees has half sizes of about 55.8 and 46.7 around (50,25), which rounds outward to
// (-6,-22,106,72) and with the outline becomes (-7,-23,107,73).
KrRect xlsSheetObj::getDecoratedBounds(const KrRect& rect) const {
  KrRect r = rect;
  if (m_nRotation != 0) {
    // A turned object reaches the bounds of its turned rectangle.
    const double angle = m_nRotation * 3.14159265358979323846 / 180.0;
    const double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    const double w = static_cast<double>(rect.right) - rect.left;
    const double h = static_cast<double>(rect.bottom) - rect.top;
    const double cx = (static_cast<double>(rect.left) + rect.right) / 2,
                 cy = (static_cast<double>(rect.top) + rect.bottom) / 2;
    const double hw = (w * c + h * s) / 2, hh = (w * s + h * c) / 2;
    // Limiting the value to a billion either way keeps the conversion to 32 bits defined and
    // leaves room for the one-pixel margin added afterwards.
    auto clamp = [](double v) { return static_cast<int32_t>(std::max(-1e9, std::min(v, 1e9))); };
    r = KrRect(clamp(std::floor(cx - hw)), clamp(std::floor(cy - hh)), clamp(std::ceil(cx + hw)),
               clamp(std::ceil(cy + hh)));
  }
  // The outline stands half outside the rectangle.
  return KrRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
}

namespace {
// Searches depth first and tests an object before its members, so a group wins over a member with
// the same id. Groups nested kMaxDepth deep are not entered, which bounds the recursion.
xlsSheetObj* FindIn(xlsSheetObj* o, uint32_t id, int32_t depth) {
  if (o == nullptr) return nullptr;
  if (o->getId() == id) return o;
  if (!o->isGroupObject() || depth >= xlsGroup::kMaxDepth) return nullptr;
  const auto* g = static_cast<const xlsGroupBase*>(o);
  for (int32_t i = 0; i < g->childCount(); ++i) {
    if (xlsSheetObj* hit = FindIn(g->childAt(i), id, depth + 1)) return hit;
  }
  return nullptr;
}
}  // namespace

xlsSheetObj* xlsSheetObjList::findById(uint32_t id) const {
  for (xlsSheetObj* o : m_items) {
    if (xlsSheetObj* hit = FindIn(o, id, 0)) return hit;
  }
  return nullptr;
}

// Answers 1 only when a new link was made; an existing one is kept and gives 0. The object owns
// the new link.
int32_t xlsCreateLinkRecord(xlsSheetObj* object) {
  if (object == nullptr || object->hyperlink() != nullptr) return 0;
  object->setHyperlink(new xlsObjHyperlink());
  return 1;
}

// Only the address is emptied. The link record stays with its object, so xlsCreateLinkRecord still
// answers 0 for it afterwards.
void xlsClearLink(xlsObjHyperlink* link, xlsSheetObj*) {
  if (link != nullptr) link->address = KrString();
}

// Copies as many points as the source really has: with 5 points, first 3 and count 10, two are
// copied. With start 4 the target is then grown to 6 points if it is shorter. Having nothing to
// copy counts as success; false means that the target could not be made large enough.
bool xlsCopyVertices(KrTypedArray<KrPoint>* target, int32_t start, const KrTypedArray<KrPoint>& source,
                     int32_t first, int32_t count) {
  if (target == nullptr || start < 0 || first < 0 || count <= 0) return true;
  const int64_t available = static_cast<int64_t>(source.count()) - first;
  const int64_t n = std::min<int64_t>(count, std::max<int64_t>(available, 0));
  if (n == 0) return true;
  const int64_t end = static_cast<int64_t>(start) + n;
  // The resize below takes bytes, so the point count is limited such that its product with the
  // point size stays within 32 bits. The sum is formed in 64 bits for the same reason.
  if (end > INT32_MAX / static_cast<int64_t>(sizeof(KrPoint))) return false;
  if (end > static_cast<int64_t>(target->count()) &&
      !target->resize(static_cast<uint32_t>(end) * static_cast<uint32_t>(sizeof(KrPoint)))) {
    return false;
  }
  for (int64_t i = 0; i < n; ++i) {
    *target->elementAt(static_cast<uint32_t>(start + i)) = *source.elementAt(static_cast<uint32_t>(first + i));
  }
  return true;
}
