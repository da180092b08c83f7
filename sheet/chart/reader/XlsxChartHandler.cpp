/*
 * Turns the parse events of a chart part into changes to a ChartReaderModel. The start callback
 * sets two binding words in the element's frame: the second is the mode, which tells what level is
 * being read, and the first can point at the object written. The element's children and its own
 * end callback then find them there. Shape properties and the plot area are handed over by
 * swapping the frame's handler, while run colours stay here and add bits to the mode. Defaults go
 * in as chartSpace starts; what depends on later elements waits for the end callbacks.
 */
#include "sheet/chart/reader/XlsxChartHandler.h"

#include <cmath>
#include <cstring>
#include <new>

#include "common/streams/KrMemStream.h"
#include "sheet/seams/ChartTagTable.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "sheet/chart/reader/ChartTypeOptionsReader.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Modes of the chart-space level (the binding's second word).
enum SpaceMode : uintptr_t {
  // The mode values must stay clear of 0x100, 0x200 and 0x400, because ChartRunColour puts its
  // bits into the same word and strips them again to get the mode back.
  kDocument = 0,
  kChartSpace = 1,
  kChart = 2,
  kTitle = 3,
  kRich = 4,  // the first word holds the xlsChartText written
  kLegend = 5,
  kTextProps = 6,
  kTitleCache = 8,
  kTitleLayout = 9,   // c:title/c:layout
  kTitleManual = 10,  // its c:manualLayout
  kView3D = 11,
  kLegendEntry = 12,
  kLegendLayout = 13,
  kWall = 14,  // the first word holds the xlsChartArea written
  kLegendEntryText = 15,
};

// Valid only in the modes whose first word holds a text (kRich and kTextProps here). Once
// ChartRunColour::enter has run, the same word points at a colour index instead.
xlsChartText* textOf(const XmlCallbackFrame* frame) { return reinterpret_cast<xlsChartText*>(frame->binding.user1); }

// Run properties: the size in hundredths of a point and the weight.
void readRunProps(const char* const* attributes, xlsChartText* text) {
  // Each attribute that is missing leaves its field as it was, so properties read later overlay
  // the earlier ones.
  if (text == nullptr) return;
  if (const char* sz = ChartAttr::find(attributes, "sz")) {
    const int32_t size = ChartAttr::atoiLoose(sz);
    // A point is 100 units of sz and 20 twips, hence the division by 5: sz 1400 becomes 280 twips,
    // which is 14 points. Sizes under 1 point or over 4000 points are ignored.
    if (size >= 100 && size <= 400000) text->heightTwips = size / 5;
  }
  if (const char* b = ChartAttr::find(attributes, "b")) text->bold = ChartAttr::atoiLoose(b) != 0 ? 1 : 0;
  if (const char* i = ChartAttr::find(attributes, "i")) text->italic = is(i, "1") || is(i, "true") ? 1 : 0;
  // The kinds of underline and strike-through are not told apart: any value but the "none" one
  // switches the plain flag on, so u="dbl" gives 1.
  if (const char* u = ChartAttr::find(attributes, "u")) text->underline = is(u, "none") ? 0 : 1;
  if (const char* strike = ChartAttr::find(attributes, "strike")) text->strikeout = is(strike, "noStrike") ? 0 : 1;
}

// A rotation of a bodyPr in 1/60000 degree into the text's rotation code.
void readBodyRotation(const char* const* attributes, int16_t* rotation, uint8_t* autoRotation) {
  const char* rot = ChartAttr::find(attributes, "rot");
  if (rot != nullptr) {
    // DrawingML turns clockwise for positive angles, while the code counts 0 to 90 one way and 91
    // to 180 the other. So rot -5400000 gives r = -90 and code 90, and rot 2700000 gives r = 45
    // and code 135. Angles beyond 90 degrees either way leave the rotation untouched.
    const int32_t r = ChartAttr::atoiLoose(rot) / 60000;
    if (r >= -90 && r <= 90) {
      *rotation = static_cast<int16_t>(r <= 0 ? -r : r + 90);
      *autoRotation = 0;
    }
  }
  // Tested after rot so that a vertical text direction wins over an angle given in the same
  // element.
  const char* vert = ChartAttr::find(attributes, "vert");
  if (vert != nullptr && !is(vert, "horz")) {
    *rotation = 255;
    *autoRotation = 0;
  }
}

}  // namespace

