// Sheet objects as pictures of their own: an object drawn into a bitmap
// from its top-left, the kept image an object repaints from (its key colour
// transparent), and PNG clip images written into rotating clipboard folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "XlsxDrawingFixture.h"
#include "XlsxFixture.h"
#include "XlsxVmlFixture.h"
#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "font/FontTestFixture.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/PictureCache.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/PngCodec.h"
#include "platform/BSettings.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/objects/xlsObjectAnchor.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

using namespace xlsxvml;
namespace fs = std::filesystem;

namespace {

// 0x00RRGGBB of a 16-bit pixel.
uint32_t Pixel(const KrDib& dib, int32_t x, int32_t y) {
  const auto* row = dib.bits() + static_cast<size_t>(y) * dib.bytesPerLine(8);
  const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
  return (((v >> 11) << 3) << 16) | ((((v >> 5) & 63) << 2) << 8) | ((v & 31) << 3);
}
bool Green(uint32_t c) { return ((c >> 16) & 0xFF) < 0x40 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) < 0x40; }
bool Red(uint32_t c) { return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40; }

class SheetObjectImage : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    // A green rectangle over B2:C3 (its line blue) and a turned one below it.
    const std::string shapes =
        VShape("_x0000_s3001", "Rect", Anchor("1, 0, 1, 0, 3, 0, 3, 0"), "",
               "fillcolor=\"#00FF00\" strokecolor=\"blue\" strokeweight=\"1pt\"") +
        VShape("_x0000_s3002", "Rect", Anchor("1, 0, 5, 0, 3, 0, 7, 0"), "",
               "fillcolor=\"#00FF00\" stroked=\"f\"");
    book_ = std::make_unique<OpenBook>();
    ASSERT_TRUE(book_->readFirstSheet(WithLegacyDrawing(shapes).build()));
    xlsSheet* s = book_->book->getSheet(0);
    const xlsRange area(0, 0, 11, 7);
    const int32_t w = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), 96));
    const int32_t h = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), 96));
    KrPainter& p = target(w, h);
    view_.attach(book_->book.get(), s);
    view_.setDevice(96, 96, 10000);
    ASSERT_TRUE(view_.paint(&p, area, 0, 0, nullptr));
    const xlsSheetObjList* list = s->peekObjects();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    rect_ = list->at(0);
    turned_ = list->at(1);
    ASSERT_TRUE(view_.objectRect(rect_, &box_));
    ASSERT_GT(box_.right - box_.left, 20);
    ASSERT_GT(box_.bottom - box_.top, 20);
  }
  void TearDown() override {
    book_.reset();
    FontEngineFixture::TearDown();
  }
  int32_t width() const { return box_.right - box_.left; }
  int32_t height() const { return box_.bottom - box_.top; }

  std::unique_ptr<OpenBook> book_;
  xlsPainter view_;
  xlsSheetObj* rect_ = nullptr;
  xlsSheetObj* turned_ = nullptr;
  KrRect box_;
};

}  // namespace

TEST_F(SheetObjectImage, ObjectsRenderFromTheBitmapsTopLeft) {
  KrDib image;
  ASSERT_EQ(image.create(width() + 10, height() + 10, 16), 1);
  ASSERT_EQ(renderObjectImage(&view_, rect_, &image, width() + 10, height() + 10, kObjectImageKey), 1);
  // The fill inside, the key colour past the object's own size.
  EXPECT_TRUE(Green(Pixel(image, width() / 2, height() / 2)));
  EXPECT_EQ(Pixel(image, width() + 5, height() / 2), 0xF8FCF8u);
  EXPECT_EQ(Pixel(image, width() / 2, height() + 5), 0xF8FCF8u);
  // The object's rectangle on the sheet painted the same fill.
  EXPECT_TRUE(Green(Pixel(*m_dib, box_.left + width() / 2, box_.top + height() / 2)));

  // Requests that cannot be drawn answer 0 and leave the bitmap alone.
  KrDib empty;
  const struct {
    KrDib* bitmap;
    xlsSheetObj* object;
    int32_t w, h;
  } kRefused[] = {{nullptr, rect_, 10, 10},   {&empty, rect_, 10, 10},
                  {&image, nullptr, 10, 10},  {&image, rect_, 0, 10},
                  {&image, rect_, width() + 11, 10}, {&image, rect_, 10, height() + 11}};
  for (const auto& c : kRefused) {
    EXPECT_EQ(renderObjectImage(&view_, c.object, c.bitmap, c.w, c.h, 0xFF), 0) << c.w << "x" << c.h;
  }
  EXPECT_EQ(renderObjectImage(nullptr, rect_, &image, 10, 10, 0xFF), 0);
  EXPECT_EQ(Pixel(image, width() + 5, height() / 2), 0xF8FCF8u);
}

