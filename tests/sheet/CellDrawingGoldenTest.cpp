// Reference images of cell drawing at 100 % and 200 %: the thirteen border
// styles with their corners, cell fills, and the chart and object fills
// (hatch patterns 2-60, gradients 62-75). The pages hold no text, so the
// images do not depend on the fonts of the machine.
//
// With KR_SHEET_GOLDEN_UPDATE set the images are written anew into
// tests/sheet/data/golden instead of being compared.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "XlsxFixture.h"
#include "font/FontTestFixture.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsFillDrawing.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"

namespace {

std::string GoldenPath(const std::string& name) { return std::string(KR_SHEET_TEST_DATA) + "/golden/" + name + ".png"; }

class CellDrawingGolden : public FontEngineFixture {
 protected:
  // The workbook is released first, while everything the base fixture set up is still in place.
  void TearDown() override {
    book_.reset();
    FontEngineFixture::TearDown();
  }
  // The target as RGB bytes.
  std::vector<uint8_t> rgb(int32_t* w, int32_t* h) const {
    m_dib->size(w, h);
    std::vector<uint8_t> out;
    // Three bytes a pixel with no padding between rows; compare() relies on this when it passes a
    // row stride of 0 to libpng.
    out.reserve(static_cast<size_t>(*w) * *h * 3);
    for (int32_t y = 0; y < *h; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(8));
      for (int32_t x = 0; x < *w; ++x) {
        const uint16_t v = row[x];
        // Shifting leaves the low bits zero, so a white pixel (0xFFFF) comes out as 248, 252, 248
        // and not 255. Reference images written by compare() hold the same values.
        out.push_back(static_cast<uint8_t>((v >> 11) << 3));
        out.push_back(static_cast<uint8_t>(((v >> 5) & 63) << 2));
        out.push_back(static_cast<uint8_t>((v & 31) << 3));
      }
    }
    return out;
  }
  // Compares the target with the reference image (or writes it).
  void compare(const std::string& name) {
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> got = rgb(&w, &h);
    // libpng's simplified API needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.format = PNG_FORMAT_RGB;
    // Any value counts, even an empty one. The run then checks only that the file could be
    // written.
    if (std::getenv("KR_SHEET_GOLDEN_UPDATE") != nullptr) {
      image.width = static_cast<png_uint_32>(w);
      image.height = static_cast<png_uint_32>(h);
      ASSERT_NE(png_image_write_to_file(&image, GoldenPath(name).c_str(), 0, got.data(), 0, nullptr), 0) << name;
      return;
    }
    const std::string bytes = KrReadFile(GoldenPath(name));
    ASSERT_FALSE(bytes.empty()) << "no reference image " << GoldenPath(name);
    ASSERT_NE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()), 0) << name;
    // Starting the read replaced the format with the file's own. It has to be RGB again before the
    // buffer is sized, so that libpng converts to the three-byte layout of rgb().
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> want(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, want.data(), 0, nullptr), 0) << name;
    // Equal dimensions also make both buffers equally long, which the loop below needs because it
    // indexes want by the length of got.
    ASSERT_EQ(static_cast<int32_t>(image.width), w) << name;
    ASSERT_EQ(static_cast<int32_t>(image.height), h) << name;
    int64_t off = 0;
    // Target channels move in steps of 8 (red, blue) or 4 (green), so against an image written by
    // the update run a single step already counts as a difference.
    for (size_t i = 0; i < got.size(); ++i) off += std::abs(static_cast<int32_t>(got[i]) - want[i]) > 1;
    EXPECT_EQ(off, 0) << name << ": channels off by more than 1/256";
  }
  void paintSheet(const std::string& sheetXml, const std::string& styles, const xlsRange& area, int32_t zoom) {
    XlsxFixture f;
    f.sheets = {sheetXml};
    f.styles = styles;
    book_ = std::make_unique<OpenBook>();
    ASSERT_TRUE(book_->readFirstSheet(f.build()));
    xlsSheet* s = book_->book->getSheet(0);
    // Zoom is applied as resolution: 200 gives 192 dpi, while the last argument of setDevice()
    // stays the same for both images.
    const int32_t dpi = 96 * zoom / 100;
    // The target is exactly as large as the area, so a change in column widths or row heights
    // shows up as a size mismatch in compare().
    const int32_t w = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), dpi));
    const int32_t h = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), dpi));
    KrPainter& p = target(w, h);
    xlsPainter painter;
    painter.attach(book_->book.get(), s);
    painter.setDevice(dpi, dpi, 10000);
    ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
  }

  std::unique_ptr<OpenBook> book_;
};

// The position matters: name i becomes border i + 1 and is drawn in column 1 + 2 * i, so
// reordering the names changes the reference images.
const char* const kBorderNames[] = {"thin",          "medium",           "dashed",       "dotted",      "thick",
                                    "double",        "hair",             "mediumDashed", "dashDot",     "mediumDashDot",
                                    "dashDotDot",    "mediumDashDotDot", "slantDashDot"};

