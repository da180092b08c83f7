// Deep copies of a chart's element tree: every element copied into an
// element of the same kind that belongs to the copy (its chart, series,
// point and axis back pointers stay the copy's own).
#include <memory>

#include "sheet/chart/model/ChartAxisScale.h"
#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartLegend.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"

namespace {

// The area's line, fill, frame flags and shadow exactly (none when the
// source has none).
void copyArea(xlsChartArea* to, const xlsChartArea& from) {
  to->copyFrom(from);
  // Guarantees that a shadow the target had before does not survive a copy from an area without
  // one.
  if (!from.shadow) to->shadow.reset();
}

void copyLine(xlsLineFormat* to, const xlsLineFormat& from) { to->copyFrom(&from, nullptr); }

}  // namespace

// Takes over the formatting, placement and text but leaves the chart pointer alone, so the target
// still belongs to its own chart. The title, legend and label copies all start with this call and
// then add their own fields.
void xlsChartText::copyText(const xlsChartText& source) {
  if (&source == this) return;
  fontIndex = source.fontIndex;
  colorIndex = source.colorIndex;
  faceName = source.faceName;
  heightTwips = source.heightTwips;
  bold = source.bold;
  italic = source.italic;
  underline = source.underline;
  strikeout = source.strikeout;
  rotation = source.rotation;
  autoRotation = source.autoRotation;
  negativeColor = source.negativeColor;
  hAlign = source.hAlign;
  vAlign = source.vAlign;
  place.copyFrom(source.place);
  copyArea(&area, source.area);
  // Text and own-text mark are copied as a pair. A source without a text of its own therefore also
  // takes that state to the target, even if the target had a text before.
  text_ = source.text_;
  hasOwnText_ = source.hasOwnText_;
}

// The axis a title belongs to is not copied; copyAxis relies on addTitle having set it. The colour
// and area that addTitle gave a new title are overwritten here through copyText.
void xlsChartTitle::copyTitle(const xlsChartTitle& source) {
  copyText(source);
  x = source.x;
  y = source.y;
  overlay = source.overlay;
  unit_ = source.unit_;
}

void xlsChartLegend::copyLegend(const xlsChartLegend& source) {
  copyText(source);
  widthPt = source.widthPt;
  heightPt = source.heightPt;
  autoPosition = source.autoPosition;
  vertical = source.vertical;
  fixedSize = source.fixedSize;
  visible = source.visible;
  position = source.position;
  overlay = source.overlay;
  styleIndex = source.styleIndex;
  manual = source.manual;
  mx = source.mx, my = source.my, mw = source.mw, mh = source.mh;
  xEdge = source.xEdge, yEdge = source.yEdge, wEdge = source.wEdge, hEdge = source.hEdge;
  deletedEntries = source.deletedEntries;
  rectX = source.rectX, rectY = source.rectY, rectW = source.rectW, rectH = source.rectH;
  positionGiven = source.positionGiven;
  topLeftMode = source.topLeftMode, bottomRightMode = source.bottomRightMode;
}

// An exact replacement: flags are assigned, whereas copyFrom adds them to those already set. It
// also carries the manual position, the size and the italic, underline and strikeout settings,
// which copyFrom leaves alone. The series and point the label is bound to stay the target's.
void xlsChartDataLabel::copyLabel(const xlsChartDataLabel& other) {
  copyText(other);
  placement = other.placement;
  linked = other.linked;
  numberFormat = other.numberFormat;
  numberFormat2 = other.numberFormat2;
  formatCode = other.formatCode;
  flags = other.flags;
  customText = other.customText;
  separator = other.separator;
  hasLabel = other.hasLabel;
  showLeaderLines = other.showLeaderLines;
  manualPosition = other.manualPosition;
  fx = other.fx, fy = other.fy;
  ox = other.ox, oy = other.oy;
  sizeWidth = other.sizeWidth, sizeHeight = other.sizeHeight;
}