TEST_F(SheetObjectImage, TheKeptImageIsMadeOnceAndDrawnThroughItsKey) {
  ASSERT_EQ(ensureCachedImage(&view_, rect_, width() + 8, height() + 8), 1);
  KrDib* kept = rect_->cachedImage;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(rect_->imageCached, 1);
  EXPECT_EQ(ensureCachedImage(&view_, rect_, 5, 5), 1);
  EXPECT_EQ(rect_->cachedImage, kept);  // kept: not made again
  int32_t w = 0, h = 0;
  kept->size(&w, &h);
  EXPECT_EQ(w, width() + 8);
  ASSERT_NE(kept->maskBits(), nullptr);
  EXPECT_EQ(kept->maskBits()[static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w - 2)], 0);
  EXPECT_EQ(kept->maskBits()[static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 4)], 255);

  // Drawn over red: the object shows, its key-coloured border does not.
  KrDib screen;
  ASSERT_EQ(screen.create(w + 20, h + 20, 16), 1);
  screen.fillRect(0x0000FF, 0, 0, w + 20, h + 20, 0);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&screen));
  ASSERT_TRUE(drawCachedImage(&view_, rect_, &painter, KrRect(10, 10, 10 + w, 10 + h), false));
  EXPECT_TRUE(Green(Pixel(screen, 10 + width() / 2, 10 + height() / 2)));
  EXPECT_TRUE(Red(Pixel(screen, 10 + w - 2, 10 + h / 2)));
  EXPECT_TRUE(Red(Pixel(screen, 5, 5)));

  // Dropped, the object draws itself (direct) into the rectangle only.
  dropCachedImage(rect_);
  EXPECT_EQ(rect_->cachedImage, nullptr);
  EXPECT_EQ(rect_->imageCached, 0);
  screen.fillRect(0x0000FF, 0, 0, w + 20, h + 20, 0);
  ASSERT_TRUE(drawCachedImage(&view_, rect_, &painter, KrRect(10, 10, 10 + width(), 10 + height()), false));
  EXPECT_TRUE(Green(Pixel(screen, 10 + width() / 2, 10 + height() / 2)));
  EXPECT_TRUE(Red(Pixel(screen, 5, 5)));
  EXPECT_TRUE(Red(Pixel(screen, 12 + width(), 10 + height() / 2)));
  // A turned object draws unturned: its whole rectangle is filled.
  ASSERT_NE(turned_->shape(), nullptr);
  turned_->shape()->m_nRotation = 45;
  screen.fillRect(0x0000FF, 0, 0, w + 20, h + 20, 0);
  ASSERT_TRUE(drawCachedImage(&view_, turned_, &painter, KrRect(10, 10, 10 + width(), 10 + height()), true));
  EXPECT_TRUE(Green(Pixel(screen, 12, 12)));
  EXPECT_EQ(turned_->shape()->m_nRotation, 45);

  EXPECT_FALSE(drawCachedImage(&view_, rect_, &painter, KrRect(10, 10, 10, 30), false));
  EXPECT_FALSE(drawCachedImage(&view_, nullptr, &painter, KrRect(0, 0, 9, 9), false));
  EXPECT_EQ(ensureCachedImage(&view_, rect_, 0, 10), 0);
  EXPECT_EQ(ensureCachedImage(&view_, rect_, kObjectImageMaxSide + 1, 10), 0);
  EXPECT_EQ(rect_->cachedImage, nullptr);
  // A copy of the object makes its own image.
  ASSERT_EQ(ensureCachedImage(&view_, rect_, 8, 8), 1);
  std::unique_ptr<xlsObj> copy(rect_->clone(nullptr));
  EXPECT_EQ(static_cast<xlsSheetObj*>(copy.get())->cachedImage, nullptr);
}

