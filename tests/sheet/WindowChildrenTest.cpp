// The children a sheet window's container makes: rectangles keep their
// bounds and clip; the formula field holds its text and selection to the
// host's limits, tells the host as they change and reads the host's text
// back (a CR before an LF dropped, tabs as spaces); the text measurer
// measures in the workbook's fonts at a zoom and resolution.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "font/FontTestFixture.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/window/xlsWndChildren.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"

namespace {

// What the host saw, and what it answers.
struct HostLine {
  std::vector<std::string> texts;
  std::vector<int32_t> flags;
  int32_t selStart = -1, selEnd = -1;
  std::string answer;
  int32_t answerStart = 0, answerEnd = 0;
};
HostLine* g_line = nullptr;

const xlsFormulaFieldHost kHost = {
    [](const char* text, int32_t flag) {
      g_line->texts.push_back(text);
      g_line->flags.push_back(flag);
    },
    [](char* buffer) {
      std::snprintf(buffer, xlsFormulaField::kTextBuffer, "%s", g_line->answer.c_str());
      return static_cast<int32_t>(g_line->answer.size());
    },
    [](int32_t start, int32_t end) {
      g_line->selStart = start;
      g_line->selEnd = end;
    },
    [](int32_t* start, int32_t* end) {
      *start = g_line->answerStart;
      *end = g_line->answerEnd;
    },
};

std::string Ascii(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.at(i).unicode() < 128 ? s.at(i).unicode() : '?');
  return out;
}

class WindowChildrenTest : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    g_line = &line;
    xlsSetFormulaFieldHost(&kHost);
  }
  void TearDown() override {
    xlsSetFormulaFieldHost(nullptr);
    g_line = nullptr;
    FontEngineFixture::TearDown();
  }
  HostLine line;
};

}  // namespace

TEST_F(WindowChildrenTest, RectanglesKeepTheirBoundsAndClip) {
  xlsWndRect rect(7);
  EXPECT_EQ(rect.getOwner(), 7);
  EXPECT_EQ(rect.clip(), nullptr);
  rect.setBounds(10, 10, 10, 20);
  EXPECT_EQ(rect.bounds(), KrRect(10, 10, 20, 30));
  rect.setBoundsClipped(1, 2, 3, 4, 0, 0, 2, 2);
  ASSERT_NE(rect.clip(), nullptr);
  EXPECT_EQ(*rect.clip(), KrRect(0, 0, 2, 2));
  EXPECT_EQ(rect.bounds(), KrRect(1, 2, 4, 6));
  rect.setBounds(INT32_MAX - 1, 0, 100, 5);  // held, not wrapped
  EXPECT_EQ(rect.bounds().right, INT32_MAX);
}

TEST_F(WindowChildrenTest, TheFormulaFieldKeepsToTheHostsLimits) {
  xlsFormulaField field(3);
  EXPECT_TRUE(field.isKindOf(kWndKindTextField));
  EXPECT_TRUE(field.isKindOf(kWndKindObject));
  EXPECT_TRUE(field.isEnabled());
  EXPECT_FALSE(field.isEditing());
  int32_t w = 0, h = 0;
  field.getSize(&w, &h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 10);
  field.setText(KrString("=SUM(A1:A3)"), 1);
  ASSERT_EQ(line.texts.size(), 1u);
  EXPECT_EQ(line.texts[0], "=SUM(A1:A3)");
  EXPECT_EQ(line.flags[0], 1);
  EXPECT_EQ(field.getChar(1), 'S');
  EXPECT_EQ(field.getChar(99), 0);
  EXPECT_EQ(field.getChar(-1), 0);
  EXPECT_EQ(field.findChar('('), 4);
  EXPECT_EQ(field.findChar('#'), -1);
  // The same text again tells nobody.
  field.setTextIfChanged(KrString("=SUM(A1:A3)"), 0);
  EXPECT_EQ(line.texts.size(), 1u);
  // The host gets at most 1,024 units, NULs left out; the field keeps all.
  std::u16string longText(2000, u'a');
  longText[3] = 0;
  field.setText(KrString(reinterpret_cast<const KrChar*>(longText.data()), 2000), 0);
  EXPECT_EQ(line.texts.back().size(), 1024u);
  EXPECT_EQ(field.getText().length(), 2000);
  // Carets and selections.
  field.storeText(KrString("abcdef"));
  struct Case {
    int32_t start, end, selStart, selEnd;
  };
  const Case cases[] = {{2, 2, 2, 2}, {9, 9, 0, 0}, {-3, -3, 0, 0}, {5, 2000, 5, 1024}, {1, 4, 1, 4}};
  for (const Case& c : cases) {
    field.setSelection(c.start, c.end);
    EXPECT_EQ(field.getSelStart(), c.selStart) << c.start << "," << c.end;
    EXPECT_EQ(field.getSelEnd(), c.selEnd) << c.start << "," << c.end;
    EXPECT_EQ(line.selStart, c.selStart);
    EXPECT_EQ(line.selEnd, c.selEnd);
  }
  // Replacing the selection (1..4) and a range past the end.
  field.replaceSelection(KrString("XY"), 0);
  EXPECT_EQ(Ascii(field.getText()), "aXYef");
  EXPECT_EQ(field.getSelStart(), 1);
  EXPECT_EQ(field.getSelEnd(), 3);
  field.replaceRange(KrString("!"), 4, 99, 0);
  EXPECT_EQ(Ascii(field.getText()), "aXYe!");
  EXPECT_EQ(line.texts.back(), "aXYe!");
}