// Copies just the two flags that both scale classes share, so it works between scales of different
// kinds. The owning axis is not touched.
void ChartAxisScale::copyScale(const ChartAxisScale& source) {
  crossesAtMaximum = source.crossesAtMaximum;
  reversed = source.reversed;
}

void xlsChartValueScale::copyScale(const ChartAxisScale& source) {
  ChartAxisScale::copyScale(source);
  // A source of the other kind has none of the fields below, so the copy ends with the shared
  // flags. The cast after this line depends on the check.
  if (source.getScaleKind() != getScaleKind()) return;
  const auto& s = static_cast<const xlsChartValueScale&>(source);
  autoFlags = s.autoFlags;
  majorCount = s.majorCount;
  minorCount = s.minorCount;
  majorUnitRequest = s.majorUnitRequest;
  minorUnitRequest = s.minorUnitRequest;
  unitDivisor = s.unitDivisor;
  displayUnit = s.displayUnit;
  minorLogSteps = s.minorLogSteps;
  logBase = s.logBase;
  crossValue = s.crossValue;
  logBaseLog10 = s.logBaseLog10;
  majorUnit = s.majorUnit;
  scaleMin = s.scaleMin;
  scaleMax = s.scaleMax;
  dataMin = s.dataMin;
  dataMax = s.dataMax;
  autoScale = s.autoScale;
  autoCross = s.autoCross;
  logarithmic = s.logarithmic;
  // The valid mark travels together with the limits, the used count and the label and minor tick
  // lists, so that it describes the lists now held here and not those the target had before.
  scaleValid = s.scaleValid;
  usedMajorCount = s.usedMajorCount;
  labels_ = s.labels_;
  minorTicks_ = s.minorTicks_;
}

void xlsChartCategoryScale::copyScale(const ChartAxisScale& source) {
  ChartAxisScale::copyScale(source);
  // Same rule as for the value scale: the cast is valid only once the kinds are known to match.
  if (source.getScaleKind() != getScaleKind()) return;
  const auto& s = static_cast<const xlsChartCategoryScale&>(source);
  categoryCount = s.categoryCount;
  between = s.between;
  crossCategory = s.crossCategory;
  labelSkip = s.labelSkip;
  markSkip = s.markSkip;
  // The date flag is carried here because copyAxis chooses only between the value and the category
  // class and does not go through setScaleKind.
  dateAxis = s.dateAxis;
  baseUnit = s.baseUnit;
  catMin = s.catMin;
  catMax = s.catMax;
  crossDate = s.crossDate;
  majorUnit = s.majorUnit;
  minorUnit = s.minorUnit;
  majorTimeUnit = s.majorTimeUnit;
  minorTimeUnit = s.minorTimeUnit;
  autoFlags = s.autoFlags;
  dateEntries = s.dateEntries;
  dateSlots = s.dateSlots;
  firstUnit = s.firstUnit;
}

// Neither the type nor the chart pointer is copied, so the caller must supply an axis of the
// source's type, as copyPlot does. The chart is not notified.
void xlsChartAxis::copyAxis(const xlsChartAxis& source) {
  if (&source == this) return;
  if (source.scale_) {
    const int32_t kind = source.scale_->getScaleKind();
    // A scale of the right kind is reused, and pointers to it stay valid; otherwise it is
    // replaced. The test looks at the scale and not at the axis type, because setScaleKind can
    // give two axes of one type different scales.
    if (!scale_ || scale_->getScaleKind() != kind) {
      if (kind == 1)
        scale_ = std::make_unique<xlsChartValueScale>(this);
      else
        scale_ = std::make_unique<xlsChartCategoryScale>(this);
    }
    scale_->copyScale(*source.scale_);
  }
  position = source.position;
  tickLabelPos = source.tickLabelPos;
  majorTick = source.majorTick;
  minorTick = source.minorTick;
  majorGridlines.visible = source.majorGridlines.visible;
  copyLine(&majorGridlines.line, source.majorGridlines.line);
  minorGridlines.visible = source.minorGridlines.visible;
  copyLine(&minorGridlines.line, source.minorGridlines.line);
  copyLine(&line, source.line);
  deleted = source.deleted;
  numberFormat = source.numberFormat;
  sourceLinked = source.sourceLinked;
  fontIndex = source.fontIndex;
  colorIndex = source.colorIndex;
  fontHeightTwips = source.fontHeightTwips;
  faceName = source.faceName;
  labelRotation = source.labelRotation;
  autoRotation = source.autoRotation;
  labelOffset = source.labelOffset;
  labelAlign = source.labelAlign;
  axisId = source.axisId;
  // addTitle keeps a title that exists, so the old one is dropped first. The new title is then
  // bound to this axis and this chart before the source's settings are laid over it. With no
  // source title the axis ends up without one.
  title_.reset();
  if (source.title_) addTitle(false)->copyTitle(*source.title_);
  unitsLabel_.reset();
  if (source.unitsLabel_) addTitle(true)->copyTitle(*source.unitsLabel_);
}