// An object whose own pixels have the colour the bitmaps are filled with
// still shows them: the image is masked by what the object covered, never
// by that colour.
TEST_F(SheetObjectImage, PixelsOfTheFillColourShowInTheirOwnColour) {
  ASSERT_NE(rect_->shape(), nullptr);
  rect_->shape()->m_fill.setColor(kObjectImageKey);
  turned_->shape()->m_fill.setColor(kObjectImageKey);
  for (xlsSheetObj* o : {rect_, turned_}) {
    dropCachedImage(o);
    ASSERT_EQ(ensureCachedImage(&view_, o, width(), height()), 1);
    KrDib* kept = o->cachedImage;
    int32_t w = 0, h = 0;
    kept->size(&w, &h);
    ASSERT_NE(kept->maskBits(), nullptr);
    EXPECT_EQ(kept->maskBits()[static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)], 255);
    KrDib screen;
    ASSERT_EQ(screen.create(w + 20, h + 20, 16), 1);
    screen.fillRect(0x0000FF, 0, 0, w + 20, h + 20, 0);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&screen));
    ASSERT_TRUE(drawCachedImage(&view_, o, &painter, KrRect(10, 10, 10 + w, 10 + h), false));
    const uint32_t middle = Pixel(screen, 10 + w / 2, 10 + h / 2);
    EXPECT_GE((middle >> 16) & 0xFF, 0xF0u);
    EXPECT_GE((middle >> 8) & 0xFF, 0xF0u);
    EXPECT_GE(middle & 0xFF, 0xF0u);
    EXPECT_TRUE(Red(Pixel(screen, 5, 5)));
  }
}

TEST_F(SheetObjectImage, TheMaskComesFromTwoBackgroundsAndTheColourFromTheCover) {
  // Four pixels: the object's key-coloured one, one left uncovered, one
  // half covered in red at a smoothed edge, one the painter changed
  // without marking its coverage.
  KrDib light, dark;
  ASSERT_EQ(light.create(4, 1, 16), 1);
  ASSERT_EQ(dark.create(4, 1, 16), 1);
  auto* l = reinterpret_cast<uint16_t*>(light.bits());
  auto* d = reinterpret_cast<uint16_t*>(dark.bits());
  l[0] = d[0] = 0xFFFF;              // the key colour, drawn
  l[1] = 0xFFFF, d[1] = 0x0000;      // background both times
  l[2] = (31 << 11) | (32 << 5) | 16;  // red at half over light
  d[2] = (16 << 11) | (0 << 5) | 0;    // and over dark
  l[3] = d[3] = 0x07E0;
  ASSERT_TRUE(maskByCoverage(&light, dark));
  const uint8_t* mask = light.maskBits();
  EXPECT_EQ(mask[0], 255);
  EXPECT_EQ(l[0], 0xFFFF);
  EXPECT_EQ(mask[1], 0);
  EXPECT_NEAR(mask[2], 127, 6);
  EXPECT_GE(l[2] >> 11, 30);         // red again, undone by the cover
  EXPECT_LE((l[2] >> 5) & 63, 2);
  EXPECT_EQ(mask[3], 255);
  // Images that do not match are refused.
  KrDib other;
  ASSERT_EQ(other.create(3, 1, 16), 1);
  EXPECT_FALSE(maskByCoverage(&light, other));
  EXPECT_FALSE(maskByCoverage(nullptr, dark));
  // After an alpha-mode paint: a changed pixel without coverage counts.
  KrDib painted;
  ASSERT_EQ(painted.create(3, 1, 16), 1);
  ASSERT_EQ(painted.createMask(nullptr, 0), 1);
  auto* p = reinterpret_cast<uint16_t*>(painted.bits());
  p[0] = 0x1234, p[1] = 0x4321, p[2] = 0x1234;
  painted.maskBits()[2] = 90;
  markPaintedPixels(&painted, 0x1234);
  EXPECT_EQ(painted.maskBits()[0], 0);
  EXPECT_EQ(painted.maskBits()[1], 255);
  EXPECT_EQ(painted.maskBits()[2], 90);
}

