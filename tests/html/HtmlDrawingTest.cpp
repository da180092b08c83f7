// Drawings, embedded objects and the small helpers of the HTML reader:
// VML groups, lines, polylines and shapes of shape types read into frames
// and written back as VML with fallback pictures; embedded objects kept as
// plug-in frames and written back; inline boxes of their own width; tag
// tokens, list fields, 16-bit strings and the option word.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "html/HtmlElement.h"
#include "html/HtmlExport.h"
#include "html/HtmlImport.h"
#include "html/HtmlMht.h"
#include "html/HtmlObject.h"
#include "html/HtmlSource.h"
#include "html/HtmlStrings.h"
#include "html/HtmlText.h"
#include "html/HtmlValues.h"
#include "html/HtmlCss.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpHtmlControl.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpOptionWord.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "platform/KrIcuConverters.h"

namespace {

std::vector<uint16_t> Wide(const char* s) {
  std::vector<uint16_t> out;
  for (; *s != 0; ++s) out.push_back(static_cast<unsigned char>(*s));
  out.push_back(0);
  return out;
}

}  // namespace

TEST(HtmlHelpersTest, TagTokensSplitNamesSignsAndQuotedValues) {
  const HtmlTagTokens meta("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">");
  ASSERT_EQ(meta.count(), 7);
  const char* expected[7] = {"meta", "http-equiv", "=", "Content-Type", "content", "=", "text/html; charset=euc-kr"};
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(meta.at(i).c_str(), expected[i]) << i;
  EXPECT_STREQ(meta.attributeValue("CONTENT").c_str(), "text/html; charset=euc-kr");
  EXPECT_TRUE(meta.attributeValue("charset").empty());

  // Unquoted values, a value that holds "=", single quotes, and a quote
  // that never closes.
  const HtmlTagTokens bare("<meta charset=utf-8 data=a=b name='x y'>");
  EXPECT_STREQ(bare.attributeValue("charset").c_str(), "utf-8");
  EXPECT_STREQ(bare.attributeValue("data").c_str(), "a=b");
  EXPECT_STREQ(bare.attributeValue("name").c_str(), "x y");
  const HtmlTagTokens open("<meta a=\"never closed>");
  EXPECT_EQ(open.count(), 3);
  EXPECT_TRUE(open.attributeValue("a").empty());
  EXPECT_EQ(HtmlTagTokens(nullptr).count(), 0);
  EXPECT_EQ(HtmlTagTokens("").count(), 0);

  // A declaration read through the tokens decides the page's code page.
  const std::string page = "<html><head><meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>";
  EXPECT_EQ(HtmlSniffCharset(reinterpret_cast<const uint8_t*>(page.data()), static_cast<int32_t>(page.size())), 1251);
  const std::string slash = "<html><head><meta charset=utf-8/></head>\xC3";
  EXPECT_EQ(HtmlSniffCharset(reinterpret_cast<const uint8_t*>(slash.data()), static_cast<int32_t>(slash.size())), 65001);
}

TEST(HtmlHelpersTest, RcStringSearchesCutsAndEdits) {
  const RcString abc("abcdef");
  EXPECT_STREQ(abc.mid(2, 100).c_str(), "cdef");
  EXPECT_TRUE(abc.mid(10, 1).empty());
  EXPECT_TRUE(abc.left(-3).empty());
  EXPECT_STREQ(abc.right(2).c_str(), "ef");
  const RcString whole = abc.right(10);
  EXPECT_STREQ(whole.c_str(), "abcdef");
  EXPECT_EQ(abc.shareCount(), 2);  // the whole text is shared, not copied
  EXPECT_STREQ(abc.midFrom(4).c_str(), "ef");
  EXPECT_EQ(abc.findChar('f', 6), -1);
  EXPECT_EQ(abc.findChar('c'), 2);
  EXPECT_EQ(abc.reverseFind('a'), 0);
  EXPECT_EQ(abc.findOneOf("xfe"), 4);
  EXPECT_EQ(abc.find(""), 0);
  EXPECT_EQ(abc.find("cd", 1), 2);
  EXPECT_EQ(abc.find("cd", 3), -1);
  EXPECT_EQ(abc.find("a", 7), -1);
  EXPECT_EQ(abc.find(nullptr), -1);
  EXPECT_EQ(RcString("abc").compareNoCase("ABC"), 0);
  EXPECT_LT(RcString("abc").compare("abd"), 0);

  // Changes leave the other holders of a shared text alone.
  RcString shared("a%20b%20c");
  RcString other = shared;
  EXPECT_EQ(shared.replace("%20", " "), 2);
  EXPECT_STREQ(shared.c_str(), "a b c");
  EXPECT_STREQ(other.c_str(), "a%20b%20c");
  RcString as("aaa");
  EXPECT_EQ(as.replace("a", ""), 3);
  EXPECT_TRUE(as.empty());
  EXPECT_EQ(as.replace("", "x"), 0);
  RcString cut("abcdef");
  cut.remove(4, 10);
  EXPECT_STREQ(cut.c_str(), "abcd");
  cut.remove(-2, 1);
  EXPECT_STREQ(cut.c_str(), "bcd");
  EXPECT_EQ(cut.insertChar(99, '!'), 4);
  EXPECT_EQ(cut.insertChar(-1, '<'), 5);
  EXPECT_STREQ(cut.c_str(), "<bcd!");
  EXPECT_EQ(cut.replaceChar('b', 'B'), 1);
  EXPECT_EQ(cut.replaceChar('x', 'x'), 0);
  cut.setAt(0, '[');
  EXPECT_STREQ(cut.c_str(), "[Bcd!");
  RcString self("ab");
  self.appendString(self);
  EXPECT_STREQ(self.c_str(), "abab");
  RcString mixed("\xC7\xD1\xB1\xDB" "ABC");
  mixed.convertCase();
  EXPECT_STREQ(mixed.c_str(), "\xC7\xD1\xB1\xDB" "abc");
  RcString blanks(" \t\r\n x y \f\v");
  blanks.trimLeft();
  blanks.trimRight();
  EXPECT_STREQ(blanks.c_str(), "x y");
  RcString runs("--x--");
  runs.trimLeftChar('-');
  EXPECT_STREQ(runs.c_str(), "x--");
  runs.trimRightChar('-');
  EXPECT_STREQ(runs.c_str(), "x");
  RcString set("<<\"v\">>");
  set.trimLeftSet("<\"");
  set.trimRightSet(">\"");
  EXPECT_STREQ(set.c_str(), "v");
  set.trimLeftSet(nullptr);
  EXPECT_STREQ(set.c_str(), "v");
  EXPECT_STREQ((RcString("a") + "b" + 'c').c_str(), "abc");
  EXPECT_STREQ(('x' + RcString("y")).c_str(), "xy");
  EXPECT_TRUE((RcString() + RcString()).empty());
  RcString reused("abc");
  reused.assign("xyz");
  EXPECT_STREQ(reused.c_str(), "xyz");
  reused.assign(reused.c_str() + 1);  // its own text
  EXPECT_STREQ(reused.c_str(), "yz");
  reused.assign(nullptr);
  EXPECT_TRUE(reused.isEmpty());
  // Direct writing into a reserved text, leaving a shared copy alone.
  RcString direct("ab");
  const RcString kept = direct;
  char* raw = direct.getBuffer(8);
  ASSERT_NE(raw, nullptr);
  std::memcpy(raw + 2, "cdef", 5);
  direct.releaseBuffer(-1);
  EXPECT_STREQ(direct.c_str(), "abcdef");
  EXPECT_STREQ(kept.c_str(), "ab");
  ASSERT_NE(direct.getBufferSetLength(3), nullptr);
  EXPECT_STREQ(direct.c_str(), "abc");
  EXPECT_EQ(direct.getBuffer(-1), nullptr);
}

TEST(HtmlHelpersTest, AttributeValuesReadAndFormat) {
  const struct {
    const char* text;
    int32_t length;
  } lengths[] = {{"10mm", 38}, {"150%", -150}, {"7", 7}, {"12px", 12}, {"12em", 12}, {"-5", -1},
                 {" 5", -1},   {"", -1},       {"px", -1}, {"99999999999", 2147483647}, {"%", -1}};
  for (const auto& c : lengths) EXPECT_EQ(HtmlParseLength(c.text, -1), c.length) << c.text;
  EXPECT_EQ(HtmlParseLength(nullptr, 9), 9);
  const struct {
    const char* text;
    uint32_t colour;
  } colours[] = {{"#F00", 0x0000FFu},  {"#12345g", 0xFFFFFFFFu}, {"#12345", 0xFFFFFFFFu}, {"WindowText", 0u},
                 {"red", 0x0000FFu},   {"AliceBlue", 0xFFF8F0u}, {"yellowgreen", 0x32CD9Au},
                 {"cornflowerblue", 0xED9564u}, {"grey", 0x808080u}, {"nocolour", 0xFFFFFFFFu}, {"", 0xFFFFFFFFu}};
  for (const auto& c : colours) EXPECT_EQ(HtmlParseColor(c.text), c.colour) << c.text;
  // The CSS reader knows the whole table too.
  uint32_t css = 0;
  ASSERT_TRUE(HtmlCssParseColour("darkslategray", &css));
  EXPECT_EQ(css, 0x4F4F2Fu);
  EXPECT_EQ(HtmlNameLookup("Z-INDEX", 0), 57);
  EXPECT_EQ(HtmlNameLookup("background", 0), 0);
  EXPECT_EQ(HtmlNameLookup("nothing", 0), -1);
  EXPECT_EQ(HtmlNameLookup("red", 2), -1);
  EXPECT_STREQ(HtmlColorName(0x123456).c_str(), "#563412");
  EXPECT_STREQ(HtmlColorName(0xFF0000).c_str(), "blue");
  EXPECT_EQ(HtmlAlignToCode("Middle", 0), 2);
  EXPECT_EQ(HtmlAlignToCode("top", 7), 7);
  EXPECT_EQ(HtmlAlignToCode("absmiddle", 0), 3);
  EXPECT_EQ(HtmlAlignToCode(nullptr, 5), 5);
  EXPECT_EQ(HtmlVAlignToCode("BOTTOM"), 2);
  EXPECT_EQ(HtmlVAlignToCode("middle"), 1);
  EXPECT_STREQ(HtmlFormatDecimal(12.7, 2).c_str(), "12pt");
  EXPECT_STREQ(HtmlFormatDecimal(0.5, 1).c_str(), ".50%");
  EXPECT_STREQ(HtmlFormatDecimal(1.25, 0).c_str(), "1.2");
  EXPECT_STREQ(HtmlFormatDecimal(0.05, 3).c_str(), ".05px");
  EXPECT_STREQ(HtmlFormatLength(-3, 3, true).c_str(), "\"-3px\"");
  EXPECT_STREQ(HtmlFormatLength(4, 9, false).c_str(), "4");
  EXPECT_STREQ(HtmlAlignKeyword(3).c_str(), "justify");
  EXPECT_STREQ(HtmlAlignKeyword(9).c_str(), "left");
  EXPECT_STREQ(HtmlVAlignKeyword(5).c_str(), "middle");
  EXPECT_FALSE(HtmlIsBlankLine(nullptr));
}

TEST(HtmlHelpersTest, ExtractFieldTakesTheNthFieldOrFails) {
  const struct {
    const char* text;
    int32_t n;
    int32_t result;
    const char* field;  // null: the result is left as it was
  } cases[] = {
      {"a;b;c", 0, 1, "a"}, {"a;b;c", 1, 1, "b"}, {"a;b;c", 2, 1, "c"}, {"a;b;c", 3, 0, ""},
      {"a;;c", 1, 1, ""},   {"a;b;", 2, 1, ""},   {"", 0, 0, nullptr},  {nullptr, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    RcString out("before");
    EXPECT_EQ(HtmlExtractField(&out, c.text, c.n, ';'), c.result) << (c.text ? c.text : "null") << " " << c.n;
    EXPECT_STREQ(out.c_str(), c.field != nullptr ? c.field : "before") << (c.text ? c.text : "null") << " " << c.n;
  }
}

TEST(HtmlHelpersTest, WideStringsCompareAndCopyByUnits) {
  const auto abc = Wide("abc"), ABC = Wide("ABC"), abd = Wide("abd"), empty = Wide("");
  EXPECT_EQ(WideStrLen(abc.data()), 3);
  EXPECT_EQ(WideStrCmp(abc.data(), abc.data()), 0);
  EXPECT_EQ(WideStrCmp(abc.data(), abd.data()), -1);
  EXPECT_EQ(WideStrCmp(abd.data(), abc.data()), 1);
  EXPECT_EQ(WideStrCmp(ABC.data(), abc.data()), -1);
  EXPECT_EQ(WideStrICmp(ABC.data(), abc.data()), 0);
  // Units above 0x7FFF compare unsigned.
  const uint16_t high[] = {0x8000, 0}, low[] = {0x0041, 0};
  EXPECT_EQ(WideStrCmp(high, low), 1);
  // Only A-Z fold: an accented capital stays itself.
  const uint16_t e1[] = {0xC9, 0}, e2[] = {0xE9, 0};
  EXPECT_NE(WideStrICmp(e1, e2), 0);

  const auto hay = Wide("a needle here"), needle = Wide("needle");
  EXPECT_EQ(WideStrStr(hay.data(), needle.data()), hay.data() + 2);
  EXPECT_EQ(WideStrStr(hay.data(), empty.data()), hay.data());
  EXPECT_EQ(WideStrStr(empty.data(), needle.data()), nullptr);
  EXPECT_EQ(WideStrStr(needle.data(), hay.data()), nullptr);

  uint16_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  WideStrNCpy(buffer, abc.data(), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 9);
  // Exactly count units, a 0 unit among them included.
  const uint16_t withZero[] = {'x', 0, 'y', 0};
  WideStrNCpy(buffer, withZero, 3);
  EXPECT_EQ(buffer[2], 'y');
  EXPECT_EQ(buffer[3], 0);
  WideStrCpy(buffer, abc.data());
  EXPECT_EQ(WideStrCmp(buffer, abc.data()), 0);

  EXPECT_EQ(WideAsciiStrNCmp(abc.data(), "abc", 3), 0);
  EXPECT_EQ(WideAsciiStrNCmp(abc.data(), "abd", 3), -1);
  EXPECT_EQ(WideAsciiStrNCmp(abd.data(), "abc", 3), 1);
  EXPECT_EQ(WideAsciiStrNCmp(abc.data(), "abc", 0), -1);
  // A byte above 127 is negative, widened: a unit of 0xFFE9.
  const uint16_t a[] = {'a', 0}, wideE9[] = {0xFFE9, 0}, latinE9[] = {0xE9, 0};
  EXPECT_EQ(WideAsciiStrNCmp(a, "\xE9", 1), -1);
  EXPECT_EQ(WideAsciiStrNCmp(wideE9, "\xE9", 1), 0);
  EXPECT_EQ(WideAsciiStrNCmp(latinE9, "\xE9", 1), -1);
  EXPECT_EQ(WideAsciiStrICmp(ABC.data(), "abc"), 0);
  EXPECT_EQ(WideAsciiStrICmp(abc.data(), "abd"), -1);
  EXPECT_EQ(AsciiWideStrICmp("ABD", abc.data()), 1);
  EXPECT_EQ(AsciiWideStrICmp("abc", ABC.data()), 0);
  EXPECT_EQ(AsciiStrICmp("Hello", "hELLO"), 0);
  EXPECT_LT(AsciiStrICmp("a", "b"), 0);

  // Double-byte characters are stepped over whole: their second byte is
  // never lower-cased.
  char dbcs[] = "AB\xB0" "CD";
  AsciiStrLowerDbcs(dbcs);
  EXPECT_STREQ(dbcs, "ab\xB0" "Cd");
  EXPECT_TRUE(IsDbcsLeadPair(0xB0, 'A'));
  EXPECT_FALSE(IsDbcsLeadPair(128, 'A'));
  EXPECT_FALSE(IsDbcsLeadPair(0xB0, 0));
  // Anywhere in a text; a lead byte at the very end has no partner.
  EXPECT_TRUE(HtmlHasDbcsPair("ab\xB0" "c"));
  EXPECT_FALSE(HtmlHasDbcsPair("abc\xB0"));
  EXPECT_FALSE(HtmlHasDbcsPair("a\x80" "b"));
  EXPECT_FALSE(HtmlHasDbcsPair(""));
  EXPECT_FALSE(HtmlHasDbcsPair(nullptr));

  const uint16_t text[] = {'A', 0xE9, 0x20AC, 0};
  EXPECT_EQ(WideToUtf8(nullptr, text, 0), 6);
  char utf8[8];
  EXPECT_EQ(WideToUtf8(utf8, text, sizeof utf8), 6);
  EXPECT_STREQ(utf8, "A\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(WideToUtf8(utf8, text, 4), 0);  // no room
}

TEST(HtmlHelpersTest, OptionWordFieldsHaveTheirBitsAndDefaults) {
  KwpOptionWord word;
  const struct {
    int32_t id, value;
  } defaults[] = {{1, 0}, {4, 1}, {5, 1}, {6, 1}, {9, 0}, {10, 1}, {11, 1}, {12, 15}, {13, 0},
                  {14, 0}, {15, 0}, {19, 0}, {21, 1}, {22, 1}, {23, 1}, {2, 0}, {7, 0}, {24, 0}, {-1, 0}};
  for (const auto& d : defaults) EXPECT_EQ(GetPropFlag(word, d.id), d.value) << d.id;
  // Four-bit fields keep their low four bits and leave their neighbours.
  SetPropFlag(&word, 15, 0x14);
  EXPECT_EQ(GetPropFlag(word, 15), 4);
  EXPECT_EQ(GetPropFlag(word, 14), 0);
  EXPECT_EQ(GetPropFlag(word, 13), 0);
  SetPropFlag(&word, 14, 9);
  EXPECT_EQ(GetPropFlag(word, 14), 9);
  EXPECT_EQ(GetPropFlag(word, 15), 4);
  EXPECT_EQ(GetPropFlag(word, 12), 15);
  SetPropFlag(&word, 23, 2);  // the low bit only
  EXPECT_EQ(GetPropFlag(word, 23), 0);
  const uint32_t before = word.word;
  SetPropFlag(&word, 2, 1);
  SetPropFlag(&word, 30, 1);
  EXPECT_EQ(word.word, before);
  KrColorDepth depth;
  depth.bytes[1] = 7;
  depth.init();
  EXPECT_EQ(depth.bytes[0], 24);
  EXPECT_EQ(depth.bytes[1], 0);
}

TEST(HtmlHelpersTest, TextBytesBecomeTheReadersText) {
  // UTF-16 both ways, an odd last byte, and a broken UTF-8 sequence.
  const uint8_t le[] = {0x61, 0x00, 0x62, 0x00}, be[] = {0x00, 0x61, 0x00, 0x62}, odd[] = {0x61, 0x00, 0x62};
  EXPECT_STREQ(HtmlUtf16LeBytesToText(le, 4).c_str(), "ab");
  EXPECT_STREQ(HtmlUtf16BeBytesToText(be, 4).c_str(), "ab");
  EXPECT_STREQ(HtmlUtf16LeBytesToText(odd, 3).c_str(), "ab");
  const uint8_t broken[] = {'a', 0xC3, 'b', 0xF8, 0x88, 'c'};
  EXPECT_STREQ(HtmlUtf8ToText(broken, 6).c_str(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c");
  EXPECT_TRUE(HtmlUtf8ToText(nullptr, 4).empty());

  // Code page 0 and 65001 write UTF-8 unit by unit; 949 one byte up to 255.
  const uint16_t e9[] = {0xE9, 0}, pair[] = {0xD83D, 0xDE00, 0};
  char out[16];
  EXPECT_EQ(HtmlWideToMultiByte(0, 0, e9, 1, out, sizeof out), 2);
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 0xC3);
  EXPECT_EQ(static_cast<uint8_t>(out[1]), 0xA9);
  EXPECT_EQ(HtmlWideToMultiByte(949, 0, e9, 1, out, sizeof out), 1);
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 0xE9);
  EXPECT_EQ(HtmlWideToMultiByte(65001, 0, pair, -1, nullptr, 0), 7);  // each surrogate on its own, and the end
  EXPECT_EQ(HtmlWideToMultiByte(65001, 0, pair, 2, out, 5), 0);        // no room
  EXPECT_EQ(HtmlWideToMultiByte(65001, 0, pair, 0, out, sizeof out), 0);
  EXPECT_EQ(HtmlWideToMultiByte(65001, 0, pair, -2, out, sizeof out), 0);
  const uint16_t hangul[] = {0xD55C, 0};
  EXPECT_EQ(HtmlWideToMultiByte(949, 0, hangul, 1, nullptr, 0), 2);

  EXPECT_EQ(HtmlTwipsToPixels(0), 0);
  EXPECT_EQ(HtmlTwipsToPixels(1), 1);
  EXPECT_EQ(HtmlTwipsToPixels(14), 1);
  EXPECT_EQ(HtmlTwipsToPixels(22), 1);
  EXPECT_EQ(HtmlTwipsToPixels(23), 2);
  EXPECT_EQ(HtmlTwipsToPixels(-30), -2);
  EXPECT_EQ(HtmlPixelsToTwips(0x7FFFFFFF), 0x7FFFFFFF);
}

TEST(HtmlObjectTest, AttributeTextSplitsIntoPairsAndWritesBack) {
  HtmlObjectElement embed("embed");
  embed.readAttributeText("src=\"a.swf\" width=200");
  ASSERT_EQ(embed.attrNames.size(), 2u);
  EXPECT_STREQ(embed.attrNames[0].c_str(), "src");
  EXPECT_STREQ(embed.attrValues[0].c_str(), "a.swf");
  EXPECT_STREQ(embed.attrValues[1].c_str(), "200");
  EXPECT_EQ(embed.width, 200);
  EXPECT_EQ(embed.height, 16);
  EXPECT_STREQ(embed.attributeText().c_str(), " src=\"a.swf\" width=\"200\"");

  const struct {
    const char* tag;
    const char* text;
    const char* written;  // attributeText()
    int32_t width, height;
  } cases[] = {
      // A bare name, names without values before others, blanks round "=".
      {"video", "controls src=v.mp4", " controls src=\"v.mp4\"", 300, 200},
      {"video", "a b = c  d", " a b=\"c\" d", 300, 200},
      // A value in single quotes holding a double quote stays in single quotes.
      {"object", "data='say \"hi\"'", " data='say \"hi\"'", 100, 50},
      // Sizes not given and not the defaults are put in front.
      {"object", "width=\"50%\"", " width=\"50%\"", -50, 50},
      {"object", "data=x height=30", " data=\"x\" height=\"30\"", 100, 30},
      {"object", "data=x", " data=\"x\"", 100, 50},
      {"applet", "code=A.class", " width=100 height=50 code=\"A.class\"", 100, 50},
      {"embed", "height=40", " height=\"40\"", 16, 40},
      {"embed", "width=5", " width=\"5\"", 5, 16},
      {"audio", "width=20", " width=\"20\"", 100, 50},  // audio reads no size
      {"embed", "", "", 16, 16},
      // Sizes are lengths of the page: millimetres in pixels, percentages
      // beyond 100, units after the digits, 0 kept; a value that does not
      // begin with a digit keeps the default.
      {"embed", "width=10mm", " width=\"10mm\"", 38, 16},
      {"object", "width=150%", " width=\"150%\"", -150, 50},
      {"video", "width=12px height=0", " width=\"12px\" height=\"0\"", 12, 0},
      {"embed", "width=\" 200\"", " width=\" 200\"", 16, 16},
  };
  for (const auto& c : cases) {
    HtmlObjectElement o(c.tag);
    o.readAttributeText(c.text);
    EXPECT_EQ(o.width, c.width) << c.tag << " " << c.text;
    EXPECT_EQ(o.height, c.height) << c.tag << " " << c.text;
    EXPECT_STREQ(o.attributeText().c_str(), c.written) << c.tag << " " << c.text;
  }
  HtmlObjectElement bare("video");
  bare.readAttributeText("controls src=v.mp4");
  EXPECT_STREQ(bare.getAttribute("SRC").c_str(), "v.mp4");
  EXPECT_TRUE(bare.getAttribute("poster").empty());

  // Containers write one tag; an end marker its end tag.
  HtmlObjectElement form("form");
  form.readAttributeText("action=go");
  std::u16string out;
  form.write(&out);
  form.isEndMarker = true;
  form.write(&out);
  EXPECT_EQ(out, u"<form action=\"go\"></form>");
  HtmlObjectElement script("script");
  script.content = RcString("var a = 1;");
  out.clear();
  script.write(&out);
  EXPECT_EQ(out, u"<script>var a = 1;</script>");
  // Hostile text: no end, thousands of names.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "n" + std::to_string(i) + " ";
  HtmlObjectElement crowded("embed");
  crowded.readAttributeText(many.c_str());
  EXPECT_EQ(crowded.attrNames.size(), HtmlObjectElement::kMaxAttributes);
  HtmlObjectElement unclosed("embed");
  unclosed.readAttributeText("src=\"never closed width=5");
  ASSERT_EQ(unclosed.attrNames.size(), 1u);
  EXPECT_STREQ(unclosed.attrValues[0].c_str(), "never closed width=5");
}

TEST(HtmlVmlTest, PathScanReadsPointsFlagsAndSaturates) {
  const struct {
    const char* path;
    std::vector<std::pair<int32_t, int32_t>> points;
    bool closed, curved;
  } cases[] = {
      {"m0,0l100,0,100,100xe", {{0, 0}, {100, 0}, {100, 100}}, true, false},
      {"m10,20c30,40,50,60,70,80e", {{10, 20}, {30, 40}, {50, 60}, {70, 80}}, false, true},
      {"m1,2,3", {{1, 2}}, false, true},  // a dangling number is dropped
      // Numbers of more than seven digits saturate instead of wrapping.
      {"m99999999999,5l1,2e", {{2147483647, 5}, {1, 2}}, false, false},
      {"m4294967296,4294967297e", {{2147483647, 2147483647}}, false, true},
      {"", {}, false, true},
      // Values left out are 0: Word's straight connector, and an empty
      // value between commas.
      {"m,l21600,21600e", {{0, 0}, {21600, 21600}}, false, false},
      {"m5,l,,7,8e", {{5, 0}, {0, 0}, {7, 8}}, false, false},
  };
  for (const auto& c : cases) {
    const HtmlVmlPath p = HtmlVmlScanPath(c.path);
    ASSERT_EQ(p.points.size(), c.points.size()) << c.path;
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ(p.points[i].x, c.points[i].first) << c.path << " " << i;
      EXPECT_EQ(p.points[i].y, c.points[i].second) << c.path << " " << i;
    }
    EXPECT_EQ(p.closed, c.closed) << c.path;
    EXPECT_EQ(p.curved, c.curved) << c.path;
  }
  // A path of a million points keeps the cap and says so.
  std::string huge = "m";
  for (int i = 0; i < 1000000; ++i) huge += "1,2,";
  const HtmlVmlPath capped = HtmlVmlScanPath(huge);
  EXPECT_EQ(capped.points.size(), static_cast<size_t>(HtmlVmlPath::kMaxPoints));
  EXPECT_TRUE(capped.truncated);
}

class HtmlDrawingTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    HtmlInstallReader();
    loadUCNVlib();
    context()->m_status.nStatus = 1;
    m_dir = testing::TempDir() + "html_drawing_" + std::to_string(getpid()) + "/";
    mkdir(m_dir.c_str(), 0700);
  }
  void TearDown() override {
    for (const std::string& f : m_files) std::remove(f.c_str());
    rmdir(m_dir.c_str());
    KwpDocTestBase::TearDown();
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string p = m_dir + name;
    std::ofstream(p, std::ios::binary) << bytes;
    m_files.push_back(p);
    return p;
  }
  static int32_t openAll(KwpDoc* d, const std::string& file) {
    if (d->openFile(nullptr, file.c_str(), 7, 1) != 1) return 0;
    for (int32_t guard = 0, next = 1; !d->isLoaded() && guard < 10000; ++guard) {
      if (d->continueLoading(++next) != 1) return 0;
    }
    return d->isLoaded() ? 1 : 0;
  }
  // "type:preset:WxH" of each frame in the text, members of groups in
  // brackets, picture frames as "picture".
  static std::string Frames(KwpFrameList* list, const KwpFrame* group = nullptr) {
    std::string s;
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      const int32_t w = f->m_rect.right - f->m_rect.left, h = f->m_rect.bottom - f->m_rect.top;
      if (f->isGroup()) {
        s += "group " + std::to_string(w) + "x" + std::to_string(h) + "[" + Frames(f->memberList(), f) + "]";
        continue;
      }
      const auto* shape = dynamic_cast<const KrShape*>(f->shapeFormat());
      if (f->m_nType == kKwpFrameHtmlControl) {
        s += "plug-in ";
      } else if ((f->m_nFlags1 & 0x80) != 0) {
        s += "picture ";
      } else if (shape != nullptr) {
        s += "shape" + std::to_string(shape->presetNumber()) + " ";
      } else {
        s += "frame" + std::to_string(f->m_nType) + " ";
      }
      // Members at their place in the group, wherever the layout put it.
      if (group != nullptr) {
        s += "@" + std::to_string(f->m_rect.left - group->m_rect.left) + "," +
             std::to_string(f->m_rect.top - group->m_rect.top) + " ";
      }
      s += std::to_string(w) + "x" + std::to_string(h) + ";";
    }
    return s;
  }
  // The text of each form control (a one-cell table), "|" for its
  // paragraph end, "?" outside ASCII, each ended by ";".
  // The text of a form control's box; null for any other frame.
  static KwpLinkedText* ControlText(KwpFrame* f) {
    if (dynamic_cast<const KwpHtmlControl*>(f->m_pAttachment) == nullptr) return nullptr;
    return f->m_nType == kKwpFrameTextBox ? f->linkedText() : nullptr;
  }
  // The body line whose text holds the frame's anchor.
  static KwpLine* AnchorLineOf(KwpDoc* d, const KwpFrame* f) {
    for (KwpLine* l = d->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (c->getKind() == kKwpCharObject && c->code == f->m_nId) return l;
      }
    }
    return nullptr;
  }
  static std::string ControlCaptions(KwpDoc* d) {
    std::string out;
    for (KwpFrame* f = d->m_floatFrames.first(); f != nullptr; f = d->m_floatFrames.next(f)) {
      KwpLinkedText* text = ControlText(f);
      if (text == nullptr) continue;
      for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
        for (int32_t i = 0; i < l->getCount(); ++i) {
          const uint16_t c = l->getAt(i)->code;
          out += c >= 32 && c < 128 ? std::string(1, static_cast<char>(c)) : c == 10 ? "|" : "?";
        }
      }
      out += ";";
    }
    return out;
  }
  std::string m_dir;
  std::vector<std::string> m_files;
};

