/*
 * Fills data labels from a stream of XML callbacks. The frame's binding carries the state: user1
 * holds the label being written, user2 the mode that decides how an element is treated. begin sets
 * both for the label of the series or group, and each c:dLbl points them at a new pending label.
 * finish then moves the pending labels to their points, so it has to run after the last element
 * and before the next begin, which discards whatever is still pending.
 */
#include "sheet/chart/reader/ChartDataLabelsReader.h"

#include <cstring>

#include "sheet/seams/ChartTagTable.h"
#include "sheet/chart/reader/ChartAttr.h"

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// These values share user2 with the modes of ChartRunColour, which both callbacks test for before
// they look at these.
enum LabelMode : uintptr_t {
  kLabels = 0,     // inside c:dLbls; the first word is the label written
  kLabel = 1,      // inside c:dLbl
  kText = 2,       // c:tx of a c:dLbl and below
  kRich = 3,       // rich text runs of a custom text
  kTextProps = 4,  // c:txPr
  kLayout = 5,     // c:layout and c:manualLayout
  kSeparator = 6,
  kLeaderLines = 7,  // c:leaderLines: the chart group's leader-line format
};

// The pointer travels as an integer and is not owned by the frame: it is either the target given
// to begin or a label held by pending_.
xlsChartDataLabel* labelOf(const XmlCallbackFrame* frame) {
  return reinterpret_cast<xlsChartDataLabel*>(frame->binding.user1);
}

// "b", "bestFit", "ctr", "inBase", "inEnd", "l", "outEnd", "r", "t".
const int16_t kPlacements[] = {6, 9, 3, 4, 2, 7, 1, 8, 5};

// The flag of a show* element.
uint16_t showFlag(const char* local) {
  if (is(local, "showSerName")) return xlsChartDataLabel::kSeriesName;
  if (is(local, "showCatName")) return xlsChartDataLabel::kCategory;
  if (is(local, "showVal")) return xlsChartDataLabel::kValue;
  if (is(local, "showPercent")) return xlsChartDataLabel::kPercent;
  if (is(local, "showBubbleSize")) return xlsChartDataLabel::kBubbleSize;
  if (is(local, "showLegendKey")) return xlsChartDataLabel::kLegendKey;
  return 0;
}

// Several items shown mark the label.
void markSeveral(xlsChartDataLabel* label) {
  // Clearing the lowest set bit leaves something only when two or more of these five bits are set:
  // 0x03 leaves 0x02 and marks the label, 0x04 leaves 0 and unmarks it, as does no bit at all.
  const uint16_t items = label->flags & 0x1F;
  if ((items & (items - 1)) != 0) {
    label->flags |= xlsChartDataLabel::kSeveral;
  } else {
    label->flags &= static_cast<uint16_t>(~xlsChartDataLabel::kSeveral);
  }
}

}  // namespace

ChartDataLabelsReader::~ChartDataLabelsReader() = default;

// The target must not be null, as it is written at once. A null series means a chart group, whose
// single-point labels are then skipped.
void ChartDataLabelsReader::begin(XmlCallbackFrame* frame, xlsChartDataLabel* target, xlsChartSeries* series) {
  target_ = target;
  series_ = series;
  pending_.clear();
  target_->hasLabel = 1;
  frame->binding.handler = this;
  frame->binding.user1 = reinterpret_cast<uintptr_t>(target);
  frame->binding.user2 = kLabels;
}

void ChartDataLabelsReader::item(xlsChartDataLabel* label, const char* local, const XmlElementInfo* info) {
  if (const uint16_t flag = showFlag(local)) {
    // Starting from 0 makes an unrecognised text count as off, while a missing value is read as
    // on.
    uint8_t on = 0;
    ChartAttr::readBoolLoose(info, &on);
    if (on) {
      label->flags |= flag;
    } else {
      label->flags &= static_cast<uint16_t>(~flag);
    }
    markSeveral(label);
  } else if (is(local, "delete")) {
    uint8_t on = 0;
    ChartAttr::readBoolLoose(info, &on);
    if (on) label->flags |= xlsChartDataLabel::kDeleted;
  } else if (is(local, "dLblPos")) {
    int32_t p = -1;
    // The position in the name table picks the stored code: "ctr" is at position 2 and gives 3. An
    // unknown name leaves the placement as it was.
    if (ChartAttr::readEnum(info, ChartValueNames::kLabelPositions, &p) && p >= 0 && p < 9) label->placement = kPlacements[p];
  } else if (is(local, "numFmt")) {
    if (const char* code = ChartAttr::find(info->attributes, "formatCode")) label->formatCode = code;
    if (const char* linked = ChartAttr::find(info->attributes, "sourceLinked"))
      label->linked = (is(linked, "1") || is(linked, "true")) ? 1 : 0;
  } else if (is(local, "showLeaderLines")) {
    ChartAttr::readBoolLoose(info, &label->showLeaderLines);
  }
}