// The image shown while an object is dragged: moved with the rectangle,
// stretched as it is sized, made once and kept, made anew for a turn.
TEST_F(SheetObjectImage, TheDragImageFollowsTheTrackingRectangle) {
  const int32_t w = width(), h = height();
  KrDib screen;
  ASSERT_EQ(screen.create(3 * w + 20, 2 * h + 20, 16), 1);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&screen));
  xlsObjTracking& t = rect_->track;
  t.tracking = 1;
  t.start = KrRect(0, 0, w, h);

  // Moved past its own width: the image stands at the new place only.
  t.handle = 9;
  t.rect = KrRect(w + 10, 5, 2 * w + 10, 5 + h);
  screen.fillRect(0x0000FF, 0, 0, 3 * w + 20, 2 * h + 20, 0);
  ASSERT_TRUE(drawTrackingImage(&view_, rect_, &painter, 0, 0));
  EXPECT_TRUE(Green(Pixel(screen, w + 10 + w / 2, 5 + h / 2)));
  EXPECT_TRUE(Red(Pixel(screen, w / 2, h / 2)));
  const KrDib* made = t.image;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(t.imageReady, 1);

  // Sized by the bottom-right handle: stretched over the new rectangle,
  // from the image kept (shifted by the pane offset given).
  t.handle = 3;
  t.rect = KrRect(0, 0, 2 * w, h + h / 2);
  screen.fillRect(0x0000FF, 0, 0, 3 * w + 20, 2 * h + 20, 0);
  ASSERT_TRUE(drawTrackingImage(&view_, rect_, &painter, 4, 4));
  EXPECT_EQ(t.image, made);
  EXPECT_TRUE(Green(Pixel(screen, 4 + w * 3 / 2, 4 + h)));
  EXPECT_TRUE(Red(Pixel(screen, 4 + 2 * w + 6, 4 + h / 2)));
  EXPECT_EQ(t.dragCount, 2);

  // Sized past the opposite side: drawn mirrored, the shape's own flips
  // kept once the image is made.
  rect_->dropTrackingImage();
  const uint8_t flipH = rect_->shape()->m_bFlipH;
  t.handle = 2;
  t.rect = KrRect(w, 0, -w / 2 + w / 4, h);
  screen.fillRect(0x0000FF, 0, 0, 3 * w + 20, 2 * h + 20, 0);
  ASSERT_TRUE(drawTrackingImage(&view_, rect_, &painter, w, 0));
  EXPECT_TRUE(Green(Pixel(screen, w + w / 2, h / 2)));
  EXPECT_EQ(rect_->shape()->m_bFlipH, flipH);

  // Turned: made anew (the sized image is mirrored), then kept for the
  // turn's later steps (a mark put in it stays); the painter's own turn
  // restored after each.
  t.handle = 8;
  t.rotationChange = 90;
  t.rect = t.start;
  EXPECT_EQ(t.imageFor, 0);
  ASSERT_TRUE(drawTrackingImage(&view_, rect_, &painter, 0, 0));
  EXPECT_EQ(t.imageReady, 1);
  EXPECT_EQ(t.imageFor, 2);
  EXPECT_EQ(painter.m_nRotation, 0);
  EXPECT_EQ(t.dragCount, 4);
  ASSERT_NE(t.image, nullptr);
  uint8_t* mark = t.image->bits();
  const uint8_t marked = static_cast<uint8_t>(mark[0] ^ 0x5A);
  mark[0] = marked;
  t.rotationChange = 135;
  ASSERT_TRUE(drawTrackingImage(&view_, rect_, &painter, 0, 0));
  ASSERT_NE(t.image, nullptr);
  EXPECT_EQ(t.image->bits()[0], marked);
  EXPECT_EQ(painter.m_nRotation, 0);
  // An image made before the turn got under way shows the text: made again
  // once it is under way.
  rect_->dropTrackingImage();
  t.tracking = 0;
  ASSERT_TRUE(drawTrackingImage(&view_, rect_, &painter, 0, 0));
  EXPECT_EQ(t.imageFor, 1);
  t.tracking = 1;
  ASSERT_TRUE(drawTrackingImage(&view_, rect_, &painter, 0, 0));
  EXPECT_EQ(t.imageFor, 2);

  EXPECT_FALSE(drawTrackingImage(&view_, nullptr, &painter, 0, 0));
  EXPECT_FALSE(drawTrackingImage(nullptr, rect_, &painter, 0, 0));
  rect_->dropTrackingImage();
  t = xlsObjTracking();
}