TEST_F(HtmlDrawingTest, VmlGroupsLinesPolylinesAndShapeTypesBecomeFrames) {
  const std::string page =
      "<html><body><p>before</p>"
      "<v:shapetype id='tri' coordsize='21600,21600' o:spt='5' path='m@0,l,21600r21600,xe'></v:shapetype>"
      "<v:shapetype id='own' coordsize='100,100' path='m0,0l100,0,100,100xe'></v:shapetype>"
      "<v:shapetype id='never' o:spt='136'></v:shapetype>"
      // 300 pt x 150 pt = 6000 x 3000 twips over a 1000 x 500 space.
      "<p><v:group style='width:300pt;height:150pt' coordorigin='0,0' coordsize='1000,500'>"
      "<v:rect style='position:absolute;left:500;top:0;width:500;height:250' fillcolor='red'></v:rect>"
      "<v:line from='0,250' to='1000,500'></v:line>"
      "<v:polyline points='0,500 250,300 500,500'></v:polyline>"
      "<v:shape type='#tri' style='left:100;top:100;width:100;height:100'></v:shape>"
      "<v:shape type='#own' style='left:0;top:0;width:100;height:100'></v:shape>"
      "<v:shape type='#never' style='left:0;top:0;width:100;height:100'></v:shape>"
      "<v:shape type='#TRI' style='left:0;top:0;width:100;height:100'></v:shape>"
      "</v:group></p>"
      "<p>after <v:line from='0,0' to='100pt,20pt'><v:stroke dashstyle='dash' endarrow='block'/></v:line> "
      "<v:roundrect style='width:40pt;height:20pt' arcsize='0.5' fillcolor='#ff0000'>"
      "<v:fill type='gradient' color2='#0000ff' angle='90'/></v:roundrect></p>"
      "<p>in a paragraph <v:shape type='#_x0000_t202' o:spt='202' style='width:100pt;height:50pt'><v:textbox>"
      "<div><p>boxed <b>text</b></p></div></v:textbox></v:shape></p><p>last</p></body></html>";
  ASSERT_EQ(openAll(doc(), write("g.htm", page)), 1);
  // The group holds its members at their places in its box; the unknown
  // preset and the reference in other letter case make nothing.
  EXPECT_EQ(Frames(&doc()->m_floatFrames),
            "group 6000x3000[shape1 @3000,0 3000x1500;shape20 @0,1500 6000x1500;shape0 @0,1800 3000x1200;"
            "shape5 @600,600 600x600;shape0 @0,0 600x600;]shape20 2000x400;shape2 800x400;shape1 2000x1000;");
  // The line keeps its direction; the polyline is open and not filled.
  KwpFrame* group = doc()->m_floatFrames.first();
  ASSERT_NE(group, nullptr);
  KwpFrame* line = group->memberList()->next(group->memberList()->first());
  const auto* lineShape = dynamic_cast<const KrShape*>(line->shapeFormat());
  ASSERT_NE(lineShape, nullptr);
  EXPECT_EQ(lineShape->m_bFlipH, 0);
  EXPECT_EQ(lineShape->m_fill.m_nType, kFillNone);
  const auto* poly = dynamic_cast<const KrShape*>(group->memberList()->next(line)->shapeFormat());
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->m_fill.m_nType, kFillNone);
  // Strokes and fills inside a shape shape its line and fill.
  KwpFrame* dashed = doc()->m_floatFrames.next(group);
  ASSERT_NE(dashed, nullptr);
  const auto* dashedShape = dynamic_cast<const KrShape*>(dashed->shapeFormat());
  ASSERT_NE(dashedShape, nullptr);
  EXPECT_EQ(dashedShape->m_line.m_nStyle, 5);
  KwpFrame* rounded = doc()->m_floatFrames.next(dashed);
  ASSERT_NE(rounded, nullptr);
  const auto* roundedShape = dynamic_cast<const KrShape*>(rounded->shapeFormat());
  ASSERT_NE(roundedShape, nullptr);
  EXPECT_EQ(roundedShape->m_fill.m_nType, kFillGradient);
  EXPECT_EQ(roundedShape->m_fill.m_crColor, 0x0000FFu);
  EXPECT_EQ(roundedShape->m_fill.m_crBackColor, 0xFF0000u);
  // A text box's text goes into its frame, and only there.
  KwpFrame* boxed = doc()->m_floatFrames.next(rounded);
  ASSERT_NE(boxed, nullptr);
  ASSERT_EQ(boxed->m_nType, kKwpFrameTextBox);
  ASSERT_NE(boxed->linkedText(), nullptr);
  std::string inside;
  for (KwpLine* l = boxed->linkedText()->first(); l != nullptr; l = boxed->linkedText()->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->code >= 32) inside.push_back(static_cast<char>(l->getAt(i)->code));
    }
  }
  EXPECT_EQ(inside, "boxed text");
  // The text around the drawings stays.
  std::string text;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() == kKwpCharText && l->getAt(i)->code >= 32) text.push_back(static_cast<char>(l->getAt(i)->code));
    }
  }
  EXPECT_EQ(text.substr(0, 11), "beforeafter");
  EXPECT_EQ(text.find("boxed"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 4), "last");
}

