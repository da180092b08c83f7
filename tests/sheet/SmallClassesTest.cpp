// Chart-text measuring and wrapping with a fixed-advance font, and the
// small classes neighbouring readers keep with the sheet model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "sheet/seams/PptMaskedTextProps.h"
#include "sheet/seams/PptSharedRecordHandle.h"
#include "sheet/objects/XlsReaderListHolder.h"
#include "sheet/seams/xlsChartTableItem.h"
#include "sheet/base/xlsHeaderTextEntry.h"
#include "sheet/values/xlsTextMeasurer.h"

namespace {

// Every character 10 units wide; a font 12 high, ascent 10, descent -3.
struct FixedMeasurer : xlsTextMeasurer {
  int32_t charsWidth(const uint16_t*, int32_t from, int32_t to) override { return 10 * (to - from); }
  void fontMetrics(int32_t* height, int32_t* a, int32_t* d) override { *height = 12, *a = 10, *d = -3; }
};

std::vector<std::string> Lines(const std::u16string& text, int32_t room, int32_t flags = xlsTextMeasurer::kWrap) {
  FixedMeasurer m;
  xlsRect r(0, 0, room, 0);
  m.layout(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()), &r, flags);
  std::vector<std::string> out;
  for (int32_t i = 0; i <= m.lineCount; ++i) {
    std::string line;
    for (int32_t k = m.lineStart[static_cast<size_t>(i)]; k < m.lineEnd[static_cast<size_t>(i)]; ++k)
      line.push_back(static_cast<char>(text[static_cast<size_t>(k)]));
    out.push_back(line);
  }
  return out;
}

TEST(TextMeasurer, WrapsAtBreaksSpacesHyphensAndInsideLongWords) {
  using L = std::vector<std::string>;
  struct Case {
    std::u16string text;
    int32_t room;
    L expected;
  } cases[] = {
      {u"ab\r\ncd", 100, L{"ab", "cd"}},          // CR LF is one break
      {u"ab\r\rcd", 100, L{"ab", "", "cd"}},      // two CRs leave an empty line
      {u"abcdefghij", 35, L{"abc", "def", "ghi", "j"}},
      {u"ab cd", 35, L{"ab ", "cd"}},
      {u"well-known", 60, L{"well-", "known"}},
      {u"ab\n", 100, L{"ab", ""}},
      {u"", 100, L{""}},
      {u"x", 0, L{"x"}},  // at least one character a line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(c.text, c.room), c.expected) << std::string(c.text.begin(), c.text.end());
  }
  // Without wrapping the text is one line.
  EXPECT_EQ(Lines(u"ab cd ef", 20, 0), L{"ab cd ef"});
}

