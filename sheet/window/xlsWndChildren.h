// The children a sheet window's container makes: a plain rectangle, the
// formula field that mirrors the host's formula input line, and the text
// measurer over the workbook's fonts.
#pragma once

#include <cstdint>
#include <memory>

#include "common/text/KrString.h"
#include "image/ObjDataAttr.h"
#include "sheet/window/xlsWindow.h"
#include "sheet/values/xlsTextMeasurer.h"

class KrDib;
class KrPainter;
class xlsBook;
class xlsFont;
class xlsGraphics;

// A rectangle object (kind 40): bounds set as position and size, and a
// clip rectangle made on first use.
class xlsWndRect : public xlsWndObject {
 public:
  explicit xlsWndRect(int32_t owner) : owner_(owner) {}
  // (x, y, x + width, y + height).
  void setBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void setBoundsClipped(int32_t x, int32_t y, int32_t width, int32_t height, int32_t clipLeft, int32_t clipTop,
                        int32_t clipRight, int32_t clipBottom) override;
  // The root's answer (the empty rectangle), as for every window object.
  const KrRect& bounds() const { return bounds_; }
  const KrRect* clip() const { return clip_.get(); }
  int32_t getOwner() const { return owner_; }

 private:
  int32_t owner_;
  std::unique_ptr<KrRect> clip_;
  KrRect bounds_;
};

// The bytes of a picture a picture object draws (borrowed).
struct xlsPictureSource {
  const uint8_t* data = nullptr;
  int32_t length = 0;
};

// A picture object (kind 40, and 44 as a drawable): a rectangle object
// with the picture's bitmap, decoded on first use, and the picture's kind
// and header information.
class xlsPicture : public xlsWndRect {
 public:
  explicit xlsPicture(int32_t owner);
  ~xlsPicture() override;
  bool isKindOf(int32_t kind) const override { return kind == kWndKindDrawable || xlsWndRect::isKindOf(kind); }
  // The painter's flag of a painter that records what it is given rather
  // than drawing it (as the word processor's text painter reads it).
  static constexpr uint16_t kPainterRecords = 0x1000;
  // Draws the bitmap (nothing without one): with `fit` scaled into the
  // rectangle; otherwise, for a recording painter, mapped onto the
  // rectangle as an image fill; for any other copied at (x, y) when the
  // rectangle has the bitmap's size, else stretched over it.
  void drawBitmap(KrPainter* painter, int32_t x, int32_t y, int32_t width, int32_t height, bool fit);
  // The picture decoded into the bitmap, `width` pixels wide (0: its own
  // width) and as high as its proportions give, each side held to 4,096
  // pixels: 1, also when the bytes are no picture (the bitmap is then left
  // as it was). It is shown as `shape`'s picture format asks (crop, colour
  // adjustments, transparent colour), which the picture keeps; without a
  // shape as it was shown last.
  int32_t drawPicture(const xlsPictureSource& source, int32_t width, class KrShape* shape = nullptr);
  // The display attributes the last drawPicture used.
  const class ObjDataAttr& getDisplayAttributes() const { return *attributes_; }
  // The picture's kind and header information (kind -1 when the bytes are
  // no picture).
  void readImageInfo(const xlsPictureSource& source);
  int32_t getImageKind() const { return imageKind_; }
  int32_t getImageWidth() const { return info_[0]; }
  int32_t getImageHeight() const { return info_[1]; }
  int32_t getImageDpiX() const { return info_[2]; }
  int32_t getImageDpiY() const { return info_[3]; }
  const KrDib* getImage() const { return image_.get(); }

 private:
  std::unique_ptr<KrDib> image_;
  std::unique_ptr<ObjDataAttr> attributes_;
  int32_t imageKind_ = -1;
  int32_t info_[4] = {0, 0, 0, 0};  // width, height, dpi x, dpi y
};

// The host's formula input line as the engine sees it. The host's text and
// selection are reached through hooks the host glue installs (none: the
// field keeps its own copy and tells nobody).
struct xlsFormulaFieldHost {
  void (*setText)(const char* utf8, int32_t flag);
  // Fills a buffer of kTextBuffer bytes.
  int32_t (*getText)(char* buffer);
  void (*setSelection)(int32_t start, int32_t end);
  void (*getSelection)(int32_t* start, int32_t* end);
};
// `host` must stay valid (a static table); null takes the hooks away.
void xlsSetFormulaFieldHost(const xlsFormulaFieldHost* host);