// A stroke's arrowheads keep their kinds and get sizes the painter draws:
// the writer's own size code, VML's widths and lengths, or medium ones.
TEST_F(HtmlDrawingTest, StrokeArrowheadsKeepTheirKindsAndSizes) {
  struct Row {
    const char* stroke;
    int32_t startKind, endKind, startSize, endSize;
  } rows[] = {
      {"endarrow='block'", 0, 1, 0, 5},
      {"startarrow='open' endarrow='oval'", 2, 5, 5, 5},
      {"startarrow='classic' endarrow='diamond' k:arrowsize='8'", 3, 4, 9, 9},
      {"endarrow='block' k:arrowsize='1'", 0, 1, 0, 4},
      {"startarrow='block' startarrowwidth='narrow' startarrowlength='long' endarrow='open' endarrowwidth='wide'",
       1, 2, 3, 8},
      {"endarrow='Block'", 0, 0, 0, 0},
  };
  int n = 0;
  for (const Row& r : rows) {
    const std::string page = std::string("<p>x <v:line from='0,0' to='100pt,20pt'><v:stroke ") + r.stroke +
                             "/></v:line></p>";
    KwpDoc* d = new KwpDoc();
    ASSERT_EQ(openAll(d, write("arrow" + std::to_string(n++) + ".htm", page)), 1) << r.stroke;
    const KwpFrame* f = d->m_floatFrames.first();
    ASSERT_NE(f, nullptr) << r.stroke;
    const auto* shape = dynamic_cast<const KrShape*>(f->shapeFormat());
    ASSERT_NE(shape, nullptr) << r.stroke;
    EXPECT_EQ(shape->m_line.startKind(), r.startKind) << r.stroke;
    EXPECT_EQ(shape->m_line.endKind(), r.endKind) << r.stroke;
    EXPECT_EQ(shape->m_line.startSize(), r.startSize) << r.stroke;
    EXPECT_EQ(shape->m_line.endSize(), r.endSize) << r.stroke;
    delete d;
  }
}