// Without a view, an object's anchor gives the rectangle the painter puts
// it in at zoom 100: offsets as twips or as fractions of their cells, and
// objects that keep their own size spanning their extent.
TEST_F(SheetObjectImage, AnchorRectanglesWithoutAViewMatchThePainter) {
  static const struct {
    bool twips;
    int16_t dx1, dy1, dx2, dy2;
    uint8_t kind;
  } kCases[] = {
      {false, 0, 0, 0, 0, 2},   {false, 512, 128, 256, 64, 2}, {true, 300, 150, 600, 90, 2},
      {true, 0, 0, 0, 0, 1},    {false, 1023, 255, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    xlsSheetObj& o = *rect_;
    const xlsAnchor kept = o.anchor;
    const bool keptTwips = o.ooxmlOffsets;
    const uint8_t keptKind = o.anchorKind;
    o.ooxmlOffsets = c.twips;
    o.anchor.dx1 = c.dx1;
    o.anchor.dy1 = c.dy1;
    o.anchor.dx2 = c.dx2;
    o.anchor.dy2 = c.dy2;
    o.anchorKind = c.kind;
    o.extWidth = 2000;
    o.extHeight = 700;
    KrRect painted, anchored;
    ASSERT_TRUE(view_.objectRect(&o, &painted));
    ASSERT_TRUE(GetObjectAnchorRect(book_->book->getSheet(0), &o, &anchored));
    EXPECT_NEAR(anchored.left, painted.left, 1) << c.dx1 << " " << c.twips;
    EXPECT_NEAR(anchored.top, painted.top, 1) << c.dy1 << " " << c.twips;
    EXPECT_NEAR(anchored.right, painted.right, 1) << c.dx2 << " " << c.twips;
    EXPECT_NEAR(anchored.bottom, painted.bottom, 1) << c.dy2 << " " << c.twips;
    o.anchor = kept;
    o.ooxmlOffsets = keptTwips;
    o.anchorKind = keptKind;
  }
  KrRect r;
  EXPECT_FALSE(GetObjectAnchorRect(nullptr, rect_, &r));
  EXPECT_FALSE(GetObjectAnchorRect(book_->book->getSheet(0), nullptr, &r));
  // Sizes of rows and columns: pixels by default, twips when asked.
  const xlsSheet* s = book_->book->getSheet(0);
  const int32_t twips = GetRowColSize(s, 1, true, true);
  EXPECT_GT(twips, 0);
  EXPECT_EQ(GetRowColSize(s, 1, true, false), twips * 96 / 1440);
  EXPECT_EQ(GetRowColSize(s, -1, true, false), 0);
}

TEST_F(SheetObjectImage, ClipImagesGoIntoRotatingClipboardFolders) {
  const fs::path dir = fs::temp_directory_path() / ("sheet-clip-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::strncpy(g_BufClipboardPath, dir.c_str(), sizeof g_BufClipboardPath - 1);
  static std::vector<std::string> asked;
  asked.clear();
  SheetSetClipFolderHook([](const char* folder, int32_t mode) {
    asked.push_back(std::string(folder) + " " + std::to_string(mode));
  });

  const struct {
    uint32_t pictureId;
    const char* name;  // null: a pseudo-random number
  } kCases[] = {{7, "clipimg07.png"}, {123, "clipimg123.png"}, {0xFFFFFFFFu, nullptr}};
  int32_t slot = 0;
  for (const auto& c : kCases) {
    rect_->pictureId = c.pictureId;
    char path[1024];
    ASSERT_EQ(saveClipImage(&view_, rect_, path, sizeof path), 1) << c.pictureId;
    char folder[16];
    std::snprintf(folder, sizeof folder, "%02d", slot++);
    const fs::path written(path);
    EXPECT_EQ(written.parent_path(), dir / "koclip1" / folder);
    if (c.name != nullptr) {
      EXPECT_EQ(written.filename(), c.name);
    } else {
      const std::string name = written.filename().string();
      EXPECT_EQ(name.compare(0, 7, "clipimg"), 0) << name;
      EXPECT_GE(name.size(), std::string("clipimg00.png").size()) << name;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KrImageInfo info;
    ASSERT_EQ(PngReadInfoFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), &info), 1) << path;
    EXPECT_EQ(info.width, width());
    EXPECT_EQ(info.height, height());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), (dir / "koclip1" / folder).string() + " 511");
  }
  // The next copy empties its folder first: one clip image in each.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "koclip1" / "00"), fs::directory_iterator()), 1);

  // Refusals: an empty path, no object, no room for the path.
  char small[8] = "x";
  EXPECT_EQ(saveClipImage(&view_, rect_, small, sizeof small), 0);
  EXPECT_EQ(small[0], '\0');
  char path[1024] = "x";
  EXPECT_EQ(saveClipImage(&view_, nullptr, path, sizeof path), 0);
  EXPECT_EQ(path[0], '\0');
  EXPECT_EQ(saveClipImage(&view_, rect_, nullptr, 0), 0);
  SheetSetClipFolderHook(nullptr);
  g_BufClipboardPath[0] = '\0';
  fs::remove_all(dir);
}