int32_t ChartDataLabelsReader::CallbackStartElement(XmlCallbackFrame* frame) {
  const char* local = ChartAttr::localName(frame->element->name);
  const XmlElementInfo* info = frame->element;
  const uintptr_t mode = frame->binding.user2;
  // Frames owned by the run colour reader are handed over before user1 is read as a label.
  if (ChartRunColour::owns(mode)) {
    runColour_.start(frame, local);
    return 1;
  }
  xlsChartDataLabel* label = labelOf(frame);
  switch (mode) {
    case kLabels:
    case kLabel:
      if (mode == kLabels && is(local, "dLbl")) {
        if (series_ == nullptr || static_cast<int32_t>(pending_.size()) >= kMaxPointLabels) {
          frame->flags |= kXmlSkip;
          return 1;
        }
        pending_.emplace_back();
        Pending& p = pending_.back();
        // The label lives on the heap, so the raw pointer put into user1 stays valid when pending_
        // grows and moves its entries.
        p.label = std::make_unique<xlsChartDataLabel>(model_, series_, nullptr);
        p.label->hasLabel = 1;
        // These are taken from the target as it stands now; a later change to the target does not
        // reach this label.
        p.label->heightTwips = target_->heightTwips;
        p.label->bold = target_->bold;
        p.label->colorIndex = target_->colorIndex;
        frame->binding.user1 = reinterpret_cast<uintptr_t>(p.label.get());
        frame->binding.user2 = kLabel;
        return 1;
      }
      if (mode == kLabels && is(local, "leaderLines")) {
        frame->binding.user2 = kLeaderLines;
        return 1;
      }
      if (mode == kLabel && is(local, "idx")) {
        // A negative index names no point (it would saturate to point 0).
        uint32_t n = 0;
        const char* raw = ChartAttr::val(info);
        const bool negative = raw != nullptr && std::strchr(raw, '-') != nullptr;
        // An index that fails these tests leaves the entry at -1, and finish then drops the label.
        if (!negative && ChartAttr::readUInt(info, &n) && n < static_cast<uint32_t>(xlsChartSeries::kMaxPoints) &&
            !pending_.empty())
          pending_.back().index = static_cast<int32_t>(n);
      } else if (mode == kLabel && is(local, "tx")) {
        frame->binding.user2 = kText;
        // The custom text is settled in CallbackEndElement, so the end of this element has to be
        // reported.
        frame->flags |= kXmlAlwaysEnd;
        return 1;
      } else if (mode == kLabel && is(local, "layout")) {
        frame->binding.user2 = kLayout;
        return 1;
      } else if (is(local, "txPr")) {
        frame->binding.user2 = kTextProps;
        return 1;
      } else if (is(local, "spPr")) {
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, &label->area.fill, &label->area.line);
        return 1;
      } else if (is(local, "separator")) {
        frame->binding.user2 = kSeparator;
        frame->flags |= kXmlAlwaysEnd;
        return 1;
      } else {
        item(label, local, info);
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kLeaderLines:
      // Leader lines are formatted on the plot and not on the label, so the line goes to the
      // plot's own record and no fill is asked for.
      if (is(local, "spPr") && model_ != nullptr && model_->getPlot() != nullptr) {
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, nullptr, &model_->getPlot()->leaderLines);
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kText:
      if (is(local, "rich")) {
        frame->binding.user2 = kRich;
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kRich:
    case kTextProps:
      XlsxChartHandler::richStart(frame, local, label, static_cast<int32_t>(mode));
      return 1;
    case kLayout:
      // Not skipped, because the x and y elements inside it must still arrive, in this same mode.
      if (is(local, "manualLayout")) return 1;
      if (label != nullptr && (is(local, "x") || is(local, "y"))) {
        double v = 0;
        // Values of 10 or more either way are ignored and leave the position as it was. One
        // accepted coordinate is enough to mark the position as manual.
        if (ChartAttr::readDouble(info, &v) == 1 && v > -10 && v < 10) {
          (is(local, "x") ? label->fx : label->fy) = v;
          label->manualPosition = 1;
        }
      }
      frame->flags |= kXmlSkip;
      return 1;
    default:
      frame->flags |= kXmlSkip;
      return 1;
  }
}

int32_t ChartDataLabelsReader::CallbackEndElement(XmlCallbackFrame* frame) {
  const char* local = ChartAttr::localName(frame->element->name);
  const uintptr_t mode = frame->binding.user2;
  if (ChartRunColour::owns(mode)) {
    runColour_.end(frame, model_);
    return 0;
  }
  xlsChartDataLabel* label = labelOf(frame);
  if (label == nullptr) return 0;
  if (mode == kRich) {
    XlsxChartHandler::richEnd(frame, local, label);
  } else if (mode == kSeparator && is(local, "separator")) {
    label->separator.assign(frame->element->text, static_cast<size_t>(frame->element->textLength));
  } else if (mode == kText && is(local, "tx") && !label->isDefaultText()) {
    // A custom text replaces every item; the last paragraph ends no line.
    std::string text = label->getText();
    // "Total" followed by a line break is stored as "Total". Only one break is removed, so an
    // intended blank line before it stays.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    label->setCustomText(text, text.empty());
  }
  return 0;
}

void ChartDataLabelsReader::finish() {
  if (series_ != nullptr) {
    for (Pending& p : pending_) {
      // A label without a usable index, or whose point does not exist, is passed over here and
      // freed by the clear below.
      xlsChartDataPoint* point = p.index >= 0 ? series_->pointAt(p.index) : nullptr;
      if (point == nullptr || !p.label) continue;
      // Ownership moves to the point. When two labels name the same point, the later one replaces
      // the earlier.
      point->dataLabel = std::move(p.label);
    }
  }
  pending_.clear();
  // Without a series a repeated call does nothing until begin sets one again.
  series_ = nullptr;
}