// Arrowheads are written with their kinds and sizes, and read back the same.
TEST_F(HtmlDrawingTest, ArrowheadSizesAreWrittenAndReadBack) {
  struct Row {
    const char* stroke;
    const char* written;
    bool sharedCode;
  } rows[] = {
      {"startarrow='open' startarrowwidth='narrow' startarrowlength='long' endarrow='oval' endarrowwidth='wide'",
       "startarrowwidth=\"narrow\" startarrowlength=\"long\" endarrowwidth=\"wide\" endarrowlength=\"medium\"", false},
      {"endarrow='classic' k:arrowsize='5'", "endarrowwidth=\"wide\" endarrowlength=\"medium\" k:arrowsize=\"5\"", true},
  };
  int n = 0;
  for (const Row& r : rows) {
    const std::string page = std::string("<p>x <v:line from='0,0' to='100pt,20pt'><v:stroke ") + r.stroke +
                             "/></v:line></p>";
    KwpDoc* d = new KwpDoc();
    ASSERT_EQ(openAll(d, write("ends" + std::to_string(n) + ".htm", page)), 1) << r.stroke;
    std::u16string html;
    std::vector<HtmlExportPart> parts;
    ASSERT_TRUE(HtmlExporter::exportText(d, nullptr, true, &html, &parts));
    const std::string utf8 = HtmlToUtf8(html);
    EXPECT_NE(utf8.find(r.written), std::string::npos) << utf8;
    EXPECT_EQ(utf8.find("k:arrowsize") != std::string::npos, r.sharedCode) << utf8;
    KwpDoc* again = new KwpDoc();
    ASSERT_EQ(openAll(again, write("ends" + std::to_string(n++) + "b.htm", utf8)), 1);
    const auto* a = dynamic_cast<const KrShape*>(d->m_floatFrames.first()->shapeFormat());
    const auto* b = dynamic_cast<const KrShape*>(again->m_floatFrames.first()->shapeFormat());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_line.startKind(), a->m_line.startKind()) << r.stroke;
    EXPECT_EQ(b->m_line.endKind(), a->m_line.endKind()) << r.stroke;
    EXPECT_EQ(b->m_line.startSize(), a->m_line.startSize()) << r.stroke;
    EXPECT_EQ(b->m_line.endSize(), a->m_line.endSize()) << r.stroke;
    delete again;
    delete d;
  }
}

// A rounded rectangle's corner is written as its arc size and read back.
TEST_F(HtmlDrawingTest, RoundedCornersAreWrittenAndReadBack) {
  const std::string page = "<p>x <v:roundrect style='width:40pt;height:20pt' arcsize='0.25'></v:roundrect></p>";
  ASSERT_EQ(openAll(doc(), write("round.htm", page)), 1);
  std::u16string html;
  std::vector<HtmlExportPart> parts;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, true, &html, &parts));
  const std::string utf8 = HtmlToUtf8(html);
  EXPECT_NE(utf8.find("arcsize=\"0.25\""), std::string::npos) << utf8;
  KwpDoc* again = new KwpDoc();
  ASSERT_EQ(openAll(again, write("round2.htm", utf8)), 1);
  const auto* shape = dynamic_cast<const KrShape*>(again->m_floatFrames.first()->shapeFormat());
  ASSERT_NE(shape, nullptr);
  ShapeAdjustValues adjust{};
  shape->getAdjustValues(&adjust);
  EXPECT_EQ(adjust.given[0], 1);
  EXPECT_EQ(adjust.value[0], 12500);
  delete again;
}

// A gradient fill of an angle and focus that a gradient style draws takes
// that style (two-way from the middle at 50 percent), as does the writer's
// own style number; any other angle keeps its direction.
TEST_F(HtmlDrawingTest, GradientFillsTakeTheStylesOfTheirAngleAndFocus) {
  struct Row {
    const char* fill;
    int32_t style;
  } rows[] = {
      {"angle='-90' focus='50%'", 5},   {"angle='-90' focus='-50%'", 5}, {"angle='0' focus='0'", 3},
      {"angle='-45' focus='100%'", 11}, {"angle='-135' focus='50%'", 13}, {"k:gradid='12' angle='30'", 12},
      {"angle='30' focus='0'", 60},     {"angle='-90' focus='20%'", 60},   {"", 60},
  };
  int n = 0;
  for (const Row& r : rows) {
    const std::string page = std::string("<p>x <v:rect style='width:40pt;height:20pt' fillcolor='red'>"
                                         "<v:fill type='gradient' color2='blue' ") +
                             r.fill + "/></v:rect></p>";
    KwpDoc* d = new KwpDoc();
    ASSERT_EQ(openAll(d, write("grad" + std::to_string(n++) + ".htm", page)), 1) << r.fill;
    const KwpFrame* f = d->m_floatFrames.first();
    ASSERT_NE(f, nullptr) << r.fill;
    const auto* shape = dynamic_cast<const KrShape*>(f->shapeFormat());
    ASSERT_NE(shape, nullptr) << r.fill;
    EXPECT_EQ(shape->m_fill.m_nType, kFillGradient) << r.fill;
    EXPECT_EQ(shape->m_fill.m_nGradientStyle, r.style) << r.fill;
    EXPECT_EQ(shape->m_fill.m_crColor, 0x0000FFu) << r.fill;
    EXPECT_EQ(shape->m_fill.m_crBackColor, 0xFF0000u) << r.fill;
    delete d;
  }
}

// A pattern fill draws the hatch its title names, in the fill colour over
// color2; a title that names no pattern leaves the plain fill.
TEST_F(HtmlDrawingTest, PatternFillsDrawTheHatchTheirTitleNames) {
  struct Row {
    const char* title;
    int32_t pattern;  // the model's hatch, 0 for none
  } rows[] = {{"75%", 27}, {"5%", 1}, {"\xec\x96\xb4\xeb\x91\x90\xec\x9a\xb4 \xec\x88\x98\xed\x8f\x89\xec\x84\xa0", 10},
              {"\xeb\xb0\x9d\xec\x9d\x80 \xed\x95\x98\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0", 18},
              {"\xed\x81\xb0 \xeb\x8b\xa4\xec\x9d\xb4\xec\x95\x84\xeb\xaa\xac\xeb\x93\x9c", 43},
              {"no such pattern", 0}};
  int n = 0;
  for (const Row& r : rows) {
    const std::string page = std::string("<p>x <v:rect style='width:40pt;height:20pt' fillcolor='red'>"
                                         "<v:fill type='pattern' color2='blue' o:title='") +
                             r.title + "'/></v:rect></p>";
    KwpDoc* d = new KwpDoc();
    ASSERT_EQ(openAll(d, write("patt" + std::to_string(n++) + ".htm", page)), 1) << r.title;
    const KwpFrame* f = d->m_floatFrames.first();
    ASSERT_NE(f, nullptr) << r.title;
    const auto* shape = dynamic_cast<const KrShape*>(f->shapeFormat());
    ASSERT_NE(shape, nullptr) << r.title;
    EXPECT_EQ(shape->m_fill.m_nType, r.pattern > 0 ? kFillPattern : kFillSolid) << r.title;
    EXPECT_EQ(shape->m_fill.m_crColor, 0x0000FFu) << r.title;
    if (r.pattern > 0) {
      EXPECT_EQ(shape->m_fill.m_nPattern, r.pattern) << r.title;
      EXPECT_EQ(shape->m_fill.m_crBackColor, 0xFF0000u) << r.title;
    }
    delete d;
  }
}

TEST_F(HtmlDrawingTest, HostileVmlEndsWithinItsCaps) {
  // Groups nested past the cap, a group that never closes, a polyline of a
  // million points, a path of huge numbers.
  std::string page = "<p>start</p>";
  for (int i = 0; i < 40; ++i) page += "<v:group style='width:100pt;height:100pt' coordsize='10,10'>";
  page += "<v:rect style='left:0;top:0;width:5;height:5'></v:rect>";
  page += "<v:polyline points='";
  for (int i = 0; i < 1000000; ++i) page += std::to_string(i % 97) + "," + std::to_string(i % 89) + " ";
  page += "'></v:polyline><v:shapetype id='big' path='m99999999999999,0l0,99999999999999e'></v:shapetype>";
  page += "<v:shape type='#big' style='width:10;height:10'></v:shape><p>end</p>";
  ASSERT_EQ(openAll(doc(), write("h.htm", page)), 1);
  int32_t depth = 0;
  KwpFrame* inner = doc()->m_floatFrames.first();
  while (inner != nullptr && inner->isGroup() && depth < 100) {
    ++depth;
    inner = inner->memberList()->first();
  }
  // The groups past the cap hold their members in the innermost one.
  EXPECT_EQ(depth, HtmlConverter::kMaxVmlGroupDepth);
  // The engine goes on: a second page opens.
  KwpDoc* next = new KwpDoc();
  EXPECT_EQ(openAll(next, write("h2.htm", "<p>fine</p>")), 1);
  delete next;
}