// Takes one child of manualLayout at a time and only collects it, so the mode and the number may
// come in either order; applyTitleLayout judges them together. The flags for the edge modes start
// false, so a number whose mode is missing is never used as a place.
void XlsxChartHandler::readTitleLayout(const char* local, const XmlElementInfo* info, TitleLayout* layout) {
  double v = 0;
  int32_t m = 1;
  if (is(local, "x") && ChartAttr::readDouble(info, &v)) {
    layout->hasX = true, layout->x = v;
  } else if (is(local, "y") && ChartAttr::readDouble(info, &v)) {
    layout->hasY = true, layout->y = v;
  } else if (is(local, "xMode") && ChartAttr::readEnum(info, ChartValueNames::kLayoutModes, &m)) {
    // Entry 0 of the layout modes is the edge mode.
    layout->xEdge = m == 0;
  } else if (is(local, "yMode") && ChartAttr::readEnum(info, ChartValueNames::kLayoutModes, &m)) {
    layout->yEdge = m == 0;
  }
}

// Each axis is decided alone: a title can take its x from the file and keep its y. With edge mode,
// x = 0.25 becomes 1000. Values outside 0 to 1 fail the tests, as does a NaN, and leave the
// title's place as it was.
void XlsxChartHandler::applyTitleLayout(const TitleLayout& layout, xlsChartTitle* title) {
  // A place given against the chart's edges, in 1/4000 of the chart.
  if (layout.hasX && layout.xEdge && layout.x >= 0 && layout.x <= 1) title->x = ChartAttr::toInt32(layout.x * 4000);
  if (layout.hasY && layout.yEdge && layout.y >= 0 && layout.y <= 1) title->y = ChartAttr::toInt32(layout.y * 4000);
}

void XlsxChartHandler::runProps(const char* const* attributes, xlsChartText* text) { readRunProps(attributes, text); }

void XlsxChartHandler::bodyRotation(const char* const* attributes, int16_t* rotation, uint8_t* autoRotation) {
  readBodyRotation(attributes, rotation, autoRotation);
}

// Zero stands for "not given" until ChartFinishTextSizes fills the gaps, so each read that begins
// here has to end there; otherwise a text could keep the height 0.
void ChartBeginTextSizes(xlsChartModel* chart) {
  if (chart == nullptr) return;
  chart->getChartAreaText()->heightTwips = 0;
  chart->getTitle()->heightTwips = 0;
}

// Fills only heights that are still zero or less, so a second call changes nothing. That matters
// because it runs at the end of chartSpace and once more after the parse, where it catches a part
// that broke off early.
void ChartFinishTextSizes(xlsChartModel* chart) {
  if (chart == nullptr) return;
  xlsChartText* area = chart->getChartAreaText();
  xlsChartTitle* title = chart->getTitle();
  // Noted before the default goes in. Otherwise a part without any size would seem to give 200
  // twips, and its title would get 240 instead of 360.
  const bool areaGiven = area->heightTwips > 0;
  if (!areaGiven) area->heightTwips = 200;
  // The + 2 rounds 1.2 times the size to the nearest twip: 203 gives 1220 / 5 = 244, where the
  // exact value is 243.6.
  if (title->heightTwips <= 0) title->heightTwips = areaGiven ? (area->heightTwips * 6 + 2) / 5 : 360;
}

// ---- the model --------------------------------------------------------------------

ChartReaderModel::ChartReaderModel() {
  initChildren();
  resetState(nullptr);
}

ChartReaderModel::~ChartReaderModel() = default;

// Runs when the root element starts, not when the read is called, so a document whose root is no
// chartSpace leaves the model's content alone. The owner is passed through the reset to stay
// attached.
void ChartReaderModel::beginChart() {
  resetState(getOwner());
  plotChartType = -1;
  titleElement = 0;
  hasFirstSeriesCache = 0;
  firstSeriesText.clear();
  firstSeriesCache.clear();
  firstGroupSeries = 0;
  // A chart part without c:autoTitleDeleted and without a title shows none.
  showTitle = 0;
  chartSpaceShaped = 0;
  pivotChart = 0;
  // Comes after resetState so that the read starts from the zero heights and not from the model's
  // default sizes.
  ChartBeginTextSizes(this);
}

