// One series of a streamed chart part: name, categories and values from
// the cached data, formats of the series and of single points.
#include <cstring>

#include "sheet/chart/reader/ChartAttr.h"
#include "sheet/seams/ChartTagTable.h"
#include "sheet/chart/reader/ChartTypeOptionsReader.h"
#include "sheet/chart/reader/ChartDataLabelsReader.h"
#include "sheet/chart/reader/XlsxChartHandler.h"

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// These modes travel in binding.user2 and share one switch with ChartTypeOptionsReader's modes, so
// a new value must differ from those too. Setting a mode on an element's frame makes the elements
// below it arrive in that mode.
enum SeriesMode : uintptr_t {
  kSeries = 0,
  kName = 10,      // c:tx and below
  kSource = 11,    // c:cat, c:val and below; the first word: 2 categories, 3 values
  kDataPoint = 13,
  kNameRef = 14,   // c:tx/c:strRef and below
};

// These are kept in binding.user1 and carry this meaning only in kSource mode; the nested option
// modes use the same word for values of their own.
constexpr uintptr_t kCategories = 2;
constexpr uintptr_t kValues = 3;
constexpr uintptr_t kBubbleSizes = 4;

}  // namespace

ChartSeriesBuilder::ChartSeriesBuilder(ChartReaderModel* model) : model_(model) {}

ChartSeriesBuilder::~ChartSeriesBuilder() = default;

// Point formats wait until here because c:dPt stands before the cached data in a series, when the
// points may not exist yet. Call it once the series has been read and before the next begin(),
// which drops whatever is still pending.
void ChartSeriesBuilder::finish() {
  // A point's marker that never reached its end element still occupies the series' marker, so the
  // saved one goes back first.
  if (series_ != nullptr && pointMarker_) series_->marker.copyMarker(savedMarker_);
  pointMarker_ = false;
  if (series_ != nullptr) {
    for (PendingPoint& p : pending_) {
      // A series without cached values takes its points from the cells
      // later: its point formats make the points they need.
      if (p.index >= series_->getPointCount() && p.index < xlsChartModel::kMaxValidPoints)
        series_->setPointCount(p.index + 1);
      // With 3 points and a format for index 5, the series has just grown to 6 and the format
      // finds its point. An index at or past kMaxValidPoints never grows the series, so it takes
      // effect only where that point already exists.
      xlsChartDataPoint* point = p.index >= 0 ? series_->pointAt(p.index) : nullptr;
      if (point == nullptr) continue;
      if (p.area) point->setArea(std::move(p.area));
      if (p.marker) point->marker = std::move(p.marker);
      // A negative value means that the point gave no explosion. An explicit 0 still counts as the
      // point's own and overrides the series.
      if (p.explosion >= 0) point->explosion = p.explosion, point->ownExplosion = 1;
      point->invertIfNegative = p.invertIfNegative;
    }
  }
  pending_.clear();
  if (labels_) labels_->finish();
}

// Resets the reading state for one series. `first` decides whether the name read later is also
// recorded in the model as that of the first series.
void ChartSeriesBuilder::begin(xlsChartSeries* series, bool first) {
  first_ = first;
  pending_.clear();
  pointMarker_ = false;
  series_ = series;
  point_ = -1;
  pointLimit_ = 0;
  // Kept apart from pointLimit_ so that a ptCount of 0, which admits no points, differs from no
  // ptCount at all, where kMaxPoints is the limit.
  countSeen_ = false;
  dataPoint_ = -1;
}

