// The chart properties of the host's dialogs: title and borders, data
// labels with their number format, the data table and the style options of
// the selected chart, read and written through the host's small records.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// Fills fixed-offset byte records from the selected chart's model and writes the host's answers
// back into that model. The functions taking a selection state do the work, and the ones at the
// end find the state of the open frame and hand the call on. Getters check the pointer, any size
// they are given and the selection before they write, so an answer of 0 leaves the caller's buffer
// as it was. Setters change the model in place and finish by marking it dirty; where an edit is
// recorded, that comes before the first change. The border, label and outline helpers are shared,
// so reading and writing judge the present state by the same tests.
constexpr int32_t kBorderColour = 23;  // the palette's automatic line colour
constexpr uint32_t kWhite = 0xFFFFFF;

// Record fields are little-endian and read back unsigned, so a caller that expects negative values
// has to cast the result to int16_t.
uint16_t get16(const uint8_t* p, size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
// Keeps the low 16 bits only: -1 is stored as FF FF, and get16 gives it back as 65535.
void put16(uint8_t* p, size_t at, int32_t v) {
  p[at] = static_cast<uint8_t>(v & 0xFF);
  p[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// The frame goes out through frameOut even when it has no drawing and the answer is null, so
// callers test the model before they use the frame.
xlsChartModel* selectedModel(const xlsFrameChartState& state, xlsChartFrame** frameOut = nullptr) {
  xlsChartFrame* frame = state.singleSelectedChart();
  if (frameOut != nullptr) *frameOut = frame;
  xlsChartDrawing* drawing = SheetChartDrawingOfFrame(frame);
  return drawing != nullptr ? drawing->model() : nullptr;
}

// With no selection sheet the answer is false. The setters using this ask it first, so a protected
// sheet answers kSheetChartProtected even for a record that is too short.
bool protectedSelection(const xlsFrameChartState& state) {
  return state.selectionSheet() != nullptr && state.selectionSheet()->isProtected();
}

bool hasBorder(const xlsChartArea& area) { return area.line.style != kChartNoLine; }

// A border switched on is a solid line (the automatic colour when it had
// none of its own); switched off it draws nothing. True when it changed.
bool setBorder(xlsChartArea* area, bool on) {
  // Returning early keeps an existing border's own colour and style when the dialog sends back an
  // unchanged tick.
  if (hasBorder(*area) == on) return false;
  if (on) {
    // The condition covers both tests: an automatic line or a negative colour index takes
    // kBorderColour, and only a line with a colour of its own keeps it.
    const int32_t colour = area->line.automatic != 0 || area->line.color < 0 ? kBorderColour : area->line.color;
    area->line.set(1, colour, area->line.weight, 0);
  } else {
    // Colour and weight stay in the line, so switching the border on again can reuse them. The
    // last argument clears the automatic flag.
    area->line.set(kChartNoLine, area->line.color, area->line.weight, 0);
  }
  return true;
}

// The first series that has a data label of its own.
const xlsChartSeries* firstLabelled(const xlsChart* plot) {
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i)
    if (plot->getSeries(i)->dataLabel) return plot->getSeries(i);
  return nullptr;
}

bool labelsShown(const xlsChartDataLabel& label) {
  // At least one content flag must be set. kSeveral alone does not count as content, and kDeleted
  // hides the label whatever else is set.
  return (label.flags & ~(xlsChartDataLabel::kDeleted | xlsChartDataLabel::kSeveral)) != 0 &&
         (label.flags & xlsChartDataLabel::kDeleted) == 0;
}

// Every series' lines in solid white (the outline style) when all of them
// and their points have one.
bool outlinedInWhite(xlsChartModel* chart) {
  xlsChart* plot = chart->getPlot();
  // Without this an empty plot would pass the loop below and count as outlined.
  if (plot->getSeriesCount() == 0) return false;
  xlsPalette* palette = chart->getPalette();
  // The palette value is masked to its low 24 bits before the comparison, so anything in the top
  // byte does not matter. Without a palette no line counts as white.
  auto white = [&](const xlsLineFormat& line) {
    return line.style == 1 && line.automatic == 0 && palette != nullptr &&
           (palette->getColor(line.color) & 0xFFFFFF) == kWhite;
  };
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    if (!white(s->area.line)) return false;
    // Points that are not stored, or that have no area of their own, do not count against the
    // series; a single differing point does.
    for (int32_t k = 0; k < s->getPointCount(); ++k)
      if (const xlsChartDataPoint* p = s->findPoint(k))
        if (p->ownArea() != nullptr && !white(p->ownArea()->line)) return false;
  }
  return true;
}

}  // namespace