// A picture the workbook holds as a bare DIB is written at its own pixels;
// a picture held in another form, like any other object, at the size the
// object has on the screen.
TEST_F(SheetObjectImage, BareDibPicturesBecomeClipImagesAtTheirOwnSize) {
  const fs::path dir = fs::temp_directory_path() / ("sheet-clip-dib-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::strncpy(g_BufClipboardPath, dir.c_str(), sizeof g_BufClipboardPath - 1);
  const struct {
    int32_t kind;
    bool ownSize;
  } kCases[] = {{kImageDib, true}, {kImagePng, false}};
  for (const auto& c : kCases) {
    auto* picture = new KrDib();
    ASSERT_EQ(picture->create(3, 2, 16), 1);
    picture->fill(0x0000FF, 255);  // red
    const uint32_t id = book_->book->getPictures()->get(picture, c.kind, 1, 1, nullptr);
    ASSERT_NE(id, 0u);
    rect_->pictureId = id;
    char path[1024];
    ASSERT_EQ(saveClipImage(&view_, rect_, path, sizeof path), 1) << c.kind;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KrImageInfo info;
    ASSERT_EQ(PngReadInfoFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), &info), 1) << path;
    EXPECT_EQ(info.width, c.ownSize ? 3 : width()) << c.kind;
    EXPECT_EQ(info.height, c.ownSize ? 2 : height()) << c.kind;
    if (c.ownSize) {
      KrDib back;
      ASSERT_EQ(back.decodeMemory(bytes.data(), static_cast<int32_t>(bytes.size()), 3, 2, 100, nullptr, nullptr), 1);
      // The picture's own pixels, not a drawing of the object over them.
      uint32_t c11 = 0;
      if (back.bitCount() == 16) {
        c11 = Pixel(back, 1, 1);
      } else {
        ASSERT_GE(back.bitCount(), 24);
        const uint8_t* px = back.bits() + back.bytesPerLine(8) + back.bitCount() / 8;
        c11 = (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];
      }
      EXPECT_TRUE(Red(c11)) << std::hex << c11;
    }
  }
  rect_->pictureId = 0;
  g_BufClipboardPath[0] = '\0';
  fs::remove_all(dir);
}

// The capability bits the host's object record gets: which 3-D settings a
// shape may carry and which are in force, hidden while the object's first
// option byte is set.
class SheetObjectFormat : public FontEngineFixture {};

TEST_F(SheetObjectFormat, CapabilityBitsFollowTheShapesThreeDState) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  enum Body { kNone, kFlat, kTurned, kBevelled, kPictureFlat, kPictureTurned };
  static const struct {
    int32_t preset;
    Body body;
    uint8_t option;
    uint8_t ooxml;
    uint8_t docx;
    uint32_t bits;
  } kCases[] = {
      {1, kNone, 0, 1, 0, 1 | 4 | 8},                // a rectangle may carry both
      {1, kFlat, 0, 1, 0, 1 | 4 | 8 | 16},           // its 3-D records are in force
      {1, kTurned, 0, 1, 0, 1 | 4 | 8 | 16},
      {1, kBevelled, 0, 1, 0, 1 | 4 | 8 | 16 | 32},  // a bevel too
      {1, kBevelled, 1, 1, 0, 1},                    // the option byte hides the 3-D bits
      {1, kBevelled, 2, 0, 1, 2},
      {20, kTurned, 0, 1, 0, 1},                     // a line turns in no 3-D
      {74, kBevelled, 0, 1, 0, 1 | 4 | 16},          // a heart turns but takes no bevel
      {1, kPictureFlat, 0, 1, 0, 1 | 4},             // a picture takes no bevel, a flat one no rotation
      {1, kPictureTurned, 0, 1, 0, 1 | 4 | 16},
  };
  for (const auto& c : kCases) {
    xlsSheetObj o(sheet);
    KrShape* s = KrShape::create(c.preset, KrRect(0, 0, 0, 0));
    ASSERT_NE(s, nullptr);
    o.setShape(s);
    s->m_bOoxmlSource = c.ooxml;
    s->m_bDocxSource = c.docx;
    s->m_fill.m_nType = kFillSolid;
    if (c.body == kPictureFlat || c.body == kPictureTurned) s->picture()->m_nPictureId = 7;
    if (c.body != kNone) {
      s->m_pExtrusion = new ShapeExtrusion;
      s->m_pExtrusion->m_nFlags |= kExtrusionOn;
      s->ensureExtrusion();
    }
    if (c.body == kTurned || c.body == kPictureTurned) s->m_pExtrusionView->m_dRotationX = 30.0;
    if (c.body == kBevelled) {
      s->m_pExtrusion->m_nBevelTopPreset = 1;
      s->m_pExtrusion->m_nBevelTopHeight = 76200;
    }
    o.optionBytes[0] = c.option;
    uint32_t flags = 0x100;
    getFormatCapabilities(&o, &flags);
    EXPECT_EQ(flags, 0x100u | c.bits) << c.preset << " body " << c.body << " option " << int(c.option);
  }
  // Without a shape the record keeps its flags.
  xlsSheetObj bare(sheet);
  uint32_t flags = 0x40;
  getFormatCapabilities(&bare, &flags);
  EXPECT_EQ(flags, 0x40u);
}