TEST_F(HtmlDrawingTest, DrawingsExportAsVmlWithFallbackPicturesAndReopen) {
  const std::string page =
      "<html><body><p>drawings <v:group style='width:200pt;height:100pt' coordsize='200,100'>"
      "<v:oval style='left:0;top:0;width:100;height:100' fillcolor='#0000ff'></v:oval>"
      "<v:line from='100,0' to='200,100' strokecolor='red'></v:line>"
      "<v:polyline points='100,100 150,50 200,100' strokecolor='green'></v:polyline>"
      "</v:group> and <v:rect style='width:50pt;height:20pt' fillcolor='yellow'><v:stroke dashstyle='dash' "
      "endarrow='block'/><v:shadow on='t' color='#808080' offset='3pt,3pt'/></v:rect></p></body></html>";
  ASSERT_EQ(openAll(doc(), write("d.htm", page)), 1);
  // The last shape's line and shadow, as read.
  auto lastShape = [](KwpDoc* d) -> const KrShape* {
    const KrShape* found = nullptr;
    for (KwpFrame* f = d->m_floatFrames.first(); f != nullptr; f = d->m_floatFrames.next(f)) {
      if (const auto* shape = dynamic_cast<const KrShape*>(f->shapeFormat())) found = shape;
    }
    return found;
  };
  const KrShape* rect = lastShape(doc());
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->m_line.m_nStyle, 5);
  EXPECT_EQ(rect->m_line.endKind(), 1);
  const KrShadowFormat* shade = static_cast<const KrShapeFormat*>(rect)->m_pShadow;
  ASSERT_NE(shade, nullptr);
  EXPECT_EQ(shade->m_crColor, 0x808080u);
  EXPECT_EQ(shade->m_nOffsetX, 60);
  const std::string before = Frames(&doc()->m_floatFrames);
  std::u16string html;
  std::vector<HtmlExportPart> parts;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, true, &html, &parts));
  const std::string utf8 = HtmlToUtf8(html);
  EXPECT_NE(utf8.find("<!--[if gte vml 1]><v:group"), std::string::npos) << utf8;
  // Members in the group's space, twips from its corner.
  EXPECT_NE(utf8.find("coordsize=\"4000,2000\""), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("<v:line from=\"2000,0\" to=\"4000,2000\""), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("<v:shapetype id=\"_kelo"), std::string::npos);
  EXPECT_NE(utf8.find("strokecolor=\"#FF0000\""), std::string::npos);
  // Each drawing's fallback is a rendered PNG part the page names.
  size_t fallbacks = 0;
  for (const HtmlExportPart& p : parts) {
    if (p.name.compare(0, 7, "clipimg") != 0) continue;
    ++fallbacks;
    EXPECT_EQ(p.contentType, "image/png");
    ASSERT_GE(p.bytes.size(), 8u);
    EXPECT_EQ(p.bytes.compare(1, 3, "PNG"), 0);
    EXPECT_NE(utf8.find("<![if !vml]><img width="), std::string::npos);
    EXPECT_NE(utf8.find("src=\"cid:" + p.name + "\""), std::string::npos);
  }
  EXPECT_EQ(fallbacks, 2u);
  // Copied without a temporary folder for its pictures, a drawing goes
  // without a fallback picture rather than naming one that is not there.
  ASSERT_EQ(context()->m_szEngineTempFolder[0], '\0');
  uint16_t* copied = HtmlExporter::exportToBuffer(doc(), nullptr);
  ASSERT_NE(copied, nullptr);
  std::u16string copy;
  for (const uint16_t* p = copied; *p != 0; ++p) copy.push_back(static_cast<char16_t>(*p));
  KrFree(copied);
  EXPECT_NE(copy.find(u"<!--[if gte vml 1]><v:group"), std::u16string::npos);
  EXPECT_EQ(copy.find(u"<![if !vml]>"), std::u16string::npos);
  // The saved archive reopens with the same drawings (the fallbacks stay
  // hidden) and no temporary picture is left behind.
  const std::string target = m_dir + "d.mht";
  m_files.push_back(target);
  ASSERT_EQ(HtmlExporter::exportToTempFile(target.c_str(), doc(), nullptr), 1);
  KwpDoc* again = new KwpDoc();
  ASSERT_EQ(openAll(again, target), 1);
  EXPECT_EQ(Frames(&again->m_floatFrames), before);
  const KrShape* back = lastShape(again);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_line.m_nStyle, 5);
  EXPECT_EQ(back->m_line.endKind(), 1);
  ASSERT_NE(static_cast<const KrShapeFormat*>(back)->m_pShadow, nullptr);
  EXPECT_EQ(static_cast<const KrShapeFormat*>(back)->m_pShadow->m_nOffsetY, 60);
  delete again;
  struct stat st;
  std::string folder = "/tmp";
  for (int n = 1001; n < 1001 + 64; ++n) {
    EXPECT_NE(::stat((folder + "/~" + std::to_string(getpid()) + "clipimg" + std::to_string(n) + ".png").c_str(), &st), 0);
  }
}

TEST_F(HtmlDrawingTest, EmbeddedObjectsAreKeptAsPlugInFramesAndWrittenBack) {
  const std::string page =
      "<p>a <embed src=\"a.swf\" width=200> b <video controls src='v.mp4'>no video</video> c "
      "<object data='m.swf' width='50%'><param name='q' value='1'>fallback text</object> d"
      "<object data='pic.png?x=1' width=30 height=20>no picture</object><object type='image/gif' data='p' "
      "width=10 height=10></object></p>";
  ASSERT_EQ(openAll(doc(), write("o.htm", page)), 1);
  // Objects of pictures are pictures (here missing: their place stays).
  EXPECT_EQ(Frames(&doc()->m_floatFrames),
            "plug-in 3000x240;plug-in 4500x3000;plug-in 4500x750;shape1 450x300;shape1 150x150;");
  KwpFrame* embed = doc()->m_floatFrames.first();
  ASSERT_NE(embed, nullptr);
  auto* control = dynamic_cast<KwpHtmlControl*>(static_cast<KwpObject*>(embed->content()));
  ASSERT_NE(control, nullptr);
  EXPECT_STREQ(control->name, "embed");
  ASSERT_EQ(control->optionCount, 2);
  EXPECT_STREQ(control->options[0].first, "src");
  EXPECT_STREQ(control->options[0].second, "a.swf");
  EXPECT_EQ(control->width, 200);
  EXPECT_EQ(control->height, 16);
  // The fallback content of an object stands for nothing of its own.
  std::string text;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() == kKwpCharText && l->getAt(i)->code >= 32) text.push_back(static_cast<char>(l->getAt(i)->code));
    }
  }
  EXPECT_EQ(text, "a  b  c  d");
  std::u16string html;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, false, &html, nullptr));
  const std::string utf8 = HtmlToUtf8(html);
  EXPECT_NE(utf8.find("<embed src=\"a.swf\" width=\"200\"></embed>"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("<video controls src=\"v.mp4\"></video>"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("<object data=\"m.swf\" width=\"50%\"></object>"), std::string::npos) << utf8;
  // A plug-in whose tag the tag table does not know writes nothing.
  control->setName("blink-plugin");
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, false, &html, nullptr));
  EXPECT_EQ(HtmlToUtf8(html).find("blink-plugin"), std::string::npos);
}

TEST_F(HtmlDrawingTest, TextFilesReadByTheirMark) {
  const std::string base = testing::TempDir() + "html_textfile_" + std::to_string(getpid());
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {std::string("\xEF\xBB\xBFhello"), "hello"},
      {std::string("\xFF\xFEh\0i\0", 6), "hi"},
      {std::string("\xFE\xFF\0h\0i", 6), "hi"},
      {std::string("plain \xE9"), "plain \xE9"},  // bytes as they stand
      {std::string("x"), "x"},
      {std::string(), ""},
  };
  for (const auto& c : cases) {
    { std::ofstream(base, std::ios::binary) << c.bytes; }
    EXPECT_STREQ(HtmlReadTextFile(base.c_str()).c_str(), c.text) << c.text;
  }
  // Past the limit, a folder, a pipe, nothing: empty, at once.
  { std::ofstream(base, std::ios::binary) << "0123456789"; }
  EXPECT_TRUE(HtmlReadTextFile(base.c_str(), 4).empty());
  std::remove(base.c_str());
  EXPECT_TRUE(HtmlReadTextFile(base.c_str()).empty());
  EXPECT_TRUE(HtmlReadTextFile(testing::TempDir().c_str()).empty());
  ASSERT_EQ(mkfifo(base.c_str(), 0600), 0);
  EXPECT_TRUE(HtmlReadTextFile(base.c_str()).empty());
  std::remove(base.c_str());
  EXPECT_TRUE(HtmlReadTextFile(nullptr).empty());
}

TEST_F(HtmlDrawingTest, KoreanTextConvertsThroughTheKoreanCodePage) {
  // "\uD55C\uAE00" in EUC-KR.
  const char* text = "\xC7\xD1\xB1\xDB";
  EXPECT_EQ(Cp949ToWide(nullptr, text, 0), 2);
  uint16_t out[4] = {9, 9, 9, 9};
  ASSERT_EQ(Cp949ToWide(out, text, 4), 2);
  EXPECT_EQ(out[0], 0xD55C);
  EXPECT_EQ(out[1], 0xAE00);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(Cp949ToWide(out, text, 2), 0);  // no room for the terminator
  EXPECT_EQ(Cp949ToWide(out, nullptr, 4), 0);
  const uint16_t hangul[] = {0xD55C, 0xAE00, 0};
  char bytes[8] = {0};
  ASSERT_EQ(HtmlWideToMultiByte(949, 0, hangul, 2, bytes, sizeof bytes), 4);
  EXPECT_EQ(std::string(bytes, 4), text);
}

// Controls are written from what each control is: its kind, its text and
// its size in the page (a text field's size, a text area's rows and
// columns, a list's rows from its box), not from the attributes it was read
// with.
TEST_F(HtmlDrawingTest, FormControlsAreWrittenBackAsControls) {
  const std::string page =
      "<form><p>name <input type='text' name='who' value='Ann &amp; \"Bo\"' size=12> "
      "<input type=checkbox checked> <select name=pick><option>one<option selected>two &lt;2&gt;</select> "
      "<textarea rows=2 cols=10>line one\nline two</textarea></p></form>";
  ASSERT_EQ(openAll(doc(), write("f.htm", page)), 1);
  std::u16string html;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, false, &html, nullptr));
  const std::string utf8 = HtmlToUtf8(html);
  EXPECT_NE(utf8.find("<input type=\"text\" value=\"Ann &amp; &quot;Bo&quot;\" size=\"12\">"), std::string::npos)
      << utf8;
  EXPECT_NE(utf8.find("<input type=\"checkbox\" checked>"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("<select size=\"1\"><option>one</option><option selected>two &lt;2&gt;</option></select>"),
            std::string::npos) << utf8;
  EXPECT_NE(utf8.find("<textarea rows=\"2\" cols=\"10\">line one\nline two</textarea><br>"), std::string::npos)
      << utf8;
  EXPECT_EQ(utf8.find("name="), std::string::npos) << utf8;
  EXPECT_EQ(utf8.find("<table"), std::string::npos);
  // Written whole and read again, the controls show the same.
  const std::string before = ControlCaptions(doc());
  // The check box is a picture, not a box of text.
  EXPECT_EQ(before, "Ann & \"Bo\"|;two <2>|;line one?line two|;");
  const std::string target = m_dir + "f.mht";
  m_files.push_back(target);
  ASSERT_EQ(HtmlExporter::exportToTempFile(target.c_str(), doc(), nullptr), 1);
  KwpDoc* again = new KwpDoc();
  ASSERT_EQ(openAll(again, target), 1);
  EXPECT_EQ(ControlCaptions(again), before);
  int32_t pictures = 0;
  for (KwpFrame* f = again->m_floatFrames.first(); f != nullptr; f = again->m_floatFrames.next(f))
    pictures += f->m_nType == kKwpFramePicture ? 1 : 0;
  EXPECT_EQ(pictures, 1);
  delete again;
}

