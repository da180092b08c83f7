// The writer's output stream, its tag emitters with their line-break rule,
// and the per-tag attribute names.
#include <gtest/gtest.h>

#include <string>

#include "html/HtmlElement.h"
#include "html/HtmlOutputStream.h"
#include "html/HtmlTagAttributes.h"

namespace {

// Gives one char per UTF-16 unit so output can be compared with plain literals. A unit of 0x80 or
// above becomes '?', so a surrogate pair yields two.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

TEST(HtmlOutputStream, CollectsUtf16TextWithoutAByteOrderMark) {
  HtmlOutputStream s;
  s.writeText("<p>");
  s.writeText("caf\xC3\xA9 \xF0\x9F\x98\x80");  // UTF-8: e acute, an astral character
  s.writeWide(u"\u05D0\u05D1");
  // A null pointer of either width appends nothing: the expected text ends with the two Hebrew
  // letters.
  s.writeText(static_cast<const char*>(nullptr));
  s.writeWide(static_cast<const char16_t*>(nullptr));
  const std::u16string expected = u"<p>caf\u00E9 \U0001F600\u05D0\u05D1";
  EXPECT_EQ(s.units(), expected);
  // take() hands over the text and leaves the stream empty, so it has to follow the units() check,
  // and the counts below start from zero.
  EXPECT_EQ(s.take(), expected);
  EXPECT_TRUE(s.units().empty());
  // Invalid UTF-8 is replaced, not dropped with the rest.
  s.writeText("a\xFF" "b");
  // The input is two adjacent literals because 'b' is a hex digit and would otherwise be read as
  // part of the \xFF escape.
  EXPECT_EQ(s.units(), u"a\uFFFDb");
  // A large output grows past the first step.
  const std::string chunk(5000, 'x');
  s.writeText(chunk);
  // 5003 is the three units already held (a, U+FFFD, b) plus the 5000 of the chunk.
  EXPECT_EQ(s.units().size(), 5003u);
}

TEST(HtmlTagEmitters, LineBreaksStayOutsideParagraphs) {
  HtmlOutputStream s;
  // The attributes come without a leading space, so the emitter adds one. The tag also marks the
  // paragraph open in the stream, which keeps the span and br below on the same line.
  HtmlEmitStartTag(&s, kHtmlTagP, "align=center");
  s.writeText("text");
  HtmlEmitStartTag(&s, kHtmlTagSpan, " style=\"x\"");  // a leading space is not doubled
  HtmlEmitEndTag(&s, kHtmlTagSpan);
  HtmlEmitStartTag(&s, kHtmlTagBr, nullptr);
  // Ends the paragraph without a break and clears the open mark, so the next <p> starts on a new
  // line.
  HtmlEmitEndTag(&s, kHtmlTagP);
  HtmlEmitStartTag(&s, kHtmlTagP, nullptr);
  // A table inside an open paragraph takes its own line again.
  HtmlEmitStartTag(&s, kHtmlTagTable, nullptr);
  // The table tag cleared the open mark, so the row and cell each take their own line although the
  // <p> was never closed.
  HtmlEmitStartTag(&s, kHtmlTagTr, nullptr);
  HtmlEmitStartTag(&s, kHtmlTagTd, nullptr);
  HtmlEmitEndTag(&s, kHtmlTagTd);
  HtmlEmitEndTag(&s, kHtmlTagTr);
  HtmlEmitEndTag(&s, kHtmlTagTable);
  HtmlEmitEndTag(&s, kHtmlTagScript);
  HtmlEmitClosingStartTag(&s, kHtmlTagDiv, "a=1");
  EXPECT_EQ(Narrow(s.units()),
            "\r\n<p align=center>text<span style=\"x\"></span><br></p>"
            "\r\n<p>"
            "\r\n<table>\r\n<tr>\r\n<td></td></tr>\r\n</table></script>\r\n</div a=1>");
  EXPECT_FALSE(s.paragraphOpen);
}

TEST(HtmlTagEmitters, FormattingByCase) {
  struct Case {
    int16_t tag;
    const char* attributes;
    bool closing, openBefore;
    const char* start;
    bool openAfter;
  } cases[] = {
      {kHtmlTagHtml, nullptr, false, false, "<html>", false},
      {kHtmlTagP, "", false, false, "\r\n<p>", true},
      {kHtmlTagP, nullptr, false, true, "<p>", true},
      {kHtmlTagTable, " border=1", false, true, "\r\n<table border=1>", false},
      {kHtmlTagB, nullptr, true, true, "</b>", true},
  };
  for (const Case& c : cases) {
    bool open = c.openBefore;
    // The flag is both input and output: it decides the break, then the tag may change it. A <p>
    // gets "\r\n" only when none is open and leaves it set, a table breaks and clears it, and </b>
    // leaves it alone.
    EXPECT_EQ(HtmlFormatStartTag(c.tag, c.attributes, c.closing, &open), c.start) << c.start;
    EXPECT_EQ(open, c.openAfter) << c.start;
  }
  struct EndCase {
    int16_t tag;
    bool openBefore;
    const char* end;
    bool openAfter;
  } ends[] = {
      {kHtmlTagP, true, "</p>", false},   {kHtmlTagP, false, "\r\n</p>", false},
      {kHtmlTagTd, false, "</td>", false}, {kHtmlTagTr, false, "</tr>", false},
      {kHtmlTagScript, false, "</script>", false}, {kHtmlTagDiv, false, "\r\n</div>", false},
      {kHtmlTagSpan, true, "</span>", true},
  };
  for (const EndCase& c : ends) {
    bool open = c.openBefore;
    // With no paragraph open, </p> and </div> take a break but </td>, </tr> and </script> do not.
    // </p> clears the flag, while </span> leaves it as it was.
    EXPECT_EQ(HtmlFormatEndTag(c.tag, &open), c.end) << c.end;
    EXPECT_EQ(open, c.openAfter) << c.end;
  }
  // Tags the id table does not name go by name ("v:" elements).
  bool open = false;
  EXPECT_EQ(HtmlFormatStartTag("v:rect", "style='x'", false, &open), "\r\n<v:rect style='x'>");
}

TEST(HtmlTagAttributes, NamesComeFromTheTagsList) {
  struct Case {
    const char* tag;
    const char* attribute;
    int32_t index;
  } cases[] = {
      {"td", "width", 11},       {"th", "rowspan", 9},      {"table", "cellspacing", 8},
      {"img", "style", 21},      {"image", "k:shapeid", 8}, {"object", "vpace", 14},
      {"applet", "param name", 7}, {"v:shape", "type", 22}, {"v:textplain", "adj", 0},
      {"v:group", "coordsize", 3}, {"w:wrap", "type", 0},   {"a", "href", 0},
      {"ulist", "wrap", 4},      {"h7", "align", 0},
  };
  for (const Case& c : cases) {
    // An index has meaning only together with its tag: "type" is 22 for v:shape but 0 for w:wrap.
    EXPECT_EQ(HtmlTagAttributeIndex(c.tag, c.attribute), c.index) << c.tag << " " << c.attribute;
    EXPECT_EQ(HtmlFormatAttrName(c.tag, c.index), std::string(" ") + c.attribute + "=") << c.tag;
  }
  EXPECT_EQ(HtmlFormatAttrName(kHtmlTagTd, kTdWidth), " width=");
  EXPECT_EQ(HtmlFormatAttrName(kHtmlTagTd, kTdColspan), " colspan=");
  EXPECT_EQ(HtmlFormatAttrName(kHtmlTagTable, kTableBorder), " border=");
  int32_t count = -1;
  EXPECT_NE(HtmlTagAttributeNames(kHtmlTagTd, &count), nullptr);
  // Twelve names mean indexes 0 to 11, so "width" at 11 is the last one and 12 is the first index
  // out of range.
  EXPECT_EQ(count, 12);
  EXPECT_NE(HtmlTagAttributeNames("v:shape", &count), nullptr);
  EXPECT_EQ(count, 23);
  // Tags without a list, unknown tags, bad ids and indexes give nothing.
  for (const char* tag : {"b", "span", "xmp", "nosuchtag", ""}) {
    EXPECT_EQ(HtmlTagAttributeNames(tag, &count), nullptr) << tag;
    // The count still holds 23 from v:shape on the first pass, so a failed lookup must write the
    // zero itself.
    EXPECT_EQ(count, 0) << tag;
    EXPECT_EQ(HtmlFormatAttrName(tag, 0), "") << tag;
  }
  EXPECT_EQ(HtmlTagAttributeNames(static_cast<const char*>(nullptr), &count), nullptr);
  EXPECT_EQ(HtmlFormatAttrName(kHtmlTagTd, 12), "");
  EXPECT_EQ(HtmlFormatAttrName(kHtmlTagTd, -1), "");
  EXPECT_EQ(HtmlFormatAttrName(static_cast<int16_t>(-5), 0), "");
  EXPECT_EQ(HtmlFormatAttrName(static_cast<int16_t>(30000), 0), "");
  // Not found is -1 because 0 is a real position, such as "href" of "a".
  EXPECT_EQ(HtmlTagAttributeIndex("td", "nosuch"), -1);
}
