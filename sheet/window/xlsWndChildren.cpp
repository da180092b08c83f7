/*
 * Draws a sheet window's pictures, mirrors the host's formula input line and measures text. A
 * picture is decoded by drawPicture into image_, which drawBitmap then paints; until a decode
 * succeeds there is nothing to paint. The formula field holds its own text and selection: the
 * setters change that copy and then tell the host through g_formulaHost, while the pull methods
 * overwrite it from the host. The measurer takes widths from its own graphics context and hands
 * out font metrics stored by the last setFont, so a new font, zoom or resolution has to go through
 * setFont.
 */
#include "sheet/window/xlsWndChildren.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "common/text/KrUtf8.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeImagePictures.h"
#include "image/ImageDecoder.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"

namespace {

// One hook table serves every formula field. Each method loads the pointer once into a local, so
// its null test and its call see the same table even if another is installed in between.
std::atomic<const xlsFormulaFieldHost*> g_formulaHost{nullptr};

}  // namespace

// ---- Rectangles.

xlsPicture::xlsPicture(int32_t owner) : xlsWndRect(owner), attributes_(std::make_unique<ObjDataAttr>()) {}
xlsPicture::~xlsPicture() = default;

void xlsPicture::drawBitmap(KrPainter* painter, int32_t x, int32_t y, int32_t width, int32_t height, bool fit) {
  if (painter == nullptr || image_ == nullptr || image_->dib() == nullptr) return;
  int32_t w = 0, h = 0;
  image_->size(&w, &h);
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return;
  constexpr uint32_t kSourceCopy = 0x00CC0020;
  if (!fit && (painter->m_nFlags & kPainterRecords) != 0) {
    // A painter that records what it is given gets the image mapped onto
    // the rectangle (its alpha plane with it) as an image fill, not a copy
    // of the pixels it would have drawn.
    KrBrush brush;
    // When the brush can't take the image, nothing is drawn; there is no fallback to a pixel copy.
    if (!brush.setStretchedImage(image_.get(), 0, 0xFFFFFFFFu, kSourceCopy)) return;
    KrBrush* previousBrush = painter->selectBrush(&brush);
    painter->setBrushRects(x, y, x + width, y + height);
    painter->fillRect(x, y, x + width, y + height);
    painter->freeBrushRects();
    // The brush is a local, so the painter must get its former brush back before this block ends,
    // or it would keep a pointer to a destroyed object.
    painter->selectBrush(previousBrush);
    return;
  }
  if (!fit && width == w && height == h) {
    painter->drawImage(x, y, image_.get(), 0, 0, w, h, kSourceCopy, nullptr);
  } else {
    painter->stretchImage(x, y, width, height, image_.get(), 0, 0, w, h, kSourceCopy, nullptr);
  }
}

// The result is 1 on every path, so it doesn't tell whether a bitmap was made. The attributes are
// replaced before decoding and stay replaced even if the decode then fails.
int32_t xlsPicture::drawPicture(const xlsPictureSource& source, int32_t width, KrShape* shape) {
  if (source.data == nullptr || source.length <= 0) return 1;
  if (shape != nullptr) {
    ObjDataAttr shown;
    KrShapePictureAttributes(*shape->picture(), 255, &shown);
    *attributes_ = shown;
  }
  KrImageInfo info;
  if (KrImageInfoFromMemory(source.data, source.length, &info) != 1 || info.width <= 0 || info.height <= 0) return 1;
  // At most kMaxSide pixels a side (32 MB of 16-bit pixels).
  constexpr int32_t kMaxSide = 4096;
  // An 8000 by 2000 picture with width 0 is first held to w = 4096, and the height then follows as
  // 4096 * 2000 / 8000 = 1024.
  int32_t w = std::clamp(width > 0 ? width : info.width, 1, kMaxSide);
  // The product is taken in 64 bits because it can pass the 32-bit range. The lower bound keeps
  // very flat pictures visible: 5000 by 1 at width 100 divides to 0 and becomes 1.
  const int64_t h = std::max<int64_t>(1, int64_t{w} * info.height / info.width);
  const int32_t height = static_cast<int32_t>(std::min<int64_t>(h, kMaxSide));
  auto image = std::make_unique<KrDib>();
  if (image->decodeMemory(source.data, source.length, w, height, 100, attributes_.get(), nullptr) != 1) return 1;
  // The decoder may keep the picture's own size.
  int32_t dw = 0, dh = 0;
  image->size(&dw, &dh);
  if ((dw != w || dh != height) && image->scaleTo(w, height) != 1) return 1;
  // The member is replaced only here, so any earlier failure leaves the former bitmap in place.
  image_ = std::move(image);
  return 1;
}