bool ChartReaderModel::readXml(const char* bytes, size_t size) {
  // The size bound of 64 MiB also keeps the cast of the size to int32_t below from overflowing.
  if (bytes == nullptr || size == 0 || size > kMaxPartSize) return false;
  XmlReader* context = new (std::nothrow) XmlReader();
  if (context == nullptr) return false;
  XmlReader::reset(context);
  KrMemStream stream(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes)), static_cast<int32_t>(size));
  XlsxChartHandler handler(this);
  XmlHandlerBinding binding = {&handler, 0, kDocument};
  bool ok = false;
  // An exception thrown while parsing is turned into a plain failure, so the reader below is still
  // released and deleted and the finishing steps still run on what was read.
  try {
    ok = XmlReader::parse(&stream, &binding, context);
  } catch (...) {
    ok = false;
  }
  // The stream lives on this function's stack and is not the reader's to keep, so it is detached
  // before the reader is released.
  context->stream = nullptr;
  XmlReader::release(context);
  delete context;
  // A part cut short still gets its text sizes.
  ChartFinishTextSizes(this);
  markDirty();
  return ok;
}

bool ChartReaderModel::readPart(OoxmlPackage* package, const char* name) {
  if (package == nullptr || name == nullptr) return false;
  XlsxChartHandler handler(this);
  XmlHandlerBinding binding = {&handler, 0, kDocument};
  // The result does not decide whether the two steps below run: a part that fails halfway leaves a
  // partly filled model, which still needs its text sizes and its dirty mark.
  const bool ok = package->readPart(name, binding, false);
  ChartFinishTextSizes(this);
  markDirty();
  return ok;
}

// ---- chart space ------------------------------------------------------------------

XlsxChartHandler::XlsxChartHandler(ChartReaderModel* model) : model_(model) {}

XlsxChartHandler::~XlsxChartHandler() = default;

// Goes by the model's chart type, so that type has to be set before the call.
void XlsxChartHandler::unfilledPlotArea(const xlsChartModel* chart, xlsChart* plot) {
  if (chart == nullptr || plot == nullptr) return;
  plot->plotArea.fill.set(chart->getChartType() == xlsChartModel::kPie ? 0 : 1, 1, 4, 1);
}

// The slot owns the new handler and the frame only points at it, so the slot must outlive the
// subtree. Filling it destroys the handler of the previous shape properties; one slot can
// therefore serve many elements in turn, but not two that are open at once.
void XlsxChartHandler::beginShapeProps(XmlCallbackFrame* frame, std::unique_ptr<ChartShapeProps>* slot,
                                       xlsChartModel* chart, xlsFillFormat* fill, xlsLineFormat* line) {
  *slot = std::make_unique<ChartShapeProps>(chart, fill, line);
  frame->binding.handler = slot->get();
  // Both words are cleared because the new handler reads them with its own meaning and must not
  // inherit this handler's mode.
  frame->binding.user1 = 0;
  frame->binding.user2 = 0;
}

