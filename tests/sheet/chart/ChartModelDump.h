// A text dump of a chart model: chart type, groups, series with their
// values, categories and formats, axes with their scales, title, legend.
// Two roads that read the same chart part must give the same dump; colours
// are dumped as RGB so palette order does not matter.
#pragma once

#include <sstream>
#include <string>

#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/base/xlsPalette.h"

namespace chartdump {

// A negative index means no palette entry and gives "auto". Otherwise the palette's colour is
// written in hex without padding, so 0x0000FF comes out as "ff". The hex mode stays in this local
// stream and cannot leak into the caller's.
inline std::string colour(xlsChartModel* m, int32_t index) {
  if (index < 0) return "auto";
  std::ostringstream o;
  o << std::hex << m->getPalette()->getColor(index);
  return o.str();
}

inline void fill(std::ostringstream& o, xlsChartModel* m, const xlsFillFormat& f) {
  o << " fill(" << f.pattern << "," << colour(m, f.foreColor) << "," << colour(m, f.backColor) << ","
    << int(f.automatic) << ")";
  // A gradient's angle, or its path kind and focus.
  if (f.pattern == 70) {
    // Just one side of the slash carries data, so a leftover value in the unused field cannot make
    // two dumps differ. With param1 5 or 8 the kind is written and the angle is 0, as in "@5/0";
    // with any other param1 an extra[0] of 90 gives "@0/90".
    o << "@" << (f.param1 == 5 || f.param1 == 8 ? f.param1 : 0) << "/" << (f.param1 == 5 || f.param1 == 8 ? 0 : f.extra[0]);
    for (int32_t v : f.list1) o << "," << v;
  }
}

inline void line(std::ostringstream& o, xlsChartModel* m, const xlsLineFormat& l) {
  o << " line(" << l.style << "," << colour(m, l.color) << "," << l.weight << "," << int(l.automatic) << ")";
}

// Data labels, axis titles and the chart title also pass through here. A null text still leaves
// the word "none", so its place in the line stays visible.
inline void text(std::ostringstream& o, xlsChartModel* m, const xlsChartText* t) {
  if (t == nullptr) {
    o << " none";
    return;
  }
  o << " '" << t->getText() << "' h" << t->heightTwips << " b" << int(t->bold) << " c" << colour(m, t->colorIndex)
    << " r" << t->rotation << "/" << int(t->autoRotation);
  fill(o, m, t->area.fill);
  line(o, m, t->area.line);
}

// Unlike text(), a null label writes nothing, so having a label at all is a difference between
// dumps.
inline void label(std::ostringstream& o, xlsChartModel* m, const xlsChartDataLabel* d) {
  if (d == nullptr) return;
  // The stream is shared and hex is sticky: without the switch back to dec, a placement of 10 and
  // the integers after it would print in hex.
  o << " label(" << std::hex << d->flags << std::dec << " p" << d->placement << " '" << d->customText << "' '"
    << d->separator << "' '" << d->formatCode << "' linked" << int(d->linked) << " leaders" << int(d->showLeaderLines)
    << " manual" << int(d->manualPosition) << " " << d->fx << "," << d->fy;
  text(o, m, d);
  o << ")";
}

// The name tells which slot of the plot the axis came from, not its kind. A missing axis leaves no
// line at all.
inline void axis(std::ostringstream& o, xlsChartModel* m, const char* name, const xlsChartAxis* a) {
  if (a == nullptr) return;
  o << name << ": id" << a->axisId << " pos" << a->position << " lbl" << a->tickLabelPos << " del" << int(a->deleted)
    << " ticks" << a->majorTick.kind << "/" << a->minorTick.kind << " grid" << a->majorGridlines.visible << "/"
    << a->minorGridlines.visible << " fmt'" << a->numberFormat << "' font" << a->fontHeightTwips << " c"
    << colour(m, a->colorIndex) << " rot" << a->labelRotation << " off" << a->labelOffset << " algn" << a->labelAlign;
  line(o, m, a->line);
  line(o, m, a->majorGridlines.line);
  // The scale decides the branch, because the category slot can hold a value scale too, as it does
  // for scatter charts.
  if (const xlsChartValueScale* s = a->valueScale()) {
    o << " value log" << int(s->logarithmic) << " rev" << int(s->reversed) << " max" << int(s->crossesAtMaximum)
      << " unit" << s->displayUnit << " cross" << s->crossValue << "/" << int(s->autoCross);
  } else if (const xlsChartCategoryScale* c = a->categoryScale()) {
    o << " category rev" << int(c->reversed) << " between" << int(c->between) << " skip" << c->labelSkip << "/"
      << c->markSkip << " date" << int(c->dateAxis) << " max" << int(c->crossesAtMaximum);
  }
  o << " title";
  text(o, m, a->getTitle());
  if (const xlsChartTitle* t = a->getTitle()) o << " at" << t->x << "," << t->y;
  o << "\n";
}

// The model must have a plot and a title object: both are read directly, even when showTitle is 0.
// Equal dumps also need the series stored in the same sequence.
inline std::string dump(xlsChartModel* m) {
  // This one stream keeps the default six significant digits for floating-point fields, so doubles
  // of 1234567 and 1234568 would both print as 1.23457e+06.
  std::ostringstream o;
  xlsChart* p = m->getPlot();
  o << "type " << m->getChartType() << "/" << m->subType << " style " << m->styleNumber << " title " << int(m->showTitle)
    << " corners " << int(m->roundedCorners) << "\n";
  o << "area";
  text(o, m, m->getChartAreaText());
  o << "\ntitle";
  text(o, m, m->getTitle());
  o << " overlay" << int(m->getTitle()->overlay) << " at" << m->getTitle()->x << "," << m->getTitle()->y << "\n";
  const xlsChartLegend& l = m->legend();
  o << "legend " << int(l.visible) << " pos" << l.position << " overlay" << int(l.overlay) << "\n";
  // The three digits after "stacked" are the stacked, percent and clustered flags in turn, so
  // "stacked110" is a percent stack.
  o << "plot gap" << p->gapWidth << " overlap" << p->overlap << " stacked" << int(p->stacked) << int(p->percent)
    << int(p->clustered) << " vary" << int(p->varyColors) << " 3d" << int(p->is3D) << "/" << p->elevation << "/"
    << p->perspective << " shape" << p->barShape << " updown"
    << int(p->upDownBars) << " visOnly" << int(p->plotVisibleOnly) << " blanks" << p->dispBlanksAs << " layout"
    << int(p->layout.automatic) << "," << p->layout.x << "," << p->layout.y << "," << p->layout.w << "," << p->layout.h
    << "," << int(p->layout.inner);
  fill(o, m, p->plotArea.fill);
  line(o, m, p->plotArea.line);
  o << " formatted" << int(p->plotAreaFormatted) << " axes" << p->getValueAxisCount() << "\n";
  const xlsChartGroupOptions& t = p->types;
  o << "view " << t.rotX << "/" << t.rotY << "/" << t.perspective << "/" << int(t.rightAngleAxes) << " depth"
    << t.depthPercent << " height" << t.heightPercent << " table" << int(t.dataTable) << int(t.tableHorizontal)
    << int(t.tableVertical) << int(t.tableOutline) << int(t.tableKeys) << " walls";
  fill(o, m, p->walls.fill);
  line(o, m, p->walls.line);
  // The side wall's area is written whatever this flag says, so the flag is what records whether
  // the plot has a side wall.
  o << " side" << int(p->hasSideWall);
  fill(o, m, p->sideWallArea().fill);
  line(o, m, p->sideWallArea().line);
  o << " floor";
  fill(o, m, p->floor.fill);
  line(o, m, p->floor.line);
  // Here "updown" is followed by the gap; the same word in the plot line above carries the on/off
  // flag.
  o << " updown" << p->upDownGap;
  fill(o, m, p->upBars.fill);
  line(o, m, p->upBars.line);
  fill(o, m, p->downBars.fill);
  line(o, m, p->downBars.line);
  o << "\n";
  axis(o, m, "cat", p->getCategoryAxis());
  axis(o, m, "val", p->getValueAxis(0));
  // The secondary pair is written only for exactly two value axes, so a plot with one never asks
  // for index 1.
  if (p->getValueAxisCount() == 2) {
    axis(o, m, "cat2", p->getSecondaryCategoryAxis());
    axis(o, m, "val2", p->getValueAxis(1));
  }
  axis(o, m, "ser", p->getSeriesAxis());
  for (int32_t i = 0; i < p->getSeriesCount(); ++i) {
    const xlsChartSeries* s = p->getSeries(i);
    o << "series " << s->dataIndex() << " order" << s->order << " '" << s->displayName() << "' type"
      << s->getOwnChartType() << " group" << s->getAxisGroup() << " points" << s->getPointCount() << " refs '"
      << s->nameRef << "' '" << s->categoryRef << "' '" << s->valueRef << "' fmts '" << s->categoryFormat << "' '"
      << s->valueFormat << "' auto" << int(s->autoFill) << int(s->autoLine) << " inv" << int(s->invertIfNegative);
    fill(o, m, s->area.fill);
    line(o, m, s->area.line);
    label(o, m, s->dataLabel.get());
    for (const xlsChartBandFormat& band : s->bandFormats) {
      o << " band" << band.index << "/" << band.flags;
      if (band.format) fill(o, m, band.format->area.fill);
    }
    o << "\n ";
    // Values stop after 2000 points to bound the dump, while the series line still gives the full
    // count. A series of 5000 shows "points5000" and values for 0 to 1999.
    for (int32_t k = 0; k < s->getPointCount() && k < 2000; ++k) {
      const xlsChartDataPoint* pt = s->findPoint(k);
      // Points that are not stored are skipped, and the printed index shows the hole.
      if (pt == nullptr) continue;
      o << " " << k << ":";
      // An empty point keeps its separators, so it differs from a zero: with no category or
      // explosion, point 3 reads "3:||0" when empty and "3:0||0" when its value is 0.
      if (pt->hasValue()) o << pt->getValue();
      o << "|" << pt->category << "|" << pt->explosion;
      // Only a fill of the point's own is written, so a point that takes the series' look adds
      // nothing here.
      if (pt->ownArea() != nullptr) fill(o, m, pt->ownArea()->fill);
      label(o, m, pt->dataLabel.get());
    }
    o << "\n";
  }
  return o.str();
}

}  // namespace chartdump