// Answers a bit mask that depends on the chart kind, on 3D and on stacking. The order of the tests
// matters, because the later ones rely on the earlier kinds being gone.
int32_t SheetChartAllowedLabelPositions(const xlsChartFrame* frame) {
  auto* drawing = frame != nullptr ? static_cast<xlsChartDrawing*>(frame->drawing) : nullptr;
  if (drawing == nullptr) return 0;
  const xlsChartModel* chart = drawing->model();
  const xlsChart* plot = chart->getPlot();
  const int16_t kind = chart->getChartType();
  const bool flat = plot->is3D == 0;
  if (kind == xlsChartModel::kSurface) return 0;
  // Tested before any use of flat, so a 3D pie gets the same mask as a flat one.
  if (kind == xlsChartModel::kPie) return 0x37;
  // Only a flat line chart belongs here; a 3D line falls through to the next test and gets 0x401.
  if (kind == xlsChartModel::kScatter || kind == xlsChartModel::kBubble || (kind == xlsChartModel::kLine && flat))
    return 0x3C3;
  if (kind == xlsChartModel::kDoughnut || kind == xlsChartModel::kRadar || kind == xlsChartModel::kArea || !flat)
    return 0x401;
  // What remains is flat. Stacking takes away bit 4: 0x1F without it is 0xF.
  return plot->stacked != 0 ? 0xF : 0x1F;
}

// Reads decimals and negative style back out of a number format. "#,##0.00_);(#,##0.00)" ends in a
// bracket and has two zeros after its first dot, which gives 2 decimals and style 1; "0.0" gives 1
// and style 2. The result tells whether there was a dot, and both outputs are set either way.
bool SheetChartLabelFormatStyle(const std::string& format, int32_t* decimals, int32_t* negativeStyle) {
  const size_t dot = format.find('.');
  *negativeStyle = !format.empty() && format.back() == ')' ? 1 : 2;
  if (dot == std::string::npos) {
    *decimals = 0;
    return false;
  }
  // Characters before the first digit place are passed over; the count
  // stops at a section end or any other character.
  size_t i = dot + 1;
  while (i < format.size() && format[i] != '0' && format[i] != '#' && format[i] != ';') ++i;
  // Counting ends at 30 places. For "0.;0.00" the skip above halts at the semicolon, so the count
  // is 0 and the second section is not read.
  int32_t n = 0;
  while (i < format.size() && (format[i] == '0' || format[i] == '#') && n < 30) ++n, ++i;
  *decimals = n;
  return true;
}

int32_t SheetChartGetTitleInfo(const xlsFrameChartState& state, uint8_t* p, size_t size) {
  if (p == nullptr || size < kSheetChartTitleRecordSize) return 0;
  xlsChartModel* chart = selectedModel(state);
  if (chart == nullptr) return 0;
  put16(p, 2, SheetHostTypeOfChartKind(chart->getChartType()));
  put16(p, 4, chart->styleNumber);
  // A title counts only when it is switched on and has text; the setter uses the same test to find
  // out whether the tick changed.
  p[6] = chart->hasTitle() && !chart->getTitle()->getText().empty() ? 1 : 0;
  p[7] = hasBorder(chart->getPlot()->plotArea) ? 1 : 0;
  p[8] = chart->getPlot()->plotVisibleOnly;
  p[9] = hasBorder(chart->getChartAreaText()->area) ? 1 : 0;
  return 1;
}