// Shared by handlers with different mode numbers, so the caller passes the mode that its rich text
// elements are to carry. A null text is allowed: the structure is still walked, but nothing is
// written. False means the element was unknown and is skipped.
bool XlsxChartHandler::richStart(XmlCallbackFrame* frame, const char* local, xlsChartText* text, int32_t textMode,
                                 bool eastAsianFace) {
  const char* const* attributes = frame->element->attributes;
  frame->binding.user1 = reinterpret_cast<uintptr_t>(text);
  frame->binding.user2 = static_cast<uintptr_t>(textMode);
  if (is(local, "t")) {
    // The work for a run's text and a paragraph's line feed is done in richEnd, so both elements
    // ask for their end callback.
    frame->flags |= kXmlAlwaysEnd;
  } else if (is(local, "p")) {
    frame->flags |= kXmlAlwaysEnd;
  } else if (is(local, "defRPr") || is(local, "rPr")) {
    readRunProps(attributes, text);
    if (text != nullptr) {
      // Has to come after the binding words are set above, as it replaces the text pointer with
      // the address of the text's colour index for this frame and those below it.
      ChartRunColour::enter(frame, static_cast<uintptr_t>(textMode), &text->colorIndex, &text->faceName, eastAsianFace);
    } else {
      frame->flags |= kXmlSkip;
    }
  } else if (is(local, "bodyPr")) {
    if (text != nullptr) readBodyRotation(attributes, &text->rotation, &text->autoRotation);
    frame->flags |= kXmlSkip;
  } else if (is(local, "r") || is(local, "pPr") || is(local, "fld")) {
    // Into the run, the paragraph properties and fields.
  } else {
    frame->flags |= kXmlSkip;
    return false;
  }
  return true;
}

// Each paragraph adds a line feed at its end, the last one too: paragraphs A and B give "A\nB\n".
// The surplus feed is taken off when the title ends.
void XlsxChartHandler::richEnd(XmlCallbackFrame* frame, const char* local, xlsChartText* text) {
  if (text == nullptr) return;
  if (is(local, "t")) {
    text->appendText(std::string(frame->element->text, static_cast<size_t>(frame->element->textLength)));
  } else if (is(local, "p")) {
    text->appendText("\n");
  }
}

namespace {
// The face of the run properties being read and the colour they go with
// (run properties do not nest; the colour pointer tells a stale face from
// the present one).
thread_local std::string* tRunFace = nullptr;
// Compared with the frame's first binding word before a face is written. A null here, set when the
// caller wants no face, goes with a null tRunFace.
thread_local const int32_t* tRunFaceColour = nullptr;
// Whether the East Asian typeface of the run properties names the face.
thread_local bool tRunEastAsian = false;

// The typeface of a latin font element, at most 31 characters; theme
// references ("+mn-lt", "+mj-lt") are kept as written and name the theme's
// faces when the chart is drawn.
void readTypeface(const char* const* attributes, std::string* face) {
  const char* typeface = ChartAttr::find(attributes, "typeface");
  if (typeface == nullptr || *typeface == 0) return;
  std::string name;
  int32_t characters = 0;
  for (const char* p = typeface; *p != 0; ++p) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the limit is
    // in characters and not bytes. The loop stops at the first byte of the 32nd character, which
    // means a multi-byte character is never cut in two.
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80 && ++characters > 31) break;
    name += *p;
  }
  *face = name;
}
}  // namespace

// Reuses the frame's two words: the mode keeps the caller's value with kRun added, and the first
// word now points at the colour index. The face does not fit there and goes into the thread's
// variables, which hold until the next call.
void ChartRunColour::enter(XmlCallbackFrame* frame, uintptr_t mode, int32_t* colorIndex, std::string* face,
                           bool eastAsianFace) {
  frame->binding.user2 = mode | kRun;
  frame->binding.user1 = reinterpret_cast<uintptr_t>(colorIndex);
  tRunFace = face;
  tRunFaceColour = face != nullptr ? colorIndex : nullptr;
  tRunEastAsian = eastAsianFace;
}

// Walks down one level per bit: kRun inside the run properties, kFill inside solidFill, kColour
// inside the colour element. Anything else is skipped whole, so the solidFill of a text outline
// (a:ln) is not taken for the text's colour.
void ChartRunColour::start(XmlCallbackFrame* frame, const char* local) {
  const uintptr_t mode = frame->binding.user2;
  // The caller's own mode, carried along under whichever of the three bits applies.
  const uintptr_t base = mode & ~(kRun | kFill | kColour);
  if (mode & kRun) {
    if ((is(local, "latin") || (tRunEastAsian && is(local, "ea"))) && tRunFace != nullptr &&
        reinterpret_cast<const int32_t*>(frame->binding.user1) == tRunFaceColour) {
      readTypeface(frame->element->attributes, tRunFace);
    }
    if (is(local, "solidFill")) {
      frame->binding.user2 = base | kFill;
      // The colour is stored at the end of solidFill, once its modifiers are known.
      frame->flags |= kXmlAlwaysEnd;
      colour_.clear();
      return;
    }
  } else if (mode & kFill) {
    if (colour_.start(local, frame->element->attributes)) {
      frame->binding.user2 = base | kColour;
      return;
    }
  } else if (mode & kColour) {
    colour_.modifier(local, frame->element->attributes);
  }
  frame->flags |= kXmlSkip;
}

