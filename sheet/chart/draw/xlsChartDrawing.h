// A chart frame: one chart read from a chart part, its drawable and the
// host side the chart reaches the workbook through (the palette). The
// sheet painter reaches it through the chart hooks of SheetPainterSeam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/reader/XlsxChartHandler.h"

class KrPainter;
class OoxmlPackage;
class xlsBook;
class xlsPalette;
class xlsSheet;
struct ChartSettingsRecord;
struct KrRect;

class xlsChartDrawing : public xlsChartHost {
 public:
  // `palette` (borrowed, may be null: the chart keeps its own) is the
  // workbook palette the chart's colours enter.
  explicit xlsChartDrawing(xlsPalette* palette);
  ~xlsChartDrawing() override;
  // Chart parts belong to OOXML workbooks; the theme is the workbook's
  // (its colours kept in the palette after the indexed ones). A chart of a
  // binary workbook takes its automatic colours from the palette.
  bool isOoxmlWorkbook() const override { return ooxml_; }
  void setOoxmlWorkbook(bool on) { ooxml_ = on; }
  bool getThemeColour(int32_t n, uint32_t* rgb) const override;
  std::string getThemeFont(bool major) const override { return major ? majorFont_ : minorFont_; }
  // The theme's latin faces the chart's texts follow.
  void setThemeFonts(const std::string& minor, const std::string& major) { minorFont_ = minor, majorFont_ = major; }

  // A frame with the chart of a package's chart part, or null when the part
  // is missing or cannot be read at all.
  static std::unique_ptr<xlsChartDrawing> createFromChartPart(OoxmlPackage* package, const char* partName,
                                                            xlsPalette* palette = nullptr);
  static std::unique_ptr<xlsChartDrawing> createFromXml(const char* bytes, size_t size, xlsPalette* palette = nullptr);
  // The chart of a word-processor document's or a presentation's chart
  // part, built through the part's record tree from its cached data; drawn
  // as an embedded chart. Null when the bytes hold no chart.
  static std::unique_ptr<xlsChartDrawing> createFromRecords(const char* bytes, size_t size,
                                                           xlsPalette* palette = nullptr);
  // The same built with a host's chart data record (null: none): a title
  // and legend place the record gives apply, and with `fillRecord` the
  // built chart's type, stacking, title and legend go back into it.
  static std::unique_ptr<xlsChartDrawing> createFromRecords(const char* bytes, size_t size, xlsPalette* palette,
                                                           ChartSettingsRecord* chartData, bool fillRecord);

  xlsPalette* getPalette() override;
  void setPalette(xlsPalette* palette);
  // Series without cached values (or names, categories) read them from the
  // sheet ranges their formulas name. Answers the number of series filled.
  int32_t resolveSources(xlsBook* book);
  ChartReaderModel* model() { return &model_; }
  const ChartReaderModel* model() const { return &model_; }
  xlsChartDrawable* drawable() { return &drawable_; }

  // Lays the chart out in the device rectangle and paints it (the painter
  // may be null: layout only). False when only the chart box was drawn.
  bool paint(KrPainter* painter, const KrRect& rect, int32_t dpi = 96, int32_t zoom = 10000);

  // Installs the chart hooks the sheet painter calls, and the sheet frame as
  // the place where the package opens a chart's embedded workbook.
  static void installSheetHooks();

  // Set for charts embedded in documents and presentations: the drawing
  // context carries it while the chart is painted.
  uint8_t embedded = 0;

  // The sheet that holds the cells of a chart made outside any sheet (the
  // gallery's samples); owned, null for charts of a sheet's own.
  xlsSheet* dataSheet() const { return dataSheet_.get(); }
  void setDataSheet(std::unique_ptr<xlsSheet> sheet);

 private:
  xlsPalette* palette_;  // borrowed, may be null
  std::string minorFont_, majorFont_;
  bool ooxml_ = true;
  std::unique_ptr<xlsSheet> dataSheet_;
  ChartReaderModel model_;
  xlsChartDrawable drawable_;
};

class xlsChartFrame;
// The chart of a sheet's chart frame, made on first use from its part, its
// records or its block of cells and kept with the frame; null when the frame
// has no chart to make (no workbook, a part that does not read).
xlsChartDrawing* SheetChartDrawingOfFrame(xlsChartFrame* frame);