// Reads only the header: the bitmap and the display attributes are untouched, and drawPicture
// doesn't update these fields in turn.
void xlsPicture::readImageInfo(const xlsPictureSource& source) {
  KrImageInfo info;
  if (source.data == nullptr || source.length <= 0 || KrImageInfoFromMemory(source.data, source.length, &info) != 1) {
    imageKind_ = -1;
    info_[0] = info_[1] = info_[2] = info_[3] = 0;
    return;
  }
  imageKind_ = info.kind;
  info_[0] = info.width, info_[1] = info.height, info_[2] = info.dpiX, info_[3] = info.dpiY;
}

void xlsWndRect::setBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The far edges are summed in 64 bits and then clamped, so x = 2147483000 with width 1000 ends
  // at 2147483647 instead of overflowing.
  bounds_ = KrRect(x, y, static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)),
                   static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + height, INT32_MIN, INT32_MAX)));
}

void xlsWndRect::setBoundsClipped(int32_t x, int32_t y, int32_t width, int32_t height, int32_t clipLeft,
                                  int32_t clipTop, int32_t clipRight, int32_t clipBottom) {
  if (clip_ == nullptr) clip_ = std::make_unique<KrRect>();
  *clip_ = KrRect(clipLeft, clipTop, clipRight, clipBottom);
  setBounds(x, y, width, height);
}

// ---- The formula field.

void xlsSetFormulaFieldHost(const xlsFormulaFieldHost* host) { g_formulaHost.store(host); }

uint16_t xlsFormulaField::getChar(int32_t index) const {
  return index >= 0 && index < text_.length() ? text_.at(index).unicode() : 0;
}

int32_t xlsFormulaField::findChar(uint16_t unit) const {
  for (int32_t i = 0; i < text_.length(); ++i)
    if (text_.at(i).unicode() == unit) return i;
  return -1;
}

// The field keeps the whole text; only the copy for the host is shortened and stripped of NULs,
// which would end the C string early.
void xlsFormulaField::setText(const KrString& text, int32_t flag) {
  text_ = text;
  const xlsFormulaFieldHost* host = g_formulaHost.load();
  if (host == nullptr || host->setText == nullptr) return;
  // At most kMaxUnits units without NULs, as UTF-8 within the host's buffer.
  std::u16string units;
  for (int32_t i = 0; i < text.length() && static_cast<int32_t>(units.size()) < kMaxUnits; ++i)
    if (text.at(i).unicode() != 0) units.push_back(static_cast<char16_t>(text.at(i).unicode()));
  std::string utf8;
  KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(units.data()), units.size());
  // A UTF-16 unit needs at most three bytes in UTF-8, so 1024 units come to 3072 bytes, which just
  // leaves room for the closing NUL.
  if (utf8.size() > kTextBuffer - 1) {
    // Steps back over continuation bytes so that the cut falls before a whole character. With a
    // three-byte character at 3071 to 3073, n goes from 3072 to 3071 and the character is dropped
    // entirely.
    size_t n = kTextBuffer - 1;
    while (n > 0 && (static_cast<uint8_t>(utf8[n]) & 0xC0) == 0x80) --n;
    utf8.resize(n);
  }
  host->setText(utf8.c_str(), flag);
}

// Compares with the field's own copy, not with what the host shows now.
void xlsFormulaField::setTextIfChanged(const KrString& text, int32_t flag) {
  if (!(text == text_)) setText(text, flag);
}

void xlsFormulaField::pullTextFromHost() {
  // Cleared first, so without a host or with an empty answer the field ends up empty. The
  // selection isn't adjusted here.
  text_ = KrString();
  const xlsFormulaFieldHost* host = g_formulaHost.load();
  if (host == nullptr || host->getText == nullptr) return;
  char buffer[kTextBuffer] = {};
  host->getText(buffer);
  // Ends the string even if the host filled the whole buffer, so strlen stays inside it.
  buffer[kTextBuffer - 1] = 0;
  const int32_t length = static_cast<int32_t>(std::min<size_t>(std::strlen(buffer), kMaxUnits));
  if (length == 0) return;
  const KrString decoded = xlsFrame::hostText(buffer, length);
  std::u16string out;
  for (int32_t i = 0; i < decoded.length(); ++i) {
    const uint16_t u = decoded.at(i).unicode();
    // Only the CR of a CR LF pair is dropped; a lone CR stays. "a", CR, LF, "b", tab, "c" becomes
    // "a", LF, "b c".
    if (u == 13 && i + 1 < decoded.length() && decoded.at(i + 1).unicode() == 10) continue;
    out.push_back(static_cast<char16_t>(u == 9 ? 32 : u));
  }
  text_ = KrString(reinterpret_cast<const KrChar*>(out.data()), static_cast<int32_t>(out.size()));
}

// The host's offsets are stored unchecked, which is why replaceRange clamps what it is given.
void xlsFormulaField::pullSelectionFromHost() {
  const xlsFormulaFieldHost* host = g_formulaHost.load();
  if (host == nullptr || host->getSelection == nullptr) return;
  int32_t start = 0, end = 0;
  host->getSelection(&start, &end);
  selStart_ = start;
  selEnd_ = end;
}

