// Paragraph layouts through the layout driver with the cell measurer
// (Latin 100 twips, CJK 200 twips at size 200): break positions and x
// positions from tables, with the layout dump on failure.
#include <algorithm>
#include <string>
#include <vector>

#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpTypesetter.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

class KwpLineBreakTest : public KwpLayoutTest {
 protected:
  KwpFrame* box(int32_t width) { return newFrame(kKwpFrameTextBox, KrRect(0, 0, width, 200000)); }
  uint16_t para(uint8_t align, uint8_t breakFlags = 0x06, uint8_t paraFlags = 0) {
    KwpParaProps p;
    p.align = align;
    p.breakFlags = breakFlags;
    p.paraFlags = paraFlags;
    return paraProps(p);
  }
  // Lays out the text in a frame of the width (a text box, or with `body` a
  // body frame); the lines' texts joined by '|'.
  std::string breaks(const std::u16string& text, int32_t width, uint16_t pp, bool body = false) {
    KwpFrame* f = body ? newFrame(kKwpFrameBody, KrRect(0, 0, width, 200000)) : box(width);
    paragraph(f, text, 0, pp);
    layoutAll(f);
    m_last = f;
    std::string s;
    for (KwpLine* l = f->linkedText()->first(); l != nullptr; l = f->linkedText()->nextInList(l)) {
      if (!s.empty()) s += "|";
      for (int32_t i = 0; i < l->getCount(); ++i) {
        uint16_t c = l->getAt(i)->code;
        s += c == 10   ? std::string("~")
             : c < 128 ? std::string(1, static_cast<char>(c))
                       : "<" + std::to_string(c) + ">";
      }
    }
    return s;
  }
  static int32_t x(KwpLine* l, int32_t i) { return l->m_cellX.at(i); }
  KwpLine* lineAt(int32_t n) {
    KwpLine* l = m_last->linkedText()->first();
    while (n-- > 0 && l != nullptr) l = m_last->linkedText()->nextInList(l);
    return l;
  }
  KwpFrame* m_last = nullptr;
};

struct BreakCase {
  const char16_t* text;
  int32_t width;
  uint8_t align;
  uint8_t breakFlags;
  const char* expected;
};

TEST_F(KwpLineBreakTest, BreakPositions) {
  const BreakCase cases[] = {
      // Latin word wrap (align bit 6) breaks before the word; without it at the margin.
      {u"Hello world", 800, 0x40, 0x06, "Hello |world~"},
      {u"Hello world", 800, 0x00, 0x06, "Hello wo|rld~"},
      // A hyphen ends the word walk with the break after it.
      {u"co-operate", 400, 0x40, 0x06, "co-|oper|ate~"},
      // So do an en dash and an em dash, also where the paragraph breaks
      // the words of every script whole (they were passed over then).
      {u"ab cd\u2014ef", 600, 0xC0, 0x06, "ab cd<8212>|ef~"},
      {u"ab cd\u2013ef", 600, 0xC0, 0x06, "ab cd<8211>|ef~"},
      {u"ab cd\u2014ef", 600, 0x40, 0x06, "ab cd<8212>|ef~"},
      {u"ab cd-ef", 600, 0xC0, 0x06, "ab cd-|ef~"},
      // A non-breaking hyphen keeps its word whole, after it or at it.
      {u"ab cd\u2011ef", 600, 0x40, 0x06, "ab |cd<8209>ef~"},
      {u"ab cd\u2011ef", 600, 0xC0, 0x06, "ab |cd<8209>ef~"},
      {u"ab cde\u2011f", 600, 0x40, 0x06, "ab |cde<8209>f~"},
      // A no-break space joins the words round it: the line breaks at the
      // space before them (it broke after the no-break space).
      {u"ab cd\u00a0ef", 600, 0x40, 0x06, "ab |cd<160>ef~"},
      {u"ab cd\u00a0ef", 600, 0xC0, 0x06, "ab |cd<160>ef~"},
      // One long word breaks at the margin, every line keeps what fits.
      {u"abcdefghijkl", 500, 0x40, 0x06, "abcde|fghij|kl~"},
      // A character that ends exactly at the edge stays.
      {u"abcde fg", 500, 0x40, 0x06, "abcde |fg~"},
      // Kinsoku: an opening bracket does not end a line.
      {u"\u4e00\u4e8c\u4e09\u56db\u300c\u4e94\u516d", 1000, 0x40, 0x06,
       "<19968><20108><19977><22235>|<12300><20116><20845>~"},
      {u"\u4e00\u4e8c\u4e09\u56db\u300c\u4e94\u516d", 1000, 0x40, 0x00,
       "<19968><20108><19977><22235><12300>|<20116><20845>~"},
      // Closing punctuation hangs with hanging punctuation, else it takes
      // the character before it to the next line.
      {u"\u4e00\u4e8c\u4e09\u56db\u4e94\u300d", 1000, 0x40, 0x06,
       "<19968><20108><19977><22235><20116><12301>~"},
      {u"\u4e00\u4e8c\u4e09\u56db\u4e94\u300d", 1000, 0x40, 0x02,
       "<19968><20108><19977><22235>|<20116><12301>~"},
      // Korean breaks before any syllable without word wrap for all scripts,
      // at the last space with it.
      {u"\uac00\ub098 \ub2e4\ub77c", 800, 0x40, 0x06, "<44032><45208> <45796>|<46972>~"},
      {u"\uac00\ub098 \ub2e4\ub77c", 800, 0xC0, 0x06, "<44032><45208> |<45796><46972>~"},
      // Greek and Cyrillic words wrap whole like Latin ones, and quotation
      // marks inside or before a word stay with it.
      {u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", 800, 0x40, 0x06,
       "<1055><1088><1080><1074><1077><1090> |<1084><1080><1088>~"},
      {u"\u03ba\u03b1\u03bb\u03ae \u03bc\u03ad\u03c1\u03b1", 700, 0x40, 0x06,
       "<954><945><955><942> |<956><941><961><945>~"},
      {u"I don\u2019t", 600, 0x40, 0x06, "I |don<8217>t~"},
      {u"ab \u201ccd", 500, 0x40, 0x06, "ab |<8220>cd~"},
      // Without word wrap they break at the margin as Latin text does.
      {u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", 800, 0x00, 0x06,
       "<1055><1088><1080><1074><1077><1090> <1084>|<1080><1088>~"},
      // Right-to-left words: a comma, colon or full stop before the word
      // belongs to it only when an Arabic-Indic digit follows it (a number
      // with its sign); before letters it stays at the end of the line.
      {u"\u0628\u0628 .\u0628\u0628\u0628", 600, 0x00, 0x06,
       "<1576><1576> .|<1576><1576><1576>~"},
      {u"\u0628\u0628 .\u0661\u0662\u0663", 600, 0x00, 0x06,
       "<1576><1576> |.<1633><1634><1635>~"},
      // Thai: a leading vowel stays with its consonant.
      {u"\u0e01\u0e40\u0e01\u0e40\u0e01", 350, 0x40, 0x06, "<3585><3648><3585>|<3648><3585>~"},
      {u"\u0e01\u0e40\u0e01\u0e40\u0e01", 250, 0x40, 0x06, "<3585>|<3648><3585>|<3648><3585>~"},
  };
  for (const BreakCase& c : cases) {
    EXPECT_EQ(breaks(c.text, c.width, para(c.align, c.breakFlags)), c.expected)
        << "width " << c.width << " align " << int(c.align) << "\n"
        << dumpText(dump(m_last));
  }
}