// Answers 1 when something changed, 0 when the record matched the chart or could not be used, and
// kSheetChartProtected on a protected sheet. The chart kind at offset 2 is not read back.
int32_t SheetChartSetTitleInfo(xlsFrameChartState& state, const uint8_t* p, size_t size) {
  if (protectedSelection(state)) return kSheetChartProtected;
  xlsChartFrame* frame = nullptr;
  xlsChartModel* chart = selectedModel(state, &frame);
  if (p == nullptr || size < kSheetChartTitleRecordSize || chart == nullptr) return 0;
  state.recordEdit(kSheetChartChangeFlags, kSheetChartChangeAction, frame->getId());
  bool changed = false;
  // Taken before any change, since the text and the show flag it looks at are both rewritten
  // below.
  const bool shown = chart->hasTitle() && !chart->getTitle()->getText().empty();
  if ((p[6] != 0) != shown) {
    // Shown again: the chart's default title text.
    chart->showTitle = p[6] != 0 ? 1 : 0;
    // Hiding also empties the text, so a title of the user's own is not kept; showing it again
    // starts from the default. A title that stays shown keeps its text, as this branch is skipped.
    chart->getTitle()->setText(p[6] != 0 ? std::string("Chart Title") : std::string());
    changed = true;
  }
  // The compound assignment calls setBorder every time; a short-circuiting "or" would skip the
  // border once changed is true.
  changed |= setBorder(&chart->getPlot()->plotArea, p[7] != 0);
  changed |= setBorder(&chart->getChartAreaText()->area, p[9] != 0);
  const int32_t style = get16(p, 4);
  // A style number outside 1 to 48 is passed over without an error, and the other fields still
  // apply.
  if (style != chart->styleNumber && style >= 1 && style <= 48) {
    chart->styleNumber = style;
    changed = true;
  }
  // The record byte is brought to 0 or 1 first, so a tick sent as 255 compares equal to a stored
  // 1.
  if ((p[8] != 0 ? 1 : 0) != chart->getPlot()->plotVisibleOnly) {
    chart->getPlot()->plotVisibleOnly = p[8] != 0 ? 1 : 0;
    frame->refresh();
    changed = true;
  }
  if (!changed) return 0;
  chart->markDirty();
  return 1;
}

// Position and number format come from the first labelled series alone and stand for the whole
// chart, while the formatted byte looks at the labels of every labelled series.
int32_t SheetChartGetDataLabelInfo(const xlsFrameChartState& state, uint8_t* p, size_t size) {
  if (p == nullptr || size < kSheetChartLabelRecordSize) return 0;
  xlsChartFrame* frame = nullptr;
  xlsChartModel* chart = selectedModel(state, &frame);
  if (chart == nullptr) return 0;
  const int32_t allowed = SheetChartAllowedLabelPositions(frame);
  put16(p, 2, chart->getChartType());
  put16(p, 4, allowed);
  const xlsChart* plot = chart->getPlot();
  const xlsChartSeries* first = firstLabelled(plot);
  int32_t position = 0;
  if (first != nullptr) {
    const xlsChartDataLabel& label = *first->dataLabel;
    position = label.placement;
    // A shown label with no stored placement reports the one getPlacement works out, so the dialog
    // does not take it for position 0, which the setter treats as labels off.
    if (labelsShown(label) && position == 0) position = label.getPlacement();
    // For the 0x401 mask a shown label always reports 10, whatever it stores. The setter stores 10
    // as placement 0 and relies on this line to turn it back.
    if (allowed == 0x401 && labelsShown(label)) position = 10;
  }
  put16(p, 6, position);
  // Labels carrying a number format of their own (not the cells').
  uint8_t formatted = 0;
  // Both loops stop at the first hit. Points are looked at only in a series that has a label
  // itself, the same reach as the setter's.
  for (int32_t i = 0; i < plot->getSeriesCount() && formatted == 0; ++i) {
    const xlsChartSeries* s = plot->getSeries(i);
    if (!s->dataLabel) continue;
    if (s->dataLabel->linked == 0 && !s->dataLabel->formatCode.empty()) formatted = 1;
    for (int32_t k = 0; k < s->getPointCount() && formatted == 0; ++k) {
      const xlsChartDataPoint* point = s->findPoint(k);
      if (point != nullptr && point->dataLabel && point->dataLabel->linked == 0 && !point->dataLabel->formatCode.empty())
        formatted = 1;
    }
  }
  p[8] = formatted;
  // These values are what the dialog gets when the first labelled series has no format of its own,
  // even if formatted is 1 because of another series or a point.
  int32_t decimals = 2, negative = 1;
  if (first != nullptr && first->dataLabel->linked == 0 && !first->dataLabel->formatCode.empty())
    SheetChartLabelFormatStyle(first->dataLabel->formatCode, &decimals, &negative);
  put16(p, 10, decimals);
  put16(p, 12, negative);
  return 1;
}