void xlsFormulaField::tellSelection() const {
  const xlsFormulaFieldHost* host = g_formulaHost.load();
  if (host != nullptr && host->setSelection != nullptr) host->setSelection(selStart_, selEnd_);
}

void xlsFormulaField::setCaret(int32_t position) {
  // An out-of-range position goes to the start, not to the nearest end: in a text of 5 units, 5 is
  // kept and 6 becomes 0.
  position = position >= 0 && position <= text_.length() ? std::min(position, kMaxUnits) : 0;
  selStart_ = selEnd_ = position;
  tellSelection();
}

void xlsFormulaField::setSelection(int32_t start, int32_t end) {
  if (start == end) {
    setCaret(start);
    return;
  }
  selStart_ = start;
  selEnd_ = std::min(end, kMaxUnits);
  tellSelection();
}

// Leaves the new units selected. Replacing 4 to 6 of "SUM(A1)" with "B22" gives "SUM(B22)" and the
// selection 4 to 7. The host gets the text before the selection, so the offsets refer to text it
// already has.
void xlsFormulaField::replaceRange(const KrString& text, int32_t start, int32_t end, int32_t flag) {
  const int32_t length = text_.length();
  start = std::clamp(start, 0, length);
  // An end before the start collapses onto it, which makes the call a plain insertion.
  end = std::clamp(end, start, length);
  KrString copy = text_.mid(0, start);
  copy += text;
  copy += text_.mid(end, length - end);
  setTextIfChanged(copy, flag);
  selStart_ = start;
  selEnd_ = static_cast<int32_t>(std::min<int64_t>(int64_t{start} + text.length(), kMaxUnits));
  tellSelection();
}

int32_t xlsFormulaField::beginEdit(xlsSheetObj** object) {
  if (object != nullptr) *object = nullptr;
  if (container_ == nullptr) return 0;
  xlsSheetView* view = container_->getView();
  xlsSelection* selection = view != nullptr ? view->getSelection() : nullptr;
  if (selection != nullptr && selection->getObjectCount() > 0) {
    if (object != nullptr) *object = selection->objectAt(0);
    return 1;
  }
  container_->onFocusIn(this, container_->getOwner());
  // Set before the button-down is sent, so code that asks isEditing() while handling it gets true.
  editing_ = 1;
  constexpr int32_t kButtonDown = 513;
  return container_->onMouse(this, -1, -1, kButtonDown, 0, true);
}

// ---- The text measurer.

xlsWndTextMeasurer::xlsWndTextMeasurer(xlsBook* book, int32_t owner)
    : book_(book), owner_(owner), own_(std::make_unique<xlsGraphics>(book, nullptr, 96, 10000)) {
  setFont(nullptr, nullptr, 10000, 96);
}

xlsWndTextMeasurer::~xlsWndTextMeasurer() = default;

// The font always goes into the measurer's own context too, because the width methods measure
// there even when the metrics come from `graphics`.
void xlsWndTextMeasurer::setFont(const xlsFont* font, xlsGraphics* graphics, int32_t zoom, int32_t resolution) {
  zoom = std::clamp(zoom, 1, 400000);
  resolution = std::clamp(resolution, 1, 4800);
  if (font == nullptr && book_ != nullptr) font = book_->getDefaultFont();
  own_->attach(nullptr, resolution, zoom);
  own_->setFont(font);
  xlsGraphics* reader = graphics != nullptr ? graphics : own_.get();
  const xlsFont* previous = reader->currentFont();
  if (reader != own_.get()) reader->setFont(font);
  // Ascent and descent (below the baseline, negative); the height is the
  // two together, never past the line height.
  ascent_ = reader->ascent();
  // The sign is turned, so the subtraction below adds the two parts: ascent 12 and descent 3 give
  // -3 and a height of 15, or 14 if the line height is 14.
  descent_ = -reader->descent();
  height_ = std::min(ascent_ - descent_, reader->lineHeight());
  if (reader != own_.get()) reader->setFont(previous);
  // The same metrics are copied to the inherited fields, so both sets must change together.
  ascent = ascent_;
  descent = descent_;
  lineHeight = height_;
}

int32_t xlsWndTextMeasurer::charWidth(uint16_t unit) {
  const KrChar c(unit);
  return own_->charWidth(c);
}

int32_t xlsWndTextMeasurer::textWidth(const KrString& text) { return own_->textWidth(text); }

int32_t xlsWndTextMeasurer::charsWidth(const uint16_t* text, int32_t from, int32_t to) {
  if (text == nullptr || to <= from || from < 0) return 0;
  // `to` is exclusive and the callee takes a count: 2 to 5 measures three units.
  return own_->substringWidth(reinterpret_cast<const KrChar*>(text), from, to - from);
}

void xlsWndTextMeasurer::fontMetrics(int32_t* height, int32_t* a, int32_t* d) {
  if (height != nullptr) *height = height_;
  if (a != nullptr) *a = ascent_;
  if (d != nullptr) *d = descent_;
}