// Dispatches on the mode of the frame, then on the element's local name. Containers either keep
// the mode or set a new one for what is below them, and the texts themselves are taken in
// CallbackEndElement.
int32_t ChartSeriesBuilder::CallbackStartElement(XmlCallbackFrame* frame) {
  if (series_ == nullptr) {
    frame->flags |= kXmlSkip;
    return 0;
  }
  const char* local = ChartAttr::localName(frame->element->name);
  const XmlElementInfo* info = frame->element;
  const uintptr_t mode = frame->binding.user2;
  xlsChart* plot = series_->owner();
  switch (mode) {
    case kSeries:
      if (is(local, "idx")) {
        uint32_t n = 0;
        if (ChartAttr::readUInt(info, &n) && n < static_cast<uint32_t>(xlsChart::kMaxSeriesNumber)) {
          // Data indices stay unique within the plot: a series whose idx another one already holds
          // keeps the index it had. The idx as written is still recorded in sourceIndices,
          // duplicates included.
          bool taken = false;
          for (int32_t i = 0; i < plot->getSeriesCount(); ++i)
            if (plot->getSeries(i) != series_ && plot->getSeries(i)->dataIndex() == static_cast<int32_t>(n)) taken = true;
          if (!taken) series_->setDataIndex(static_cast<int32_t>(n));
          if (plot->sourceIndices.size() < static_cast<size_t>(xlsChart::kMaxSeries))
            plot->sourceIndices.push_back(static_cast<int32_t>(n));
        }
      } else if (is(local, "order")) {
        uint32_t n = 0;
        // The cap comes before the cast: 3000000000 becomes 1000000 instead of a negative order.
        if (ChartAttr::readUInt(info, &n)) series_->order = n > 1000000u ? 1000000 : static_cast<int32_t>(n);
      } else if (is(local, "tx")) {
        frame->binding.user2 = kName;
        nameParts_ = 0;
        return 1;
      } else if (is(local, "cat") || is(local, "xVal") || is(local, "val") || is(local, "yVal")) {
        if ((is(local, "cat") || is(local, "xVal")) && info->attributes != nullptr && info->attributes[0] != nullptr)
          ChartTypeOptionsReader::categoriesAttribute(series_, info->attributes[1]);
        frame->binding.user2 = kSource;
        frame->binding.user1 = (is(local, "cat") || is(local, "xVal")) ? kCategories : kValues;
        // Categories, values and bubble sizes share these three fields. Without the reset, a
        // category count of 3 would still apply to values that give no ptCount, and their point 5
        // would be lost.
        point_ = -1;
        pointLimit_ = 0;
        countSeen_ = false;
        return 1;
      } else if (is(local, "bubbleSize")) {
        frame->binding.user2 = kSource;
        frame->binding.user1 = kBubbleSizes;
        point_ = -1;
        pointLimit_ = 0;
        countSeen_ = false;
        return 1;
      } else if (ChartTypeOptionsReader::readSeriesChild(frame, series_, local)) {
        return 1;
      } else if (is(local, "spPr")) {
        // The mere presence of c:spPr ends automatic formatting, even when the element is empty.
        series_->autoFill = 0;
        series_->autoLine = 0;
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, &series_->area.fill, &series_->area.line);
        return 1;
      } else if (is(local, "dLbls")) {
        // The label reader is made on first need and then reused; begin() aims it at the current
        // series each time.
        if (!labels_) labels_ = std::make_unique<ChartDataLabelsReader>(model_);
        labels_->begin(frame, series_->getOrCreateLabel(), series_);
        return 1;
      } else if (is(local, "invertIfNegative")) {
        ChartAttr::readBool(info, &series_->invertIfNegative);
      } else if (is(local, "explosion")) {
        uint32_t e = 0;
        if (ChartAttr::readUInt(info, &e)) series_->explosion = e > 400 ? 400 : static_cast<int32_t>(e);
      } else if (is(local, "shape")) {
        int32_t s = 0;
        if (ChartAttr::readEnum(info, ChartValueNames::kBarShapes, &s)) series_->barShape = static_cast<int16_t>(s);
      } else if (is(local, "dPt")) {
        // As many point formats as a drawable series has points.
        if (static_cast<int32_t>(pending_.size()) < xlsChartModel::kMaxValidPoints) {
          // The elements below find this entry as pending_.back(), so it must be added before any
          // of them arrives. Past the limit, the whole c:dPt is skipped.
          pending_.emplace_back();
          frame->binding.user2 = kDataPoint;
          return 1;
        }
      }
      // Elements read from their attributes alone, such as c:idx and c:order, also end up here,
      // since nothing below them is needed.
      frame->flags |= kXmlSkip;
      return 1;
    case kName:
      if (is(local, "strRef")) {
        // The separate mode lets the end handler tell a name typed into the chart from one cached
        // from cells; the model stores the two in different fields.
        frame->binding.user2 = kNameRef;
        return 1;
      }
      if (is(local, "v") || is(local, "f")) return 1;
      frame->flags |= kXmlSkip;
      return 1;
    case kNameRef:
      if (is(local, "strCache") || is(local, "pt") || is(local, "v") || is(local, "f")) return 1;
      frame->flags |= kXmlSkip;
      return 1;
    case kSource:
      if (is(local, "numRef") || is(local, "strRef") || is(local, "numLit") || is(local, "strLit") ||
          is(local, "numCache") || is(local, "strCache") || is(local, "multiLvlStrRef") ||
          is(local, "multiLvlStrCache") || is(local, "lvl")) {
        // Levels of multi-level categories are not told apart: a c:pt below any c:lvl is placed by
        // its idx alone.
        return 1;
      }
      if (is(local, "ptCount")) {
        uint32_t n = 0;
        if (ChartAttr::readUInt(info, &n)) {
          pointLimit_ = n > static_cast<uint32_t>(xlsChartSeries::kMaxPoints) ? xlsChartSeries::kMaxPoints
                                                                               : static_cast<int32_t>(n);
          countSeen_ = true;
          // The count only ever grows the series: 4 categories followed by 6 values give 6 points,
          // and the reverse order keeps 6. Bubble sizes never add points.
          if (pointLimit_ > series_->getPointCount() && frame->binding.user1 != kBubbleSizes)
            series_->setPointCount(pointLimit_);
        }
      } else if (is(local, "pt")) {
        uint32_t idx = 0;
        point_ = -1;
        const char* v = ChartAttr::find(info->attributes, "idx");
        if (v != nullptr) idx = ChartAttr::toUInt32(static_cast<double>(ChartAttr::atoiLoose(v)));
        if (v != nullptr && ChartAttr::atoiLoose(v) >= 0) {
          // With a ptCount of 3, indices 0 to 2 pass. Index 3 leaves point_ at -1, and the end
          // handler then ignores that point's text.
          const uint32_t limit = static_cast<uint32_t>(countSeen_ ? pointLimit_ : xlsChartSeries::kMaxPoints);
          if (idx < limit) {
            point_ = static_cast<int32_t>(idx);
            if (!countSeen_ && point_ >= series_->getPointCount() && frame->binding.user1 != kBubbleSizes)
              series_->setPointCount(point_ + 1);
          }
        }
        return 1;
      } else if (is(local, "v") || is(local, "f") || is(local, "formatCode")) {
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kDataPoint: {
      if (pending_.empty()) {
        frame->flags |= kXmlSkip;
        return 1;
      }
      PendingPoint& p = pending_.back();
      if (is(local, "idx")) {
        uint32_t idx = 0;
        if (ChartAttr::readUInt(info, &idx) && idx < static_cast<uint32_t>(xlsChartSeries::kMaxPoints))
          p.index = static_cast<int32_t>(idx);
      } else if (is(local, "dLbls")) {
        if (!labels_) labels_ = std::make_unique<ChartDataLabelsReader>(model_);
        labels_->begin(frame, series_->getOrCreateLabel(), series_);
        return 1;
      } else if (is(local, "invertIfNegative")) {
        ChartAttr::readBool(info, &p.invertIfNegative);
      } else if (is(local, "explosion")) {
        uint32_t e = 0;
        if (ChartAttr::readUInt(info, &e)) p.explosion = e > 400 ? 400 : static_cast<int32_t>(e);
      } else if (is(local, "spPr")) {
        p.area = std::make_unique<xlsChartArea>();
        // Starting from the series' area lets the point's c:spPr change only what it states. The
        // area is on the heap, so the fill and line addresses handed on below stay valid when
        // pending_ grows and moves its entries.
        p.area->copyFrom(series_->area);
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, &p.area->fill, &p.area->line);
        return 1;
      } else if (is(local, "marker") && !p.marker && !pointMarker_) {
        // Read as the series' marker is, over what the point shows so far.
        p.marker = std::make_unique<xlsChartMarker>();
        p.marker->copyShown(series_->marker, series_->dataIndex());
        // The nested reader is handed the series, not the point, so the series' marker is lent to
        // the point while its c:marker is read. The pointMarker_ test above keeps a second loan
        // from overwriting the saved original.
        savedMarker_.copyMarker(series_->marker);
        series_->marker.copyMarker(*p.marker);
        pointMarker_ = true;
        nestedSeen_ = false;
        frame->binding.user2 = ChartTypeOptionsReader::kMarker;
        // The series gets its own marker back in the end callback, so that callback has to come
        // for this element.
        frame->flags |= kXmlAlwaysEnd;
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    }
    case ChartTypeOptionsReader::kMarker:
    case ChartTypeOptionsReader::kTrendline:
    case ChartTypeOptionsReader::kErrorBars:
      if (is(local, "spPr")) {
        // Both scratch formats are reset for each nested c:spPr, so nothing carries over from an
        // earlier marker, trendline or error bar. nestedSeen_ then tells the end handler that
        // there are formats to apply.
        nestedFill_.set(-1, -1, -1, 1);
        nestedLine_.set(0, -1, 0, 1);
        nestedSeen_ = true;
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, &nestedFill_, &nestedLine_);
        return 1;
      }
      ChartTypeOptionsReader::readNested(frame, series_, local, mode);
      return 1;
    case ChartTypeOptionsReader::kErrorAmounts:
      if (is(local, "numRef") || is(local, "numLit") || is(local, "numCache") || is(local, "v")) return 1;
      if (is(local, "pt")) {
        const char* v = ChartAttr::find(info->attributes, "idx");
        point_ = v != nullptr ? ChartAttr::atoiLoose(v) : -1;
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    default:
      frame->flags |= kXmlSkip;
      return 0;
  }
}

