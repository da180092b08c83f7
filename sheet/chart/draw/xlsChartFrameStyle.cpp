// A chart style on a chart frame of a package.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartStyleRecord.h"
#include "sheet/chart/model/xlsChartLegend.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/chart/reader/XlsxShapeFormat.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// Puts a chart style record on a chart frame: first the frame's line and fill, then the model's
// style number, shape properties, font and text colour. The helpers walk the record's XML
// fragments, where attributes lie in one flat list of alternating names and values and are matched
// by local name. They answer null or false for an absent node, so lookups can be chained without
// tests in between. The font and colour part runs only when the run properties give a usable size.
const char* Attr(const ChartXmlFragment* f, const char* name) {
  for (size_t i = 0; f != nullptr && i + 1 < f->attributes.size(); i += 2) {
    if (std::strcmp(ChartAttr::localName(f->attributes[i].c_str()), name) == 0)
      return f->attributes[i + 1].c_str();
  }
  return nullptr;
}

// The default run properties of the first paragraph of text properties.
const ChartXmlFragment* FirstRunProps(const ChartXmlFragment* txPr) {
  // Each step passes a null on, so text properties lacking a paragraph or its properties simply
  // give null.
  const ChartXmlFragment* p = txPr != nullptr ? txPr->child("p") : nullptr;
  const ChartXmlFragment* pPr = p != nullptr ? p->child("pPr") : nullptr;
  return pPr != nullptr ? pPr->child("defRPr") : nullptr;
}

// Codes of the run attributes: u "none" 1, any line above; strike
// "noStrike" 1, any strike above.
bool Flag(const char* v) {
  // An absent attribute counts as off, as does any spelling other than "1" and "true".
  return v != nullptr && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0);
}
bool Above(const char* v, const char* none) { return v != nullptr && std::strcmp(v, none) != 0; }

// The colour of the run properties' solid fill.
bool RunColour(const ChartXmlFragment* rPr, uint32_t* rgb) {
  const ChartXmlFragment* fill = rPr != nullptr ? rPr->child("solidFill") : nullptr;
  if (fill == nullptr) return false;
  for (const auto& c : fill->children) {
    std::vector<const char*> attributes;
    for (const std::string& a : c->attributes) attributes.push_back(a.c_str());
    // Closes the list with a null name and a null value. The pointers borrow the fragment's
    // strings and are used only while it exists.
    attributes.push_back(nullptr);
    attributes.push_back(nullptr);
    ChartColourReader reader;
    // Children the reader does not accept as a colour are passed over; the first accepted one
    // decides the result.
    if (!reader.start(ChartAttr::localName(c->name.c_str()), attributes.data())) continue;
    // Modifiers go to the reader in document order, before the colour is asked for.
    for (const auto& m : c->children) {
      std::vector<const char*> ma;
      for (const std::string& a : m->attributes) ma.push_back(a.c_str());
      ma.push_back(nullptr);
      ma.push_back(nullptr);
      reader.modifier(ChartAttr::localName(m->name.c_str()), ma.data());
    }
    if (!reader.has()) return false;
    *rgb = reader.rgb();
    return true;
  }
  return false;
}

}  // namespace

int32_t xlsxChartFrame::applyChartStyle(const ChartStyleRecord& style, int32_t framed) {
  // The chart is made again from its part.
  releaseDrawing();
  dirty = 1;
  xlsLineFormat* line = getLineFormat();
  xlsFillFormat* fill = getFillFormat();
  // Defaults for the frame come first; the line keeps its weight and the fill its back colour.
  line->set(framed != 0 ? 1 : 255, 23, line->weight, 0);
  fill->set(framed != 0 ? 1 : 0, 5, fill->backColor, 0);
  // Fetched only after releaseDrawing, since an earlier pointer would belong to the old drawing.
  // On a null here the frame's line, fill and dirty mark are already changed.
  xlsChartDrawing* chart = SheetChartDrawingOfFrame(this);
  if (chart == nullptr) return 0;
  xlsChartModel* model = chart->model();
  model->styleNumber = style.styleNumber;
  model->roundedCorners = style.roundedCorners;
  // Comes after the defaults above, so whatever it writes to the line and fill replaces them.
  XlsxApplyShapeFormat(style.spPr.get(), model, fill, line);
  const ChartXmlFragment* rPr = FirstRunProps(style.txPr.get());
  const char* size = Attr(rPr, "sz");
  // A missing size gives 0, which fails the range test below and leaves the present font in place.
  const long hundredths = size != nullptr ? std::strtol(size, nullptr, 10) : 0;
  xlsBook* book = getSheet() != nullptr ? getSheet()->getBook() : nullptr;
  if (hundredths > 0 && hundredths <= 400000 && book != nullptr) {
    // Points to twips, truncated.
    auto* font = new xlsFont();
    KrString face;
    const ChartXmlFragment* latin = rPr->child("latin");
    if (const char* typeface = Attr(latin, "typeface"))
      face = KrString::fromCodePage(65001, typeface);
    // Without a typeface in the style the book's first font lends its face.
    if (face.length() == 0 && book->getFontAt(0) != nullptr) face = book->getFontAt(0)->faceName;
    // The size is in hundredths of a point: 1050 gives 1050 * 20 / 100 = 210 twips, and 1004 gives
    // 200.
    font->set(static_cast<int32_t>(hundredths * 20 / 100), face, Flag(Attr(rPr, "b")) ? 1 : 0,
              Flag(Attr(rPr, "i")) ? 1 : 0);
    font->underline = Above(Attr(rPr, "u"), "none") ? 1 : 0;
    font->strikeout = Above(Attr(rPr, "strike"), "noStrike") ? 1 : 0;
    const int32_t index = book->addFont(font);
    model->getChartAreaText()->fontIndex = index;
    // The attributes are copied to the chart area text beside the font index, so both describe the
    // same font.
    model->getChartAreaText()->italic = font->italic;
    model->getChartAreaText()->underline = font->underline;
    model->getChartAreaText()->strikeout = font->strikeout;
    uint32_t rgb = 0;
    // With no readable colour the three texts keep their colour indexes.
    if (RunColour(rPr, &rgb)) {
      const int32_t colour = model->colorIndexOf(rgb);
      for (xlsChartText* text :
           {static_cast<xlsChartText*>(model->getTitle()),
            static_cast<xlsChartText*>(&model->legend()), model->getChartAreaText()})
        text->colorIndex = colour;
    }
  }
  model->markDirty();
  return 1;
}