// Acts only on the solidFill frame, the one that carries kFill. By then the colour and its
// modifiers are complete, and the result is stored as a palette index, not as RGB. A fill without
// a readable colour leaves the target as it was.
void ChartRunColour::end(XmlCallbackFrame* frame, xlsChartModel* chart) {
  if (!(frame->binding.user2 & kFill) || !colour_.has() || chart == nullptr) return;
  int32_t* target = reinterpret_cast<int32_t*>(frame->binding.user1);
  if (target != nullptr) *target = chart->colorIndexOf(colour_.rgb(chart));
  colour_.clear();
}

int32_t XlsxChartHandler::CallbackStartElement(XmlCallbackFrame* frame) {
  const char* local = ChartAttr::localName(frame->element->name);
  const XmlElementInfo* info = frame->element;
  const uintptr_t mode = frame->binding.user2;
  // Must be tested before the switch, as a mode with one of the run colour bits matches no case
  // there and would be skipped.
  if (ChartRunColour::owns(mode)) {
    runColour_.start(frame, local);
    return 1;
  }
  switch (mode) {
    case kDocument:
      if (is(local, "chartSpace")) {
        model_->beginChart();
        frame->binding.user2 = kChartSpace;
        frame->flags |= kXmlAlwaysEnd;
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kChartSpace:
      if (is(local, "chart")) {
        frame->binding.user2 = kChart;
        frame->flags |= kXmlAlwaysEnd;
      } else if (is(local, "date1904")) {
        ChartAttr::readBool(info, &model_->date1904);
      } else if (is(local, "roundedCorners")) {
        ChartAttr::readBool(info, &model_->roundedCorners);
      } else if (is(local, "pivotSource")) {
        model_->pivotChart = 1;
        frame->flags |= kXmlSkip;
      } else if (is(local, "style")) {
        uint32_t style = 2;
        // The range also sorts out c14:style, whose numbers run from 101 to 148: a choice of 102
        // is refused here and the fallback's 2 is stored.
        if (ChartAttr::readUInt(info, &style) && style >= 1 && style <= 48) model_->styleNumber = static_cast<int32_t>(style);
      } else if (is(local, "AlternateContent") || is(local, "Choice") || is(local, "Fallback")) {
        // c14:style inside mc:AlternateContent: the fallback's c:style counts.
      } else if (is(local, "spPr")) {
        xlsChartText* area = model_->getChartAreaText();
        model_->chartSpaceShaped = 1;
        beginShapeProps(frame, &shape_, model_, &area->area.fill, &area->area.line);
      } else if (is(local, "txPr")) {
        frame->binding.user2 = kTextProps;
        frame->binding.user1 = reinterpret_cast<uintptr_t>(model_->getChartAreaText());
      } else {
        frame->flags |= kXmlSkip;
        return 0;
      }
      return 1;
    case kChart:
      if (is(local, "title")) {
        model_->showTitle = 1;
        model_->titleElement = 1;
        frame->binding.user2 = kTitle;
        frame->flags |= kXmlAlwaysEnd;
      } else if (is(local, "autoTitleDeleted")) {
        // "1", "true" and "TRUE" delete the automatic title.
        const char* v = ChartAttr::val(info);
        // Clears showTitle only. titleElement stays set, so a hidden title still gets its fallback
        // text when c:chart ends.
        if (v != nullptr && (is(v, "1") || is(v, "true") || is(v, "TRUE"))) model_->showTitle = 0;
      } else if (is(local, "plotArea")) {
        // The builder is made once and kept for later plot areas, so beginPlotArea has to run each
        // time before it gets the elements.
        if (!plotArea_) plotArea_ = std::make_unique<ChartPlotAreaBuilder>(model_);
        plotArea_->beginPlotArea();
        frame->binding.handler = plotArea_.get();
        frame->binding.user1 = 0;
        frame->binding.user2 = 0;
      } else if (is(local, "legend")) {
        model_->legend().visible = 1;
        frame->binding.user2 = kLegend;
      } else if (is(local, "view3D")) {
        // A 3-D view without a perspective has the format's 30 degrees, and
        // is seen in perspective unless its axes are held at right angles.
        model_->getPlot()->perspective = 30;
        model_->getPlot()->types.rightAngleAxes = 0;
        frame->binding.user2 = kView3D;
      } else if (is(local, "backWall") || is(local, "sideWall") || is(local, "floor")) {
        frame->binding.user2 = kWall;
        xlsChart* plot = model_->getPlot();
        // The side wall has a format of its own once the file gives it one.
        if (is(local, "sideWall")) plot->hasSideWall = 1;
        // One mode serves all three surfaces; the pointer tells kWall which area the shape
        // properties go to. The back wall writes the plot's general walls area.
        frame->binding.user1 = reinterpret_cast<uintptr_t>(is(local, "floor")      ? &plot->floor
                                                           : is(local, "sideWall") ? &plot->sideWall
                                                                                   : &plot->walls);
      } else if (is(local, "plotVisOnly")) {
        ChartAttr::readBool(info, &model_->getPlot()->plotVisibleOnly);
      } else if (is(local, "dispBlanksAs")) {
        const char* v = ChartAttr::val(info);
        if (v != nullptr) {
          if (is(v, "gap")) model_->getPlot()->dispBlanksAs = 0;
          if (is(v, "zero")) model_->getPlot()->dispBlanksAs = 1;
          if (is(v, "span")) model_->getPlot()->dispBlanksAs = 2;
        }
      } else {
        frame->flags |= kXmlSkip;
        return 0;
      }
      return 1;
    case kTitle: {
      xlsChartTitle* title = model_->getTitle();
      if (is(local, "tx")) {
        // Into the rich text or the cell reference's cached text.
      } else if (is(local, "rich")) {
        frame->binding.user2 = kRich;
        frame->binding.user1 = reinterpret_cast<uintptr_t>(title);
      } else if (is(local, "strRef") || is(local, "strCache") || is(local, "pt")) {
        frame->binding.user2 = kTitleCache;
      } else if (is(local, "layout")) {
        frame->binding.user2 = kTitleLayout;
        // Starts from an empty layout. The values are gathered here and applied when the title
        // ends.
        titleLayout_ = TitleLayout();
      } else if (is(local, "overlay")) {
        ChartAttr::readBool(info, &title->overlay);
      } else if (is(local, "spPr")) {
        beginShapeProps(frame, &shape_, model_, &title->area.fill, &title->area.line);
      } else if (is(local, "txPr")) {
        frame->binding.user2 = kTextProps;
        frame->binding.user1 = reinterpret_cast<uintptr_t>(title);
      } else {
        frame->flags |= kXmlSkip;
        return 0;
      }
      return 1;
    }
    case kTitleLayout:
      if (is(local, "manualLayout")) {
        frame->binding.user2 = kTitleManual;
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kTitleManual:
      readTitleLayout(local, info, &titleLayout_);
      frame->flags |= kXmlSkip;
      return 1;
    case kWall:
      if (is(local, "spPr")) {
        auto* area = reinterpret_cast<xlsChartArea*>(frame->binding.user1);
        beginShapeProps(frame, &shape_, model_, &area->fill, &area->line);
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kView3D: {
      // The elevation (-90 to 90) and the perspective (0 to 240) of a 3-D chart;
      // the whole view as given for the 3-D projection.
      ChartTypeOptionsReader::readView3D(model_->getPlot(), local, info);
      int32_t v = 0;
      uint32_t u = 0;
      if (is(local, "rotX") && ChartAttr::readInt(info, &v)) {
        model_->getPlot()->elevation = static_cast<int16_t>(v < -90 ? -90 : v > 90 ? 90 : v);
      } else if (is(local, "perspective") && ChartAttr::readUInt(info, &u)) {
        model_->getPlot()->perspective = static_cast<int16_t>(u > 255 ? 255 : u);
      }
      frame->flags |= kXmlSkip;
      return 1;
    }
    case kTitleCache:
      // The points are entered and the text of v is picked up in the end callback; the reference's
      // formula and the point count are skipped.
      if (is(local, "strCache") || is(local, "pt")) {
      } else if (!is(local, "v")) {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kRich:
      return richStart(frame, local, textOf(frame), kRich) ? 1 : 0;
    case kTextProps:
      // Only the run defaults and the rotation of text properties count.
      if (is(local, "p") || is(local, "pPr")) return 1;
      if (is(local, "defRPr")) {
        xlsChartText* t = textOf(frame);
        readRunProps(info->attributes, t);
        if (t != nullptr) {
          ChartRunColour::enter(frame, kTextProps, &t->colorIndex, &t->faceName);
        } else {
          frame->flags |= kXmlSkip;
        }
      } else if (is(local, "bodyPr")) {
        if (xlsChartText* t = textOf(frame)) readBodyRotation(info->attributes, &t->rotation, &t->autoRotation);
        frame->flags |= kXmlSkip;
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kLegend:
      if (is(local, "legendPos")) {
        // Starts from the present position, and both position and direction are written only after
        // a value was recognised, so a bad one changes nothing. Left, right and top right make the
        // legend vertical; bottom and top do not.
        int32_t position = model_->legend().position;
        // "b", "l", "r", "t", "tr": the model's own order.
        if (ChartAttr::readEnum(info, ChartValueNames::kLegendPositions, &position) && position >= 0 && position < 5) {
          model_->legend().position = static_cast<int16_t>(position);
          model_->legend().vertical = position == xlsChartLegend::kBottom || position == xlsChartLegend::kTop ? 0 : 1;
        }
      } else if (is(local, "overlay")) {
        ChartAttr::readBool(info, &model_->legend().overlay);
      } else if (is(local, "txPr")) {
        frame->binding.user2 = kTextProps;
        // Cast to xlsChartText first because textOf turns the word back into exactly that type;
        // going straight from the legend's pointer would lose the offset of the base class if
        // there is one.
        frame->binding.user1 = reinterpret_cast<uintptr_t>(static_cast<xlsChartText*>(&model_->legend()));
      } else if (is(local, "spPr")) {
        xlsChartLegend& legend = model_->legend();
        beginShapeProps(frame, &shape_, model_, &legend.area.fill, &legend.area.line);
      } else if (is(local, "layout")) {
        frame->binding.user2 = kLegendLayout;
      } else if (is(local, "legendEntry")) {
        frame->binding.user2 = kLegendEntry;
        frame->flags |= kXmlAlwaysEnd;
        // Both are reset for each entry so that an entry without an index or colour cannot act
        // with those of the one before.
        legendEntry_ = -1;
        entryColour_ = -1;
      } else {
        frame->flags |= kXmlSkip;
        return 0;
      }
      return 1;
    case kLegendLayout: {
      xlsChartLegend& legend = model_->legend();
      if (is(local, "manualLayout")) return 1;
      double v = 0;
      // Refuses infinities, NaN and numbers of 10 or more either way before they reach the
      // legend's layout.
      const bool number = ChartAttr::readDouble(info, &v) == 1 && std::isfinite(v) && v > -10 && v < 10;
      if (is(local, "x") && number) legend.mx = v, legend.manual = 1;
      if (is(local, "y") && number) legend.my = v, legend.manual = 1;
      // A size alone does not make the layout manual; only an x or a y sets that flag.
      if (is(local, "w") && number && v > 0) legend.mw = v;
      if (is(local, "h") && number && v > 0) legend.mh = v;
      if (is(local, "xMode") || is(local, "yMode") || is(local, "wMode") || is(local, "hMode")) {
        const char* mode = ChartAttr::val(info);
        uint8_t& edge = is(local, "xMode")   ? legend.xEdge
                        : is(local, "yMode") ? legend.yEdge
                        : is(local, "wMode") ? legend.wEdge
                                             : legend.hEdge;
        // Anything but "edge", a missing value included, counts as the other mode.
        edge = mode != nullptr && is(mode, "edge") ? 1 : 0;
      }
      frame->flags |= kXmlSkip;
      return 1;
    }
    case kLegendEntryText:
      // Of an entry's text properties only its colour is kept.
      if (is(local, "p") || is(local, "pPr")) return 1;
      if (is(local, "defRPr") || is(local, "rPr")) {
        // No face is passed, so a latin typeface in an entry's run properties is ignored. The
        // colour goes to entryColour_ and waits there for the entry's end.
        ChartRunColour::enter(frame, kLegendEntryText, &entryColour_);
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kLegendEntry:
      // c:idx comes before c:delete; of the entry's text formats only the
      // colour is kept.
      if (is(local, "txPr")) {
        frame->binding.user2 = kLegendEntryText;
        return 1;
      }
      if (is(local, "idx")) {
        uint32_t n = 0;
        // An index at or above the limit leaves legendEntry_ at -1, and with it the entry's delete
        // and colour are ignored too.
        if (ChartAttr::readUInt(info, &n) && n < static_cast<uint32_t>(xlsChartSeries::kMaxPoints))
          legendEntry_ = static_cast<int32_t>(n);
      } else if (is(local, "delete")) {
        uint8_t deleted = 0;
        ChartAttr::readBool(info, &deleted);
        if (deleted && legendEntry_ >= 0) model_->legend().deleteEntry(legendEntry_);
      }
      frame->flags |= kXmlSkip;
      return 1;
    default:
      frame->flags |= kXmlSkip;
      return 0;
  }
}

int32_t XlsxChartHandler::CallbackEndElement(XmlCallbackFrame* frame) {
  const char* local = ChartAttr::localName(frame->element->name);
  const uintptr_t mode = frame->binding.user2;
  // Comes first because the first word of such a frame points at a colour index; treating it as a
  // text in richEnd would write into the wrong object.
  if (ChartRunColour::owns(mode)) {
    runColour_.end(frame, model_);
    return 0;
  }
  if (mode == kLegendEntry && is(local, "legendEntry")) {
    // Done at the end because the index and the colour come from different children; both must
    // have been found.
    if (legendEntry_ >= 0 && entryColour_ >= 0) model_->legend().setEntryColour(legendEntry_, entryColour_);
    entryColour_ = -1;
  } else if (mode == kRich) {
    richEnd(frame, local, textOf(frame));
  } else if (mode == kTitleCache && is(local, "v")) {
    model_->getTitle()->setText(std::string(frame->element->text, static_cast<size_t>(frame->element->textLength)));
  }
  // Waits for the end of c:chart because the series names come from the plot area, which follows
  // the title in the part.
  if (is(local, "chart") && mode == kChart && model_->titleElement) {
    // A title without text of its own shows the first series' name.
    xlsChartTitle* title = model_->getTitle();
    if (title->isDefaultText()) {
      // The plain name counts however many series there are. The cached name is used only when the
      // first chart type has a single series: with two, the title keeps its default text.
      if (!model_->firstSeriesText.empty()) {
        title->setText(model_->firstSeriesText);
      } else if (model_->firstGroupSeries == 1 && model_->hasFirstSeriesCache && !model_->firstSeriesCache.empty()) {
        title->setText(model_->firstSeriesCache);
      }
    }
  }
  if (is(local, "chartSpace") && mode == kChartSpace) {
    ChartFinishTextSizes(model_);
    // Series numbered from above 0 follow their frame's ranges from 0.
    model_->getPlot()->rebaseSourceIndices();
  }
  if (is(local, "title") && mode == kTitle) {
    // The last paragraph's line feed ends no line.
    xlsChartTitle* title = model_->getTitle();
    applyTitleLayout(titleLayout_, title);
    titleLayout_ = TitleLayout();
    std::string text = title->getText();
    // Takes off one line feed only, so an empty last paragraph still leaves its own. Default text
    // is not touched, since setting it again could make it count as given text.
    if (!title->isDefaultText() && !text.empty() && text.back() == '\n') {
      text.pop_back();
      title->setText(text);
    }
  }
  return 0;
}