// Editing begun from the formula field: without a selected drawing object
// the container takes the focus, the field is editing, and a button-down
// at (-1, -1) reaches the container's controller, whose answer is given; a
// field no container made has nothing to begin.
TEST_F(WindowChildrenTest, EditingBegunFromTheFieldPressesThroughItsContainer) {
  struct Handler : xlsWndHandler {
    int32_t onKeyDown(int32_t, int32_t) override { return 0; }
    int32_t onChar(int32_t) override { return 0; }
    int32_t onPointer(int32_t x, int32_t y, int32_t message, int32_t keyFlags) override {
      seen.push_back({x, y, message, keyFlags});
      return 7;
    }
    std::vector<std::vector<int32_t>> seen;
  } handler;
  xlsWndContainer container;
  container.setOwner(5);
  container.setController(&handler);
  std::unique_ptr<xlsWndObject> made(container.createFormulaField(0));
  auto* field = dynamic_cast<xlsFormulaField*>(made.get());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getContainer(), &container);
  EXPECT_FALSE(field->isEditing());
  xlsSheetObj* object = reinterpret_cast<xlsSheetObj*>(&handler);
  EXPECT_EQ(field->beginEdit(&object), 7);
  EXPECT_EQ(object, nullptr);
  EXPECT_TRUE(field->isEditing());
  EXPECT_TRUE(container.hasOwnFocus());
  ASSERT_EQ(handler.seen.size(), 1u);
  EXPECT_EQ(handler.seen[0], (std::vector<int32_t>{-1, -1, 513, 0}));
  std::unique_ptr<xlsWndObject> text(container.createTextField(9));
  EXPECT_EQ(dynamic_cast<xlsFormulaField*>(text.get())->getContainer(), &container);
  xlsFormulaField loose(1);
  EXPECT_EQ(loose.beginEdit(nullptr), 0);
  EXPECT_FALSE(loose.isEditing());
}

TEST_F(WindowChildrenTest, TheHostsTextComesBackWithItsLineBreaksAndTabsMended) {
  xlsFormulaField field(0);
  struct Case {
    std::string host;
    std::string text;
  };
  const Case cases[] = {
      {"a\r\nb", "a\nb"},
      {"a\rb", "a\rb"},  // a lone CR stays
      {"x\ty", "x y"},
      {"", ""},
      {"caf\xC3\xA9", "caf?"},  // UTF-8
      {std::string(1500, 'q'), std::string(1024, 'q')},
  };
  for (const Case& c : cases) {
    line.answer = c.host;
    field.pullTextFromHost();
    EXPECT_EQ(Ascii(field.getText()), c.text) << c.host.substr(0, 8);
  }
  line.answerStart = 2, line.answerEnd = 5;
  field.pullSelectionFromHost();
  EXPECT_EQ(field.getSelStart(), 2);
  EXPECT_EQ(field.getSelEnd(), 5);
  // Without the host's hooks the field keeps its own copy.
  xlsSetFormulaFieldHost(nullptr);
  field.setText(KrString("kept"), 0);
  field.pullTextFromHost();
  EXPECT_EQ(Ascii(field.getText()), "");
  field.setCaret(0);
}

TEST_F(WindowChildrenTest, TheTextMeasurerMeasuresInTheWorkbooksFonts) {
  xlsBook book(nullptr, false, false);
  auto* font = new xlsFont();
  font->set(220, KrString("Arial"), 0, 0);
  book.addFont(font);
  xlsWndTextMeasurer measurer(&book, 5);
  EXPECT_EQ(measurer.getOwner(), 5);
  const KrString narrow("iiii"), wide("WWWW");
  const int32_t n = measurer.textWidth(narrow), wd = measurer.textWidth(wide);
  EXPECT_GT(n, 0);
  EXPECT_GT(wd, n);
  EXPECT_EQ(measurer.charsWidth(reinterpret_cast<const uint16_t*>(wide.unicode()), 0, 4), wd);
  EXPECT_EQ(measurer.charsWidth(nullptr, 0, 4), 0);
  EXPECT_EQ(measurer.charsWidth(reinterpret_cast<const uint16_t*>(wide.unicode()), 3, 1), 0);
  int32_t height = 0, ascent = 0, descent = 0;
  measurer.fontMetrics(&height, &ascent, &descent);
  EXPECT_GT(ascent, 0);
  EXPECT_LE(descent, 0);
  EXPECT_GT(height, 0);
  EXPECT_LE(height, ascent - descent);
  // Twice the zoom, about twice the width.
  measurer.setFont(nullptr, nullptr, 20000, 96);
  EXPECT_NEAR(measurer.textWidth(wide), 2 * wd, wd / 4 + 2);
  // Metrics read through a caller's context leave its font as it was.
  xlsGraphics graphics(&book, nullptr, 96, 10000);
  const xlsFont* own = book.getFontAt(0);
  graphics.setFont(own);
  xlsFont big;
  big.set(720, KrString("Arial"), 1, 0);
  measurer.setFont(&big, &graphics, 10000, 96);
  EXPECT_EQ(graphics.currentFont(), own);
  measurer.fontMetrics(&height, &ascent, &descent);
  EXPECT_GT(height, 30);  // 36 points at 96 dpi
  // Odd zooms and resolutions are held; no workbook measures too.
  measurer.setFont(nullptr, nullptr, 0, -5);
  xlsWndTextMeasurer bare(nullptr, 0);
  EXPECT_GE(bare.textWidth(wide), 0);
}