// The formula field (kind 58, and 40): its text and selection, at most
// kMaxUnits units of either, told to the host as they change.
class xlsFormulaField : public xlsWndObject {
 public:
  static constexpr int32_t kMaxUnits = 1024;
  static constexpr int32_t kTextBuffer = 3073;
  explicit xlsFormulaField(int32_t owner) : owner_(owner) {}
  bool isKindOf(int32_t kind) const override { return kind == kWndKindTextField || kind == kWndKindObject; }
  // Always 10 by 10.
  void getSize(int32_t* width, int32_t* height) const {
    *width = 10;
    *height = 10;
  }
  bool isEditing() const { return editing_ != 0; }
  void setEditing(bool on) { editing_ = on ? 1 : 0; }
  bool isEnabled() const { return enabled_ != 0; }
  void setEnabled(bool on) { enabled_ = on ? 1 : 0; }
  int32_t getUserWord() const { return userWord_; }
  void setUserWord(int32_t word) { userWord_ = word; }
  // The unit at `index` (0 beyond the end).
  uint16_t getChar(int32_t index) const;
  int32_t getSelStart() const { return selStart_; }
  int32_t getSelEnd() const { return selEnd_; }
  const KrString& getText() const { return text_; }
  // The first index of a unit, -1 when the text has none.
  int32_t findChar(uint16_t unit) const;
  // The text becomes `text`, and the host gets it as UTF-8 (the first
  // kMaxUnits units, NULs left out) with `flag`.
  void setText(const KrString& text, int32_t flag);
  void setTextIfChanged(const KrString& text, int32_t flag);
  // The text without telling the host.
  void storeText(const KrString& text) { text_ = text; }
  // The host's text taken (UTF-8, else the code page, else KS X 1001; at
  // most kMaxUnits bytes): a CR directly before an LF goes, a tab becomes
  // a space.
  void pullTextFromHost();
  void pullSelectionFromHost();
  // A caret beyond the text (or before it) goes to 0.
  void setCaret(int32_t position);
  // The end is held to kMaxUnits; equal ends set the caret.
  void setSelection(int32_t start, int32_t end);
  // Units start..end replaced by `text` (held to the text), the selection
  // after the new units.
  void replaceRange(const KrString& text, int32_t start, int32_t end, int32_t flag);
  void replaceSelection(const KrString& text, int32_t flag) { replaceRange(text, selStart_, selEnd_, flag); }
  // The container that made the field (borrowed; null: none).
  void setContainer(xlsWndContainer* container) { container_ = container; }
  xlsWndContainer* getContainer() const { return container_; }
  // Editing starts from the field: when the window's selection holds a
  // drawing object it is the one edited (in `object`, answer 1); otherwise
  // the container takes the focus for the field, the field is editing and
  // a button-down at (-1, -1) goes through the container, whose answer is
  // given. 0 without a container.
  int32_t beginEdit(class xlsSheetObj** object);

 private:
  void tellSelection() const;
  xlsWndContainer* container_ = nullptr;
  int32_t owner_;
  uint8_t editing_ = 0;
  uint8_t enabled_ = 1;
  int32_t userWord_ = 0;
  KrString text_;
  int32_t selStart_ = 0, selEnd_ = 0;
};

// The text measurer of a sheet window: character and text widths and the
// font's metrics in pixels at a zoom and resolution, over the workbook's
// fonts (its default font until one is set).
class xlsWndTextMeasurer : public xlsTextMeasurer {
 public:
  xlsWndTextMeasurer(xlsBook* book, int32_t owner);
  ~xlsWndTextMeasurer() override;
  const char* getClassName() const override { return "xlsWndTextMeasurer"; }
  // The font to measure with (borrowed; null: the default), at `zoom`
  // (10000 = 100 %) and `resolution` pixels per inch (held to at least
  // 1); the metrics are read through `graphics` when given (its own font
  // is selected back afterwards), else through the measurer's own context.
  void setFont(const xlsFont* font, xlsGraphics* graphics, int32_t zoom, int32_t resolution);
  int32_t charWidth(uint16_t unit);
  using xlsTextMeasurer::textWidth;
  int32_t textWidth(const KrString& text);
  int32_t charsWidth(const uint16_t* text, int32_t from, int32_t to) override;
  void fontMetrics(int32_t* height, int32_t* ascent, int32_t* descent) override;
  int32_t getOwner() const { return owner_; }

 private:
  xlsBook* book_;  // borrowed: the workbook outlives its windows
  int32_t owner_;
  std::unique_ptr<xlsGraphics> own_;
  int32_t height_ = 0, ascent_ = 0, descent_ = 0;
};
