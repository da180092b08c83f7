// Chart parts written in the test: a chart space around a plot area, bar
// chart groups and series with cached values.
#pragma once

#include <string>
#include <vector>

namespace chartfx {

// Builds chart XML by joining strings, from the inside out: series go into a bar chart group, the
// group and its axes into a plot area, and that into the chart space, which declares the c and a
// prefixes the other pieces rely on. Text is inserted as given, without escaping, so callers pass
// valid XML. Here, outside lands before c:chart, as a child of the chart space.
inline std::string space(const std::string& chart, const std::string& outside = std::string()) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
         outside + "<c:chart>" + chart + "</c:chart></c:chartSpace>";
}

// A series of cached values (numbers written as given; "" leaves a point out).
inline std::string series(int idx, const std::vector<std::string>& values, const std::string& name = std::string(),
                          const std::string& extra = std::string()) {
  // The one index serves as both identity and order, so series of one chart need different values
  // of idx.
  std::string s = "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(idx) + "\"/>";
  // An empty name leaves the whole c:tx element out instead of writing an empty one.
  if (!name.empty()) s += "<c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" +
                          name + "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
  // The extra XML goes between name and values, which is where the schema expects shape properties
  // such as a fill.
  s += extra;
  // The count includes the points left out: {"3", "", "2"} gives ptCount 3 with points 0 and 2
  // only. The cell range is fixed and doesn't follow the count.
  s += "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$9</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" +
       std::to_string(values.size()) + "\"/>";
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].empty()) continue;
    s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
  }
  return s + "</c:numCache></c:numRef></c:val></c:ser>";
}

// A bar chart group (direction "col" or "bar", a grouping) over two axes.
inline std::string barChart(const std::string& dir, const std::string& grouping, const std::string& seriesXml,
                            const std::string& extra = std::string()) {
  // The ids 11 and 22 must match those written by axes(), or the group would refer to axes that
  // don't exist.
  return "<c:barChart><c:barDir val=\"" + dir + "\"/><c:grouping val=\"" + grouping + "\"/><c:varyColors val=\"0\"/>" +
         seriesXml + extra + "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:barChart>";
}

// Writes category axis 11 and value axis 22, each naming the other as the axis it crosses. The
// scaling arguments go inside c:scaling and the extra ones at the end of their axis, so with no
// arguments both scalings are empty.
inline std::string axes(const std::string& valScaling = std::string(), const std::string& valExtra = std::string(),
                        const std::string& catScaling = std::string(), const std::string& catExtra = std::string()) {
  return "<c:catAx><c:axId val=\"11\"/><c:scaling>" + catScaling +
         "</c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"22\"/>"
         "<c:crosses val=\"autoZero\"/>" + catExtra + "</c:catAx>"
         "<c:valAx><c:axId val=\"22\"/><c:scaling>" + valScaling +
         "</c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines/><c:tickLblPos val=\"nextTo\"/>"
         "<c:crossAx val=\"11\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"between\"/>" + valExtra +
         "</c:valAx>";
}

// The caller passes the chart groups first and the axes after them, as the schema orders them.
inline std::string plotArea(const std::string& inner) { return "<c:plotArea><c:layout/>" + inner + "</c:plotArea>"; }

}  // namespace chartfx