// Applies one position and one format to the labels that exist already; a series or point without
// a label is left without one.
int32_t SheetChartSetDataLabels(xlsFrameChartState& state, const uint8_t* p, size_t size) {
  if (protectedSelection(state)) return kSheetChartProtected;
  xlsChartFrame* frame = nullptr;
  xlsChartModel* chart = selectedModel(state, &frame);
  if (p == nullptr || size < kSheetChartLabelRecordSize || chart == nullptr) return 0;
  state.recordEdit(kSheetChartChangeFlags, kSheetChartChangeAction, frame->getId());
  // The cast restores the sign that get16 drops, so FF FF becomes -1 and reaches the range test in
  // apply as a negative number.
  const int32_t wanted = static_cast<int16_t>(get16(p, 6));
  const bool enableFormat = p[8] != 0;
  const std::string format = SheetChartLabelNumberFormat(get16(p, 10), get16(p, 12));
  xlsChart* plot = chart->getPlot();
  const xlsChartSeries* first = firstLabelled(plot);
  int32_t position = 0;
  std::string present;
  bool formatted = false;
  if (first != nullptr) {
    position = first->dataLabel->placement;
    // The mask is taken from the record, not worked out again, so the host has to send back the
    // one the getter gave. The mapping to 10 mirrors the getter, so an untouched dialog compares
    // equal.
    if (get16(p, 4) == 0x401 && labelsShown(*first->dataLabel)) position = 10;
    formatted = first->dataLabel->linked == 0 && !first->dataLabel->formatCode.empty();
    present = first->dataLabel->formatCode;
  }
  // Nothing is done when the position is the same and the format is off on both sides, or on with
  // the same code. With position 0 the format tick is ignored, as no labels are on show to carry
  // it.
  if (position == wanted &&
      ((!enableFormat && !formatted) || (position == 0 && enableFormat) || (enableFormat && formatted && present == format)))
    return 0;
  auto apply = [&](xlsChartDataLabel* label) {
    // Only 1 to 9 are stored as they are. 10 and anything out of range become 0, yet the labels
    // are still switched on below, because that test looks at wanted and not at the stored
    // placement.
    label->placement = static_cast<int16_t>(wanted == 10 || wanted < 0 || wanted > 9 ? 0 : wanted);
    // Clearing all flags makes labelsShown false while the label object stays, so the chart still
    // counts as labelled and the labels can be switched on again.
    if (wanted == 0) {
      label->flags = 0;
    } else {
      // Clearing kDeleted is needed as well as setting kValue, since labelsShown rejects a deleted
      // label. Other content flags already set are kept.
      label->flags = static_cast<uint16_t>((label->flags & ~xlsChartDataLabel::kDeleted) | xlsChartDataLabel::kValue |
                                           xlsChartDataLabel::kAutoText);
    }
    // A format of the dialog's own no longer follows the cells; without one
    // the label keeps whether it follows them.
    label->formatCode = enableFormat ? format : std::string();
    if (enableFormat) label->linked = 0;
  };
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    if (!s->dataLabel) continue;
    apply(s->dataLabel.get());
    for (int32_t k = 0; k < s->getPointCount(); ++k)
      if (xlsChartDataPoint* point = s->findPoint(k))
        if (point->dataLabel) apply(point->dataLabel.get());
  }
  chart->markDirty();
  return 1;
}