// Narrow "i" (2 units) beside wide "W" (10): the break is the estimate from
// the line's average width, rounded, and only ever moved back.
TEST(TextMeasurer, TheBreakIsTheRoundedEstimateMovedBack) {
  struct Narrow : FixedMeasurer {
    int32_t charsWidth(const uint16_t* t, int32_t from, int32_t to) override {
      int32_t w = 0;
      for (int32_t i = from; i < to; ++i) w += t[i] == 'i' ? 2 : 10;
      return w;
    }
  };
  const struct {
    std::u16string text;
    int32_t room;
    std::vector<std::string> expected;
  } cases[] = {
      // 12 x 40 / 56 + 0.5 gives 9: "iiiiiiiiW" (26) fits and is kept, though a tenth would fit too.
      {u"iiiiiiiiWWWW", 40, {"iiiiiiiiW", "WWW"}},
      // 5 x 35 / 42 + 0.5 gives 4 ("iWWW", 32 fits).
      {u"iWWWW", 35, {"iWWW", "W"}},
      // WWiiii: 6 x 20 / 28 + 0.5 gives 4 ("WWii", 24), moved back to "WW".
      {u"WWiiii", 20, {"WW", "iiii"}},
  };
  for (const auto& c : cases) {
    Narrow m;
    xlsRect r(0, 0, c.room, 0);
    m.layout(reinterpret_cast<const uint16_t*>(c.text.data()), static_cast<int32_t>(c.text.size()), &r,
             xlsTextMeasurer::kWrap);
    std::vector<std::string> lines;
    for (int32_t i = 0; i <= m.lineCount; ++i) {
      std::string line;
      for (int32_t k = m.lineStart[static_cast<size_t>(i)]; k < m.lineEnd[static_cast<size_t>(i)]; ++k)
        line.push_back(static_cast<char>(c.text[static_cast<size_t>(k)]));
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.expected) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(TextMeasurer, SizesReachTheRectangle) {
  FixedMeasurer m;
  const std::u16string t = u"one two six";
  xlsRect r(0, 0, 35, 0);
  m.layout(reinterpret_cast<const uint16_t*>(t.data()), static_cast<int32_t>(t.size()), &r,
           xlsTextMeasurer::kWrap | xlsTextMeasurer::kFitHeight);
  EXPECT_EQ(m.lineCount, 2);
  EXPECT_EQ(m.lineHeight, 12);
  EXPECT_EQ(r.height, 3 * 13);
  EXPECT_EQ(r.width, 35);
  m.layout(reinterpret_cast<const uint16_t*>(t.data()), static_cast<int32_t>(t.size()), &r,
           xlsTextMeasurer::kWrap | xlsTextMeasurer::kFitHeight | xlsTextMeasurer::kFitWidth);
  EXPECT_EQ(r.width, 30);  // "one", "two", "six": the spaces of the breaks are dropped
  EXPECT_EQ(m.maxCharWidth(reinterpret_cast<const uint16_t*>(t.data()), 3), 10);
  EXPECT_EQ(m.measureWidth(reinterpret_cast<const uint16_t*>(t.data()), 7), 70);
  EXPECT_EQ(m.measureWidth(nullptr, 7), 0);
  EXPECT_EQ(m.measureWidth(reinterpret_cast<const uint16_t*>(t.data()), -1), 0);
  m.scaledHeight = 24;  // measured at twice the font's height
  EXPECT_EQ(m.textWidth(reinterpret_cast<const uint16_t*>(t.data()), 0, 3), 60);
}

class SmallClasses : public KrTestHeap {};

TEST_F(SmallClasses, HeaderTextEntriesCloneTheirText) {
  for (const char* text : {"Total", ""}) {
    xlsHeaderTextEntry e{KrString(text)};
    std::unique_ptr<xlsObj> copy(e.clone(nullptr));
    EXPECT_TRUE(static_cast<xlsHeaderTextEntry*>(copy.get())->text == KrString(text)) << text;
  }
}

TEST_F(SmallClasses, SharedHandlesCountTheirBody) {
  PptSharedRecordHandle a;
  a.e = 7, a.a = 3;
  EXPECT_EQ(a.body()->count, 1);
  {
    PptSharedRecordHandle b(a);
    EXPECT_EQ(b.body(), a.body());
    EXPECT_EQ(a.body()->count, 2);
    EXPECT_EQ(b.e, 7);  // the last field copied, the others 0
    EXPECT_EQ(b.a, 0);
    b = b;  // to itself: nothing changes
    EXPECT_EQ(a.body()->count, 2);
    PptSharedRecordHandle c;
    c = a;
    EXPECT_EQ(a.body()->count, 3);
  }
  EXPECT_EQ(a.body()->count, 1);
  XlsReaderListHolder holder;
  holder.first.push_back(new xlsHeaderTextEntry(KrString("a")));
  holder.second.push_back(nullptr);
}

TEST(MaskedTextProps, FieldsFollowTheirMaskBits) {
  // Mask A with bits 23 and 24 (not 25): a 16-bit then a 32-bit value.
  const std::vector<uint8_t> d = {0x00, 0x00, 0x80, 0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12,
                                  0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00,  // mask B bit 20, B = 1
                                  0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00};
  PptMaskedTextProps p;
  size_t at = 0;
  ASSERT_TRUE(p.read(d.data(), d.size(), &at));
  EXPECT_EQ(at, d.size());
  EXPECT_EQ(p.a1, 0x1234);
  EXPECT_EQ(p.a2, 0);
  EXPECT_EQ(p.a3, 0x12345678u);
  EXPECT_EQ(p.b, 1u);
  EXPECT_EQ(p.c1, 2u);
  EXPECT_EQ(p.c2, 3);
  // Cut short: false, and the fields read before the end are kept.
  PptMaskedTextProps q;
  at = 0;
  EXPECT_FALSE(q.read(d.data(), 8, &at));
  EXPECT_EQ(q.a1, 0x1234);
  EXPECT_EQ(q.a3, 0u);
  q.clear();
  EXPECT_EQ(q.maskA, 0u);
}

// A chart with a table part that notes what the item hands it.
struct FakeTableChart : xlsChartTableView, xlsChartTablePart {
  xlsChartTablePart* tablePart() override { return hasPart ? this : nullptr; }
  int16_t tableChartType() const override { return 0; }
  bool isShown() const override { return true; }
  void attach(xlsChartTableView* v, ChartGraphics*) override { attachedView = v, ++attached; }
  void recordElement(xlsRect* e) override { recorded = e, bounds.setBoundsFrom(*e); }
  void draw(ChartGraphics*, int32_t flags, xlsChartTableView* v) override { drawnFlags = flags, drawnView = v, ++drawn; }
  bool hasPart = true;
  int attached = 0, drawn = 0;
  int32_t drawnFlags = -1;
  xlsChartTableView* attachedView = nullptr;
  xlsChartTableView* drawnView = nullptr;
  xlsRect* recorded = nullptr;
  xlsRect bounds;
};

TEST_F(SmallClasses, ChartTableItemsHandTheirTablePartTheElement) {
  FakeTableChart chart;
  xlsChartTableItem item(&chart);
  item.setBounds(5, 6, 70, 30);
  item.layout(nullptr, 0);
  EXPECT_EQ(chart.attachedView, &chart);
  EXPECT_EQ(chart.recorded, &item);
  EXPECT_TRUE(chart.bounds.equalsRect(xlsRect(5, 6, 70, 30)));  // no preset: left as laid out
  // A preset position and width replace the bounds; the height stays.
  item.presetX = 1, item.presetY = 2, item.presetWidth = 40;
  item.layout(nullptr, 0);
  EXPECT_TRUE(chart.bounds.equalsRect(xlsRect(1, 2, 40, 30)));
  item.draw(nullptr, 3);
  EXPECT_EQ(chart.drawn, 1);
  EXPECT_EQ(chart.drawnFlags, 3);
  EXPECT_EQ(chart.drawnView, &chart);
  // Without a table part nothing happens.
  chart.hasPart = false;
  item.layout(nullptr, 0);
  item.draw(nullptr, 0);
  EXPECT_EQ(chart.attached, 2);
  EXPECT_EQ(chart.drawn, 1);
  xlsChartTableItem orphan(nullptr);
  orphan.layout(nullptr, 0);
  orphan.draw(nullptr, 0);
  // Doughnut, scatter, bubble, radar and surface charts have no table.
  for (int16_t type = -1; type <= 13; ++type) {
    const bool none = type == 7 || type == 8 || type == 9 || type == 10 || type == 12;
    EXPECT_EQ(xlsChartTableItem::typeHasTable(type), !none) << type;
  }
}

}  // namespace
