// xlsSheetObj: a drawing object on a worksheet (shape, picture, line or
// connector, text box, comment box, control, group, chart frame). Both
// readers build the same model: a cell anchor (the two corner cells with
// offsets inside them), a shape of the shape engine (geometry, fill, line,
// picture, rotation and flips), the identifier and names, the text of a
// text box, a click hyperlink, and for a group its children.
//
// The sheet keeps its objects in an xlsSheetObjList in drawing order (the
// first object lies at the bottom).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "sheet/base/xlsObj.h"
#include "sheet/base/xlsObjectItem.h"
#include "sheet/book/xlsObjectRecord.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetControl.h"
#include "sheet/window/xlsEmbeddedView.h"

class KrDib;
class KrShape;
class KrOleObject;
class KwpInkContent;
class xlsEmbeddedInnerView;
class xlsEmbeddedView;
class xlsSheetView;
class xlsPainter;
class xlsBook;

// A run of shape text and the look it is drawn with.
struct xlsShapeTextRun {
  std::u16string text;
  int32_t sizeTwips = 220;  // 0: the paragraph's default
  uint8_t bold = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeout = 0;
  uint8_t hasColour = 0;
  uint32_t colour = 0;  // 0x00BBGGRR
  int32_t shadowColour = -1;  // 0x00BBGGRR of the letters' shadow, -1: none
  std::string face;     // empty: the workbook's default face
};

struct xlsShapeParagraph {
  uint8_t align = 0;  // 0 left, 1 centre, 2 right, 3 justified
  std::vector<xlsShapeTextRun> runs;
};

// The text of a shape: its paragraphs, the insets (twips), where the block
// sits in the box (0 top, 1 middle, 2 bottom) and whether lines wrap.
struct xlsShapeText {
  std::vector<xlsShapeParagraph> paragraphs;
  int32_t insets[4] = {144, 72, 144, 72};  // left, top, right, bottom
  uint8_t anchor = 0;
  uint8_t wrap = 1;
  // How the lines run: across, stacked (one letter a line, upright), or
  // turned a quarter counter-clockwise (read bottom to top) or clockwise.
  enum : uint8_t { kAcross = 0, kStacked = 1, kTurnedLeft = 2, kTurnedRight = 3 };
  uint8_t vertical = kAcross;
  bool isEmpty() const;
  // All runs of all paragraphs, paragraphs joined by LF.
  std::u16string plainText() const;
  // Bounds on what a hostile file may pile up.
  static constexpr size_t kMaxParagraphs = 10000;
  static constexpr size_t kMaxRuns = 100000;
  static constexpr size_t kMaxUnits = 1 << 20;
};

// A click hyperlink of a shape (kinds: 1 file or URL as written, 3 http,
// 7 local file, 15 mail, 31 telephone, 32 place in the workbook).
struct xlsObjHyperlink {
  int32_t kind = 0;
  KrString address;
  KrString location;
  KrString tooltip;
  // The picture cache entry of the texture the shape is filled with (-1:
  // none).
  int32_t pictureIndex = -1;
};

class xlsSheetObj;

// Makes the object's link record when it has none: 1 when one was made.
int32_t xlsCreateLinkRecord(xlsSheetObj* object);
// Empties a link record's address.
void xlsClearLink(xlsObjHyperlink* link, xlsSheetObj* object);
// Copies `count` points of `source` from `first` to `target` from `start`,
// growing the target as needed; a range outside the source copies what
// lies inside it. False when the target cannot grow.
bool xlsCopyVertices(KrTypedArray<KrPoint>* target, int32_t start, const KrTypedArray<KrPoint>& source,
                     int32_t first, int32_t count);

class OmmlEquation;