int32_t SheetChartGetDataTableInfo(const xlsFrameChartState& state, uint8_t* p, size_t size) {
  if (p == nullptr || size < kSheetChartDataTableRecordSize) return 0;
  xlsChartModel* chart = selectedModel(state);
  if (chart == nullptr) return 0;
  const xlsChartGroupOptions& t = chart->getPlot()->types;
  // Bit 0 is the table itself and the next four its options: a table with horizontal lines and
  // keys gives 1 + 2 + 16 = 19. Without a table the byte is 0 even if options are still stored.
  p[2] = t.dataTable == 0 ? 0
                          : static_cast<uint8_t>(1 | (t.tableHorizontal != 0 ? 2 : 0) | (t.tableVertical != 0 ? 4 : 0) |
                                                 (t.tableOutline != 0 ? 8 : 0) | (t.tableKeys != 0 ? 16 : 0));
  return 1;
}

namespace {
// A face name into a 32-byte buffer, cut before a character that would
// not fit with the terminator.
void putFaceName(char* buffer, const std::string& name) {
  if (buffer == nullptr) return;
  // Leaves room for the terminator. With a face of eleven three-byte characters (33 bytes), n
  // starts at 31, inside the last one, and steps back to 30, so ten whole characters are copied.
  size_t n = std::min(name.size(), kSheetChartFontNameSize - 1);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
}
}  // namespace

int32_t SheetChartGetFontInfo(const xlsFrameChartState& state, SheetChartFontRecord* record) {
  if (record == nullptr) return 0;
  xlsChartModel* chart = selectedModel(state);
  if (chart == nullptr) return 0;
  // Empties every slot first, so the ones not filled below read as empty strings and not as old
  // buffer contents.
  for (char* name : record->names) putFaceName(name, std::string());
  const xlsChartText* area = chart->getChartAreaText();
  const xlsChartTitle* title = chart->getTitle();
  const bool titled = title != nullptr && chart->hasTitle() && !title->getText().empty();
  // Theme references ("+mn-lt") answer the theme's face.
  const xlsChartHost* host = chart->getOwner();
  // An empty name counts as a theme reference too. "+mj" asks for the major face and anything else
  // for the minor one; with no host the name is answered unchanged.
  const auto face = [&](const std::string& name) {
    if (host == nullptr || !(name.empty() || name[0] == '+')) return name;
    return host->getThemeFont(name.compare(0, 3, "+mj") == 0);
  };
  putFaceName(record->names[4], face(area->faceName));
  if (titled) putFaceName(record->names[3], face(title->effectiveFaceName()));
  // The ratio is the size relative to 10 points (200 twips) for the chart area, so 240 twips give
  // 1.2. The title, based on 18 points, is asked only when the area has no height.
  if (area->heightTwips > 0) {
    record->ratio = static_cast<float>(area->heightTwips) / 200.0f;
  } else if (titled && title->heightTwips > 0) {
    record->ratio = static_cast<float>(title->heightTwips) / 360.0f;
  } else {
    record->ratio = 1.0f;
  }
  return 1;
}

