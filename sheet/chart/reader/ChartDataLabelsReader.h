// The data labels of a streamed chart part (c:dLbls of a series or of a
// chart group, with c:dLbl of single points): items shown, separator,
// number format, position, text formats and custom texts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/reader/XlsxChartHandler.h"

class ChartDataLabelsReader : public XmlHandler {
 public:
  // Point labels kept per series (as many as a drawable series has points).
  static constexpr int32_t kMaxPointLabels = 32000;

  explicit ChartDataLabelsReader(xlsChartModel* model) : model_(model) {}
  ~ChartDataLabelsReader() override;
  // Hands the c:dLbls element starting in `frame` to this reader, writing
  // `target` (the series' or the group's label) and, for a series, labels
  // of its points.
  void begin(XmlCallbackFrame* frame, xlsChartDataLabel* target, xlsChartSeries* series);
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;
  // The point labels read go to the points of the series that exist.
  void finish();

 private:
  struct Pending {
    int32_t index = -1;
    std::unique_ptr<xlsChartDataLabel> label;
  };
  void item(xlsChartDataLabel* label, const char* local, const XmlElementInfo* info);
  xlsChartModel* model_;  // borrowed
  xlsChartDataLabel* target_ = nullptr;  // borrowed
  xlsChartSeries* series_ = nullptr;     // borrowed
  std::vector<Pending> pending_;
  std::unique_ptr<ChartShapeProps> shape_;
  ChartRunColour runColour_;
};