// Documents laid out by Word's rules follow the usual East Asian rules: an
// ideographic full stop or comma never begins a line and takes the
// character before it along, an opening bracket never ends one; and where
// the words of spaced scripts wrap whole, ideographs still break at every
// boundary. Lines began with the full stop, and a line of ideographs with
// a space in it broke at the space, half of it left empty.
TEST_F(KwpLineBreakTest, WordRulesKeepEastAsianPunctuationAndBreakBetweenIdeographs) {
  KwpLayoutDocState::setWordLayout(doc(), true);
  const BreakCase cases[] = {
      // An ideographic full stop at the margin goes down with its character
      // when the paragraph does not let punctuation hang.
      {u"\u4e00\u4e8c\u4e09\u56db\u4e94\u3002\u516d", 1000, 0x40, 0x02,
       "<19968><20108><19977><22235>|<20116><12290><20845>~"},
      // With hanging punctuation (the documents' default) the full stop and
      // the ideographic comma hang past the margin, as do the full-width
      // comma and full stop; before more closing punctuation they go down.
      {u"\u4e00\u4e8c\u4e09\u56db\u4e94\u3002\u516d", 1000, 0x40, 0x06,
       "<19968><20108><19977><22235><20116><12290>|<20845>~"},
      {u"\u4e00\u4e8c\u4e09\u56db\u4e94\u3001\u516d", 1000, 0x40, 0x06,
       "<19968><20108><19977><22235><20116><12289>|<20845>~"},
      {u"\u4e00\u4e8c\u4e09\u56db\u4e94\uff0c\u516d", 1000, 0x40, 0x06,
       "<19968><20108><19977><22235><20116><65292>|<20845>~"},
      {u"\u4e00\u4e8c\u4e09\u56db\u4e94\u3002\u300d\u516d", 1000, 0x40, 0x06,
       "<19968><20108><19977><22235>|<20116><12290><12301><20845>~"},
      // A full-width comma after a closing bracket: the run goes whole.
      {u"\u4e00\u4e8c\u4e09\u56db\u4e94\uff09\uff0c\u516d", 1000, 0x40, 0x06,
       "<19968><20108><19977><22235>|<20116><65289><65292><20845>~"},
      // A full-width opening bracket stays with what follows.
      {u"\u4e00\u4e8c\u4e09\u56db\uff08\u4e94\u516d", 1000, 0x40, 0x06,
       "<19968><20108><19977><22235>|<65288><20116><20845>~"},
      // Also when what follows is a Latin word or a number that wraps whole:
      // the word's start came right after the bracket, left at the end.
      {u"\u4e00\u4e8c\u4e09\u56db\uff0812\u516d", 1100, 0x40, 0x06,
       "<19968><20108><19977><22235>|<65288>12<20845>~"},
      {u"\u4e00\u4e8c\u4e09\u56db\uff08ab\u516d", 1100, 0xC0, 0x06,
       "<19968><20108><19977><22235>|<65288>ab<20845>~"},
      // Words of all scripts wrap whole: ideographs still break anywhere.
      {u"\u4e00\u4e8c\u4e09 \u56db\u4e94\u516d\u4e03", 1000, 0xC0, 0x06,
       "<19968><20108><19977> <22235>|<20116><20845><19971>~"},
      {u"\u4e00\u4e8c\u4e09\u56dbabc", 1000, 0xC0, 0x06, "<19968><20108><19977><22235>|abc~"},
  };
  for (const BreakCase& c : cases) {
    EXPECT_EQ(breaks(c.text, c.width, para(c.align, c.breakFlags)), c.expected)
        << "width " << c.width << " align " << int(c.align) << "\n"
        << dumpText(dump(m_last));
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

TEST_F(KwpLineBreakTest, ContinuationLineLeadingSpacesTakeNoWidth) {
  KwpFrame* f = box(500);
  m_last = f;
  const uint16_t pp = para(0x00, 0x00);
  KwpLine* a = paragraph(f, u"abcd", 0, pp, false);
  a->setFlag(kKwpLineParaPos, 1);
  KwpLine* b = paragraph(f, u"  efgh", 0, pp);
  b->setFlag(kKwpLineParaPos, 2);
  layoutAll(f);
  // "abcd " pulls one space; the continuation " efgh~" starts with a space
  // that takes no room.
  KwpLine* second = lineAt(1);
  ASSERT_NE(second, nullptr) << dumpText(dump(f));
  EXPECT_EQ(dump(f)[0].text, "abcd ") << dumpText(dump(f));
  EXPECT_EQ(x(second, 1), x(second, 0)) << dumpText(dump(f));
}

// Spaces past the margin hang at the line's end however many there are: a
// run of thousands of spaces (a cell padded with them) is one line, also
// where the run crosses the cut of an over-long paragraph. It took a line
// for each cut.
TEST_F(KwpLineBreakTest, ALongRunOfSpacesHangsOnOneLine) {
  const std::string spaces(3000, ' ');
  const std::u16string run(3000, u' ');
  std::string letters;
  for (int32_t k = 0; k < 200; ++k) letters += "aaaaa|";
  struct {
    std::u16string text;
    std::string expected;
  } cases[] = {
      {run, spaces + "~"},
      {run + u"ab", spaces + "|ab~"},
      {std::u16string(1000, u'a') + run + u"b", letters.substr(0, letters.size() - 1) + spaces + "|b~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(breaks(c.text, 500, para(0x40)), c.expected) << dumpText(dump(m_last));
  }
}

// A right tab stop in the right indent or past the margin holds the text it
// aligns on the line, as in a table of contents whose page numbers stand
// beyond the indent: the line wrapped at the indent, the number on a line
// of its own.
TEST_F(KwpLineBreakTest, ARightTabBeyondTheIndentKeepsItsTextOnTheLine) {
  KwpLayoutDocState::setWordLayout(doc(), true);
  for (const int32_t stop : {1900, 2300}) {
    SCOPED_TRACE(stop);
    KwpParaProps p;
    p.align = 0x40;
    p.rightIndent = 400;  // the text runs to 1600 of the frame's 2000
    p.tabPos[0] = stop;
    p.tabKind[0] = 1;
    EXPECT_EQ(breaks(u"ab cd\t12", 2000, paraProps(p)), "ab cd\t12~") << dumpText(dump(m_last));
    KwpLine* l = lineAt(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(x(l, 7) + 100 - x(l, 0), stop) << "the number ends at the stop";
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

TEST_F(KwpLineBreakTest, TabStops) {
  struct TabCase {
    const char16_t* text;
    uint8_t kind;
    int32_t stop;
    int32_t index;     // character whose edge is checked
    bool rightEdge;    // its right edge (else its left edge)
    int32_t expected;  // relative to the line start
  };
  const TabCase cases[] = {
      {u"a\tb", 0, 2000, 2, false, 2000},       // left stop
      {u"a\tb", 1, 2000, 2, true, 2000},        // right stop: b ends at it
      {u"a\t123.45", 3, 3000, 5, false, 3000},  // decimal: the point sits at it
      {u"a\tbcd", 2, 2000, 2, false, 1850},     // centre: the run is centred
  };
  for (const TabCase& c : cases) {
    KwpParaProps p;
    p.align = 0x40;
    p.tabPos[0] = c.stop;
    p.tabKind[0] = c.kind;
    breaks(c.text, 8000, paraProps(p));
    KwpLine* l = lineAt(0);
    const int32_t origin = x(l, 0);
    const int32_t edge = x(l, c.index) + (c.rightEdge ? 100 : 0) - origin;
    EXPECT_EQ(edge, c.expected) << "kind " << int(c.kind) << "\n" << dumpText(dump(m_last));
  }
}

// A tab at a right-to-left marker stands where the text has got to; Word
// documents (and those with the tab compatibility bit) take the next
// explicit stop unless the hanging position lies before it and beyond the
// text; slide documents start it no earlier than the first-line indent, and
// PowerPoint documents never before the inset.
TEST_F(KwpLineBreakTest, TabsAtRightToLeftMarkersFollowTheDocumentsRules) {
  struct Case {
    const char* what;
    int32_t docType;
    bool word, tabCompat;
    int32_t firstIndent, segX, x, advance;
  };
  const Case cases[] = {
      {"plain: no stop of its own", 0, false, false, 0, 0, 300, 0},
      {"tab compatibility: explicit stop", 0, false, true, 0, 0, 300, 1700},
      {"word: explicit stop", 15, true, false, 0, 0, 300, 1700},
      {"word: hanging position first", 15, true, false, -500, 0, 300, 200},
      {"slides: first-line indent", 20, false, false, 400, 1000, 300, 100},
      {"ppt: not before the inset", 11, false, false, 0, 0, -200, 200},
  };
  KwpFrame* f = box(10000);
  for (const Case& c : cases) {
    KwpLayoutDocState::reset(doc());
    doc()->m_nDocType = c.docType;
    KwpLayoutDocState::setWordLayout(doc(), c.word);
    KwpLayoutDocState::of(doc())->tabCompat = c.tabCompat ? 1 : 0;
    KwpLayoutDocState::of(doc())->layout1120 = c.docType == 11 || c.docType == 20 ? 1 : 0;
    KwpLine* l = paragraph(f, u"\t", charProps(200, 0, 8), 0, false);
    KwpParaProps p;
    p.firstIndent = c.firstIndent;
    p.tabPos[0] = 2000;
    KwpTypesetter ts;
    ts.doc = doc();
    ts.frame = f;
    ts.line = l;
    ts.chars = l->cells();
    ts.paraProps = &p;
    EXPECT_EQ(ts.expandTab(0, c.segX, 8000, c.x), c.advance) << c.what;
  }
}

// The tab after a list label (label cells: text of kind 0 with flag 8) goes
// to the hanging indent on a hanging paragraph's first line; in Word-layout
// documents a label on a plain first-line indent goes on to the next default
// stop.
TEST_F(KwpLineBreakTest, ALabelTabGoesToTheHangingIndent) {
  struct Case {
    int32_t left, first;
    bool word;
    int32_t textAfter;  // where the text starts, against the frame's text start
  };
  const Case cases[] = {
      {700, -400, false, 1100},  // hanging: the other lines' start
      {700, -400, true, 1100},
      {0, 300, true, 720},       // first-line indent: the next default stop
      {0, 300, false, 400},      // the label's own end without Word's rules
  };
  const uint16_t label = charProps(200, 0, 8);
  const uint16_t text = charProps(200);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.first) + " " +
                 std::to_string(c.word));
    KwpLayoutDocState::setWordLayout(doc(), c.word);
    KwpParaProps pp;
    pp.align = 0x40;
    pp.leftIndent = c.left;
    pp.firstIndent = c.first;
    pp.defaultTab = 720;
    KwpFrame* f = box(8000);
    KwpLine* l = paragraph(f, u"a\tb", text, paraProps(pp));
    l->getAt(0)->propIndex = label;
    l->getAt(1)->propIndex = label;
    layoutAll(f);
    m_last = f;
    const int32_t start = x(l, 0) - (c.first > 0 ? c.left + c.first : c.left);
    EXPECT_EQ(x(l, 2) - start, c.textAfter) << dumpText(dump(f));
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

// In Word-layout documents a list label of a right-justified level ends at
// the first-line start and a centred one is centred on it, reaching into
// the margin when it is wider than the room before it; the text after the
// label's tab stays where it was.
TEST_F(KwpLineBreakTest, ListLabelsFollowTheirLevelsJustification) {
  KwpNumbering list;
  for (uint8_t justification : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
    auto* level = new KwpNumberLevel();
    level->justification = justification;
    list.appendLevel(level);
  }
  const int32_t listId = doc()->m_numbering.findOrAdd(list) + 1;
  ASSERT_GT(listId, 0);
  struct Case {
    const char* name;
    int32_t level;  // 0 left, 1 right, 2 centre, 3 both
    bool word, numbered;
    int32_t left, first;
    const char16_t* text;  // the label's cells are all but the last character
    int32_t shift;         // how far the label starts left of a left one
  };
  const Case cases[] = {
      {"right", 1, true, true, 1440, -720, u"12.\tb", 300},
      {"centre", 2, true, true, 1440, -720, u"12.\tb", 150},
      {"centre, space suffix", 2, true, true, 1440, -720, u"12. b", 150},
      {"left", 0, true, true, 1440, -720, u"12.\tb", 0},
      {"both is left", 3, true, true, 1440, -720, u"12.\tb", 0},
      // A label wider than the room before it reaches into the margin and
      // still ends at the first-line start; its tab goes on to the indent.
      {"right, reaching into the margin", 1, true, true, 200, -100, u"12.\tb", 300},
      {"right, without Word's rules", 1, false, true, 1440, -720, u"12.\tb", 0},
      {"right, line of no list", 1, true, false, 1440, -720, u"12.\tb", 0},
  };
  const uint16_t label = charProps(200, 0, 8);
  const uint16_t text = charProps(200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpLayoutDocState::setWordLayout(doc(), c.word);
    KwpParaProps pp;
    pp.align = 0x40;
    pp.leftIndent = c.left;
    pp.firstIndent = c.first;
    pp.defaultTab = 720;
    // Laid out as a left-justified label first, then at the case's level.
    int32_t labelX[2] = {0, 0}, textX[2] = {0, 0};
    for (int32_t pass = 0; pass < 2; ++pass) {
      KwpFrame* f = box(8000);
      KwpLine* l = paragraph(f, c.text, text, paraProps(pp));
      const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(c.text));
      for (int32_t i = 0; i + 1 < n; ++i) l->getAt(i)->propIndex = label;
      l->m_nNumberingId = c.numbered ? listId : 0;
      l->m_nFlags2 = static_cast<uint8_t>((l->m_nFlags2 & 0x0F) | ((pass == 0 ? 0 : c.level) << 4));
      layoutAll(f);
      m_last = f;
      labelX[pass] = x(l, 0);
      textX[pass] = x(l, n - 1);
      if (pass == 1) EXPECT_EQ(labelX[0] - labelX[1], c.shift) << dumpText(dump(f));
    }
    if (labelX[0] - c.shift < 0) {
      EXPECT_LT(labelX[1], 0);
      EXPECT_EQ(textX[1], labelX[0] - c.first) << "the tab goes on to the indent";
      continue;
    }
    EXPECT_GE(labelX[1], 0);
    // The tab suffix reaches the same stop; a space follows the label.
    if (c.text[3] == u'\t') EXPECT_EQ(textX[1], textX[0]);
    if (c.text[3] == u' ') EXPECT_EQ(textX[0] - textX[1], c.shift);
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

TEST_F(KwpLineBreakTest, AlignmentKinds) {
  // Width 1005; "ab cd ef gh" is 11 cells: lines "ab cd ef " and "gh~".
  struct AlignCase {
    uint8_t align;
    int32_t firstLineLastRight;  // right edge of 'f' relative to the frame text start
    int32_t lastLineShift;       // x of 'g' relative to the text start
  };
  const AlignCase cases[] = {
      {0x40, 800, 0},   {0x41, 1005, 805},  // right: trailing spaces hang beyond the edge
      {0x42, 902, 402},                     // centre: half the free space, the odd unit dropped
      {0x43, 1005, 0},                      // justify: not on the last line
      {0x44, 1005, 0},                      // justify all lines: "gh" has no expansion point
  };
  for (const AlignCase& c : cases) {
    breaks(u"ab cd ef gh", 1005, para(c.align));
    KwpLine* a = lineAt(0);
    KwpLine* b = lineAt(1);
    ASSERT_NE(b, nullptr) << dumpText(dump(m_last));
    const int32_t origin = x(a, 0) - (c.align == 0x41 ? 205 : c.align == 0x42 ? 102 : 0);
    EXPECT_EQ(x(a, 7) + 100 - origin, c.firstLineLastRight) << "align " << int(c.align) << "\n"
                                                            << dumpText(dump(m_last));
    EXPECT_EQ(x(b, 0) - origin, c.lastLineShift) << "align " << int(c.align);
  }
}

TEST_F(KwpLineBreakTest, JustifySpreadsTheRemainderFromTheLeft) {
  // "a b c d" + overflow: 7 free units over 3 points give 3, 2 and 2.
  breaks(u"a b c d efghijk", 707, para(0x43));
  KwpLine* l = lineAt(0);
  ASSERT_NE(l, nullptr);
  const int32_t o = x(l, 0);
  EXPECT_EQ(x(l, 2) - o, 203) << dumpText(dump(m_last));
  EXPECT_EQ(x(l, 4) - o, 405);
  EXPECT_EQ(x(l, 6) - o, 607);
}

// The last line of a justified paragraph keeps its natural spacing in its
// last segment only: a segment that the text flows on from, left of a
// floating object, is spread like any other line.
TEST_F(KwpLineBreakTest, JustifiedLastLineSpreadsItsEarlierSegments) {
  KwpFrame* f = box(10000);
  KwpLine* l = paragraph(f, u"a b c d", 0, para(0x03));
  KwpTypesetter ts;
  ASSERT_TRUE(ts.bind(doc(), page(), f, l));
  ts.availWidth = 100000;
  ASSERT_TRUE(ts.measureLine(0));
  ASSERT_TRUE(l->isParaEnd());
  // "a b " in a first segment of 600 at 0, "c d" and the mark in the last at 1000.
  for (int32_t k = 0; k <= 8; ++k) ts.setPos(k, k < 4 ? 100 * k : 1000 + 100 * (k - 4));
  for (uint16_t k : {1, 3, 5}) ts.wordStarts.append(k);
  ts.alignRange(0, 4, 0, 600);
  ts.alignRange(4, 8, 1000, 600);
  EXPECT_EQ(ts.pos(2), 500) << "the b goes to the first segment's edge";
  EXPECT_EQ(ts.pos(6), 1200) << "the last segment stays as it is";
}

TEST_F(KwpLineBreakTest, JustifiedLinesEndedByALineBreak) {
  // "a b" then a manual line break: Word documents spread the line, other
  // documents leave it as the paragraph's last line is left, and so do Word
  // documents whose compatibility settings say so.
  struct Case {
    bool word;
    int32_t bAt;  // x of "b" from the line start
    bool unspread = false;
  };
  const Case cases[] = {{true, 900}, {false, 200}, {true, 200, true}};
  for (const Case& c : cases) {
    KwpLayoutDocState::setWordLayout(doc(), c.word);
    KwpLayoutDocState::of(doc())->lineBreakUnspread = c.unspread ? 1 : 0;
    breaks(u"a b\x0b" u"c d", 1000, para(0x43));
    KwpLine* l = lineAt(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(x(l, 2) - x(l, 0), c.bAt) << "word " << c.word << "\n" << dumpText(dump(m_last));
    // The paragraph's last line stays unspread either way.
    KwpLine* last = lineAt(1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(x(last, 2) - x(last, 0), 200) << "word " << c.word << "\n" << dumpText(dump(m_last));
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
  KwpLayoutDocState::of(doc())->lineBreakUnspread = 0;
}

TEST_F(KwpLineBreakTest, DistributeCentresASingleCharacter) {
  breaks(u"a", 1001, para(0x46));
  KwpLine* l = lineAt(0);
  // Free space 901 (the paragraph mark is not counted): half of it.
  EXPECT_EQ(x(l, 0) - l->m_cellX.at(0) + 0, 0);
  const int32_t start = x(l, 0);
  breaks(u"a", 1001, para(0x40));
  EXPECT_EQ(start - x(lineAt(0), 0), 450);
}

TEST_F(KwpLineBreakTest, RightToLeftParagraphKeepsNumbersLeftToRight) {
  // beh beh space 1 2 . 5 in a right-to-left paragraph.
  breaks(u"\u0628\u0628 12.5", 5000, para(0x40, 0x06, 0x01));
  KwpLine* l = lineAt(0);
  ASSERT_NE(l, nullptr);
  EXPECT_LT(x(l, 3), x(l, 4));
  EXPECT_LT(x(l, 4), x(l, 5));
  EXPECT_LT(x(l, 5), x(l, 6));
  // The first logical character stands rightmost, the number left of the words.
  EXPECT_GT(x(l, 0), x(l, 1));
  EXPECT_GT(x(l, 1), x(l, 6));
  EXPECT_TRUE(KwpLineState::test(l, KwpLineState::kRightToLeft));
}

// Latin words in a right-to-left paragraph keep their order, and so do a
// number with its separators and a phrase in brackets: the spaces and
// punctuation between left-to-right characters go with them, and brackets
// read right to left are drawn mirrored. Each Latin word was placed as a
// group of its own, right to left, so "On the tab" read "tab the On".
TEST_F(KwpLineBreakTest, RightToLeftParagraphKeepsLatinWordsAndNumbersInOrder) {
  // shin space O n space t h e space t a b space shin
  breaks(u"\u05E9 On the tab \u05E9", 20000, para(0x40, 0x06, 0x01));
  KwpLine* l = lineAt(0);
  ASSERT_NE(l, nullptr);
  for (int32_t i = 2; i < 11; ++i) EXPECT_LT(x(l, i), x(l, i + 1)) << i;
  EXPECT_GT(x(l, 0), x(l, 12)) << "the first word stands rightmost";
  EXPECT_GT(x(l, 2), x(l, 14)) << "the phrase between the Hebrew words";
  EXPECT_LT(x(l, 12), x(l, 0));

  // A date with its dash and a percentage read left to right.
  breaks(u"\u05E9 01-02 3.5% \u05E9", 20000, para(0x40, 0x06, 0x01));
  l = lineAt(0);
  ASSERT_NE(l, nullptr);
  for (int32_t i = 2; i < 6; ++i) EXPECT_LT(x(l, i), x(l, i + 1)) << "01-02 at " << i;
  for (int32_t i = 8; i < 11; ++i) EXPECT_LT(x(l, i), x(l, i + 1)) << "3.5% at " << i;
  EXPECT_GT(x(l, 2), x(l, 11)) << "the date comes first, from the right";

  // Brackets about a Latin phrase read right to left: the opening one stands
  // right of the phrase, drawn as the closing glyph, and the closing one left.
  breaks(u"\u05E9 (x y) \u05E9", 20000, para(0x40, 0x06, 0x01));
  l = lineAt(0);
  ASSERT_NE(l, nullptr);
  EXPECT_LT(x(l, 3), x(l, 5)) << "x before y";
  EXPECT_GT(x(l, 2), x(l, 5));
  EXPECT_LT(x(l, 6), x(l, 3));
  ASSERT_TRUE(KwpLineState::test(l, KwpLineState::kShaped));
  const KrTypedArray<int32_t>* shaped = l->runArray(1);
  ASSERT_NE(shaped, nullptr);
  ASSERT_GT(shaped->count(), 6u);
  EXPECT_EQ(*shaped->elementAt(2), ')');
  EXPECT_EQ(*shaped->elementAt(6), '(');
}

// Digits of right-to-left text after Arabic letters are Arabic numbers: a
// percent sign does not join them and stands on their left, and a plus
// sign between two of them leaves each number in its own place, right to
// left. Digits of a left-to-right run, or after Hebrew letters, keep the
// sign with the number.
TEST_F(KwpLineBreakTest, DigitsOfRightToLeftTextAfterArabicLettersAreArabicNumbers) {
  KwpCharProps rtl;
  rtl.size = rtl.altSize = 200;
  rtl.extFlags = kKwpExtRightToLeft;  // a right-to-left run
  const uint16_t rtlRun = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(rtl));
  auto lay = [&](const std::u16string& text, uint16_t prop) {
    KwpFrame* f = box(20000);
    paragraph(f, text, prop, para(0x40, 0x06, 0x01));
    layoutAll(f);
    m_last = f;
    return lineAt(0);
  };
  // beh space 5 0 %
  KwpLine* l = lay(u"\u0628 50%", rtlRun);
  ASSERT_NE(l, nullptr);
  EXPECT_LT(x(l, 2), x(l, 3)) << "the number reads left to right";
  EXPECT_LT(x(l, 4), x(l, 2)) << "the percent sign stands left of the number";
  // beh space 1 + 2
  l = lay(u"\u0628 1+2", rtlRun);
  ASSERT_NE(l, nullptr);
  EXPECT_GT(x(l, 2), x(l, 3));
  EXPECT_GT(x(l, 3), x(l, 4)) << "two numbers, right to left";
  for (const auto& c : {std::make_pair(std::u16string(u"\u0628 50%"), uint16_t{0}),
                        std::make_pair(std::u16string(u"\u05E9 50%"), rtlRun)}) {
    l = lay(c.first, c.second);
    ASSERT_NE(l, nullptr);
    EXPECT_LT(x(l, 2), x(l, 3));
    EXPECT_LT(x(l, 3), x(l, 4)) << "the percent sign belongs to the number";
  }
}

// A left-to-right paragraph resolves its line as one left-to-right
// embedding: a number after right-to-left text and a pair of brackets about
// it join the right-to-left run, while punctuation between that run and
// left-to-right text stays in the paragraph's order. A run marked right to
// left is resolved the same way. The list label before the text keeps its
// order: its cells were taken for right-to-left markers and turned round
// with the text after them.
TEST_F(KwpLineBreakTest, ALeftToRightParagraphTurnsOnlyItsRightToLeftRuns) {
  KwpCharProps rtl;
  rtl.size = rtl.altSize = 200;
  rtl.extFlags = kKwpExtRightToLeft;
  const uint16_t rtlRun = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(rtl));
  struct Case {
    const char16_t* text;
    uint16_t prop;
    int32_t labelCells;
    std::vector<int32_t> visual;  // logical indexes, left to right
  } cases[] = {
      {u"a \u05E9\u05E9 12 b", 0, 0, {0, 1, 5, 6, 4, 3, 2, 7, 8}},
      {u"a \u05E9 (1) b", 0, 0, {0, 1, 6, 5, 4, 3, 2, 7, 8}},
      {u"a \u05E9 (1) b", rtlRun, 0, {0, 1, 6, 5, 4, 3, 2, 7, 8}},
      {u"a \u05E9. b", 0, 0, {0, 1, 2, 3, 4, 5}},
      {u"a \u05E9. b", rtlRun, 0, {0, 1, 2, 3, 4, 5}},
      {u"1.\t\u05E9\u05E9", 0, 2, {0, 1, 2, 4, 3}},
  };
  for (const Case& c : cases) {
    const std::u16string text(c.text);
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    KwpFrame* f = box(20000);
    KwpLine* made = paragraph(f, text, c.prop, para(0x40));
    for (int32_t i = 0; i < c.labelCells; ++i) made->cells()->cellAt(i)->setFlags(8);
    layoutAll(f);
    m_last = f;
    KwpLine* l = lineAt(0);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->getCount(), static_cast<int32_t>(text.size()) + 1);
    std::vector<int32_t> order(text.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return x(l, a) < x(l, b); });
    EXPECT_EQ(order, c.visual);
    if (text.find(u'(') != std::u16string::npos) {
      // The brackets read right to left are drawn mirrored.
      EXPECT_TRUE(KwpLineState::test(l, KwpLineState::kShaped));
      const KrTypedArray<int32_t>* shaped = l->runArray(1);
      ASSERT_NE(shaped, nullptr);
      EXPECT_GT(shaped->count(), 6u);
      if (shaped->count() > 6u) {
        EXPECT_EQ(*shaped->elementAt(4), ')');
        EXPECT_EQ(*shaped->elementAt(6), '(');
      }
    }
  }
  // A line that goes on with a right-to-left sentence from the line before
  // resolves with it: the brackets that open the line turn round with the
  // words they hold, not with the paragraph.
  KwpFrame* f = box(450);
  paragraph(f, u"\u05E9\u05E9\u05E9 (\u05E9\u05E9) b", 0, para(0x40));
  layoutAll(f);
  m_last = f;
  KwpLine* second = lineAt(1);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->getAt(0)->code, '(');
  std::vector<int32_t> order(6);
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return x(second, a) < x(second, b); });
  EXPECT_EQ(order, (std::vector<int32_t>{3, 2, 1, 0, 4, 5}));
  // A pair the line's end cuts: the closing bracket that ends the last line
  // belongs to the right-to-left words before it, as its opening one on the
  // line before does, and stands at their left, drawn mirrored (it stood
  // after them, unmirrored, taken for text of the paragraph's direction).
  // Plain right-to-left text and a run marked right to left alike.
  for (const uint16_t prop : {uint16_t{0}, rtlRun}) {
    SCOPED_TRACE(prop);
    KwpFrame* cut = box(800);
    paragraph(cut, u"\u05E9\u05E9\u05E9 (\u05E9\u05E9 \u05E9\u05E9)", prop, para(0x40));
    layoutAll(cut);
    m_last = cut;
    KwpLine* first = lineAt(0);
    KwpLine* last = lineAt(1);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(lineAt(2), nullptr);
    ASSERT_GT(first->getCount(), 4);
    ASSERT_EQ(first->getAt(4)->code, '(');
    const int32_t n = last->getCount() - 1;  // the paragraph mark ends it
    ASSERT_GE(n, 2);
    ASSERT_EQ(last->getAt(n - 1)->code, ')');
    for (int32_t i = 0; i + 1 < n; ++i) EXPECT_LT(x(last, n - 1), x(last, i)) << i;
    const KrTypedArray<int32_t>* shaped = last->runArray(1);
    ASSERT_NE(shaped, nullptr);
    ASSERT_GT(shaped->count(), static_cast<uint32_t>(n - 1));
    EXPECT_EQ(*shaped->elementAt(static_cast<uint32_t>(n - 1)), '(');
  }
}

// A stop that overflows the body text's margin stays on the line only when
// it is closing punctuation and the paragraph lets punctuation hang: an
// exclamation or question mark ran the line a character past the margin.
TEST_F(KwpLineBreakTest, OnlyClosingPunctuationHangsPastTheMargin) {
  struct Case {
    const char16_t* text;
    uint8_t breakFlags;  // 0x04: punctuation may hang
    const char* expected;
  } cases[] = {
      {u"ab cd!", 0x06, "ab |cd!~"}, {u"ab cd?", 0x06, "ab |cd?~"}, {u"ab cd.", 0x06, "ab cd.~"},
      {u"ab cd,", 0x06, "ab cd,~"},  {u"ab cd.", 0x02, "ab |cd.~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(breaks(c.text, 500, para(0x40, c.breakFlags), true), c.expected) << c.breakFlags;
  }
}

TEST_F(KwpLineBreakTest, ArabicLettersTakeTheirJoiningForms) {
  breaks(u"\u0628\u0628\u0628 \u0644\u0627", 5000, para(0x40, 0x06, 0x01));
  KwpLine* l = lineAt(0);
  ASSERT_TRUE(KwpLineState::test(l, KwpLineState::kShaped));
  const KrTypedArray<int32_t>* shaped = l->runArray(1);
  ASSERT_NE(shaped, nullptr);
  ASSERT_GE(shaped->count(), 6u);
  EXPECT_EQ(*shaped->elementAt(0), 0xFE91);
  EXPECT_EQ(*shaped->elementAt(1), 0xFE92);
  EXPECT_EQ(*shaped->elementAt(2), 0xFE90);
  // lam alef: the lam is absorbed into the isolated ligature on the alef.
  EXPECT_EQ(*shaped->elementAt(4), 0);
  EXPECT_EQ(*shaped->elementAt(5), 0xFEFB);
}

// The width of a joined Arabic letter is that of the form drawn, not of the
// letter's own (isolated) glyph, which is wider: measured with the letter's
// width, joined words showed gaps between their letters.
TEST_F(KwpLineBreakTest, JoinedArabicLettersTakeTheWidthOfTheirDrawnForms) {
  struct FormWidths : KwpCellMeasurer {
    int32_t advance(const KwpGlyphRequest& r) override {
      switch (r.code) {
        case 0xFE91: return 30;  // beh, initial
        case 0xFE92: return 40;  // beh, medial
        case 0xFE90: return 50;  // beh, final
        case 0xFEFB: return 60;  // lam alef
        default: return 100;
      }
    }
  } widths;
  KwpCharMeasurer::select(&widths);
  breaks(u"\u0628\u0628\u0628 \u0644\u0627", 5000, para(0x40, 0x06, 0x01));
  KwpCharMeasurer::select(nullptr);  // widths lives only in this test
  KwpLine* l = lineAt(0);
  ASSERT_NE(l, nullptr);
  // Right to left: each letter stands left of the one before it by its width.
  EXPECT_EQ(x(l, 0) - x(l, 1), 40);
  EXPECT_EQ(x(l, 1) - x(l, 2), 50);
  // The absorbed lam takes no room; the ligature its own width.
  EXPECT_EQ(x(l, 3) - x(l, 5), 60);
}

TEST_F(KwpLineBreakTest, LayingOutTwiceGivesTheSamePositions) {
  KwpFrame* f = box(1000);
  paragraph(f, u"Price \u0080 5 and a longer tail of words here", 0, para(0x43));
  paragraph(f, u"second \u4e00\u4e8c paragraph", 0, para(0x42));
  layoutAll(f);
  auto first = dump(f);
  std::vector<std::vector<int32_t>> xs;
  for (KwpLine* l = f->linkedText()->first(); l != nullptr; l = f->linkedText()->nextInList(l)) {
    xs.emplace_back();
    for (uint32_t i = 0; i < l->m_cellX.count(); ++i) xs.back().push_back(l->m_cellX.at(i));
    KwpLineState::setPending(l, true);
  }
  // The euro sign replaced the 0x80 cell in the text itself.
  EXPECT_EQ(f->linkedText()->first()->getAt(6)->code, 0x20AC);
  layoutAll(f);
  EXPECT_EQ(dump(f), first) << dumpText(first) << "----\n" << dumpText(dump(f));
  size_t k = 0;
  for (KwpLine* l = f->linkedText()->first(); l != nullptr;
       l = f->linkedText()->nextInList(l), ++k) {
    ASSERT_LT(k, xs.size());
    std::vector<int32_t> now;
    for (uint32_t i = 0; i < l->m_cellX.count(); ++i) now.push_back(l->m_cellX.at(i));
    EXPECT_EQ(now, xs[k]) << "line " << k;
  }
}

TEST_F(KwpLineBreakTest, ShortLinePullsTextBackFromTheNextLine) {
  KwpFrame* f = box(1000);
  KwpLine* a = paragraph(f, u"ab", 0, para(0x40), false);
  a->setFlag(kKwpLineParaPos, 1);
  KwpLine* b = paragraph(f, u"cd efgh ij", 0, para(0x40));
  b->setFlag(kKwpLineParaPos, 2);
  layoutAll(f);
  m_last = f;
  auto d = dump(f);
  ASSERT_EQ(d.size(), 2u) << dumpText(d);
  EXPECT_EQ(d[0].text, "abcd efgh ") << dumpText(d);
  EXPECT_EQ(d[1].text, "ij~") << dumpText(d);
}

// A line that broke with nothing left over (its trailing spaces hang past
// the margin) takes up the next line's opening paragraph mark, and its
// opening space after a trailing space: neither stands on a line alone.
// Any other opening character stays where it is.
TEST_F(KwpLineBreakTest, ALineThatKeepsItsWholeTextTakesUpALoneMarkOrSpace) {
  struct {
    const char16_t* first;
    const char16_t* second;
    std::vector<std::string> expected;
  } cases[] = {
      {u"abcde  ", u"", {"abcde  ~"}},
      {u"abcde ", u" fg", {"abcde  ", "fg~"}},
      {u"abcde ", u"fg", {"abcde ", "fg~"}},
  };
  for (const auto& c : cases) {
    KwpFrame* f = box(500);
    m_last = f;
    const uint16_t pp = para(0x40);
    KwpLine* a = paragraph(f, c.first, 0, pp, false);
    a->setFlag(kKwpLineParaPos, 1);
    KwpLine* b = paragraph(f, c.second, 0, pp);
    b->setFlag(kKwpLineParaPos, 2);
    layoutAll(f);
    const auto d = dump(f);
    std::vector<std::string> texts;
    for (const auto& l : d) texts.push_back(l.text);
    EXPECT_EQ(texts, c.expected) << dumpText(d);
    // What came up takes no room: the line ends where its text ends.
    if (!d.empty()) {
      EXPECT_LE(d[0].endX, 500) << dumpText(d);
    }
  }
}

// How much of another line fits the room left, by mode: 0 what fits, 1 up
// to the first break, 2 up to the last break before the room runs out or,
// when the line ends first, before its end; each break space takes the
// spaces after it along.
TEST_F(KwpLineBreakTest, FitCountModes) {
  KwpLine* other = paragraph(box(10000), u"ab  cd", 0, 0, false);
  KwpTypesetter ts;
  ts.doc = doc();
  ts.page = page();
  ts.availWidth = 1000;
  struct Case {
    int32_t room, mode, want;
  };
  const Case cases[] = {
      {200, 0, 2},   {199, 0, 1},  {0, 0, 0},      // equal counts as fitting; no room, nothing
      {50, 1, 4},    {350, 2, 4},  {250, 2, 0},    {10000, 2, 4},  // the end is no break
      {10000, 8, 6}, {250, 4, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ts.fitCount(other, c.room, 0, c.mode), c.want) << c.room << " mode " << c.mode;
}

}  // namespace

