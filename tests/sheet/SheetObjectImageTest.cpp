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

#include "XlsxFixture.h"
#include "XlsxVmlFixture.h"
#include "font/FontTestFixture.h"
#include "graphics/shape/KrShape.h"
#include "image/ImageDecoder.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "platform/BSettings.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsSheetObj.h"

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