// Every kind of control, one case each: what it is written as.
TEST_F(HtmlDrawingTest, EachKindOfControlIsWrittenAsItsElement) {
  const struct {
    const char* control;
    const char* written;
  } cases[] = {
      {"<input type=checkbox checked value=yes>", "<input type=\"checkbox\" value=\"yes\" checked>"},
      {"<input type=checkbox>", "<input type=\"checkbox\">"},
      {"<input type=radio checked>", "<input type=\"radio\" checked>"},
      {"<input type=RADIO>", "<input type=\"radio\">"},
      {"<input type=submit value=Send>", "<input type=\"button\" value=\"Send\">"},
      {"<input type=reset value=Clear>", "<input type=\"button\" value=\"Clear\">"},
      {"<input type=password value=abc size=20>", "<input type=\"text\" value=\"abc\" size=\"20\">"},
      {"<input size=5>", "<input type=\"text\" size=\"5\">"},
      {"<textarea rows=4 cols=30>words</textarea>", "<textarea rows=\"4\" cols=\"30\">words</textarea><br>"},
      {"<select><option>a<option>b<option selected>c</select>",
       "<select size=\"1\"><option>a</option><option>b</option><option selected>c</option></select>"},
      {"<select size=4><option>a</select>", "<select size=\"4\"><option>a</option></select>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    KwpDoc* d = new KwpDoc();
    ASSERT_EQ(openAll(d, write("k.htm", std::string("<p>x ") + c.control + "</p>")), 1);
    std::u16string html;
    ASSERT_TRUE(HtmlExporter::exportText(d, nullptr, false, &html, nullptr));
    const std::string utf8 = HtmlToUtf8(html);
    EXPECT_NE(utf8.find(c.written), std::string::npos) << utf8;
    delete d;
  }
}

// A button shows its content as its label, as an input button shows its
// value (it was left out with all it held).
TEST_F(HtmlDrawingTest, ButtonsShowTheirLabels) {
  const std::string page =
      "<p>before <button type=button>Send <b>it</b>\n now</button> <input type=button value=Go> after</p>";
  ASSERT_EQ(openAll(doc(), write("b.htm", page)), 1);
  EXPECT_EQ(ControlCaptions(doc()), "Send it now|;Go|;");
}

// A button is as wide as its label is drawn: wide letters, bold and Arabic
// labels broke inside a box measured at eight pixels a character ("بح/ث"),
// and a spaced label ("検 索") inside one measured without its spacing.
// In a right-to-left flow the controls stand at its right, as its text
// starts there; a left-to-right flow keeps them at its left.
TEST_F(HtmlDrawingTest, ButtonsFitTheirLabelsAndStandWhereTheirFlowStarts) {
  const std::string page =
      "<p><button>WWWWWWWWWW</button></p>"
      "<p style='font-size:24pt;font-weight:bold'><input type=submit value='MMMM WWW'></p>"
      "<div dir=rtl style='font-size:16pt'><p><button>\xD8\xA8\xD8\xAD\xD8\xAB</button></p></div>";
  ASSERT_EQ(openAll(doc(), write("wide.htm", page)), 1);
  std::vector<int32_t> lines, aligns;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    KwpLinkedText* text = ControlText(f);
    if (text == nullptr) continue;
    int32_t n = 0;
    for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) n += l->getCount() > 0 ? 1 : 0;
    lines.push_back(n);
    KwpLine* anchor = AnchorLineOf(doc(), f);
    ASSERT_NE(anchor, nullptr);
    aligns.push_back(doc()->m_paraProps.getAt(anchor->m_nParaIndex).align & 0x0F);
  }
  EXPECT_EQ(lines, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(aligns, (std::vector<int32_t>{0, 0, 1}));
  // Letter spacing widens the label by a spacing a character (half an em of
  // 12 points is 120 twips), and the box with it.
  const std::string spaced =
      "<p><input type=submit style='font-weight:bold' value='\xE6\xA4\x9C\xE7\xB4\xA2'>"
      "<input type=submit style='letter-spacing:0.5em;font-weight:bold' value='\xE6\xA4\x9C\xE7\xB4\xA2'></p>";
  ASSERT_EQ(openAll(doc(), write("spaced.htm", spaced)), 1);
  std::vector<int32_t> widths;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (ControlText(f) != nullptr) widths.push_back(f->m_rect.right - f->m_rect.left);
  }
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_GE(widths[1] - widths[0], 2 * 120) << widths[0] << " " << widths[1];
}

// Controls stand in their paragraph where they are met, as pictures do:
// the text before and after a button, a field or a list stays on its line,
// in both directions. They stacked on lines of their own ("search /[Go]/
// now"), and a right-to-left paragraph split round them lost its order.
TEST_F(HtmlDrawingTest, ControlsStandInTheLineOfTheirText) {
  struct Case {
    const char* page;
    const char* line;  // the paragraph's text, "#" for the control's anchor
  } cases[] = {
      {"<p>search <button>Go</button> now</p>", "search # now"},
      {"<p>name <input type=text size=5> and <select><option>x</select>.</p>", "name # and #."},
      {"<p><input type=submit value=Send> first</p>", "# first"},
      {"<p><a href='x.htm'>link <button>in</button> it</a></p>", "link # it"},
      {"<p dir=rtl>\xD8\xA3 <button>\xD8\xA8</button> \xD8\xAC</p>", "? # ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_EQ(openAll(doc(), write("inline.htm", c.page)), 1);
    std::string text;
    int32_t paragraphs = 0, controls = 0;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* ch = l->getAt(i);
        if (ch->getKind() == kKwpCharObject) {
          KwpFrame* f = doc()->findFrameById(ch->code);
          ASSERT_NE(f, nullptr);
          ASSERT_NE(ControlText(f), nullptr);
          EXPECT_TRUE(f->isInline());
          ++controls;
          text += "#";
        } else if (ch->code == 10) {
          ++paragraphs;
        } else if (ch->code >= 32 && ch->code < 128) {
          text += static_cast<char>(ch->code);
        } else if (ch->getKind() == kKwpCharText) {
          text += '?';  // the Arabic letters
        }
      }
    }
    EXPECT_EQ(text, c.line);
    EXPECT_EQ(paragraphs, 1);
    EXPECT_EQ(controls, static_cast<int32_t>(std::count(c.line, c.line + std::strlen(c.line), '#')));
  }
}

TEST_F(HtmlDrawingTest, SelectedFramesCopyAsHtml) {
  const std::string page =
      "<p>text <img src='missing.png' width=20 height=10> and <v:oval style='width:30pt;height:30pt'></v:oval></p>"
      "<table border=1><tr><td>cell</td></tr></table>";
  ASSERT_EQ(openAll(doc(), write("s.htm", page)), 1);
  std::vector<KwpFrame*> all, table;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    all.push_back(f);
    if (f->m_nType == kKwpFrameTable) table.push_back(f);
  }
  ASSERT_EQ(table.size(), 1u);
  auto copy = [&](const std::vector<KwpFrame*>& frames) {
    std::u16string text;
    uint16_t* buffer = HtmlExporter::exportFramesToBuffer(doc(), frames);
    for (const uint16_t* p = buffer; p != nullptr && *p != 0; ++p) text.push_back(static_cast<char16_t>(*p));
    KrFree(buffer);
    return HtmlToUtf8(text);
  };
  // A table alone stands without a paragraph round it.
  const std::string t = copy(table);
  EXPECT_EQ(t.compare(0, 6, "<table"), 0) << t;
  EXPECT_NE(t.find("cell"), std::string::npos);
  EXPECT_EQ(t.find("<p style=\"margin:0\"><table"), std::string::npos);
  const std::string everything = copy(all);
  EXPECT_NE(everything.find("<v:oval"), std::string::npos) << everything;
  EXPECT_NE(everything.find("cell"), std::string::npos);
  EXPECT_EQ(everything.find("text"), std::string::npos);  // the frames only
  EXPECT_EQ(HtmlExporter::exportFramesToBuffer(doc(), {}), nullptr);
  EXPECT_EQ(HtmlExporter::exportFramesToBuffer(nullptr, all), nullptr);
  // The whole page names the first page's margins in pixels.
  std::u16string html;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, true, &html, nullptr));
  EXPECT_NE(HtmlToUtf8(html).find("<body leftmargin=\""), std::string::npos);
}

TEST_F(HtmlDrawingTest, TheDocumentKeepsThePagesCharsetName) {
  // The default until a page names one; then the page's (or its part's).
  EXPECT_EQ(doc()->m_htmlHelper.m_charset, KrString("ks_c_5601-1987"));
  ASSERT_EQ(openAll(doc(), write("n.htm", "<p>no declaration</p>")), 1);
  EXPECT_EQ(doc()->m_htmlHelper.m_charset, KrString("ks_c_5601-1987"));
  KwpDoc* named = new KwpDoc();
  ASSERT_EQ(openAll(named, write("w.htm", "<html><head><meta charset=\"Windows-1251\"></head><p>x</p>")), 1);
  EXPECT_EQ(named->m_htmlHelper.m_charset, KrString("windows-1251"));
  delete named;
  // A nested page's declaration is its own.
  write("inner.htm", "<html><head><meta charset=koi8-r></head><p>inner</p>");
  KwpDoc* outer = new KwpDoc();
  ASSERT_EQ(openAll(outer, write("outer.htm", "<html><head><meta charset=iso-8859-2></head>"
                                              "<p>outer <iframe src=inner.htm></iframe></p>")), 1);
  EXPECT_EQ(outer->m_htmlHelper.m_charset, KrString("iso-8859-2"));
  delete outer;
  KwpDoc* archived = new KwpDoc();
  const std::string mht =
      "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
      "Content-Type: text/html; charset=\"utf-8\"\r\n\r\n<p>part</p>\r\n--b--\r\n";
  ASSERT_EQ(openAll(archived, write("a.mht", mht)), 1);
  EXPECT_EQ(archived->m_htmlHelper.m_charset, KrString("utf-8"));
  delete archived;
}

TEST_F(HtmlDrawingTest, InlineBoxesOfTheirOwnWidthEndAtATabStop) {
  const std::string page =
      "<style>span.num{display:inline-block;width:0.5in} span.wide{display:inline-block;width:1in}</style>"
      "<p style='margin-left:1in;text-indent:-0.5in'><span class=num>1.0</span><span>Heading</span></p>"
      "<p><span>text</span><span class=num>not first</span> rest</p>"
      "<p><span class=wide>2.</span>next</p>";
  ASSERT_EQ(openAll(doc(), write("b.htm", page)), 1);
  std::vector<std::string> paragraphs;
  std::vector<int32_t> stops;
  std::string current;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const uint16_t c = l->getAt(i)->code;
      if (c == 10) {
        paragraphs.push_back(current);
        stops.push_back(doc()->m_paraProps.getAt(l->m_nParaIndex).tabPos[0]);
        current.clear();
      } else if (c == 9) {
        current += "\\t";
      } else if (c >= 32 && c < 128) {
        current.push_back(static_cast<char>(c));
      }
    }
  }
  ASSERT_EQ(paragraphs.size(), 3u);
  EXPECT_EQ(paragraphs[0], "1.0\\tHeading");
  EXPECT_EQ(paragraphs[1], "textnot first rest");
  EXPECT_EQ(paragraphs[2], "2.\\tnext");
  // From the first line's start: 1 in - 0.5 in of hanging, plus the box.
  EXPECT_EQ(stops[0], 720 + 720);
  EXPECT_EQ(stops[1], 0);
  EXPECT_EQ(stops[2], 1440);
}