// The index is not copied; it comes from the constructor. Chart and series are passed in because
// the new label needs the copy's own owners, not the source's. The source must be another point,
// since the optional parts here are reset before the source's are read.
void xlsChartDataPoint::copyPoint(const xlsChartDataPoint& source, xlsChartModel* chart, xlsChartSeries* series) {
  value_ = source.value_;
  hasValue_ = source.hasValue_;
  valueCount_ = source.valueCount_;
  category = source.category;
  categoryNumber = source.categoryNumber;
  hasCategoryNumber = source.hasCategoryNumber;
  explosion = source.explosion;
  ownExplosion = source.ownExplosion;
  invertIfNegative = source.invertIfNegative;
  hidden = source.hidden;
  area_.reset();
  if (source.area_) {
    area_ = std::make_unique<xlsChartArea>();
    copyArea(area_.get(), *source.area_);
  }
  dataLabel.reset();
  if (source.dataLabel) {
    // Passing this point makes it a point label, which applyFormat treats differently from a
    // series label.
    dataLabel = std::make_unique<xlsChartDataLabel>(chart, series, this);
    dataLabel->copyLabel(*source.dataLabel);
  }
  marker.reset();
  if (source.marker) {
    marker = std::make_unique<xlsChartMarker>();
    marker->copyMarker(*source.marker);
  }
}

// The owner stays this series' own plot. Scalars, names and references are assigned, while labels,
// band formats and points are built anew, so pointers to the old ones become invalid.
void xlsChartSeries::copySeries(const xlsChartSeries& source) {
  if (&source == this) return;
  // Null while the series has no owner; the labels created below are then built without a chart.
  xlsChartModel* chart = owner_ != nullptr ? owner_->model() : nullptr;
  dataIndex_ = source.dataIndex_;
  pointCount_ = source.pointCount_;
  axisGroup_ = source.axisGroup_;
  chartType_ = source.chartType_;
  hasName_ = source.hasName_;
  name_ = source.name_;
  copyArea(&area, source.area);
  marker.copyMarker(source.marker);
  marker.noLine = source.marker.noLine;
  marker.noFill = source.marker.noFill;
  order = source.order;
  stacked = source.stacked;
  percentStacked = source.percentStacked;
  hidden = source.hidden;
  excluded = source.excluded;
  invertIfNegative = source.invertIfNegative;
  explosion = source.explosion;
  barShape = source.barShape;
  thinBar = source.thinBar;
  trendline = source.trendline;
  gapWidth = source.gapWidth;
  autoFill = source.autoFill;
  nameRef = source.nameRef;
  categoryRef = source.categoryRef;
  valueRef = source.valueRef;
  bubbleRef = source.bubbleRef;
  categoryFormat = source.categoryFormat;
  valueFormat = source.valueFormat;
  autoLine = source.autoLine;
  options = source.options;
  dataLabel.reset();
  if (source.dataLabel) {
    // The null point marks the label as the series' own, so a format applied to it later also
    // reaches the labels of the points.
    dataLabel = std::make_unique<xlsChartDataLabel>(chart, this, nullptr);
    dataLabel->copyLabel(*source.dataLabel);
  }
  bandFormats.clear();
  for (const xlsChartBandFormat& band : source.bandFormats) {
    // A band owns its format through a unique_ptr and so cannot be copied whole. It is built field
    // by field, given a label object of this series when the source has one, and moved into the
    // list.
    xlsChartBandFormat copy;
    copy.index = band.index;
    copy.flags = band.flags;
    if (band.format) {
      copy.format = std::make_unique<xlsChartDataLabel>(chart, this, nullptr);
      copy.format->copyLabel(*band.format);
    }
    bandFormats.push_back(std::move(copy));
  }
  points_.clear();
  // The resize fills the list with null slots, and the loop creates points only where the source
  // has them. Positions are kept: a source of point, null, point gives a copy with the same gap in
  // the middle.
  points_.resize(source.points_.size());
  for (size_t i = 0; i < source.points_.size(); ++i) {
    const xlsChartDataPoint* from = source.points_[i].get();
    if (from == nullptr) continue;
    points_[i] = std::make_unique<xlsChartDataPoint>(from->getIndex());
    points_[i]->copyPoint(*from, chart, this);
  }
}