// An ink drawing paints its stroke, scaled from the size it was recorded in
// to the object's rectangle, in place of its shape.
TEST_F(SheetObjectFormat, InkDrawingsPaintTheirStrokesAcrossTheirRectangle) {
  // A red stroke from the top-left to the bottom-right corner of B2:D5, as
  // a pen, a pencil and a highlighter (which composites: red on white is
  // lighter than red, but no longer white).
  static const struct {
    int type;
    bool pure;
  } kPens[] = {{0, true}, {3, true}, {4, false}};
  for (const auto& pen : kPens) {
    XlsxFixture f = xlsxdraw::WithDrawing(
        xlsxdraw::TwoCell(xlsxdraw::Shape(5, "PenDraw 1", "<a:prstGeom prst=\"rect\"/>"), 1, 1, 4, 5));
    xlsxdraw::WithPenDrawing(&f, xlsxdraw::PenStrokeOf("5", "1", pen.type, "Red=\"255\" Green=\"0\" Blue=\"0\"", 60,
                                                       "0,0,250,250,500,500,750,750,1000,1000", 5,
                                                       "cx=\"1000\" cy=\"1000\""));
    OpenBook book;
    ASSERT_TRUE(book.readFirstSheet(f.build()));
    xlsSheet* s = book.book->getSheet(0);
    const xlsRange area(0, 0, 11, 7);
    const int32_t w = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), 96));
    const int32_t h = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), 96));
    KrPainter& p = target(w, h);
    xlsPainter view;
    view.attach(book.book.get(), s);
    view.setDevice(96, 96, 10000);
    ASSERT_TRUE(view.paint(&p, area, 0, 0, nullptr));
    ASSERT_EQ(s->peekObjects()->count(), 1);
    const xlsSheetObj* ink = s->peekObjects()->at(0);
    ASSERT_TRUE(ink->isInk());
    KrRect box;
    ASSERT_TRUE(view.objectRect(ink, &box));
    const int32_t bw = box.right - box.left, bh = box.bottom - box.top;
    ASSERT_GT(bw, 40);
    ASSERT_GT(bh, 40);
    auto stroked = [&](int32_t x, int32_t y) {
      const uint32_t c = Pixel(*m_dib, x, y);
      return pen.pure ? Red(c) : (((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0xE0 && (c & 0xFF) < 0xE0);
    };
    // Along the diagonal the stroke, off it (and outside the rectangle) none.
    for (int32_t i = 1; i < 4; ++i) {
      const int32_t x = box.left + bw * i / 4, y = box.top + bh * i / 4;
      EXPECT_TRUE(stroked(x, y)) << pen.type << " " << i;
    }
    EXPECT_FALSE(stroked(box.right - 3, box.top + 3)) << pen.type;
    EXPECT_FALSE(stroked(box.left + bw / 2, box.bottom + 10)) << pen.type;
  }
}

class SheetFrameObjectImages : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrGetContext()->m_status.nStatus = 1;
  }
  void TearDown() override {
    CloseSheetFrame();
    KrTestHeap::TearDown();
  }
};