TEST_F(HtmlDrawingTest, TheDocumentAndItsViewKeepOptionWordsOfTheirOwn) {
  KwpView& view = doc()->m_view;
  // The view reads its switches from its option word by id.
  const struct {
    int32_t id;
    uint32_t value;
  } defaults[] = {{4, 1}, {5, 1}, {6, 1}, {9, 0}, {10, 1}, {11, 1}, {12, 15}, {13, 0},
                  {14, 0}, {15, 0}, {19, 0}, {21, 1}, {22, 1}, {23, 1}, {30, 0}};
  for (const auto& d : defaults) EXPECT_EQ(view.getOption(d.id), d.value) << d.id;
  EXPECT_EQ(view.options.word, KwpOptionWord::kDefault);
  EXPECT_EQ(doc()->m_options.word, KwpOptionWord::kDefault);
  view.setOption(15, 4);
  view.setOption(9, 1);
  EXPECT_EQ(GetPropFlag(view.options, 15), 4);
  EXPECT_EQ(GetPropFlag(view.options, 9), 1);
  EXPECT_EQ(view.getOption(12), 15u);  // its neighbours stay
  SetPropFlag(&doc()->m_options, 15, 2);
  EXPECT_EQ(view.getOption(15), 4u);  // the two words are apart
  EXPECT_EQ(GetPropFlag(doc()->m_options, 15), 2);
}

TEST_F(HtmlDrawingTest, AbsoluteVmlShapesFloatWithTheirWrapAndStackingOrder) {
  const std::string page =
      "<html><body><p>before</p><p>"
      "<v:rect id='a' style='position:absolute;margin-left:10pt;margin-top:20pt;width:100pt;height:50pt;"
      "z-index:2' fillcolor='red'><w:wrap type='square'/></v:rect>"
      "<v:oval id='b' style='position:absolute;left:0;top:0;width:50pt;height:50pt;z-index:-1;"
      "mso-position-horizontal-relative:page;mso-position-vertical-relative:page'></v:oval>"
      "<v:rect id='c' style='position:absolute;left:30pt;top:5pt;width:20pt;height:20pt;z-index:1'>"
      "<w:wrap type='topAndBottom'/></v:rect>"
      "<v:oval style='width:30pt;height:30pt'></v:oval> text</p></body></html>";
  ASSERT_EQ(openAll(doc(), write("float.htm", page)), 1);
  KwpPage* first = doc()->getPageAt(1);
  ASSERT_NE(first, nullptr);
  const int32_t left = first->getLeftMargin();
  struct Expect {
    int32_t width, height;
    bool floating;
    int32_t wrap;
    bool behind;
    int32_t x;  // -1: not checked
  };
  // In stacking order: the oval behind the text, then z-index 1, then 2,
  // then the shape in the text.
  const Expect expected[] = {
      {1000, 1000, true, 3, true, 0},
      {400, 400, true, 2, false, left + 600},
      {2000, 1000, true, 1, false, left + 200},
      {600, 600, false, 0, false, -1},
  };
  std::vector<KwpFrame*> shapes;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFramePicture && (f->m_nFlags1 & 0x80) == 0) shapes.push_back(f);
  }
  ASSERT_EQ(shapes.size(), 4u);
  for (size_t i = 0; i < shapes.size(); ++i) {
    const KwpFrame* f = shapes[i];
    const Expect& e = expected[i];
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, e.width) << i;
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, e.height) << i;
    EXPECT_EQ(!f->isInline(), e.floating) << i;
    if (!e.floating) continue;
    EXPECT_EQ((f->m_nFlags0 >> 4) & 3, e.wrap) << i;
    EXPECT_EQ((f->m_nFlags0 & 0x02) != 0, e.behind) << i;
    if (e.x >= 0) EXPECT_EQ(f->m_rect.left, e.x) << i;
  }
  // Against the page: its corner; against the paragraph: its offset below
  // the paragraph's start.
  EXPECT_EQ(shapes[0]->m_rect.top, 0);
  EXPECT_EQ(shapes[0]->m_nFlags3 & 0x40, 0);
  EXPECT_NE(shapes[2]->m_nFlags3 & 0x40, 0);
  EXPECT_EQ(shapes[2]->m_nParagraphOffsetY, 400);
  // The text around them is kept.
  std::string text;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() == kKwpCharText && l->getAt(i)->code < 0x80) text.push_back(static_cast<char>(l->getAt(i)->code));
    }
  }
  EXPECT_NE(text.find("before"), std::string::npos);
  EXPECT_NE(text.find("text"), std::string::npos);

  // Written out and read again, the shapes keep their place, wrap and order.
  auto describe = [](KwpDoc* d) {
    std::string out;
    for (KwpFrame* f = d->m_floatFrames.first(); f != nullptr; f = d->m_floatFrames.next(f)) {
      if (f->m_nType != kKwpFramePicture || (f->m_nFlags1 & 0x80) != 0) continue;
      out += std::to_string(f->m_rect.right - f->m_rect.left) + "x" + std::to_string(f->m_rect.bottom - f->m_rect.top);
      if (!f->isInline()) {
        out += " @" + std::to_string(f->m_rect.left) + " wrap" + std::to_string((f->m_nFlags0 >> 4) & 3) +
               ((f->m_nFlags0 & 0x02) != 0 ? " behind" : "") +
               ((f->m_nFlags3 & 0x40) != 0 ? " down" + std::to_string(f->m_nParagraphOffsetY) : " top" + std::to_string(f->m_rect.top));
      }
      out += ";";
    }
    return out;
  };
  const std::string before = describe(doc());
  std::u16string html;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, true, &html, nullptr));
  std::string bytes;
  for (char16_t c : html) bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  const std::string again = write("float-again.htm", bytes);
  KwpDoc* second = new KwpDoc();
  ASSERT_EQ(openAll(second, again), 1);
  EXPECT_EQ(describe(second), before);
  delete second;
}

// A shape placed down from its paragraph stands below that paragraph's top,
// as Word's clipboard pages place connectors and boxes: the layout kept
// every such shape at the top margin plus its offset, so one anchored in a
// later paragraph stood over the first. Word's straight connector draws.
TEST_F(HtmlDrawingTest, ParagraphPlacedVmlShapesStandBelowTheirParagraph) {
  const std::string shape =
      "<v:rect style='position:absolute;margin-left:10pt;margin-top:10pt;width:40pt;height:20pt;"
      "mso-position-vertical-relative:text'/>";
  const std::string page =
      "<html><body><v:shapetype id='_x0000_t32' coordsize='21600,21600' o:spt='32' o:oned='t' "
      "path='m,l21600,21600e' filled='f'></v:shapetype>"
      "<p>one</p><p>" +
      shape + "two</p><p>three</p><p>four</p><p>five</p><p>" + shape +
      "six</p>"
      "<p><v:shape type='#_x0000_t32' style='position:absolute;margin-left:20pt;margin-top:5pt;"
      "width:100pt;height:40pt' strokecolor='red'/>seven</p></body></html>";
  ASSERT_EQ(openAll(doc(), write("down.htm", page)), 1);
  std::vector<KwpFrame*> shapes;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFramePicture && (f->m_nFlags1 & 0x80) == 0) shapes.push_back(f);
  }
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[2]->m_rect.right - shapes[2]->m_rect.left, 2000);
  std::vector<KwpLine*> starts;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    if (l->isParaStart()) starts.push_back(l);
  }
  ASSERT_GE(starts.size(), 6u);
  const int32_t between =
      (starts[5]->m_nTop - starts[5]->m_nExtentA) - (starts[1]->m_nTop - starts[1]->m_nExtentA);
  ASSERT_GT(between, 1000);
  EXPECT_EQ(shapes[1]->m_rect.top - shapes[0]->m_rect.top, between);
  // The offset counts from the paragraph's top, above its space before.
  const int32_t top =
      starts[1]->ownerFrame()->m_rect.top + starts[1]->m_nTop - starts[1]->m_nExtentA;
  EXPECT_NEAR(shapes[0]->m_rect.top, top + 200, 300);
}

// Word's clipboard connector, a v:line from 21pt,60.1pt to 63.75pt,99.1pt,
// ends at the left edge of the box it leads to (margin-left 63.75pt,
// margin-top 60.1pt): its start comes from "from" (it stood at the
// paragraph's corner, with only the style's left and top read).
TEST_F(HtmlDrawingTest, LinesStartWhereTheirFromSays) {
  const std::string page =
      "<html><body><p>"
      "<v:line style='position:absolute;z-index:2;mso-position-horizontal-relative:text;"
      "mso-position-vertical-relative:text' from='21pt,60.1pt' to='63.75pt,99.1pt' strokecolor='#5b9bd5'/>"
      "<v:roundrect style='position:absolute;margin-left:63.75pt;margin-top:60.1pt;width:88.5pt;height:35.25pt;"
      "z-index:1;mso-position-horizontal-relative:text;mso-position-vertical-relative:text'/>"
      "<v:line style='position:absolute;top:10pt' from='5pt,40pt' to='15pt,50pt'/>"
      "text</p></body></html>";
  ASSERT_EQ(openAll(doc(), write("line.htm", page)), 1);
  std::vector<KwpFrame*> shapes;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFramePicture && (f->m_nFlags1 & 0x80) == 0) shapes.push_back(f);
  }
  ASSERT_EQ(shapes.size(), 3u);
  auto byWidth = [&](int32_t w) -> const KwpFrame* {
    for (const KwpFrame* f : shapes) {
      if (f->m_rect.right - f->m_rect.left == w) return f;
    }
    return nullptr;
  };
  const KwpFrame* box = byWidth(1770);
  const KwpFrame* line = byWidth(855);
  const KwpFrame* other = byWidth(200);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(line->m_rect.bottom - line->m_rect.top, 780);
  EXPECT_EQ(line->m_rect.right, box->m_rect.left);
  EXPECT_EQ(line->m_nParagraphOffsetY, box->m_nParagraphOffsetY);
  // A top of the style wins over the one of "from".
  EXPECT_EQ(other->m_nParagraphOffsetY, 200);
  EXPECT_EQ(other->m_rect.left, line->m_rect.left - 320);
}

TEST(HtmlVmlTest, ArcPathsBecomeQuarterEllipsesAndPies) {
  using Point = HtmlVmlPath::Point;
  struct Case {
    const char* path;
    size_t size;  // 0: not an arc path
    bool closed;
    std::vector<std::pair<size_t, Point>> at;  // sampled points
  };
  const Case cases[] = {
      {"m0,0qx100,100e", 17, false, {{0, {0, 0}}, {8, {71, 29}}, {16, {100, 100}}}},
      {"m0,0qy100,100xe", 17, true, {{8, {29, 71}}, {16, {100, 100}}}},
      // The second quarter leaves along the other axis.
      {"m0,0qx100,100,0,200e", 33, false, {{16, {100, 100}}, {24, {71, 171}}, {32, {0, 200}}}},
      // A pie over 200 x 100 from the right end up to the top, through
      // the centre.
      {"ar0,0,200,100,200,50,100,0xe", 18, true, {{0, {100, 50}}, {1, {200, 50}}, {9, {171, 15}}, {17, {100, 0}}}},
      {"m0,0l100,100e", 0, false, {}},
      {"ar0,0,200,100,200,50e", 0, false, {}},  // no end direction
      {"ar0,0,0,100,0,50,0,0e", 0, false, {}},  // no width
  };
  for (const Case& c : cases) {
    bool closed = false;
    const std::vector<Point> out = HtmlVmlArcOutline(c.path, HtmlVmlScanPath(c.path), &closed);
    ASSERT_EQ(out.size(), c.size) << c.path;
    if (c.size == 0) continue;
    EXPECT_EQ(closed, c.closed) << c.path;
    for (const auto& [index, p] : c.at) {
      EXPECT_EQ(out[index].x, p.x) << c.path << " @" << index;
      EXPECT_EQ(out[index].y, p.y) << c.path << " @" << index;
    }
  }
  // Huge coordinates stay within 32 bits.
  bool closed = false;
  const std::string big = "m0,0qx9999999,9999999,0,9999999e";
  for (const Point& p : HtmlVmlArcOutline(big, HtmlVmlScanPath(big), &closed)) {
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
  }
}