int32_t ChartSeriesBuilder::CallbackEndElement(XmlCallbackFrame* frame) {
  if (series_ == nullptr) return 0;
  const char* local = ChartAttr::localName(frame->element->name);
  const uintptr_t mode = frame->binding.user2;
  // Children of these elements end in the same mode, so the name is checked as well to catch only
  // the element that closes the group.
  if ((mode == ChartTypeOptionsReader::kMarker && is(local, "marker")) ||
      (mode == ChartTypeOptionsReader::kTrendline && is(local, "trendline")) ||
      (mode == ChartTypeOptionsReader::kErrorBars && is(local, "errBars"))) {
    if (nestedSeen_)
      ChartTypeOptionsReader::applyFormats(series_, mode, nestedFill_, nestedLine_,
                                           static_cast<int32_t>(frame->binding.user1));
    nestedSeen_ = false;
    if (pointMarker_ && mode == ChartTypeOptionsReader::kMarker) {
      // The order matters: the formats have just been applied to the lent marker, the point now
      // copies the result, and only then does the series get its own marker back.
      if (!pending_.empty() && pending_.back().marker) pending_.back().marker->copyMarker(series_->marker);
      series_->marker.copyMarker(savedMarker_);
      pointMarker_ = false;
    }
    return 0;
  }
  const std::string text(frame->element->text, static_cast<size_t>(frame->element->textLength));
  if (mode == ChartTypeOptionsReader::kTrendline && is(local, "name")) {
    if (!series_->options.trendlines.empty()) series_->options.trendlines.back().name = text.substr(0, 255);
    return 0;
  }
  if (is(local, "f")) {
    if (mode == kName || mode == kNameRef) series_->nameRef = text;
    if (mode == kSource && frame->binding.user1 == kBubbleSizes) {
      series_->bubbleRef = text;
    } else if (mode == kSource) {
      (frame->binding.user1 == kCategories ? series_->categoryRef : series_->valueRef) = text;
    }
    return 0;
  }
  if (is(local, "formatCode") && mode == kSource && frame->binding.user1 != kBubbleSizes) {
    (frame->binding.user1 == kCategories ? series_->categoryFormat : series_->valueFormat) = text;
    return 0;
  }
  // From here on only c:v texts count; the mode, user1 and point_ decide where each one goes.
  if (!is(local, "v")) return 0;
  if (mode == ChartTypeOptionsReader::kErrorAmounts) {
    ChartTypeOptionsReader::customAmount(series_, frame->binding.user1, point_, text.c_str());
    return 0;
  }
  if (mode == kName || mode == kNameRef) {
    // A name over several cells is their texts one after the other.
    if (mode == kNameRef && nameParts_++ > 0) {
      const std::string joined = series_->displayName();
      // Cells "Q1" and "Sales" give "Q1 Sales". The two sizes may sum to at most 32766, so with
      // the space the name stays within 32767 bytes. A part that does not fit is left out.
      if (joined.size() + text.size() < 32767) series_->setName(joined + " " + text);
      return 0;
    }
    series_->setName(text);
    if (first_ && mode == kName) model_->firstSeriesText = text;
    if (first_ && mode == kNameRef && !model_->hasFirstSeriesCache) {
      // Later parts of the name have returned above, so this holds the text of the first cell
      // only.
      model_->firstSeriesCache = text;
      model_->hasFirstSeriesCache = 1;
    }
  } else if (mode == kSource && point_ >= 0) {
    if (frame->binding.user1 == kBubbleSizes) {
      double v = 0;
      if (ChartAttr::parseNumber(text.c_str(), &v)) series_->options.setBubbleSize(point_, v);
    } else if (frame->binding.user1 == kCategories) {
      series_->setCategory(point_, text);
    } else {
      double v = 0;
      if (ChartAttr::parseNumber(text.c_str(), &v)) {
        series_->setValue(point_, v);
      } else if (xlsChartDataPoint* p = series_->pointAt(point_)) {
        // A cached text that is no number, such as "#N/A", clears the point's value instead of
        // storing 0 for it.
        p->clearValue();
      }
    }
  }
  return 0;
}
