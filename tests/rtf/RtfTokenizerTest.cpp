// The RTF tokenizer and keyword lookup: token boundaries, escapes, group
// depth and skipping, and header checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "rtf/RtfKeywordTable.h"
#include "rtf/RtfReader.h"

namespace {

class RtfTokenizerTest : public KrTestHeap {
 protected:
  // The tokens of the body (after "{\rtf1"), control tokens marked with '#'
  // before them; hex bytes as \xHH.
  std::string tokens(const std::string& body) {
    RtfReader reader;
    std::string data = "{\\rtf1 " + body;
    EXPECT_TRUE(reader.loadData(reinterpret_cast<const uint8_t*>(data.data()),
                                static_cast<int32_t>(data.size())));
    std::string out;
    reader.nextToken();  // "\{"
    reader.nextToken();  // "\rtf1"
    while (reader.nextToken() != 0) {
      if (!out.empty()) out += '|';
      if (reader.isControl()) out += '#';
      for (int32_t i = 0; i < reader.tokenLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(reader.token()[i]);
        if (c >= 0x80) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
      }
    }
    return out;
  }
};

TEST_F(RtfTokenizerTest, TokenBoundaries) {
  struct Case {
    const char* body;
    const char* expected;
  };
  const Case cases[] = {
      {"\\li-720 x}", "#\\li-720|x|#\\}"},
      {"\\b0\\i x}", "#\\b0|#\\i|x|#\\}"},
      {"\\b}", "#\\b|#\\}"},
      {"{\\*\\fldinst x}}", "#\\{|#\\*|#\\fldinst|x|#\\}|#\\}"},
      // A single escaped byte after text stands alone; the text after it
      // starts a new run.
      {"caf\\'e9 ok}", "caf|\\xE9| ok|#\\}"},
      // Two escaped bytes (a double-byte character) join the text after them.
      {"\\'b0\\'a1abc}", "\\xB0\\xA1abc|#\\}"},
      {"\\u1234?x}", "#\\u1234|?x|#\\}"},
      {"a~b\r\nc}", "a bc|#\\}"},
      {"a\\\\b\\{c\\}}", "a\\b{c}|#\\}"},
      // Control symbols are tokens of their own.
      {"a\\~b\\-c}", "a|#\\~|b|#\\-|c|#\\}"},
      // A backslash at the end of a line is a word of its own.
      {"a\\\nb}", "a|#\\|b|#\\}"},
      {"\\fs24;x}", "#\\fs24|x|#\\}"},
      // A letter after a control word's parameter starts the text (the
      // word took it in: "\\rtf1foobar" lost its text).
      {"\\fs24Text}", "#\\fs24|Text|#\\}"},
      {"\\li-720x\\b}", "#\\li-720|x|#\\b|#\\}"},
      // An asterisk that opens a group before a control word is the
      // destination marker written without its backslash, also across a
      // line break; every other asterisk is text.
      {"{*\\fldinst x}}", "#\\{|#\\*|#\\fldinst|x|#\\}|#\\}"},
      {"{*\r\n\\ts11 x}}", "#\\{|#\\*|#\\ts11|x|#\\}|#\\}"},
      {"a*b {*} {* \\b x}}", "a*b |#\\{|*|#\\}| |#\\{|* |#\\b|x|#\\}|#\\}"},
      {"{\\b *\\i y}}", "#\\{|#\\b|*|#\\i|y|#\\}|#\\}"},
      {"\\{*\\b x}", "{*|#\\b|x|#\\}"},
      {"{*\\'e9}}", "#\\{|*|\\xE9|#\\}|#\\}"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.body), c.expected) << c.body;
}

TEST_F(RtfTokenizerTest, TextBeforeTheEndOfDataIsDropped) {
  EXPECT_EQ(tokens("\\par tail"), "#\\par");
  // A NUL byte ends the data.
  EXPECT_EQ(tokens(std::string("a}\0b}", 5)), "a|#\\}");
}

TEST_F(RtfTokenizerTest, KeywordLookup) {
  struct Case {
    const char* body;
    int32_t id;
    int32_t param;
    bool hasParam;
  };
  const Case cases[] = {
      {"\\li-720 ", 105, -720, true},
      {"\\par ", kRtfPar, 0, false},
      {"\\u-3913 ", kRtfUnicode, -3913, true},
      {"\\uldachedd ", 189, 0, false},
      {"\\nosuchword ", -1, 0, false},
      // A parameter beyond 32 bits is clamped, not undefined.
      {"\\u99999999999999 ", kRtfUnicode, 0x7FFFFFFF, true},
  };
  for (const Case& c : cases) {
    RtfReader reader;
    std::string data = std::string("{\\rtf1") + c.body;
    ASSERT_TRUE(reader.loadData(reinterpret_cast<const uint8_t*>(data.data()),
                                static_cast<int32_t>(data.size())));
    reader.nextToken();
    reader.nextToken();
    ASSERT_EQ(reader.nextToken(), 1);
    int32_t param = 12345;
    bool hasParam = true;
    EXPECT_EQ(reader.lookupKeyword(&param, &hasParam), c.id) << c.body;
    EXPECT_EQ(param, c.param) << c.body;
    EXPECT_EQ(hasParam, c.hasParam) << c.body;
  }
  EXPECT_STREQ(RtfKeywordName(0), "\\af");
  EXPECT_STREQ(RtfKeywordName(225), "\\shpbottom");
  for (int32_t id = 0; id < kRtfKeywordCount; ++id) EXPECT_EQ(RtfFindKeyword(RtfKeywordName(id)), id);
}

TEST_F(RtfTokenizerTest, GroupDepthAndSkipping) {
  RtfReader reader;
  std::string data = "{\\rtf1{\\info{\\title a\\}b}{x}}after}";
  ASSERT_TRUE(reader.loadData(reinterpret_cast<const uint8_t*>(data.data()),
                              static_cast<int32_t>(data.size())));
  reader.nextToken();
  EXPECT_EQ(reader.depth(), 1);
  reader.nextToken();
  reader.nextToken();
  EXPECT_EQ(reader.depth(), 2);
  reader.nextToken();  // \info
  reader.skipGroup();
  EXPECT_EQ(reader.depth(), 1);
  ASSERT_EQ(reader.nextToken(), 1);
  EXPECT_STREQ(reader.token(), "after");
}

TEST_F(RtfTokenizerTest, SkippingAGroupThatNeverClosesEndsTheFile) {
  RtfReader reader;
  std::string data = "{\\rtf1{\\info{{{{";
  ASSERT_TRUE(reader.loadData(reinterpret_cast<const uint8_t*>(data.data()),
                              static_cast<int32_t>(data.size())));
  reader.nextToken();
  reader.nextToken();
  reader.nextToken();
  reader.nextToken();
  reader.skipGroup();
  EXPECT_EQ(reader.depth(), 0);
  EXPECT_EQ(reader.nextToken(), 0);
}

TEST_F(RtfTokenizerTest, HeaderChecks) {
  struct Case {
    std::string data;
    bool ok;
  };
  const Case cases[] = {
      {"{\\rtf1}", true},
      {"{\\rtf}", false},
      {"{\\rtf\\ansi x}", true},
      {"{\\rtf2 x}", false},
      {"{\\RTF1}", false},
      {std::string(16, '\0'), false},
      {"", false},
  };
  for (const Case& c : cases) {
    RtfReader reader;
    EXPECT_EQ(reader.loadData(reinterpret_cast<const uint8_t*>(c.data.data()),
                              static_cast<int32_t>(c.data.size())),
              c.ok)
        << c.data;
  }
}

TEST(RtfCharsetTest, CodePages) {
  struct Case {
    int32_t charset;
    int32_t codePage;
  };
  const Case cases[] = {{128, 932}, {129, 949}, {130, 949}, {134, 936}, {136, 950},
                        {161, 1253}, {204, 1251}, {238, 1250}, {0, 1252}, {2, 1252},
                        // Mac character sets; the East Asian ones read as Windows'.
                        {77, 10000}, {78, 932}, {79, 949}, {80, 936}, {81, 950}};
  for (const Case& c : cases) EXPECT_EQ(RtfReader::codePageOfCharset(c.charset, 1252), c.codePage);
}

}  // namespace