// Row 2: each border style around one cell, every other column; row 4:
// neighbours of two styles sharing edges; row 6: cell fills.
void BorderSheet(std::string* sheet, std::string* styles) {
  // Index 0 is the empty border, 1 to 13 are the named styles and 14 is the mixed one; the literal
  // count has to follow any change.
  std::string borders = "<borders count=\"15\"><border/>";
  for (const char* n : kBorderNames) {
    // The text finishes the opening tag it is appended to, then adds the colour element.
    const std::string side = std::string(" style=\"") + n + "\"><color rgb=\"FF1F4E79\"/>";
    borders += "<border><left" + side + "</left><right" + side + "</right><top" + side + "</top><bottom" + side +
               "</bottom></border>";
  }
  borders += "<border><left style=\"thick\"/><top style=\"thin\"/><right style=\"double\"/><bottom style=\"medium\"/></border>";
  borders += "</borders>";
  // SpreadsheetML reserves fills 0 and 1 for none and gray125, so the cells use 2 to 5.
  const std::string fills =
      "<fills count=\"6\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFC000\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"darkTrellis\"><fgColor rgb=\"FF70AD47\"/><bgColor rgb=\"FFFFFFFF\"/></patternFill></fill>"
      "<fill><gradientFill degree=\"90\"><stop position=\"0\"><color rgb=\"FF5B9BD5\"/></stop><stop position=\"1\">"
      "<color rgb=\"FFFFFFFF\"/></stop></gradientFill></fill>"
      "<fill><gradientFill><stop position=\"0\"><color rgb=\"FFED7D31\"/></stop><stop position=\"1\"><color rgb=\"FF000000\"/>"
      "</stop></gradientFill></fill></fills>";
  std::string xfs = "<cellXfs count=\"19\"><xf/>";
  for (int32_t i = 1; i <= 14; ++i) xfs += "<xf borderId=\"" + std::to_string(i) + "\"/>";
  // Formats 1 to 14 pair with the border of the same index; fill i lands at format i + 13, giving
  // 15 to 18 for row 6.
  for (int32_t i = 2; i <= 5; ++i) xfs += "<xf fillId=\"" + std::to_string(i) + "\"/>";
  xfs += "</cellXfs>";
  *styles = fills + borders + xfs;
  // The column counts from 0 but the row is the file's own number: column 25 in row 2 gives Z2.
  auto cell = [](int32_t col, int32_t row, int32_t style) {
    std::string ref;
    ref.push_back(static_cast<char>('A' + col % 26));
    if (col >= 26) ref.insert(ref.begin(), static_cast<char>('A' + col / 26 - 1));
    return "<c r=\"" + ref + std::to_string(row) + "\" s=\"" + std::to_string(style) + "\"/>";
  };
  std::string data = "<cols><col min=\"1\" max=\"30\" width=\"4\" customWidth=\"1\"/></cols><sheetData>";
  data += "<row r=\"2\" ht=\"18\" customHeight=\"1\">";
  // The empty column between cells keeps each style's edges from being shared with a neighbour.
  for (int32_t i = 0; i < 13; ++i) data += cell(1 + 2 * i, 2, 1 + i);
  data += "</row><row r=\"4\" ht=\"18\" customHeight=\"1\">";
  // Format 14 alternates with 6, the double border, so double edges meet both the mixed cell's
  // double right side and its thick left side.
  for (int32_t i = 0; i < 6; ++i) data += cell(1 + i, 4, i % 2 == 0 ? 14 : 6);
  data += "</row><row r=\"6\" ht=\"18\" customHeight=\"1\">";
  for (int32_t i = 0; i < 4; ++i) data += cell(1 + 2 * i, 6, 15 + i);
  data += "</row></sheetData>";
  *sheet = data;
}

TEST_F(CellDrawingGolden, BordersAndCellFills) {
  std::string sheet, styles;
  BorderSheet(&sheet, &styles);
  for (int32_t zoom : {100, 200}) {
    // Zero-based and inclusive: one row below file row 6 and two columns past Z stay empty,
    // leaving room for the outer edges.
    paintSheet(sheet, styles, xlsRange(0, 0, 6, 27), zoom);
    compare("cell-borders-fills-" + std::to_string(zoom));
  }
}

TEST_F(CellDrawingGolden, ChartAndObjectFills) {
  // Hatch patterns 2-60 and gradients 62-75, 24 x 16 pixels each (48 x 32 at 200 %).
  for (int32_t zoom : {100, 200}) {
    const int32_t cw = 24 * zoom / 100, ch = 16 * zoom / 100, perRow = 10;
    std::vector<int32_t> kinds;
    for (int32_t k = 2; k <= 60; ++k) kinds.push_back(k);
    for (int32_t k = 62; k <= 75; ++k) kinds.push_back(k);
    // Rounded up: 59 patterns and 14 gradients make 73 swatches, hence 8 rows of 10.
    const int32_t rows = (static_cast<int32_t>(kinds.size()) + perRow - 1) / perRow;
    KrPainter& p = target(perRow * (cw + 2), rows * (ch + 2));
    // The 2-pixel gaps are never painted again, so they need a known colour.
    p.fillSolidRect(0, 0, perRow * (cw + 2), rows * (ch + 2), 0xFFFFFF);
    for (size_t i = 0; i < kinds.size(); ++i) {
      // A swatch is placed by its index in the list, not its kind: kind 62 has index 59 and sits
      // in column 9 of row 5. Inserting a kind shifts all later ones.
      const int32_t x = static_cast<int32_t>(i % perRow) * (cw + 2), y = static_cast<int32_t>(i / perRow) * (ch + 2);
      // The callback passed to FillShape() masks off the top byte, leaving 0x7A3D1F and 0xC0F0FF
      // as the colours.
      xlsFillFormat f(kinds[i], 0x01000000 | 0x7A3D1F, 0x01000000 | 0xC0F0FF, 0);
      FillShape(&f, &p, x, y, x + cw, y + ch, 0, [](int32_t c) { return static_cast<uint32_t>(c) & 0xFFFFFF; });
    }
    compare("object-fills-" + std::to_string(zoom));
  }
}

}  // namespace
