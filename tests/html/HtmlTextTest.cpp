// Page decoding: byte-order marks, charset declarations, the UTF-8 test and
// decoder, %XX escapes and character references.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/HtmlElement.h"
#include "html/HtmlEntities.h"
#include "html/HtmlPaths.h"
#include "html/HtmlText.h"

namespace {

std::u16string Decode(const std::string& bytes, int32_t codePage = 0) {
  std::u16string out;
  HtmlDecodePage(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &out,
                 codePage);
  return out;
}

std::u16string Utf8(const std::string& bytes) {
  std::u16string out;
  HtmlUtf8Decode(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &out);
  return out;
}

int32_t Sniff(const std::string& page) {
  return HtmlSniffCharset(reinterpret_cast<const uint8_t*>(page.data()), static_cast<int32_t>(page.size()));
}

std::u16string References(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == u'&') {
      const int32_t used = HtmlDecodeReference(text.data() + i, static_cast<int32_t>(text.size() - i), &out);
      if (used > 0) {
        i += static_cast<size_t>(used);
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

}  // namespace

// Each damaged sequence gives one U+FFFD and the text around it is kept
// (a decoder that gave up at the first bad byte lost the whole page).
TEST(HtmlText, Utf8DamageIsReplacedAndTheRestKept) {
  struct Case {
    const char* bytes;
    std::u16string want;
  } cases[] = {
      {"a\xC3\xA9z", u"a\u00E9z"},
      {"a\xF8z", u"a\uFFFDz"},                 // a lead byte no form has
      {"a\xFF\xFEz", u"a\uFFFD\uFFFDz"},
      {"a\xE2\x82z", u"a\uFFFDz"},             // three-byte form cut short
      {"a\xC3(z", u"a\uFFFD(z"},               // continuation byte missing
      {"a\x80z", u"a\uFFFDz"},                 // stray continuation byte
      {"a\xC0\xAFz", u"a\uFFFD\uFFFDz"},       // overlong "/"
      {"a\xED\xA0\x80z", u"a\uFFFDz"},      // an encoded surrogate
      {"\xF0\x9F\x98\x80", u"\U0001F600"},     // astral: a surrogate pair
      {"end\xE2\x82", u"end\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(c.bytes), c.want) << c.bytes;
}

TEST(HtmlText, ByteOrderMarksDecideBeforeDeclarations) {
  EXPECT_EQ(Decode(std::string("\xFF\xFE" "a\0b\0", 6)), u"ab");
  EXPECT_EQ(Decode(std::string("\xFE\xFF\0a\0b", 6)), u"ab");
  EXPECT_EQ(Decode("\xEF\xBB\xBF\xC3\xA9"), u"\u00E9");
  // A mark wins over the charset an envelope names.
  EXPECT_EQ(Decode("\xEF\xBB\xBF\xC3\xA9", 1252), u"\u00E9");
  // Without a mark the envelope's charset is used.
  EXPECT_EQ(Decode("\xE9", 28591), u"\u00E9");
  EXPECT_EQ(Decode(""), u"");
}

TEST(HtmlText, CharsetIsSniffedFromMetaInsideHead) {
  struct Case {
    const char* page;
    int32_t want;
  } cases[] = {
      {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-KR\">", 51949},
      {"<HEAD><META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=windows-1251\">", 1251},
      {"<head><meta charset=\"utf-8\">\xE9", 65001},
      {"<head><meta charset=shift_jis>", 932},
      {"<head><title>x</title><meta name=a content=b><meta charset='big5'>", 950},
      // An unknown name: the UTF-8 test decides, and later metas are not read.
      {"<head><meta charset=\"klingon\"><meta charset=big5>plain", 65001},
      {"<head><meta charset=\"klingon\">\xE9\xE9", 0},
      // No head: only the UTF-8 test.
      {"<meta charset=big5>abc", 65001},
      {"\xC3\xA9t\xC3\xA9", 65001},
      {"caf\xE9!", 0},
      {"caf\xE9", 65001},  // a last character cut by the end is accepted
  };
  for (const Case& c : cases) EXPECT_EQ(Sniff(c.page), c.want) << c.page;

  // A declaration behind a long head is still found: the whole page is read.
  const std::string longHead = "<head><script>" + std::string(70000, 'x') + "</script><meta charset=big5>";
  EXPECT_EQ(Sniff(longHead), 950);
}

// "unicode" and "utf-16" name UTF-16, but bytes without a byte-order mark
// and without a single NUL cannot be UTF-16: such a page decoded as UTF-16
// came out as CJK garbage.
TEST(HtmlText, AUtf16LabelOnBytesWithoutNulIsIgnored) {
  struct Case {
    std::string page;
    int32_t envelope;
    std::u16string wantEnd;
  } cases[] = {
      {"<head><meta http-equiv=Content-Type content=\"text/html; charset=unicode\"></head>caf\xC3\xA9", 0,
       u"caf\u00E9"},
      {"<head><meta charset=\"utf-16\"></head>abc", 0, u"abc"},
      {"<head><meta charset=unicodeFFFE></head>abc", 0, u"abc"},
      // An envelope's UTF-16 label (an archive part) is judged the same way.
      {"<p>abc</p>", 1200, u"abc</p>"},
      // With NUL bytes the label stands.
      {std::string("a\0b\0", 4), 1200, u"ab"},
      {std::string("\0a\0b", 4), 1201, u"ab"},
  };
  for (const Case& c : cases) {
    const std::u16string text = Decode(c.page, c.envelope);
    ASSERT_GE(text.size(), c.wantEnd.size()) << c.page;
    EXPECT_EQ(text.substr(text.size() - c.wantEnd.size()), c.wantEnd) << c.page;
  }
}

TEST(HtmlText, CharsetNamesIgnoreLetterCase) {
  EXPECT_EQ(HtmlCodePageFromCharset("ks_c_5601-1987"), 949);
  EXPECT_EQ(HtmlCodePageFromCharset("KS_C_5601-1987"), 949);
  EXPECT_EQ(HtmlCodePageFromCharset("cseuckr"), 51949);
  EXPECT_EQ(HtmlCodePageFromCharset("GB2312"), 936);
  EXPECT_EQ(HtmlCodePageFromCharset("iso_8859-8-i"), 1255);
  EXPECT_EQ(HtmlCodePageFromCharset("x-x-big5"), 950);
  // The EBCDIC, IA5, ISCII and Europa names are in the table too (they were
  // missing, so such pages fell to the UTF-8 test).
  struct Row {
    const char* name;
    int32_t cp;
  } rows[] = {{"x-ebcdic-arabic", 20420},      {"X-EBCDIC-CP-US-EURO", 1140},
              {"x-ebcdic-france", 1143},       {"x-ebcdic-greekmodern", 875},
              {"x-ebcdic-koreanextended", 20833}, {"x-ebcdic-uk-euro", 1146},
              {"x-europa", 29001},             {"x-ia5", 20105},
              {"x-ia5-swedish", 20107},        {"x-iscii-as", 57006},
              {"x-iscii-te", 57005},           {"x-ebcdic-japaneseandjapaneselatin", 50939}};
  for (const Row& r : rows) EXPECT_EQ(HtmlCodePageFromCharset(r.name), r.cp) << r.name;
  EXPECT_EQ(HtmlCodePageFromCharset("no-such-set"), 0);
  EXPECT_EQ(HtmlCodePageFromCharset(""), 0);
  EXPECT_STREQ(HtmlCharsetFromContentType("text/html; Charset = \"UTF-8\"; x=y").c_str(), "utf-8");
  EXPECT_STREQ(HtmlCharsetFromContentType("text/html").c_str(), "");
}

TEST(HtmlText, SingleByteCodePagesDecode) {
  // windows-1252 has its own letters in 0x80-0x9F.
  EXPECT_EQ(Decode("\x80\x93x\x94", 1252), u"\u20AC\u201Cx\u201D");
  EXPECT_EQ(Decode("\x80", 28591), u"\u0080");
  EXPECT_EQ(Decode("\xCF\xF0\xE8\x98", 1251), u"\u041F\u0440\u0438 ");
  // A code page no converter has reads as windows-1252.
  EXPECT_EQ(Decode("\x80z", 57006), u"\u20ACz");
}

TEST(HtmlText, PercentEscapes) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {{"a%20b", "a b"}, {"100%", "100%"}, {"%zz", "%zz"}, {"%4", "%4"}, {"%41%42", "AB"}, {"%00", "%00"}};
  for (const Case& c : cases) EXPECT_STREQ(HtmlPercentDecode(c.in).c_str(), c.want) << c.in;
  // Long input is decoded whole (no fixed work buffer).
  std::string big(100000, 'x');
  big += "%41";
  const RcString out = HtmlPercentDecode(big.c_str());
  ASSERT_EQ(out.length(), 100001);
  EXPECT_EQ(out.at(100000), 'A');
}

TEST(HtmlText, CharacterReferences) {
  struct Case {
    std::u16string in;
    std::u16string want;
  } cases[] = {
      {u"a&amp;b", u"a&b"},
      {u"&lt;p&gt;", u"<p>"},
      {u"&nbsp;", u"\u00A0"},
      {u"&apos;", u"'"},
      {u"&notin; &not x", u"\u2209 \u00AC x"},
      {u"&notit;", u"\u00ACit;"},         // the longest known prefix, as browsers read it
      {u"&#65;&#x42;&#67 ", u"ABC "},
      // A hexadecimal reference needs its ";"; a decimal one does not.
      {u"&#x41 &#X43", u"&#x41 &#X43"},
      {u"&#128512;", u"\U0001F600"},      // astral: a surrogate pair
      {u"&#0;", u"&#0;"},                  // no character: as written
      {u"&#x;", u"&#x;"},
      // Nothing a text can hold: a question mark.
      {u"&#xD800;", u"?"},
      {u"&#65530;", u"?"},
      {u"&#x110000;", u"?"},
      {u"&#99999999999999999999;", u"?"},
      {u"&#;", u"&#;"},
      {u"&unknown;", u"&unknown;"},
      {u"AT&T", u"AT&T"},
      {u"a&", u"a&"},
      // Upper-case spellings, and the trade mark.
      {u"&AMP;&COPY;&REG&TRADE;", u"&\u00A9\u00AE\u2122"},
      // Latin-1 and markup names decode without ";", others only with it.
      {u"&amp x&eacute;&copyright", u"& x\u00E9\u00A9right"},
      {u"&alpha;&alpha x&mdash", u"\u03B1&alpha x&mdash"},
  };
  for (const Case& c : cases) EXPECT_EQ(References(c.in), c.want) << HtmlToUtf8(c.in);
  EXPECT_STREQ(HtmlEntityName(0xA0), "nbsp");
  EXPECT_EQ(HtmlEntityName('a'), nullptr);
}

TEST(HtmlPaths, NormalizeUrl) {
  struct Case {
    const char* ref;
    const char* folder;
    const char* root;
    const char* want;
  } cases[] = {
      {"HTTP://example.com/a.css", "/d/", "", ""},
      {"ftp://x/y", "/d/", "", ""},
      {"file:///sdcard/a.png", "/d/", "", "/sdcard/a.png"},
      {"C:\\pics\\a.png", "/d/", "", "C:\\pics\\a.png"},
      {" pics\\a.png ", "/docs/page.htm", "", "/docs/pics/a.png"},
      {"/abs/a.png", "/docs/", "", "/abs/a.png"},
      {"C:/x/a.png", "C:/docs/", "C:", "C:/x/a.png"},
      {"a.png", "C:/docs/", "C:", "C:/docs/a.png"},
      {"./sub/../a%20b.png", "/docs/", "", "/docs/a b.png"},
      {"../../../a.png", "/docs/", "", ""},
      {"x/..", "/docs/", "", "/docs/x/.."},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeUrl(c.ref, c.folder, c.root), c.want) << c.ref;
}

TEST(HtmlPaths, JoinAndMimeTypes) {
  EXPECT_EQ(JoinRelativePath("dir/", "/x.htm"), "dir/x.htm");
  EXPECT_EQ(JoinRelativePath("dir/sub/", "../x.htm"), "dir/x.htm");
  EXPECT_EQ(JoinRelativePath("dir/", "./x.htm"), "dir/x.htm");
  EXPECT_EQ(JoinRelativePath("dir", "x.htm"), "dirx.htm");
  EXPECT_EQ(JoinRelativePath("", "x.htm"), "x.htm");
  EXPECT_EQ(JoinRelativePath("dir/", ""), "dir/");
  EXPECT_STREQ(MimeTypeFromExtension("PIC.JPEG"), "image/jpeg");
  EXPECT_STREQ(MimeTypeFromExtension("a.Html"), "text/html");
  EXPECT_STREQ(MimeTypeFromExtension("a."), "");
  EXPECT_STREQ(MimeTypeFromExtension("noext"), "");
  EXPECT_STREQ(MimeTypeFromExtension("a.png"), "");
}

// Copies share one buffer until one of them changes.
// UTF-16 text becomes the string's UTF-8 form, one, two or three bytes a
// unit (a surrogate unit takes three of its own); null or empty text gives
// the empty string, and assigning replaces a shared text without touching
// its other holders.
TEST(HtmlText, RcStringsTakeUtf16TextAsUtf8) {
  struct Case {
    const char16_t* text;
    const char* utf8;
  } cases[] = {{u"abc", "abc"},
               {u"caf\u00E9", "caf\xC3\xA9"},
               {u"\uD55C\uAE00", "\xED\x95\x9C\xEA\xB8\x80"},
               {u"\u0416", "\xD0\x96"},
               {u"\xD83D", "\xED\xA0\xBD"},
               {u"", ""}};
  for (const Case& c : cases) {
    const RcString made(c.text);
    EXPECT_STREQ(made.c_str(), c.utf8);
    EXPECT_EQ(made.length(), static_cast<int32_t>(std::strlen(c.utf8)));
    RcString shared("old");
    RcString other = shared;
    shared.assignWideUtf8(c.text);
    EXPECT_STREQ(shared.c_str(), c.utf8);
    EXPECT_STREQ(other.c_str(), "old");
  }
  EXPECT_TRUE(RcString(static_cast<const char16_t*>(nullptr)).empty());
  RcString s("x");
  s.assignWideUtf8(nullptr);
  EXPECT_TRUE(s.empty());
}

TEST(HtmlText, RcStringSharesUntilChanged) {
  RcString a("abc");
  RcString b = a;
  EXPECT_EQ(a.shareCount(), 2);
  EXPECT_EQ(a.c_str(), b.c_str());
  b.append("def", 3);
  EXPECT_STREQ(a.c_str(), "abc");
  EXPECT_STREQ(b.c_str(), "abcdef");
  EXPECT_EQ(a.shareCount(), 1);
  EXPECT_TRUE(b.equalsNoCase("ABCdef"));
  EXPECT_FALSE(b.equalsNoCase("abcde"));
  a = b;
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.length(), 6);
  EXPECT_EQ(b.at(99), 0);
  // Only ASCII letters fold.
  EXPECT_FALSE(HtmlEqualsNoCase("\xC3\xA9", "\xC3\x89"));
}