TEST_F(SheetFrameObjectImages, EachObjectOfASheetBecomesAClipImage) {
  const fs::path dir = fs::temp_directory_path() / ("sheet-frame-clip-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::strncpy(g_BufClipboardPath, dir.c_str(), sizeof g_BufClipboardPath - 1);
  const std::string shapes =
      xlsxvml::VShape("_x0000_s3001", "Rect", xlsxvml::Anchor("1, 0, 1, 0, 3, 0, 3, 0"), "",
                      "fillcolor=\"#00FF00\" stroked=\"f\"") +
      xlsxvml::VShape("_x0000_s3002", "Rect", xlsxvml::Anchor("4, 0, 4, 0, 5, 0, 6, 0"), "",
                      "fillcolor=\"#FF0000\" stroked=\"f\"");
  const std::string path = (dir / "objects.xlsx").string();
  const std::string bytes = xlsxvml::WithLegacyDrawing(shapes).build();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
  xlsFrame* frame = GetSheetFrame();
  // The images go to the temporary folder, each file announced to the host.
  const fs::path temp = dir / "temp";
  fs::create_directories(temp);
  const std::string keptTemp = BGetTempPath() != nullptr ? BGetTempPath() : "";
  impNativeSetTempPathUtf8(temp.c_str());
  static std::vector<std::string> asked;
  asked.clear();
  SheetSetClipFolderHook([](const char* file, int32_t mode) { asked.push_back(std::string(file) + " " + std::to_string(mode)); });
  std::vector<std::string> written;
  EXPECT_EQ(frame->writeObjectImages(0, &written), 2);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_NE(written[0], written[1]);  // one file each
  for (size_t i = 0; i < written.size(); ++i) {
    const fs::path p(written[i]);
    EXPECT_EQ(p.parent_path(), temp);
    // Rendered objects are 16 bits a pixel: written as JPEG.
    EXPECT_EQ(p.extension(), ".jpg") << p;
    std::ifstream in(p, std::ios::binary);
    const std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KrImageInfo info;
    ASSERT_EQ(KrImageInfoFromMemory(jpeg.data(), static_cast<int32_t>(jpeg.size()), &info), 1) << p;
    EXPECT_EQ(info.kind, kImageJpeg) << p;
    EXPECT_GT(info.width, 10) << p;
    EXPECT_GT(info.height, 10) << p;
    ASSERT_GT(asked.size(), i);
    EXPECT_EQ(asked[i], written[i] + " 511");
  }
  EXPECT_EQ(frame->writeObjectImages(5, &written), 0);
  EXPECT_EQ(frame->writeObjectImages(-1, nullptr), 0);
  SheetSetClipFolderHook(nullptr);
  impNativeSetTempPathUtf8(keptTemp.c_str());
  CloseSheetFrame();
  fs::remove_all(dir);
}

namespace {
// A sparkline that notes where it is asked to draw and fills it red.
class NotingSparkline : public xlsSparkline {
 public:
  bool draw(xlsGraphics* graphics, const KrRect& rect) override {
    drawn.push_back(rect);
    graphics->fillFormat()->set(1, static_cast<int32_t>(0x2000000u | 0x0000FFu), static_cast<int32_t>(0x2000000u | 0x0000FFu), 0);
    graphics->lineFormat()->set(255, 0, 0, 0);
    graphics->fillRectFormat(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    return true;
  }
  std::vector<KrRect> drawn;
};
}  // namespace

// Sparklines lie in their cells (a merged cell's whole range), inset from
// the top and bottom by a quarter of a low row or 1/50 of a taller one + 5.
TEST_F(SheetObjectFormat, SparklinesDrawInsetInTheirCells) {
  OpenBook book;
  ASSERT_TRUE(book.readFirstSheet(XlsxFixture().build()));
  xlsSheet* s = book.book->getSheet(0);
  s->getRowInfoList()->setSize(1, 1, 240, 0);  // 16 pixels
  s->getRowInfoList()->setSize(3, 3, 900, 0);  // 60 pixels
  s->addMergedRanges(xlsRange(3, 3, 4, 4));     // D4:E5
  static const char* const kCells[] = {"B2", "C4", "D4", "Z900"};
  std::vector<NotingSparkline*> sparks;
  for (const char* cell : kCells) {
    auto spark = std::make_unique<NotingSparkline>();
    spark->location = cell;
    sparks.push_back(spark.get());
    s->sparklines().push_back(std::move(spark));
  }
  const xlsRange area(0, 0, 11, 7);
  const int32_t w = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), 96));
  const int32_t h = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), 96));
  KrPainter& p = target(w, h);
  xlsPainter view;
  view.attach(book.book.get(), s);
  view.setDevice(96, 96, 10000);
  ASSERT_TRUE(view.paint(&p, area, 0, 0, nullptr));
  // Each laid-out one drew once, at its cell's width and inset height.
  ASSERT_EQ(sparks[0]->drawn.size(), 1u);
  EXPECT_EQ(sparks[0]->drawn[0].bottom, 16 - 2 * 4);
  ASSERT_EQ(sparks[1]->drawn.size(), 1u);
  EXPECT_EQ(sparks[1]->drawn[0].bottom, 60 - 2 * 6);
  ASSERT_EQ(sparks[2]->drawn.size(), 1u);
  EXPECT_GT(sparks[2]->drawn[0].bottom, sparks[1]->drawn[0].bottom);  // rows 4 and 5 together
  EXPECT_EQ(sparks[2]->drawn[0].right, 2 * sparks[1]->drawn[0].right);  // columns D and E
  EXPECT_TRUE(sparks[3]->drawn.empty());  // not laid out
  // Drawn from the drawing context's origin at the inset top-left: the
  // fill lands inside the cell, not above it.
  const int32_t colB = static_cast<int32_t>(rclist::twipsToPx(s->getColumnInfoList()->positionOf(1), 96));
  const int32_t row2 = static_cast<int32_t>(rclist::twipsToPx(s->getRowInfoList()->positionOf(1), 96));
  EXPECT_TRUE(Red(Pixel(*m_dib, colB + 5, row2 + 8)));
  EXPECT_FALSE(Red(Pixel(*m_dib, colB + 5, row2 + 2)));
}