TEST_F(HtmlDrawingTest, ArcPathShapesBecomeOutlinedShapes) {
  const std::string page =
      "<html><body><p>x <v:shape style='width:100pt;height:50pt' coordsize='200,100' "
      "path='ar0,0,200,100,200,50,100,0xe'></v:shape> y</p></body></html>";
  ASSERT_EQ(openAll(doc(), write("arc.htm", page)), 1);
  EXPECT_EQ(Frames(&doc()->m_floatFrames), "shape0 2000x1000;");
}

// Shapes written from their built geometry: each preset's outline, in the
// path's own square, reads back as points inside it; a preset the reader
// cannot draw comes back as its outline.
TEST_F(HtmlDrawingTest, GeometryPathsOfPresetsStayInTheirSpace) {
  struct Case {
    int32_t preset;
    const char* command;  // one command the path must hold
  } cases[] = {{1, "l"}, {5, "l"}, {3, "ar"}, {4, "l"}, {56, "l"}, {9, "l"}, {38, ""}, {64, ""}};
  for (const Case& c : cases) {
    KrShape shape(c.preset);
    const std::string path = VmlBuildPathFromGeometry(&shape);
    ASSERT_FALSE(path.empty()) << c.preset;
    EXPECT_EQ(path.back(), 'e') << c.preset << " " << path;
    EXPECT_NE(path.find(c.command), std::string::npos) << c.preset << " " << path;
    const HtmlVmlPath scanned = HtmlVmlScanPath(path);
    EXPECT_GE(scanned.points.size(), 3u) << c.preset << " " << path;
    for (const HtmlVmlPath::Point& p : scanned.points) {
      EXPECT_TRUE(p.x >= -21600 && p.x <= 2 * 21600 && p.y >= -21600 && p.y <= 2 * 21600)
          << c.preset << " " << path;
    }
  }
  EXPECT_TRUE(VmlBuildPathFromGeometry(nullptr).empty());
}

TEST_F(HtmlDrawingTest, PresetShapesWriteTheirOutlineAndReadBack) {
  const std::string page =
      "<html><body><p>x <v:shapetype id='tri' coordsize='21600,21600' o:spt='5'></v:shapetype>"
      "<v:shape type='#tri' style='width:60pt;height:40pt' fillcolor='red'></v:shape> y</p></body></html>";
  ASSERT_EQ(openAll(doc(), write("preset.htm", page)), 1);
  const std::string before = Frames(&doc()->m_floatFrames);
  EXPECT_EQ(before, "shape5 1200x800;");
  std::u16string html;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, true, &html, nullptr));
  const std::string utf8 = HtmlToUtf8(html);
  const size_t type = utf8.find("<v:shapetype id=\"_kelo");
  ASSERT_NE(type, std::string::npos) << utf8;
  const std::string tag = utf8.substr(type, utf8.find('>', type) - type);
  EXPECT_NE(tag.find("coordsize=\"21600,21600\""), std::string::npos) << tag;
  EXPECT_NE(tag.find("o:spt=\"5\""), std::string::npos) << tag;
  EXPECT_NE(tag.find(" path=\"m"), std::string::npos) << tag;
  // The preset's text rectangle goes with its type, in the type's space.
  const size_t box = utf8.find("<v:path textboxrect=\"", type);
  ASSERT_NE(box, std::string::npos) << utf8;
  EXPECT_LT(box, utf8.find("</v:shapetype>", type));
  int l = -1, t = -1, r = -1, b = -1;
  ASSERT_EQ(std::sscanf(utf8.c_str() + box, "<v:path textboxrect=\"%d,%d,%d,%d\"", &l, &t, &r, &b), 4) << utf8;
  EXPECT_GE(l, 0);
  EXPECT_LT(l, r);
  EXPECT_LT(t, b);
  EXPECT_LE(r, 21600);
  EXPECT_LE(b, 21600);
  EXPECT_TRUE(l > 0 || t > 0 || r < 21600 || b < 21600) << l << "," << t << "," << r << "," << b;
  // Read back: the same preset; with a preset number the reader does not
  // draw, the path's outline instead.
  KwpDoc* again = new KwpDoc();
  ASSERT_EQ(openAll(again, write("preset2.htm", utf8)), 1);
  EXPECT_EQ(Frames(&again->m_floatFrames), before);
  delete again;
  // A shape may name a type the page defines after it.
  KwpDoc* later = new KwpDoc();
  ASSERT_EQ(openAll(later, write("preset4.htm",
                                 "<p>x <v:shape type='#late' style='width:60pt;height:40pt'></v:shape></p>"
                                 "<v:shapetype id='late' o:spt='5'></v:shapetype>")),
            1);
  EXPECT_EQ(Frames(&later->m_floatFrames), "shape5 1200x800;");
  delete later;
  std::string unknown = utf8;
  unknown.replace(unknown.find("o:spt=\"5\""), 9, "o:spt=\"136\"");
  KwpDoc* outline = new KwpDoc();
  ASSERT_EQ(openAll(outline, write("preset3.htm", unknown)), 1);
  EXPECT_EQ(Frames(&outline->m_floatFrames), "shape0 1200x800;");
  delete outline;
}

// Groups and VML pictures placed absolutely float at their place (members
// keep theirs inside the group) and are written back floating.
TEST_F(HtmlDrawingTest, AbsoluteGroupsAndVmlPicturesFloat) {
  const std::string png = write("dot.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(
      "\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDAT\x08\xd7\x63\xf8\xcf\xc0\0\0\x03\x01\x01\0"
      "\x18\xdd\x8d\xb0\0\0\0\0IEND\xae\x42\x60\x82", 57));
  const std::string page =
      "<html><body><p>text "
      "<v:group style='position:absolute;left:100pt;top:50pt;width:100pt;height:50pt;"
      "mso-position-horizontal-relative:page;mso-position-vertical-relative:page' coordsize='100,50'>"
      "<v:rect style='position:absolute;left:50;top:0;width:50;height:25'></v:rect>"
      "<v:rect style='position:absolute;left:0;top:25;width:50;height:25'></v:rect></v:group>"
      "<v:shape o:spt='75' style='position:absolute;left:10pt;top:300pt;width:30pt;height:30pt;"
      "mso-position-horizontal-relative:page;mso-position-vertical-relative:page'>"
      "<v:imagedata src='dot.png'/></v:shape>"
      "<v:shape o:spt='75' style='width:15pt;height:15pt'><v:imagedata src='dot.png'/></v:shape> more</p>"
      "</body></html>";
  ASSERT_EQ(openAll(doc(), write("float.htm", page)), 1);
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(Frames(&doc()->m_floatFrames),
            "group 2000x1000[shape1 @1000,0 1000x500;shape1 @0,500 1000x500;]picture 600x600;picture 300x300;");
  KwpFrame* group = doc()->m_floatFrames.first();
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->isInline());
  EXPECT_EQ(group->m_rect.left, 2000);
  EXPECT_EQ(group->m_rect.top, 1000);
  KwpFrame* floating = doc()->m_floatFrames.next(group);
  ASSERT_NE(floating, nullptr);
  EXPECT_FALSE(floating->isInline());
  EXPECT_EQ(floating->m_rect.left, 200);
  EXPECT_EQ(floating->m_rect.top, 6000);
  KwpFrame* inlined = doc()->m_floatFrames.next(floating);
  ASSERT_NE(inlined, nullptr);
  EXPECT_TRUE(inlined->isInline());

  // Written and read back: the same frames, floating where they were (the
  // floating picture goes out in a layer of its own, which places it).
  std::u16string html;
  std::vector<HtmlExportPart> parts;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, true, &html, &parts));
  std::string utf8 = HtmlToUtf8(html);
  EXPECT_NE(utf8.find("<div style=\"position:absolute"), std::string::npos) << utf8;
  for (const HtmlExportPart& part : parts) {
    write(part.name, part.bytes);
    for (size_t at = utf8.find("cid:" + part.name); at != std::string::npos; at = utf8.find("cid:" + part.name)) {
      utf8.erase(at, 4);
    }
  }
  KwpDoc* again = new KwpDoc();
  ASSERT_EQ(openAll(again, write("float2.htm", utf8)), 1);
  EXPECT_EQ(Frames(&again->m_floatFrames), Frames(&doc()->m_floatFrames)) << utf8;
  KwpFrame* g2 = again->m_floatFrames.first();
  KwpFrame* p2 = g2 != nullptr ? again->m_floatFrames.next(g2) : nullptr;
  ASSERT_NE(p2, nullptr);
  EXPECT_FALSE(g2->isInline());
  EXPECT_EQ(g2->m_rect.left, 2000);
  EXPECT_FALSE(p2->isInline());
  EXPECT_EQ(p2->m_rect.left, 200);
  EXPECT_EQ(p2->m_rect.top, 6000);
  delete again;
}

TEST_F(HtmlDrawingTest, InlineDataPicturesShowAndOtherDataDoesNot) {
  // A 1 x 1 PNG written into the page; before, every "data:" picture showed
  // its alternative text instead.
  const std::string dot =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVQI12P4z8AAAAMBAQAY3Y2wAAAAAElFTkSuQmCC";
  const std::string page =
      "<html><body><p>a <img src='data:image/png;base64," + dot + "' width='20' height='10' alt='one'> b "
      "<img src='DATA:image/PNG;BASE64," + dot + std::string(3000, ' ') + "' alt='two'> c "
      "<img src='data:text/html;base64," + dot + "' alt='three'> d "
      "<img src='data:image/png," + dot + "' alt='four'> e "
      "<img src='data:image/png;base64' alt='five'></p></body></html>";
  ASSERT_EQ(openAll(doc(), write("inline.htm", page)), 1);
  // Two pictures, the first at its attributes' size, the second (its source
  // longer than other attribute values may be) at the picture's own; the
  // others are not pictures and keep a 28 x 30 pixel placeholder, without
  // their alternative text.
  EXPECT_EQ(Frames(&doc()->m_floatFrames),
            "picture 300x150;picture 15x15;shape1 420x450;shape1 420x450;shape1 420x450;");
  std::string text;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) text += textOf(l);
  for (const char* alt : {"one", "two", "three", "four", "five"}) EXPECT_EQ(text.find(alt), std::string::npos) << text;
}

TEST(HtmlVmlTest, ElementNamesByDrawingKind) {
  const struct {
    int32_t kind;
    const char* name;
  } cases[] = {{1000, "textbox"}, {1, "rect"},        {1003, "rect"}, {2, "roundrect"}, {1004, "roundrect"},
               {3, "oval"},       {1005, "oval"},     {1002, "line"}, {20, "shape"},    {75, "shape"},
               {1006, "shape"},   {-2, "shape"},      {5, "shape"}};
  for (const auto& c : cases) EXPECT_STREQ(VmlShapeElementName(c.kind), c.name) << c.kind;
  EXPECT_EQ(std::string(HtmlGeneratorVersion()).substr(0, 3), "1.0");
  EXPECT_STREQ(HtmlGeneratorVersion(), "1.0");  // the version text itself
}