void xlsChart::copyPlot(const xlsChart& source) {
  if (&source == this) return;
  // This destroys the series that sourceSeries_ may still point to, so that list must not be read
  // until it is rebuilt further down.
  series_.clear();
  for (const auto& s : source.series_) {
    // Null entries are dropped here, so unlike the points, the series after a gap move up.
    if (!s) continue;
    // The series gets this plot as its owner before copySeries runs, because copySeries finds the
    // chart for its labels through the owner.
    auto series = std::make_unique<xlsChartSeries>(this, s->dataIndex());
    series->copySeries(*s);
    series_.push_back(std::move(series));
  }
  // Makes one axis slot match the source's: an empty source slot empties this one. An axis of
  // another type has to be rebuilt, because the type is set only by the constructor; one of the
  // same type is reused and just overwritten.
  const auto copyAxisSlot = [this](std::unique_ptr<xlsChartAxis>* to, const std::unique_ptr<xlsChartAxis>& from) {
    if (!from) {
      to->reset();
      return;
    }
    if (!*to || (*to)->getAxisType() != from->getAxisType())
      *to = std::make_unique<xlsChartAxis>(model_, from->getAxisType());
    (*to)->copyAxis(*from);
  };
  copyAxisSlot(&categoryAxis_, source.categoryAxis_);
  copyAxisSlot(&categoryAxis2_, source.categoryAxis2_);
  copyAxisSlot(&valueAxes_[0], source.valueAxes_[0]);
  copyAxisSlot(&valueAxes_[1], source.valueAxes_[1]);
  copyAxisSlot(&seriesAxis_, source.seriesAxis_);
  gapWidth = source.gapWidth;
  overlap = source.overlap;
  stacked = source.stacked;
  percent = source.percent;
  clustered = source.clustered;
  varyColors = source.varyColors;
  is3D = source.is3D;
  elevation = source.elevation;
  perspective = source.perspective;
  scaled3D = source.scaled3D;
  barShape = source.barShape;
  gapDepth = source.gapDepth;
  upDownBars = source.upDownBars;
  copyArea(&upBars, source.upBars);
  copyArea(&downBars, source.downBars);
  upDownGap = source.upDownGap;
  seriesLines.copyFrom(&source.seriesLines, nullptr);
  dropLines.copyFrom(&source.dropLines, nullptr);
  highLowLines.copyFrom(&source.highLowLines, nullptr);
  leaderLines.copyFrom(&source.leaderLines, nullptr);
  // The source ranges' series: this plot's series of the same data index.
  sourceIndices = source.sourceIndices;
  // The source's pointers lead into its own series and cannot be taken over. Each is translated by
  // data index: if entry 0 there is the series with data index 7, entry 0 here becomes this plot's
  // series with data index 7. Entries without a match stay null.
  sourceSeries_.assign(source.sourceSeries_.size(), nullptr);
  for (size_t j = 0; j < source.sourceSeries_.size(); ++j) {
    const xlsChartSeries* s = source.getSourceSeries(static_cast<int32_t>(j));
    if (s == nullptr) continue;
    // The search does not stop at a hit, so if several series share a data index the last one is
    // taken.
    for (const auto& own : series_)
      if (own->dataIndex() == s->dataIndex()) sourceSeries_[j] = own.get();
  }
  plotAreaPresent = source.plotAreaPresent;
  plotAreaFormatted = source.plotAreaFormatted;
  plotVisibleOnly = source.plotVisibleOnly;
  autoPlotArea = source.autoPlotArea;
  radarAxisLabels = source.radarAxisLabels;
  radarShadow = source.radarShadow;
  phongShade = source.phongShade;
  viewFlags = source.viewFlags;
  topView = source.topView;
  bubbleFlag = source.bubbleFlag;
  dispBlanksAs = source.dispBlanksAs;
  copyArea(&plotArea, source.plotArea);
  copyArea(&walls, source.walls);
  copyArea(&sideWall, source.sideWall);
  hasSideWall = source.hasSideWall;
  copyArea(&floor, source.floor);
  copyArea(&dataTableArea, source.dataTableArea);
  dataTableTextTwips = source.dataTableTextTwips;
  dataTableBold = source.dataTableBold;
  dataTableTextColor = source.dataTableTextColor;
  dataTableFace = source.dataTableFace;
  layout = source.layout;
  types = source.types;
}