// Sets one face for the whole chart and scales its text: ratio 1.5 gives the area 300 twips and
// the title 540, which SheetChartGetFontInfo reads back as 1.5.
int32_t SheetChartSetFont(xlsFrameChartState& state, const char* name, size_t size, float ratio) {
  if (name == nullptr) return 0;
  xlsChartFrame* frame = nullptr;
  xlsChartModel* chart = selectedModel(state, &frame);
  if (chart == nullptr) return 1;
  state.recordEdit(kSheetChartChangeFlags, kSheetChartChangeAction, frame->getId());
  // The search ends at size, so the name needs no terminator when it fills its buffer.
  const size_t n = static_cast<size_t>(std::find(name, name + size, '\0') - name);
  std::string face(name, n);
  // Bytes that are not valid UTF-8 are taken as code page 949, the Korean one, and turned into
  // UTF-8, the form putFaceName expects when it cuts a name.
  if (!KrIsValidUtf8(reinterpret_cast<const uint8_t*>(face.data()), static_cast<int32_t>(face.size()))) {
    const KrString wide = KrString::fromCodePage(949, face.c_str());
    uint16_t units[64] = {};
    // At most 63 units are kept; at three bytes each they need 189, which fits the 200-byte buffer
    // with zeros to spare.
    const int32_t count = std::min<int32_t>(wide.length(), 63);
    for (int32_t i = 0; i < count; ++i) units[i] = wide.at(i).ucs;
    uint8_t bytes[200] = {};
    KrUtf8Encode(units, count, bytes, sizeof bytes, true);
    face = reinterpret_cast<const char*>(bytes);
  }
  // Sizes are bounded to what a chart text can take (1 to 409 points).
  const auto twips = [ratio](float points20) {
    const double v = static_cast<double>(ratio) * points20;
    // The range is tested before the cast, so a huge ratio never reaches the integer conversion.
    // Zero, negative and not-a-number ratios all end at 20.
    return v >= 20 && v <= 8180 ? static_cast<int32_t>(v) : v > 8180 ? 8180 : 20;
  };
  xlsChartText* area = chart->getChartAreaText();
  area->faceName = face;
  area->heightTwips = twips(200);
  if (xlsChartTitle* title = chart->getTitle()) {
    title->faceName = face;
    title->heightTwips = twips(360);
  }
  // Everything else follows the chart area again.
  chart->legend().fontIndex = -1;
  chart->legend().faceName.clear();
  xlsChart* plot = chart->getPlot();
  // The second value axis is asked for only when the count says it exists; the null put in its
  // place is skipped in the loop like any other missing axis.
  for (xlsChartAxis* axis : {plot->getCategoryAxis(), plot->getSecondaryCategoryAxis(), plot->getValueAxis(0),
                             plot->getValueAxisCount() > 1 ? plot->getValueAxis(1) : nullptr}) {
    if (axis == nullptr) continue;
    axis->fontIndex = -1;
    axis->faceName.clear();
    axis->fontHeightTwips = 0;
    if (xlsChartTitle* t = axis->getTitle()) t->fontIndex = -1, t->faceName.clear();
  }
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    if (s->dataLabel) s->dataLabel->fontIndex = -1, s->dataLabel->faceName.clear();
    for (int32_t p = 0; p < s->getPointCount(); ++p) {
      xlsChartDataPoint* point = s->findPoint(p);
      if (point != nullptr && point->dataLabel) point->dataLabel->fontIndex = -1, point->dataLabel->faceName.clear();
    }
  }
  chart->markDirty();
  return 1;
}

// Takes the same bit layout that SheetChartGetDataTableInfo writes. The option bits are stored
// even when bit 0 is clear, though the getter then answers 0.
int32_t SheetChartSetDataTable(xlsFrameChartState& state, uint8_t table) {
  if (protectedSelection(state)) return kSheetChartProtected;
  xlsChartModel* chart = selectedModel(state);
  if (chart == nullptr) return 0;
  xlsChartGroupOptions& t = chart->getPlot()->types;
  t.dataTable = table & 1;
  t.tableHorizontal = (table >> 1) & 1;
  t.tableVertical = (table >> 2) & 1;
  t.tableOutline = (table >> 3) & 1;
  t.tableKeys = (table >> 4) & 1;
  chart->markDirty();
  return 1;
}

int32_t SheetChartGetStyleInfo(const xlsFrameChartState& state, uint8_t* p, size_t size) {
  if (p == nullptr || size < kSheetChartStyleRecordSize) return 0;
  xlsChartModel* chart = selectedModel(state);
  if (chart == nullptr) return 0;
  // Styles are taken in rows of eight, rounded up: 25 to 32 make row 4 and 41 to 48 row 6. Style
  // 42 gives 49 / 8 = 6, so the effect starts at 4.
  const int32_t row = (chart->styleNumber + 7) / 8;
  int32_t effect = row == 4 ? 2 : row == 6 ? 4 : 0;
  if (outlinedInWhite(chart)) effect |= 1;
  xlsPalette* palette = chart->getPalette();
  auto dark = [&](const xlsChartArea& area) {
    return area.fill.pattern != 0 && palette != nullptr && (palette->getColor(area.fill.foreColor) & 0xFFFFFF) == 0;
  };
  // Both areas must have a black fill; one dark area alone does not set the bit. This also
  // recognises what SheetChartSetStyleOptions fills in.
  if (dark(chart->getPlot()->plotArea) && dark(chart->getChartAreaText()->area)) effect |= 4;
  put16(p, 2, chart->styleNumber);
  put16(p, 4, effect);
  return 1;
}