// The state of an object while the user moves, sizes or turns it (view
// pixels): the rectangle it is dragged to and the one it started from, the
// margins that line ends reach beyond the rectangle (left, top, right,
// bottom), the handle held (0-7 the sizing handles, 8 the turning handle,
// 9 the body), the turn dragged so far (degrees), and the image shown while
// it is dragged, made once and kept while `imageReady` is set.
struct xlsObjTracking {
  KrRect rect{0, 0, 0, 0};
  KrRect start{0, 0, 0, 0};
  int32_t margins[4] = {0, 0, 0, 0};
  int32_t handle = 9;
  int32_t rotationChange = 0;
  int32_t dragCount = 0;
  uint8_t tracking = 0;
  uint8_t imageReady = 0;
  // What the image was made for: 0 a move or a size, 1 a turn not yet
  // under way (text shown), 2 a turn under way (text left out).
  uint8_t imageFor = 0;
  // A move puts the top left corner on the nearest grid lines.
  uint8_t snap = 0;
  KrDib* image = nullptr;  // owned by the object
  // Where the pointer was when the edit started, and whether the object is
  // a new one being placed (its first drag sizes it).
  KrPoint pointer{0, 0};
  uint8_t placing = 0;
  // A press took the object (armed), the last step left the width or the
  // height turned against the start (outOfRange), a multi-selection press
  // on an object already selected (moved: a release lets it go).
  uint8_t armed = 0;
  uint8_t outOfRange = 0;
  uint8_t moved = 0;
  // The frame's picture crop mode: sizing handles cut the picture instead
  // of scaling it.
  uint8_t cropMode = 0;
  // An adjust handle of the shape's geometry being dragged (1 to the
  // shape's count, 0 none): the pointer in the unturned, unflipped frame
  // and the adjust values the drag started from (put back by a cancel).
  int32_t adjustHandle = 0;
  KrPoint adjustPoint{0, 0};
  int32_t adjustBefore[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  uint8_t adjustGivenBefore[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // A form control pressed (pressed), and whether the pointer is over it
  // now (shown pressed).
  uint8_t pressed = 0;
  uint8_t pressedInside = 0;
};

// What an edit may change of an object's place and look: restored by undo.
struct xlsObjGeometry {
  xlsAnchor anchor;
  uint8_t anchorKind = 2;
  int32_t extWidth = 0, extHeight = 0;
  int32_t logicalWidth = 0, logicalHeight = 0;
  int32_t rotation = 0;
  uint8_t flipH = 0, flipV = 0;
  uint8_t cropSet = 0;
  double crop[4] = {0, 0, 0, 0};  // left, top, right, bottom
  // The shape's adjust values (given flags beside them) and a control's
  // ticked state.
  int32_t adjust[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  uint8_t adjustGiven[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  uint8_t checked = 0;
  bool operator==(const xlsObjGeometry& o) const;
  bool operator!=(const xlsObjGeometry& o) const { return !(*this == o); }
};

// The free-form outline a drawing object was read with: the complex data of
// its vertices, path commands and guides (each an array with its header) and
// its coordinate box (left, top, right, bottom).
struct xlsFreeFormGeometry {
  std::vector<uint8_t> vertices, segments, guides;
  int32_t box[4] = {0, 0, 21600, 21600};
};

class xlsSheetObj : public xlsObj {
 public:
  // Shape type codes of the drawing numbering, and the codes the program adds.
  enum : int32_t {
    kRect = 1,
    kRoundRect = 2,
    kEllipse = 3,
    kArc = 19,
    kLine = 20,
    kPictureFrame = 75,
    kChart = 201,
    kTextBox = 202,
    kFreeform = 206,
    kGroup = 209,
  };
  // Object kinds of the BIFF object record.
  enum : int32_t {
    kKindGroup = 0,
    kKindLine = 1,
    kKindRectangle = 2,
    kKindOval = 3,
    kKindArc = 4,
    kKindChart = 5,
    kKindButton = 7,
    kKindPicture = 8,
    kKindPolygon = 9,
    kKindCheckBox = 11,
    kKindComment = 25,
    kKindDrawing = 30,
  };

  explicit xlsSheetObj(xlsSheet* sheet);
  ~xlsSheetObj() override;
  // Back to what a new object of its sheet holds: no shape, link, picture,
  // ink or views, no registration, the default size, place and texts (a
  // group also lets its members go; a group and a chart keep their type).
  virtual void init();

  const char* getClassName() const override { return "xlsSheetObj"; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t compareTo(const xlsObj* other) const override { return other == this ? 0 : 1; }

  // The object kind (see the enum) by the shape type and flags.
  virtual int32_t getObjectType() const;
  bool isLineShape() const;
  // Only chart frames are charts: a drawing shape of type 201 (a control
  // of the binary format) is none.
  virtual bool isChart() const { return false; }
  virtual bool isGroupObject() const { return false; }
  // Charts and form controls (buttons, check boxes, and kind 101: a control
  // whose height follows its first attached item) are no plain drawings.
  bool isControlOrChart() const {
    const int32_t kind = getObjectType();
    return kind == kKindChart || kind == kKindButton || kind == kKindCheckBox || kind == 101;
  }

  xlsSheet* getSheet() const { return m_pSheet; }
  xlsBook* getBook() const { return m_pBook; }
  void setBook(xlsBook* book) { m_pBook = book; }
  // Moves the object (and a group's members) to another sheet.
  void setSheet(xlsSheet* sheet);
  xlsSheetObj* getParent() const { return m_pParent; }
  void setParent(xlsSheetObj* parent) { m_pParent = parent; }
  // The outermost group the object belongs to: its parent, and up while
  // that one lies in a group too; none for an object in no group.
  const xlsSheetObj* getTopGroup() const;
  // A copy of the object, of its own class, for `sheet` (its workbook's),
  // copied with `context`.
  xlsSheetObj* cloneInto(xlsSheet* sheet, void* context) const;
  // Takes over everything of an object of the same kind, across workbooks
  // when the two sheets' differ; objects of other kinds are left alone.
  void copyFormatFrom(const xlsSheetObj* other);
  // Tell the owning sheet that the object changed: notifySheet with its
  // flag (1 repaints the object's area), the change notices with none.
  void notifySheet(int32_t flag, int32_t detail);
  void notifyChanged(int32_t what, int32_t detail);
  void notifyChanged2(int32_t what, int32_t detail) { notifyChanged(what, detail); }
  // Registration with the owning sheet's registry: registerIn takes the
  // index the sheet gives, getRegistration answers the sheet's entry for
  // it (none unregistered), unregister gives it back.
  // With an attached item the object waits in the engine's pending list
  // for the next flush of a sheet view, and the first item's view is asked
  // to refresh; the flush takes the objects from the last to the first,
  // each sending its change notice.
  void scheduleDeferredUpdate();
  static void flushDeferredUpdates();
  static size_t deferredUpdateCount();
  bool isRegistered() const { return m_nRegistration >= 0; }
  xlsSheetObj* getRegistration() const;
  void registerIn(xlsSheet* sheet);
  void unregister();

  // The shape (owned): geometry, fill, line, picture, rotation and flips.
  KrShape* shape() const { return m_pShape; }
  void setShape(KrShape* shape);  // takes ownership, deletes the old one

  int32_t getShapeType() const { return m_nShapeType; }
  void setShapeType(int32_t type) { m_nShapeType = type; }
  uint32_t getId() const { return m_nId; }
  void setId(uint32_t id) { m_nId = id; }
  int32_t getRotation() const { return m_nRotation; }
  // Degrees, kept in 0..359.
  void setRotation(int32_t degrees);
  bool isFlippedH() const { return (m_nFlips & 0x40) != 0; }
  bool isFlippedV() const { return (m_nFlips & 0x80) != 0; }
  void setFlips(bool h, bool v) { m_nFlips = static_cast<uint8_t>((h ? 0x40 : 0) | (v ? 0x80 : 0)); }

  // The cell anchor; `ooxmlOffsets` says the offsets are twips (else 1/1024
  // of the column width and 1/256 of the row height).
  xlsAnchor anchor;
  bool ooxmlOffsets = false;
  // Anchors the object to the cell box (first column, first row, last
  // column, last row), fractions giving the offsets inside the cells (rows
  // in 1/256, columns in 1/1024); the box is ordered so that the first
  // column and row are the smaller. False, with nothing changed, for a
  // negative value or one outside the workbook's grid. The views showing
  // the object repaint it.
  bool setAnchorBox(double col1, double row1, double col2, double row2);
  // The cell box back: each corner's cell plus its offset as a fraction of
  // the cell (offsets in 1/1024 of a column, 1/256 of a row; an anchor read
  // from a package keeps twips, taken against the cell's size in twips).
  struct AnchorBox {
    double col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  };
  AnchorBox getAnchorBox() const;
  // The text alignment code of the object's text, from the text-options
  // word of its object record (bits 1-2 horizontal, 4-5 vertical).
  void setTextAlignFromOptions(uint32_t options);
  uint32_t textAlignCode = 0;
  // 2: the object spans the anchor's two cells; 1: it starts at the first
  // cell and keeps its size (extWidth, extHeight in twips); 0: it keeps its
  // place and size on the sheet (the first cell and offset are derived).
  uint8_t anchorKind = 2;
  // How the file says the object follows its cells when they are edited:
  // 0 not given, 1 absolute, 2 one-cell, 3 two-cell.
  uint8_t editMode = 0;
  int32_t extWidth = 0;
  int32_t extHeight = 0;
  // The position inside the parent group's space (twips), for group members.
  KrRect logical{0, 0, 0, 0};
  // The object's size as last laid out on a sheet (twips): set from a
  // pixel size at `resolution`, given back in pixels at another.
  void setLogicalWidth(int32_t px, int32_t resolution);
  void setLogicalHeight(int32_t px, int32_t resolution);
  int32_t getLogicalWidth(int32_t resolution) const;
  int32_t getLogicalHeight(int32_t resolution) const;
  int32_t logicalWidthTwips() const { return m_nLogicalWidth; }
  int32_t logicalHeightTwips() const { return m_nLogicalHeight; }

  KrString name;
  KrString description;
  KrString recordName;
  // Two further texts of the object record, empty unless a reader sets them.
  KrString text2, text3;
  const KrString& getText2() const { return text2; }
  const KrString& getText3() const { return text3; }
  xlsShapeText text;
  xlsObjHyperlink* hyperlink() const { return m_pLink; }
  void setHyperlink(xlsObjHyperlink* link);  // takes ownership

  uint8_t commentFlag = 0;
  // The cell of the comment a comment box shows (-1: none known).
  int32_t commentRow = -1;
  int32_t commentCol = -1;
  uint8_t pictureFlag = 0;
  uint8_t visible = 1;
  uint8_t hasText = 0;
  uint8_t printsWithSheet = 1;
  uint8_t isTextBoxShape = 0;
  // Passed over by the object walks (xlsSheetObjIterator).
  uint8_t skipInWalks = 0;
  // A mark the list's walks set and clear, and the mark of the members of
  // a group that move together in the drawing order (neither is copied).
  uint8_t mark = 0;
  uint8_t groupedMark = 0;
  // Picture cache id of the object's picture (0: none).
  uint32_t pictureId = 0;
  // The object's kept image (16 bits, owned) and whether it is made; a copy
  // makes its own.
  KrDib* cachedImage = nullptr;
  uint8_t imageCached = 0;
  // An Office Math equation the shape's text holds (drawn inside the text
  // insets); copies share it.
  std::shared_ptr<OmmlEquation> equation;
  // The free-form outline of the drawing layer (null: none); copies share it.
  std::shared_ptr<const xlsFreeFormGeometry> freeForm;
  // A form control drawn with its own look (kind 0: none).
  xlsControlState control;
  // An embedded object shown by its picture (oleFlag set).
  uint8_t oleFlag = 0;
  xlsEmbeddedObject embedded;
  // The embedded object's record (owned, may be null): what is handed to
  // the host when it asks for the object. Bound to the source package, so
  // a copy keeps the part's name and makes none.
  KrOleObject* oleObject() const { return m_pOle; }
  void setOleObject(KrOleObject* object);
  // The object record's option bytes; the first says whether the object's
  // shape format offers its 3-D settings (0: it does).
  uint8_t optionBytes[3] = {0, 0, 0};
  uint8_t getOptionByte() const { return optionBytes[0]; }

  // An ink drawing: its pen strokes (drawn in place of the shape), owned
  // when `owns` is set. A copy gets a content of its own.
  KwpInkContent* ink() const { return m_pInk; }
  bool isInk() const { return m_pInk != nullptr; }
  void setInk(KwpInkContent* content, bool owns);
  // The pen setting of the document the drawing was made in.
  uint8_t inkPen = 0;
  // An ink drawing the host hid (not painted).
  uint8_t inkHidden = 0;
  // While the object is dragged (never copied).
  xlsObjTracking track;
  void dropTrackingImage();
  // Resizing keeps the proportions (new pictures); the shape's geometry
  // changed since it was last drawn (a resize or a new placement).
  uint8_t keepAspect = 0;
  uint8_t geometryChanged = 0;
  // The host edits the object's text in its own field (painting leaves the
  // text out while set).
  uint8_t textEditing = 0;
  void setName(const KrString& text) { name = text; }
  void setRecordName(const KrString& text) { recordName = text; }

  // ---- The object's own formats, size and answers of the base class.
  // The fill and outline (palette references): a new object's fill is
  // automatic at 100 %, its outline solid black one screen pixel wide with
  // its automatic flags set. A chart frame answers its frame's own.
  virtual xlsFillFormat* getFill() { return &m_fill; }
  virtual const xlsFillFormat* getFill() const { return &m_fill; }
  virtual xlsLineFormat* getLine() { return &m_line; }
  virtual const xlsLineFormat* getLine() const { return &m_line; }
  xlsLineFormat* getLineChecked() { return getLine(); }
  // The fill's pattern, and its fore and back colours through the
  // workbook's palette (0x00RRGGBB; 0 without a workbook).
  int32_t getFillPattern() const { return getFill()->pattern; }
  uint32_t getFillForeColor() const;
  uint32_t getFillBackColor() const;
  // Set the fill (a colour becomes the workbook's palette slot nearest to
  // it) and tell the sheet that the object changed.
  void setFillPattern(int32_t pattern);
  void setFillBackColor(uint32_t rgb);
  void setFillForeColor(uint32_t rgb);
  // The outline is drawn: its style is not 255 (none).
  bool isLineVisible() const { return getLine()->style != 255; }
  // Shows or hides the object; the views showing it repaint it before and
  // after a change.
  void setVisible(bool on);
  bool isVisible() const { return visible != 0; }
  // Sub-items (a chart's series): a plain object has none; releasing them
  // goes from the last to the first.
  virtual int32_t getSubItemCount() const { return 0; }
  virtual xlsObj* getSubItem(int32_t) const { return nullptr; }
  virtual void releaseSubItem(int32_t) {}
  virtual xlsObj* newSubItemRef(int32_t) const { return nullptr; }
  // The object is drawn as its own shape (a group draws its fill and
  // outline into a rectangle instead), answers to a class name (a group to
  // "xlsGroup"), and needs no new layout for a view.
  virtual bool isPlainShape() const { return true; }
  virtual bool isKindOfName(const char*) const { return false; }
  virtual bool isStale(const xlsSheetView*) const { return false; }
  // A new object is being placed by dragging.
  bool isPlacing() const { return track.placing != 0; }
  // An empty rectangle, and a rectangle record cleared.
  static void makeEmptyRect(KrRect* out) {
    if (out != nullptr) *out = KrRect(0, 0, 0, 0);
  }
  static void clearRecord(KrRect* out) { makeEmptyRect(out); }
  void releaseSubItems() {
    for (int32_t i = getSubItemCount() - 1; i >= 0; --i) releaseSubItem(i);
  }
  // Brings what the object shows up to date with its sources: nothing for
  // a plain object (a chart reads its series again).
  virtual void refresh() {}
  // The size and place the object was last laid out with (twips), its scale
  // in percent (a scale lock keeps it), the size it was made with and the
  // angle of its text; updateGeometry sets them from the rectangle.
  int32_t width = 1440;
  int32_t height = 1440;
  int32_t scaleX = 100;
  int32_t scaleY = 100;
  int32_t initialWidth = 1440;
  int32_t initialHeight = 1440;
  uint32_t scaleLock = 0;
  int32_t textAngle = 0;
  KrPoint position{0, 0};
  // The box of the object's own drawing space, the opacity it is painted
  // with, the size word of its text and the record's two words (the
  // second 2 for a new picture); a spare view rectangle.
  double coordBox[4] = {0, 0, 1000, 1000};
  uint8_t alpha = 255;
  uint32_t fontSizeWord = 36;
  uint16_t recordWords[2] = {2, 0};
  KrRect spareViewRect{0, 0, 1000, 1000};
  // After loading and for groups: an object that keeps twips offsets is
  // anchored again from its logical rectangle (each edge found among the
  // shown rows and columns, the rest the offset); an empty logical
  // rectangle becomes the anchor's rectangle (twips); then the size, place,
  // scale, text angle and the rotation (the shape's, in 0..359) are taken
  // from it.
  void updateGeometry();

  // Placing a new object in a sheet view (pixels of the view's painter).
  // `placeNew` spans the object over w x h pixels from (x, y); a size of
  // 0 x 0 takes the default of the object's kind (a chart 5760 x 4320 twips
  // at a quarter of the screen, a shape its type's default size). 1.
  int32_t placeNew(xlsSheetView* item, int32_t x, int32_t y, int32_t w, int32_t h);
  // Anchors the object at the point (both corners there) and readies the
  // bottom-right handle, so that the next drag sizes it; an unnamed button
  // or check box is named after its identifier. 0.
  virtual int32_t startPlacement(xlsSheetView* item, int32_t x, int32_t y);
  // The object is drawn with the pointer: its bounds in the view, dragged
  // at the bottom-right corner to a size of x by y pixels under its
  // rotation, become the object's rectangle; a size of nothing goes to
  // `afterInsert`. 1.
  int32_t placeByDrag(xlsSheetView* item, int32_t x, int32_t y);
  // A new object placed without extent (a tap with a shape tool) takes the
  // default size of its kind from where it was anchored and becomes the
  // view's selection (an ink drawing stays unselected).
  void afterInsert(xlsSheetView* item);
  // The interactive edit's steps placement needs: the last step of a drag
  // of the held handle ending at (x, y), committed into the anchor when
  // the rectangle changed; a drag by (dx, dy) from the pointer start (the
  // view's selection becomes this object); the tracked rectangle made the
  // object's anchor and size.
  int32_t endTracking(xlsSheetView* item, int32_t x, int32_t y, int32_t pointer, int32_t modifier, int32_t commit);
  int32_t moveBy(xlsSheetView* item, int32_t dx, int32_t dy);
  void applyTrackedRect(xlsSheetView* item, const KrRect& rect, int32_t repaint);
  // The rectangle that resizing `rect` to width x height through `handle`
  // (0-3 corners, 4-7 edges) gives when the object is turned by `rotation`
  // degrees: the turned corner (or edge middle) opposite the handle stays
  // where it is on the screen. Answered unturned.
  static KrRect resizeRotated(const KrRect& rect, int32_t rotation, int32_t handle, int32_t width, int32_t height);

  // ---- Editing by the pointer (xlsSheetObjTracking.cpp). Points and
  // rectangles are pixels of the painter's last layout; `rect` is the
  // object's rectangle there.
  // Handle sizes: half the side of a handle's square, and how far above
  // the top edge the turning handle lies.
  static constexpr int32_t kHandleHalfSize = 6;
  static constexpr int32_t kRotationHandleDistance = 24;
  // The area to repaint for the object shown in `rect`: its handles and
  // their outline stand out of it, so three handles' sides on every edge.
  static KrRect getRepaintRect(const KrRect& rect) {
    const int32_t d = 3 * 2 * kHandleHalfSize;
    return KrRect(rect.left - d, rect.top - d, rect.right + d, rect.bottom + d);
  }
  // 2 for a line (its ends), 8 for an ink drawing and a chart (no turning
  // handle), 9 for the others.
  int32_t getHandleCount() const;
  // The handle numbers a line offers at its two ends, by its flips.
  void lineEndHandles(int32_t* first, int32_t* second) const;
  // The square of handle 0-8 around its centre on the turned object.
  KrRect getHandleRect(const KrRect& rect, int32_t handle) const;
  // The handle under the point (each square grown by a pixel; a line's
  // second end wins over its first), with its cursor code; -1 for none.
  int32_t hitTestHandles(const KrRect& rect, int32_t x, int32_t y, int32_t* cursor) const;
  // The point lies on the unturned, unflipped body (a line 1 pixel wide or
  // high counts as 10).
  bool hitTestBody(const KrRect& rect, int32_t x, int32_t y) const;
  // The point (relative to the object's top left; w x h its size), taken
  // into the unturned object, lies within 3 pixels of an edge; without
  // `borderOnly`, anywhere in the box widened by 3 pixels.
  bool hitTestBorder(int32_t x, int32_t y, int32_t w, int32_t h, bool borderOnly) const;
  // For elliptical shapes: the point (relative to the top left, taken into
  // the unturned object) lies on the ellipse's border (at most 3 pixels
  // across and 9 up or down from the ellipse point in its direction), or
  // with `inside`, within the ellipse.
  bool hitTestEllipse(int32_t w, int32_t h, int32_t x, int32_t y, bool inside) const;
  // Starts an edit at the point on `handle` (0-7 sizing, 8 turning, 9 the
  // body): the start bounds become the rectangle.
  void beginTracking(const KrRect& rect, int32_t handle, int32_t x, int32_t y);
  // One pointer step: the tracking rectangle (or the turn) for the point;
  // `proportional` keeps the start proportions on a corner. 1 when the
  // object is tracked away from its start.
  int32_t trackTo(xlsPainter* painter, int32_t x, int32_t y, bool proportional);
  // The geometry of one step into `out` (see trackTo); 0 for no change.
  int32_t trackDrag(xlsPainter* painter, bool snap, KrRect* out, int32_t x, int32_t y, bool proportional);
  // The last step and the commit: a turn joins the rotation, a crop-mode
  // resize becomes the picture's crop, the tracking rectangle the anchor.
  // 1 when the object changed.
  int32_t finishTracking(xlsPainter* painter, int32_t x, int32_t y, bool proportional);
  // Drops the edit: the object stays as it was.
  void cancelTracking();
  // The adjust handles of the shape's geometry (a shape without a picture):
  // handle `index` (1 to the count) centred on the turned, flipped object
  // at `rect`; the handle whose square (grown by a pixel) holds the point,
  // 0 for none; an edit of that handle, each step moving it live.
  int32_t getAdjustHandleCount() const;
  bool getAdjustHandleCenter(const KrRect& rect, int32_t index, KrPoint* out) const;
  int32_t hitAdjustHandle(const KrRect& rect, int32_t x, int32_t y) const;
  void beginAdjustTracking(const KrRect& rect, int32_t index, int32_t x, int32_t y);
  // Form controls a press works (buttons, check boxes, option buttons):
  // the press at `rect`, each move shows it pressed while the pointer is
  // over it, and a release over it clicks it (1; 0 elsewhere). A click
  // ticks a check box on or off (a mixed one on) and an option button on,
  // turning the other option buttons of the sheet off.
  bool isClickableControl() const;
  void controlPress(const KrRect& rect, int32_t x, int32_t y);
  bool controlMove(int32_t x, int32_t y);
  int32_t controlRelease(int32_t x, int32_t y);
  void clickControl();

 private:
  // One step of an adjust handle's drag (trackTo).
  int32_t trackAdjust(int32_t x, int32_t y);

 public:
  bool isTracking() const { return track.armed != 0 || track.tracking != 0; }
  bool isMoved() const;
  bool isResized() const;
  bool hasRotationChange() const { return track.rotationChange != 0; }
  // A shape with adjust handles whose geometry changed: its handles are
  // placed again.
  bool needsAdjustRebuild() const;
  // A chart anchored at a single point (no width and no height).
  bool isChartAnchorEmpty() const;
  // An edit started on `handle` (0-10, else a move) with a turn of
  // `rotationChange` degrees: the tracking rectangle is the start bounds.
  void beginHandleDrag(int32_t handle, int32_t rotationChange);
  void offsetTrackingRect(int32_t dx, int32_t dy);
  // The tracking rectangle into the anchor through `painter`.
  void applyTrackedRectWith(xlsPainter* painter, const KrRect& rect, int32_t repaint);
  // Turns the object (and its shape) to `degrees`, taken modulo 360.
  void applyRotation(int64_t degrees);
  // The picture's crop as fractions of the uncropped picture (positive cut
  // in), each side within -10..0.99 and the two of an axis leaving at
  // least 1 % of the picture. False for an object without a picture.
  bool setPictureCrop(double left, double top, double right, double bottom);
  bool getPictureCrop(double* left, double* top, double* right, double* bottom) const;
  // The whole picture before its crop, for the object standing in `rect`:
  // each side grown by its cut, placed along the object's turn and flips
  // (unturned, as `rect` is). False, with `rect` as it is, without a
  // picture or a crop.
  bool getUncroppedRect(const KrRect& rect, KrRect* out) const;
  // The state an edit may change, and putting it back (the view repaints
  // from it).
  xlsObjGeometry saveGeometry() const;
  void restoreGeometry(const xlsObjGeometry& g);
  // The text as one run per paragraph (paragraphs split at LF), and the
  // same text read back.
  void setPlainText(const std::u16string& text);

  // Views placed over the object (borrowed), newest first, linked through
  // their own link; never copied.
  void attachItem(xlsEmbeddedView* item);
  void detachItem(xlsEmbeddedView* item);
  xlsEmbeddedView* attachedItems() const { return m_pItems; }
  // The view that shows the object's content in `companion` (owned by the
  // caller); plain drawing objects have none.
  virtual xlsEmbeddedInnerView* bindCompanion(xlsSheetView* companion, void* arg);
  // Places the object's own view over it in the sheet view at x, y (view
  // pixels) with the size w x h: the first call makes the record (owned,
  // also the first of the attached items), later calls move it.
  void setEmbeddedView(xlsSheetView* view, int32_t x, int32_t y, int32_t w, int32_t h);
  xlsEmbeddedView* embeddedView() const { return m_pEmbedded; }

  // The painter's item of the object on a screen where it shows, placed at
  // `rect` (view pixels); the painter owns it and tells the object through
  // `itemReleased` just before it frees it.
  virtual xlsObjectItem* createItem(const KrRect& rect);
  virtual void itemReleased(xlsObjectItem* item);
  // What the object covers when it is drawn at `rect`, its decorations
  // (outline, turn) included.
  virtual KrRect getDecoratedBounds(const KrRect& rect) const;

  // Reads the common object data of a BIFF OBJ record (xlsObjectRecord.h).
  // A BIFF8 object whose reader carries the drawing layer's properties
  // takes its anchor, names, turn, flips and formats from them; the object
  // keeps the drawing layer's shape identifier (which the shape tree and
  // the sheet's walks use) and the record's own goes to recordId. A BIFF5
  // object takes identifier, options and anchor from the record. False,
  // with the object as it was, when the record is too short.
  virtual bool readObjectRecord(xlsObjectRecordReader& reader);
  // The reader's kind: Unicode texts (BIFF8), and of version 13. Objects
  // of BIFF8 files and of the versions 5 and 12 take their formats from the
  // drawing layer's properties when the reader carries them (a BIFF8 file
  // without the producer's record, version 11, is one of them).
  static bool isBiff8(const xlsObjectRecordReader& reader) { return reader.unicode; }
  static bool isBiff8Version13(const xlsObjectRecordReader& reader) {
    return isBiff8(reader) && reader.version == 13;
  }
  static bool usesEscherProperties(const xlsObjectRecordReader& reader) {
    return isBiff8Version13(reader) || reader.version == 5 || reader.version == 12 ||
           (reader.biff8() && reader.version == 11);
  }
  // Texts of the object record: `length` bytes (the Unicode form left out
  // for the read); a byte text with its count before it (two bytes in
  // BIFF8, one before); the record name (version 12: a two-byte count and
  // the characters, else the reader's counted text), which becomes the
  // object's record name.
  static KrString readText(xlsObjectRecordReader& reader, uint32_t length);
  static KrString readText2(xlsObjectRecordReader& reader);
  void readRecordName(xlsObjectRecordReader& reader);
  // The record's identifier, options and (BIFF5) anchor.
  void applyObjectCommonData(const xlsObjectCommonData& data);
  // Everything the drawing layer's properties give the object, for an
  // object of `kind` (0xFFFF: no object record known).
  virtual void readDrawingProps(const xlsObjectRecordReader& reader, uint16_t kind);
  // The drawing-property readers. A colour of the properties as a painter
  // colour (0x00BBGGRR): palette indexes through the workbook's palette.
  uint32_t paletteColorToRgb(uint32_t value, bool fill) const;
  void readFillPropsEx(const xlsDrawingProps& props, const std::vector<uint32_t>* blips);
  void readLinePropsEx(const xlsDrawingProps& props);
  void readShadowProps(const xlsDrawingProps& props);
  void readWordArtProps(const xlsDrawingProps& props);
  void readThreeDProps(const xlsDrawingProps& props);
  // Hands the shape the free-form outline; false when refused.
  bool readGeometryProps(const xlsDrawingProps& props);
  void readPictureRef(const xlsDrawingProps& props, const std::vector<uint32_t>* blips);
  // The object record's identifier and option word, the option bits one a
  // byte (xlsObjectCommonData::states).
  uint16_t recordId = 0;
  uint16_t recordOptions = 0;
  uint8_t recordStates[8] = {};

 protected:
  xlsSheet* m_pSheet;                // borrowed
  xlsBook* m_pBook;                  // borrowed
  xlsSheetObj* m_pParent = nullptr;  // borrowed: the enclosing group
  KrShape* m_pShape = nullptr;       // owned
  xlsObjHyperlink* m_pLink = nullptr;  // owned
  KrOleObject* m_pOle = nullptr;       // owned
  KwpInkContent* m_pInk = nullptr;     // owned when m_bOwnsInk
  uint8_t m_bOwnsInk = 0;
  int32_t m_nShapeType = 0;  // none until a maker gives one
  int32_t m_nRegistration = -1;  // never copied
  uint32_t m_nId = 0;
  int32_t m_nRotation = 0;
  uint8_t m_nFlips = 0;
  int32_t m_nLogicalWidth = 0;   // twips
  int32_t m_nLogicalHeight = 0;  // twips
  xlsEmbeddedView* m_pItems = nullptr;  // borrowed
  xlsEmbeddedView* m_pEmbedded = nullptr;  // owned, also in m_pItems
  xlsFillFormat m_fill;
  xlsLineFormat m_line;
  // The views showing the object repaint it.
  void repaintInViews();
  // Lets go of the views placed over the object: its own view goes, the
  // others forget it.
  void releaseViews();
  // The workbook's user palette slot nearest to the colour (0x00RRGGBB);
  // `fallback` without a palette.
  int32_t nearestPaletteSlot(uint32_t rgb, int32_t fallback) const;
  // The members of the drawing layer's properties every object takes.
  void readCommonDrawingProps(const xlsDrawingProps& props);
};

// The part every group shares: the children and their coordinate box.
class xlsGroupBase : public xlsSheetObj {
 public:
  explicit xlsGroupBase(xlsSheet* sheet);
  ~xlsGroupBase() override;
  const char* getClassName() const override { return "xlsGroupBase"; }
  bool isGroupObject() const override { return true; }
  bool isPlainShape() const override { return false; }
  void init() override;

  int32_t childCount() const { return static_cast<int32_t>(m_children.size()); }
  xlsSheetObj* childAt(int32_t i) const {
    return i >= 0 && i < childCount() ? m_children[static_cast<size_t>(i)] : nullptr;
  }
  // Takes ownership; the child's parent becomes this group.
  void addChild(xlsSheetObj* child);
  // A copy holds copies of the members (and their child box).
  void copyFrom(const xlsObj* source, void* context) override;
  // A group has no shape of its own: it takes its place, names, turn and
  // flips, and the box of its members.
  void readDrawingProps(const xlsObjectRecordReader& reader, uint16_t kind) override;
  // A plain object in the group's place: made as the insert menu makes the
  // group's shape type code, with the group's anchor, fill, line and
  // workbook (owned by the caller; null when none is made). The group's
  // spare view rectangle starts again.
  xlsSheetObj* convertToPlainObject();
  int32_t getGroupExtra() const { return 0; }

  // The group's own box in its parent's space and the box its children's
  // positions are given in (twips).
  KrRect childBox{0, 0, 0, 0};

 protected:
  std::vector<xlsSheetObj*> m_children;  // owned
};

class xlsGroup : public xlsGroupBase {
 public:
  explicit xlsGroup(xlsSheet* sheet);
  const char* getClassName() const override { return "xlsGroup"; }
  void init() override {
    xlsGroupBase::init();
    m_nShapeType = kGroup;
  }
  bool isKindOfName(const char* name) const override {
    return name != nullptr && std::string(name) == "xlsGroup";
  }
  int32_t getObjectType() const override { return kKindGroup; }
  xlsObj* clone(void* context) const override;

  // Groups nest at most this deep; deeper groups are read as empty.
  static constexpr int32_t kMaxDepth = 64;

  // The union of the children's logical rectangles; false without children.
  bool unionChildBounds(KrRect* out) const;
  // The children's rectangles for the group's rectangle `box` (children of
  // nested groups included, each visited after its group): visit(child,
  // rect, depth, rotation). The group's flips mirror the children's places;
  // its rotation (with `turn`, the rotation of the groups around it) turns
  // their centres about the box's centre and is the `rotation` added to
  // their own.
  template <typename Visit>
  void layoutChildren(const KrRect& box, int32_t depth, const Visit& visit, int32_t turn = 0) const;
};

// The chart substream of a binary workbook as the sheet reader met it: its
// records after the BOF up to the EOF (16-bit id, 16-bit length, data; the
// data deciphered), the text of each series reference record's formula in
// record order ("" when it has none), and what reading the records needs.
struct xlsChartStream {
  // Most record bytes kept of one chart; the records past it are dropped.
  static constexpr size_t kMaxBytes = size_t{16} << 20;
  static constexpr size_t kMaxReferences = 65536;
  uint8_t biff8 = 1;
  uint8_t chartSheet = 0;  // the chart of a chart sheet
  uint8_t complete = 0;    // the substream's EOF was reached
  int32_t codePage = 1252; // the code page of BIFF5 text
  // The workbook's count of built-in function groups (0: not given), which
  // tells files of the early versions (14 or fewer) from later ones.
  int32_t functionGroups = 0;
  std::vector<uint8_t> records;
  std::vector<std::string> references;
  // The number format code of each axis number-format record, in record
  // order ("" for a format the workbook does not have).
  std::vector<std::string> formats;
  // The height (twips) and weight of the workbook's fonts by the index the
  // chart's font records write.
  std::vector<int32_t> fontHeights;
  std::vector<uint8_t> fontBold;
  // The face name (UTF-8) of each of those fonts ("" when unknown).
  std::vector<std::string> fontFaces;
  // Appends one record; false (nothing kept) past kMaxBytes.
  bool add(uint16_t id, const uint8_t* data, size_t size);
};

// A chart placed on a sheet: its anchor and the chart part it shows.
class xlsChartFrame : public xlsGroup {
 public:
  explicit xlsChartFrame(xlsSheet* sheet);
  ~xlsChartFrame() override;
  const char* getClassName() const override { return "xlsChartFrame"; }
  bool isKindOf(int32_t id) const override { return id == 22 || id == 47 || xlsGroup::isKindOf(id); }
  bool isChart() const override { return true; }
  void init() override {
    xlsGroup::init();
    m_nShapeType = kChart;
    dirty = 1;
  }
  // A copy is a chart frame of the same chart (its part, records or cell
  // block and kind); its chart is made again on its first paint.
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t getObjectType() const override { return kKindChart; }
  // Placing a new chart also takes its series from the view's selected
  // cells.
  int32_t startPlacement(xlsSheetView* item, int32_t x, int32_t y) override;
  // The group's reader; the frame then takes the chart records the reader
  // carries.
  bool readObjectRecord(xlsObjectRecordReader& reader) override;
  // The package part of the chart ("xl/charts/chart1.xml"), empty for a
  // chart of a binary workbook.
  std::string chartPart;
  // The chart read from the part on first paint (the chart code's object,
  // released through its hook), kept for the paints after it.
  void* drawing = nullptr;
  // The records of a binary workbook's chart (null for a chart part).
  std::unique_ptr<xlsChartStream> chartStream;
  // A chart made on the sheet from a block of its cells: the block, the
  // chart kind to give it (-1 the default column chart) and whether the
  // series run along rows.
  xlsRange sourceRange;
  // The further blocks of a selection the chart was placed on, in order:
  // each gives its series after the block's.
  std::vector<xlsRange> moreRanges;
  uint8_t hasSourceRange = 0;
  int16_t sourceKind = -1;
  uint8_t byRows = 0;
  // The series must be read from their cells before the next paint.
  uint8_t dirty = 1;
  // Asks for the series to be read again (a cell they come from changed).
  void refresh() override { dirty = 1; }
  // The chart as a screen paint last drew it (16 bits, owned, the key
  // colour of object images transparent) and what it was drawn for: its
  // size and resolution in pixels, the chart it showed and the workbook's
  // modification count then. Never copied: a copy draws its own.
  KrDib* picture = nullptr;
  int32_t pictureWidth = 0;
  int32_t pictureHeight = 0;
  int32_t pictureResolution = 0;
  int32_t pictureBookStamp = 0;
  // The kept picture is opaque all over (the chart's box is filled): it is
  // copied without a transparent key colour, so white stays white.
  uint8_t pictureOpaque = 0;
  const void* pictureDrawing = nullptr;  // compared only
  // Off the screen the picture is let go of, so only charts in view keep one.
  void itemReleased(xlsObjectItem* item) override;
  // The frame's own outline and fill, which a chart style sets.
  xlsLineFormat* getLineFormat() { return &lineFormat_; }
  xlsFillFormat* getFillFormat() { return &fillFormat_; }
  const xlsLineFormat* peekLineFormat() const { return &lineFormat_; }
  const xlsFillFormat* peekFillFormat() const { return &fillFormat_; }
  xlsFillFormat* getFill() override { return &fillFormat_; }
  const xlsFillFormat* getFill() const override { return &fillFormat_; }
  xlsLineFormat* getLine() override { return &lineFormat_; }
  const xlsLineFormat* getLine() const override { return &lineFormat_; }
  // The frame's shadow, which a binary workbook's chart object may ask
  // for: its offsets (twips) and colour (0x00BBGGRR). The sheet painter
  // draws it behind the frame.
  uint8_t hasShadow = 0;
  int32_t shadowDx = 0;
  int32_t shadowDy = 0;
  uint32_t shadowColour = 0x808080;
  // The group's reader, then the shadow of the drawing layer's properties.
  void readDrawingProps(const xlsObjectRecordReader& reader, uint16_t kind) override;
  // The view of the chart that an embedded-view record places over the
  // frame: the companion sheet view makes it for the frame's chart and the
  // frame listens to it. Null when the sheet view makes none.
  xlsEmbeddedInnerView* bindCompanion(xlsSheetView* companion, void* arg) override;
  // Lets go of the chart (made again on the next paint); the views placed
  // over the frame let go of it first.
  void releaseDrawing();

 private:
  // A chart view over the frame told of a change of its chart: the
  // workbook counts a modification and each sheet view showing that chart
  // view draws the frame again.
  class ViewListener : public xlsEmbeddedViewListener {
   public:
    explicit ViewListener(xlsChartFrame* frame) : frame_(frame) {}
    void innerViewChanged(xlsEmbeddedInnerView* view) override;

   private:
    xlsChartFrame* frame_;  // the owner
  };
  xlsLineFormat lineFormat_;
  xlsFillFormat fillFormat_;
  ViewListener listener_{this};
};

struct ChartStyleRecord;

// The chart frame of a workbook read from a package (its chart part).
class xlsxChartFrame : public xlsChartFrame {
 public:
  explicit xlsxChartFrame(xlsSheet* sheet) : xlsChartFrame(sheet) {}
  const char* getClassName() const override { return "xlsxChartFrame"; }
  xlsObj* clone(void* context) const override;
  // Makes the chart again from its part in a chart style: the frame's
  // outline and fill (shown when `framed`), the style number and rounded
  // corners, the style's shape properties on the frame and its text font
  // and colour on the chart's texts. 1, or 0 when the chart cannot be made
  // (the frame's formats are set all the same).
  int32_t applyChartStyle(const ChartStyleRecord& style, int32_t framed);
};

// The objects of a sheet in drawing order (owned).
class xlsSheetObjList {
 public:
  xlsSheetObjList() = default;
  ~xlsSheetObjList() { clear(); }
  xlsSheetObjList(const xlsSheetObjList&) = delete;
  xlsSheetObjList& operator=(const xlsSheetObjList&) = delete;

  // Takes ownership. False (object deleted) once the list holds the most
  // objects a sheet keeps.
  bool add(xlsSheetObj* object);
  int32_t count() const { return static_cast<int32_t>(m_items.size()); }
  xlsSheetObj* at(int32_t i) const {
    return i >= 0 && i < count() ? m_items[static_cast<size_t>(i)] : nullptr;
  }
  // Deletes the object at i.
  void removeAt(int32_t i);
  void clear();
  // The object (top level or inside a group) with the identifier, or null.
  xlsSheetObj* findById(uint32_t id) const;

  static constexpr int32_t kMaxObjects = 200000;

  // Identifiers: from the candidate on, the first one no object of the
  // list (groups' members included) uses; past 0xFFFF the search goes on
  // from 1. The answer becomes the next candidate.
  uint32_t nextFreeId();
  // No identifier is left for another object.
  bool isFull() const { return count() > 65534; }
  // Links the object (owned) after `position`, or at the end when
  // `position` is not in the list; false (object deleted) when full.
  bool insertAfter(const xlsSheetObj* position, xlsSheetObj* object);
  // Takes the object out of the list without deleting it (the caller owns
  // it then); false when it is not in the list.
  bool unlink(xlsSheetObj* object);
  // Drawing order: one place up or down (passing on over objects that
  // carry the grouped mark, so a group's members move together), or to the
  // top or the bottom.
  void bringForward(xlsSheetObj* object);
  void sendBackward(xlsSheetObj* object);
  void bringToFront(xlsSheetObj* object);
  void sendToBack(xlsSheetObj* object);
  int32_t indexOf(const xlsSheetObj* object) const;
  // Takes every object out of the list without deleting them: the caller
  // owns what is answered.
  std::vector<xlsSheetObj*> detachAll();
  // Replaces the objects by copies of another list's, made for `owner`
  // with the copy context, each keeping its identifier; the identifier
  // candidate is copied. False when a copy could not be made (the copies
  // made so far stay).
  bool copyFrom(const xlsSheetObjList& other, xlsSheet* owner, void* context);
  void clearMarks();
  void setGroupedMark(xlsSheetObj* object);
  // Changes whenever objects join or leave the list (never the same for two
  // lists): what a painter's items were made for.
  uint64_t stamp() const { return m_stamp; }

 private:
  void touch();
  std::vector<xlsSheetObj*> m_items;
  uint64_t m_stamp = 0;
  uint32_t m_nextId = 1;
};

// ---- group layout ------------------------------------------------------------

template <typename Visit>
void xlsGroup::layoutChildren(const KrRect& box, int32_t depth, const Visit& visit, int32_t turn) const {
  if (depth >= kMaxDepth || m_children.empty()) return;
  const int32_t rotation = (turn + getRotation()) % 360;
  const double angle = getRotation() * 3.14159265358979323846 / 180.0;
  const double cosA = std::cos(angle), sinA = std::sin(angle);
  const double cx = (static_cast<double>(box.left) + box.right) / 2, cy = (static_cast<double>(box.top) + box.bottom) / 2;
  KrRect from = childBox;
  if (from.right <= from.left || from.bottom <= from.top) {
    if (!unionChildBounds(&from)) return;
  }
  const int64_t fw = std::max<int64_t>(1, static_cast<int64_t>(from.right) - from.left);
  const int64_t fh = std::max<int64_t>(1, static_cast<int64_t>(from.bottom) - from.top);
  const int64_t bw = static_cast<int64_t>(box.right) - box.left;
  const int64_t bh = static_cast<int64_t>(box.bottom) - box.top;
  for (xlsSheetObj* child : m_children) {
    if (child == nullptr || child == this) continue;
    int64_t l = box.left + (static_cast<int64_t>(child->logical.left) - from.left) * bw / fw;
    int64_t t = box.top + (static_cast<int64_t>(child->logical.top) - from.top) * bh / fh;
    int64_t r = box.left + (static_cast<int64_t>(child->logical.right) - from.left) * bw / fw;
    int64_t b = box.top + (static_cast<int64_t>(child->logical.bottom) - from.top) * bh / fh;
    if (isFlippedH()) {
      const int64_t nl = box.left + box.right - r;
      r = box.left + box.right - l;
      l = nl;
    }
    if (isFlippedV()) {
      const int64_t nt = box.top + box.bottom - b;
      b = box.top + box.bottom - t;
      t = nt;
    }
    if (getRotation() != 0) {
      // The child keeps its size; its centre turns with the group.
      const double mx = (l + r) / 2.0 - cx, my = (t + b) / 2.0 - cy;
      const double nx = cx + mx * cosA - my * sinA, ny = cy + mx * sinA + my * cosA;
      const int64_t w = r - l, h = b - t;
      l = static_cast<int64_t>(std::llround(nx - w / 2.0));
      t = static_cast<int64_t>(std::llround(ny - h / 2.0));
      r = l + w;
      b = t + h;
    }
    KrRect rect(static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
                static_cast<int32_t>(b));
    visit(child, rect, depth + 1, rotation);
    if (child->isGroupObject()) {
      static_cast<const xlsGroup*>(child)->layoutChildren(rect, depth + 1, visit, rotation);
    }
  }
}