void xlsChartModel::copyChart(const xlsChartModel& source) {
  if (&source == this) return;
  // The copies near the end use the chart-area text, title and plot of this model without testing
  // them, so a model without a plot gets its children first. The legend has a check of its own
  // below.
  if (!plot_) initChildren();
  if (!legend_) legend_ = std::make_unique<xlsChartLegend>(this);
  chartType_ = source.chartType_;
  subType = source.subType;
  styleNumber = source.styleNumber;
  outlineStyle = source.outlineStyle;
  seriesEffects = source.seriesEffects;
  seriesEffectsStyle = source.seriesEffectsStyle;
  darkStyle = source.darkStyle;
  showTitle = source.showTitle;
  roundedCorners = source.roundedCorners;
  chartSpaceShaped = source.chartSpaceShaped;
  date1904 = source.date1904;
  pivotChart = source.pivotChart;
  hostValue = source.hostValue;
  // Colour slots the source added to a palette of its own are what its
  // formats name.
  if (source.ownPalette_) {
    if (!ownPalette_) ownPalette_ = std::make_unique<xlsPalette>(true);
    // Slots are matched by position because formats refer to colours by index. With 5 source
    // colours and 3 here, slots 0 to 2 are overwritten and 3 and 4 are appended, so index 4 names
    // the same colour in both charts.
    for (int32_t i = 0; i < source.ownPalette_->getCount(); ++i) {
      if (i < ownPalette_->getCount())
        ownPalette_->setColor(i, source.ownPalette_->getColor(i));
      else
        ownPalette_->append(source.ownPalette_->getColor(i));
    }
  }
  // Emptied, not copied from the source, so neither of these two keeps anything from before the
  // palette was changed.
  colourSlots_.clear();
  colourPalette_ = nullptr;
  // From here on, a part the source lacks leaves the part of this chart as it is.
  if (source.chartAreaText_) chartAreaText_->copyText(*source.chartAreaText_);
  if (source.title_) title_->copyTitle(*source.title_);
  if (source.legend_) legend_->copyLegend(*source.legend_);
  if (source.plot_) plot_->copyPlot(*source.plot_);
  // The valid mark is cleared and not copied, and the model is marked dirty last, once the whole
  // tree holds its new contents.
  valid_ = 0;
  markDirty();
}