int32_t SheetChartSetStyleOptions(xlsFrameChartState& state, uint16_t options) {
  if (protectedSelection(state)) return kSheetChartProtected;
  xlsChartFrame* frame = nullptr;
  xlsChartModel* chart = selectedModel(state, &frame);
  if (chart == nullptr) return 0;
  state.recordEdit(kSheetChartChangeFlags, kSheetChartChangeAction, frame->getId());
  xlsChart* plot = chart->getPlot();
  const bool outline = (options & 1) != 0;
  // Lines are rewritten only when the outline option differs from the present state, so sending
  // the same option again keeps the series' own line formats.
  if (outline != outlinedInWhite(chart)) {
    // White series outlines on, or back to automatic lines.
    const int32_t white = chart->colorIndexOf(kWhite);
    for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
      xlsChartSeries* s = plot->getSeries(i);
      auto set = [&](xlsLineFormat* line) {
        if (outline) {
          line->set(1, white, 0, 0);
        } else {
          // The last argument marks the line automatic, which is enough for outlinedInWhite to
          // answer false on the next read.
          line->set(kChartNoLine, 0, 0, 1);
        }
      };
      set(&s->area.line);
      s->autoLine = outline ? 0 : 1;
      for (int32_t k = 0; k < s->getPointCount(); ++k)
        if (xlsChartDataPoint* point = s->findPoint(k))
          if (point->ownArea() != nullptr) set(&point->ownArea()->line);
    }
  }
  // Dark or light chart and plot areas.
  const bool dark = (options & 4) != 0;
  // The fills are set on each call, unlike the outlines: without bit 4 both areas become solid
  // white, whatever fill they had.
  const int32_t fill = chart->colorIndexOf(dark ? 0x000000 : kWhite);
  chart->getChartAreaText()->area.setSolidFill(fill);
  plot->plotArea.setSolidFill(fill);
  chart->getChartAreaText()->colorIndex = dark ? 9 : 8;
  chart->markDirty();
  return 1;
}

// ---- the bodies of the open workbook ------------------------------------------------

namespace {
// The pointer refers to state inside the frame, so it is fetched anew for each call and not kept.
xlsFrameChartState* openState() {
  xlsFrame* frame = GetSheetFrame();
  return frame != nullptr ? &frame->charts() : nullptr;
}
}  // namespace

// This and the functions below answer 0 when no frame is open, the same value the workers give for
// an unusable record, so the host cannot tell the two apart.
int32_t SheetChartTitleEvent(const uint8_t* record, size_t size) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartSetTitleInfo(*state, record, size) : 0;
}
int32_t SheetChartDataLabelEvent(const uint8_t* record, size_t size) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartSetDataLabels(*state, record, size) : 0;
}
int32_t SheetChartDataTableEvent(uint8_t table) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartSetDataTable(*state, table) : 0;
}
int32_t SheetChartFontEvent(const char* name, size_t size, float ratio) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartSetFont(*state, name, size, ratio) : 0;
}
int32_t SheetChartStyleEvent(uint16_t options) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartSetStyleOptions(*state, options) : 0;
}
int32_t SheetGetChartTitleInfo(uint8_t* record, size_t size) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartGetTitleInfo(*state, record, size) : 0;
}
int32_t SheetGetChartDataLabelInfo(uint8_t* record, size_t size) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartGetDataLabelInfo(*state, record, size) : 0;
}
int32_t SheetGetChartStyleInfo(uint8_t* record, size_t size) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartGetStyleInfo(*state, record, size) : 0;
}
int32_t SheetGetChartFontInfo(SheetChartFontRecord* record) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartGetFontInfo(*state, record) : 0;
}
int32_t SheetGetDatatableInfo(uint8_t* record, size_t size) {
  xlsFrameChartState* state = openState();
  return state != nullptr ? SheetChartGetDataTableInfo(*state, record, size) : 0;
}
