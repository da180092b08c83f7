// The sheet painter's test fixture: a workbook read by the XLSX reader,
// painted at 96 dpi and 100 % into an RGB565 target that the tests read
// back pixel by pixel, and the small builders of sheet XML the tests use.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KrCorpusFiles.h"
#include "SheetTestHelpers.h"
#include "XlsxFixture.h"
#include "font/FontTestFixture.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"

namespace {

struct Box {
  int32_t left, top, right, bottom;
};

class SheetPainterTest : public FontEngineFixture {
 protected:
  void TearDown() override {
    book_.reset();
    FontEngineFixture::TearDown();
  }

  xlsxBook* load(const XlsxFixture& f) {
    book_ = std::make_unique<OpenBook>();
    EXPECT_TRUE(book_->readFirstSheet(f.build()));
    return book_->book.get();
  }
  xlsxBook* loadCorpus(const std::string& name, int32_t sheet) {
    book_ = std::make_unique<OpenBook>();
    EXPECT_TRUE(book_->open(KrReadFile(KrCorpusDir() + "/xlsx/" + name))) << name;
    EXPECT_EQ(book_->book->ReadWorkbook(), 1);
    EXPECT_EQ(book_->book->ReadXlsxPage(sheet), 1);
    sheet_ = sheet;
    return book_->book.get();
  }
  xlsSheet* sheet() { return book_->book->getSheet(sheet_); }

  // Paints the area at 96 dpi and 100 % into a target of its own size.
  void paint(const xlsRange& area, const char* dumpName) {
    // An even width: the target's pixel helpers take a line as 2 bytes a pixel.
    int32_t w = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(sheet(), area), 96));
    w += w & 1;
    const int32_t h =
        static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(sheet(), area), 96));
    KrPainter& p = target(w, h);
    xlsPainter painter;
    painter.attach(book_->book.get(), sheet());
    painter.setDevice(96, 96, 10000);
    if (painterSetup_) painterSetup_(painter);
    ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
    rows_.build(sheet(), true, area.row1, area.row2, 96, 0);
    cols_.build(sheet(), false, area.col1, area.col2, 96, 0);
    if (sheet()->peekWindow() != nullptr && sheet()->peekWindow()->isRightToLeft()) cols_.mirror();
    dump(dumpName);
  }
  Box cell(int32_t row, int32_t col) const {
    const int32_t ri = rows_.find(row), ci = cols_.find(col);
    EXPECT_TRUE(ri >= 0 && ci >= 0) << "cell " << row << "," << col << " is not laid out";
    if (ri < 0 || ci < 0) return Box{0, 0, 0, 0};
    const rcitem& r = rows_.at(ri);
    const rcitem& c = cols_.at(ci);
    return Box{c.startPx, r.startPx, c.endPx, r.endPx};
  }
  // 0x00RRGGBB of a pixel, widened from RGB565.
  uint32_t pixel(int32_t x, int32_t y) const {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(8);
    const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
    const uint32_t r = (v >> 11) << 3, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
    return (r << 16) | (g << 8) | b;
  }
  // The first and last rows of dark ink inside a cell, from its top (-1
  // without ink): the grid lines round the cells are light grey.
  std::pair<int32_t, int32_t> inkRows(const Box& b) const {
    int32_t first = -1, last = -1;
    for (int32_t y = b.top; y < b.bottom - 1; ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x)
        if (((pixel(x, y) >> 8) & 0xFF) < 0xA0) {
          if (first < 0) first = y;
          last = y;
        }
    return first < 0 ? std::make_pair(-1, -1) : std::make_pair(first - b.top, last - b.top);
  }
  // Pixels inside a cell (its grid line excluded) that are not `background`.
  int32_t inkIn(const Box& b, uint32_t background = 0xF8FCF8) const {
    int32_t n = 0;
    for (int32_t y = b.top + 1; y < b.bottom - 1; ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x) n += pixel(x, y) != background;
    return n;
  }
  // The ink's extent across a cell: from its first column with ink to its
  // last (0 without ink).
  int32_t inkExtent(const Box& b, uint32_t background = 0xF8FCF8) const {
    int32_t first = -1, last = -1;
    for (int32_t x = b.left + 1; x < b.right - 1; ++x)
      for (int32_t y = b.top + 1; y < b.bottom - 1; ++y)
        if (pixel(x, y) != background) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return first < 0 ? 0 : last - first + 1;
  }
  // The mean x of the ink in a cell.
  double inkCentreX(const Box& b, uint32_t background = 0xF8FCF8) const {
    double sum = 0;
    int32_t n = 0;
    for (int32_t y = b.top + 1; y < b.bottom - 1; ++y)
      for (int32_t x = b.left + 1; x < b.right - 1; ++x)
        if (pixel(x, y) != background) sum += x, ++n;
    return n == 0 ? -1 : sum / n;
  }
  // With KR_SHEET_PAINT_DUMP set, the target goes to <dir>/<name>.ppm.
  void dump(const char* name) const {
    const char* dir = std::getenv("KR_SHEET_PAINT_DUMP");
    if (dir == nullptr || name == nullptr) return;
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6 %d %d 255\n", w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = pixel(x, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>(c >> 16),
                                      static_cast<unsigned char>(c >> 8),
                                      static_cast<unsigned char>(c)};
        std::fwrite(rgb, 1, 3, f);
      }
    std::fclose(f);
  }

  std::unique_ptr<OpenBook> book_;
  int32_t sheet_ = 0;
  rclist rows_, cols_;
  // Settings given to the painter before it paints (none by default).
  std::function<void(xlsPainter&)> painterSetup_;
};

class SheetModelOnHeap : public KrTestHeap {};

constexpr uint32_t kWhite = 0xF8FCF8;  // white after RGB565

inline bool Near(uint32_t a, uint32_t b) {
  for (int s = 0; s <= 16; s += 8) {
    const int32_t d = static_cast<int32_t>((a >> s) & 0xFF) - static_cast<int32_t>((b >> s) & 0xFF);
    if (d > 12 || d < -12) return false;
  }
  return true;
}

// Three columns of 10 characters, rows of 20 points: cells of 73 x 26 px.
const char* const kCols =
    "<cols><col min=\"1\" max=\"6\" width=\"10.5\" customWidth=\"1\"/></cols>";

inline std::string Row(int32_t r, const std::string& cells) {
  return "<row r=\"" + std::to_string(r) + "\" ht=\"20\" customHeight=\"1\">" + cells + "</row>";
}
inline std::string Str(const char* ref, const char* text, int32_t style = 0) {
  return std::string("<c r=\"") + ref + "\" t=\"inlineStr\" s=\"" + std::to_string(style) +
         "\"><is><t>" + text + "</t></is></c>";
}
inline std::string Num(const char* ref, const char* value, int32_t style = 0) {
  return std::string("<c r=\"") + ref + "\" s=\"" + std::to_string(style) + "\"><v>" + value +
         "</v></c>";
}

}  // namespace
