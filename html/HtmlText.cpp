/*
 * Turns the bytes of HTML pages and text files into UTF-16 or UTF-8 text and back into code page
 * bytes. For a page, HtmlDecodePage settles the code page in a fixed order: byte-order mark, the
 * caller's code page or the page's declaration, the UTF-8 test, then the detector;
 * HtmlMultiByteToWide does the conversion. The decoders append to the caller's string, while
 * HtmlDecodePage clears it first. The functions ending in ToText go through UTF-16 and return
 * UTF-8. No state is kept between calls.
 */
#include "html/HtmlText.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/text/KrCodePage.h"
#include "html/HtmlCascade.h"
#include "html/HtmlElement.h"
#include "html/HtmlStrings.h"
#include "kwp/doc/TextLoader.h"

namespace {

// A name must be written in lower case here, because the lookup lowers the page's name and then
// compares exactly. Several names may share one code page.
struct CharsetRow {
  const char* name;
  int32_t codePage;
};

// Charset names and aliases with their code pages.
const CharsetRow kCharsets[] = {
    {"437", 437}, {"_iso-2022-jp", 50221}, {"_iso-2022-jp$sio", 50222},
    {"ansi_x3.4-1968", 20127}, {"ansi_x3.4-1986", 20127}, {"arabic", 28596}, {"ascii", 20127},
    {"asmo-708", 708}, {"big5", 950}, {"chinese", 936}, {"cn-big5", 950}, {"cn-gb", 936},
    {"codepage437", 437}, {"cp1026", 1026}, {"cp1256", 1256}, {"cp367", 20127}, {"cp437", 437},
    {"cp500", 775}, {"cp819", 28591}, {"cp852", 852}, {"cp866", 866}, {"cp870", 870},
    {"csascii", 20127}, {"csbig5", 950}, {"cseuckr", 51949}, {"cseucpkdfmtjapanese", 51932},
    {"csgb2312", 936}, {"csgb231280", 936}, {"csiso", 28591}, {"csiso2022jp", 50221},
    {"csiso2022kr", 50225}, {"csiso58gb231280", 936}, {"csisolatin2", 28592},
    {"csisolatin4", 28594}, {"csisolatin5", 28595}, {"csisolatinarabic", 28596},
    {"csisolatincyrillic", 28595}, {"csisolatingreek", 28597}, {"csisolatinhebrew", 28598},
    {"cskoi8r", 20866}, {"csksc56011987", 949}, {"cspc8", 437}, {"csshiftjis", 932},
    {"csunicode11utf7", 65000}, {"cswindows31j", 932}, {"cyrillic", 28595}, {"dos-720", 720},
    {"dos-862", 862}, {"dos-874", 874}, {"ebcdic-cp-us", 37}, {"ecma-114", 28596},
    {"ecma-118", 28597}, {"elot_928", 28597}, {"euc-cn", 51936}, {"euc-jp", 51932},
    {"euc-kr", 51949}, {"extended_unix_code_packed_format_for_japanese", 51932},
    {"gb18030", 54936}, {"gb2312", 936}, {"gb2312-80", 936}, {"gb231280", 936},
    {"gb_2312-80", 936}, {"gbk", 936}, {"greek", 28597}, {"greek8", 28597}, {"hebrew", 28598},
    {"hz-gb-2312", 52936}, {"ibm367", 20127}, {"ibm437", 437}, {"ibm737", 737}, {"ibm775", 775},
    {"ibm819", 28591}, {"ibm850", 850}, {"ibm852", 852}, {"ibm857", 857}, {"ibm861", 861},
    {"ibm866", 866}, {"ibm869", 869}, {"iso-2022-jp", 50220}, {"iso-2022-kr", 50225},
    {"iso-8859-1", 28591}, {"iso-8859-11", 874}, {"iso-8859-15", 28605}, {"iso-8859-2", 28592},
    {"iso-8859-3", 28593}, {"iso-8859-4", 28594}, {"iso-8859-5", 28595}, {"iso-8859-6", 28596},
    {"iso-8859-7", 28597}, {"iso-8859-8", 28598}, {"iso-8859-8-i", 38598}, {"iso-8859-9", 28599},
    {"iso-ir-100", 28591}, {"iso-ir-101", 28592}, {"iso-ir-109", 28593}, {"iso-ir-110", 28594},
    {"iso-ir-126", 28597}, {"iso-ir-127", 28596}, {"iso-ir-138", 28598}, {"iso-ir-144", 28595},
    {"iso-ir-148", 28599}, {"iso-ir-149", 949}, {"iso-ir-58", 936}, {"iso-ir-6", 1252},
    {"iso-ir-6us", 20127}, {"iso646-us", 20127}, {"iso8859-1", 28591}, {"iso8859-2", 28592},
    {"iso_646.irv:1991", 20127}, {"iso_8859-1", 28591}, {"iso_8859-1:1987", 28591},
    {"iso_8859-15", 28605}, {"iso_8859-2", 28592}, {"iso_8859-2:1987", 28592},
    {"iso_8859-3", 28593}, {"iso_8859-3:1988", 28593}, {"iso_8859-4", 28594},
    {"iso_8859-4:1988", 28594}, {"iso_8859-5", 28595}, {"iso_8859-5:1988", 28595},
    {"iso_8859-6", 28596}, {"iso_8859-6:1987", 28596}, {"iso_8859-7", 28597},
    {"iso_8859-7:1987", 28597}, {"iso_8859-8", 28598}, {"iso_8859-8:1988", 28598},
    {"iso_8859-8-i", 1255}, {"iso_8859-9", 28599}, {"iso_8859-9:1989", 28599}, {"johab", 1361},
    {"koi", 20866}, {"koi8", 20866}, {"koi8-r", 20866}, {"koi8-ru", 21866}, {"koi8-u", 21866},
    {"koi8r", 20866}, {"korean", 949}, {"ks-c-5601-1987", 949}, {"ks_c_5601", 949},
    {"ks_c_5601-1987", 949}, {"ks_c_5601-1989", 949}, {"ksc5601", 949}, {"ksc_5601", 949},
    {"l1", 28591}, {"l2", 28592}, {"l3", 28593}, {"l4", 28594}, {"l5", 28595}, {"l9", 28605},
    {"latin1", 28591}, {"latin2", 28592}, {"latin3", 28593}, {"latin4", 28594},
    {"latin5", 28599}, {"latin9", 28605}, {"logical", 38598}, {"macintosh", 10000},
    {"ms_kanji", 932}, {"shift-jis", 932}, {"shift_jis", 932}, {"tis-620", 874},
    {"unicode", 1200}, {"unicode-1-1-utf-7", 65000}, {"unicode-1-1-utf-8", 65001},
    {"unicode-2-0-utf-8", 65001}, {"unicodefffe", 1201}, {"us", 1252}, {"us-ascii", 20127},
    {"utf-16", 1200}, {"utf-7", 65000}, {"utf-8", 65001}, {"visual", 28598},
    {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252},
    {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
    {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258},
    {"windows-874", 874}, {"x-ansi", 1252}, {"x-chinese-cns", 20000}, {"x-chinese-eten", 20002},
    {"x-cp1250", 1250}, {"x-cp1251", 1251}, {"x-ebcdic-arabic", 20420},
    {"x-ebcdic-cp-us-euro", 1140}, {"x-ebcdic-cyrillicrussian", 20880},
    {"x-ebcdic-cyrillicserbianbulgarian", 21025}, {"x-ebcdic-denmarknorway", 20277},
    {"x-ebcdic-denmarknorway-euro", 1142}, {"x-ebcdic-finlandsweden", 20278},
    {"x-ebcdic-finlandsweden-euro", 1143}, {"x-ebcdic-france", 1143},
    {"x-ebcdic-france-euro", 1147}, {"x-ebcdic-germany", 20273}, {"x-ebcdic-germany-euro", 1141},
    {"x-ebcdic-greek", 20423}, {"x-ebcdic-greekmodern", 875}, {"x-ebcdic-hebrew", 20424},
    {"x-ebcdic-icelandic", 20871}, {"x-ebcdic-icelandic-euro", 1149},
    {"x-ebcdic-international-euro", 1148}, {"x-ebcdic-italy", 20280},
    {"x-ebcdic-italy-euro", 1144}, {"x-ebcdic-japaneseandjapaneselatin", 50939},
    {"x-ebcdic-japaneseandkana", 50930}, {"x-ebcdic-japaneseanduscanada", 50931},
    {"x-ebcdic-japanesekatakana", 20290}, {"x-ebcdic-koreanandkoreanextended", 50933},
    {"x-ebcdic-koreanextended", 20833}, {"x-ebcdic-simplifiedchinese", 50935},
    {"x-ebcdic-spain", 20284}, {"x-ebcdic-spain-euro", 1145}, {"x-ebcdic-thai", 20838},
    {"x-ebcdic-traditionalchinese", 50937}, {"x-ebcdic-turkish", 20905}, {"x-ebcdic-uk", 20285},
    {"x-ebcdic-uk-euro", 1146}, {"x-euc", 51932}, {"x-euc-cn", 51936},
    {"x-euc-jp", 51932}, {"x-europa", 29001}, {"x-ia5", 20105}, {"x-ia5-german", 20106},
    {"x-ia5-norwegian", 20108}, {"x-ia5-swedish", 20107}, {"x-iscii-as", 57006},
    {"x-iscii-be", 57003}, {"x-iscii-de", 57002}, {"x-iscii-gu", 57010}, {"x-iscii-ka", 57008},
    {"x-iscii-ma", 57009}, {"x-iscii-or", 57007}, {"x-iscii-pa", 57011}, {"x-iscii-ta", 57004},
    {"x-iscii-te", 57005}, {"x-mac-arabic", 10004}, {"x-mac-ce", 10029},
    {"x-mac-chinesesimp", 10008}, {"x-mac-chinesetrad", 10002}, {"x-mac-cyrillic", 10007},
    {"x-mac-greek", 10006}, {"x-mac-hebrew", 10005}, {"x-mac-icelandic", 10079},
    {"x-mac-japanese", 10001}, {"x-mac-korean", 10003}, {"x-mac-turkish", 10081},
    {"x-ms-cp932", 932}, {"x-sjis", 932}, {"x-unicode-2-0-utf-7", 65000},
    {"x-unicode-2-0-utf-8", 65001}, {"x-x-big5", 950},
};

// The code pages the engine's converters know besides UTF-8 and the
// single-byte tables decoded here; others fall back to windows-1252.
bool ConverterKnows(int32_t cp) {
  // A code page missing from this list is not offered to the converter at all, even if the
  // converter could read it, so support for a new one starts here.
  static const int32_t kKnown[] = {437,   850,   863,   865,   874,   932,   936,   949,   950,
                                   1200,  1201,  1250,  1251,  1252,  1253,  1254,  1255,  1256,
                                   1257,  1258,  20420, 20424, 20866, 28591, 28592, 28593, 28594,
                                   28595, 28596, 28597, 28598, 28599, 38598, 50220, 50225, 50229,
                                   51932, 51949, 54936, 65001};
  for (int32_t k : kKnown) {
    if (k == cp) return true;
  }
  return false;
}

// windows-1252 bytes 0x80-0x9F (0 where the code page leaves them undefined).
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes outside 0x80-0x9F equal their code points. Inside that range the table decides, so 0x80
// becomes U+20AC, while an undefined byte such as 0x81 keeps its value as U+0081. No byte is
// dropped: n bytes give n units. `n` must not be negative, since it is cast to an unsigned size
// for the reserve.
void DecodeCp1252(const uint8_t* b, int32_t n, std::u16string* out) {
  out->reserve(out->size() + static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t c = b[i];
    char16_t u = c;
    if (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80] != 0) u = kCp1252High[c - 0x80];
    out->push_back(u);
  }
}

// windows-1251 bytes 0x80-0xFF (the undefined 0x98 as a space): Cyrillic
// pages read without the platform's converters.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030,
    0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C,
    0x201D, 0x2022, 0x2013, 0x2014, 0x0020, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C,
    0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1,
    0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415,
    0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D,
    0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

}  // namespace

// Appends to `out` and never fails: what can't be decoded becomes U+FFFD. A zero byte is decoded
// like other ASCII and does not end the text, and a count of zero or less adds nothing.
void HtmlUtf8Decode(const uint8_t* s, int32_t n, std::u16string* out) {
  out->reserve(out->size() + static_cast<size_t>(n > 0 ? n : 0));
  int32_t i = 0;
  while (i < n) {
    const uint8_t b = s[i];
    if (b < 0x80) {
      out->push_back(b);
      ++i;
      continue;
    }
    int32_t need = 0;
    uint32_t v = 0;
    uint32_t min = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. They, stray
    // continuation bytes and F5 to FF keep `need` at 0.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, v = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, v = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, v = b & 0x07, min = 0x10000;
    }
    // `k` counts the bytes taken so far, the lead included. It ends at need + 1 only when each
    // continuation byte was there, so `k <= need` below means the sequence was cut short.
    int32_t k = 1;
    if (need > 0) {
      for (; k <= need && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) v = (v << 6) | (s[i + k] & 0x3F);
    }
    // `min` catches overlong forms: E0 80 80 gives 0, below 0x800. The other tests refuse values
    // past U+10FFFF and surrogates, which are no characters of their own.
    if (need == 0 || k <= need || v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
      // One replacement for the lead byte and the continuation bytes read.
      out->push_back(0xFFFD);
      // Decoding resumes at the byte that broke the sequence, so it isn't lost: E2 82 41 gives
      // U+FFFD and then "A".
      i += need == 0 ? 1 : k;
      continue;
    }
    i += need + 1;
    if (v >= 0x10000) {
      // Splits the value into a surrogate pair. U+1F600 leaves 0xF600, whose upper bits give D83D
      // and whose low ten bits give DE00.
      v -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(v));
    }
  }
}

// Checks only the shape of the bytes, a lead followed by the right number of continuation bytes;
// the ranges are left to HtmlUtf8Decode. Plain ASCII and an empty input give 1.
int32_t HtmlIsValidUtf8(const uint8_t* s, int32_t n) {
  int32_t i = 0;
  while (i < n) {
    const uint8_t b = s[i];
    // A zero byte speaks for UTF-16 or binary data, so the answer is no, although UTF-8 itself
    // could hold one.
    if (b == 0) return 0;
    int32_t need = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (need < 0) return 0;
    for (int32_t k = 1; k <= need; ++k) {
      if (i + k >= n) return 1;  // cut by the end: accepted
      if ((s[i + k] & 0xC0) != 0x80) return 0;
    }
    i += need + 1;
  }
  return 1;
}

// Returns 0 for a null, unknown or overlong name, and callers take 0 as "not named". The name is
// not trimmed, so surrounding spaces must be gone already.
int32_t HtmlCodePageFromCharset(const char* name) {
  if (name == nullptr) return 0;
  char lower[64];
  size_t n = 0;
  for (; name[n] != 0; ++n) {
    // The buffer keeps one place for the end mark, so 63 characters fit and a longer name is
    // refused rather than cut.
    if (n + 1 >= sizeof(lower)) return 0;
    lower[n] = HtmlLowerAscii(name[n]);
  }
  lower[n] = 0;
  // A few hundred names, looked up once a page: a plain scan.
  for (const CharsetRow& row : kCharsets) {
    if (std::strcmp(row.name, lower) == 0) return row.codePage;
  }
  return 0;
}

// Pulls the charset out of a content attribute and returns it in lower case: "text/html;
// charset=UTF-8" gives "utf-8". Blanks around '=' and quotes before the value are skipped. The
// result is empty when there is no charset or no value.
RcString HtmlCharsetFromContentType(const char* content) {
  if (content == nullptr) return RcString();
  std::string s;
  for (const char* p = content; *p != 0; ++p) s.push_back(HtmlLowerAscii(*p));
  size_t at = s.find("charset");
  while (at != std::string::npos) {
    // 7 is the length of "charset". The word counts only when '=' follows; otherwise the search
    // goes on behind it.
    size_t p = at + 7;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
    if (p < s.size() && s[p] == '=') {
      ++p;
      while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '"' || s[p] == '\'')) ++p;
      size_t end = p;
      while (end < s.size() && s[end] != ' ' && s[end] != '\t' && s[end] != ';' && s[end] != '\n' &&
             s[end] != '\r' && s[end] != '"' && s[end] != '\'')
        ++end;
      return RcString(s.data() + p, static_cast<int32_t>(end - p));
    }
    at = s.find("charset", at + 7);
  }
  return RcString();
}

// Finds the first meta tag after "<head" that names a charset and returns the name in lower case,
// or an empty string. The name is not checked against the known charsets here; HtmlSniffCharset
// does that.
RcString HtmlDeclaredCharset(const uint8_t* bytes, int32_t count) {
  if (bytes == nullptr || count <= 0) return RcString();
  // The whole page is searched: a long head (inline scripts and styles)
  // may put the declaration far from the top.
  std::string s;
  s.reserve(static_cast<size_t>(count));
  // Lowering the whole page once lets "<META" and "Content-Type" be found by plain comparisons. It
  // also means the attribute values come out in lower case.
  for (int32_t i = 0; i < count; ++i) s.push_back(HtmlLowerAscii(static_cast<char>(bytes[i])));
  size_t at = s.find("<head");
  while (at != std::string::npos) {
    at = s.find("<meta", at);
    if (at == std::string::npos) break;
    const size_t end = s.find('>', at);
    // A meta tag without its '>' ends the search, since no complete tag can follow it.
    if (end == std::string::npos) break;
    const HtmlTagTokens tag(s.substr(at, end + 1 - at).c_str());
    std::string name;
    if (tag.attributeValue("http-equiv").equals("content-type")) {
      // The copy into `name` is made while the temporary strings still live; keeping the bare
      // c_str() pointer would leave it dangling.
      name = HtmlCharsetFromContentType(tag.attributeValue("content").c_str()).c_str();
    }
    // The content-type form wins within one tag, and the short charset attribute is read only when
    // that gave nothing. A meta tag with neither, such as a description, is passed over.
    if (name.empty()) name = tag.attributeValue("charset").c_str();
    while (!name.empty() && name.back() == '/') name.pop_back();  // <meta charset=utf-8/>
    if (!name.empty()) return RcString(name.data(), static_cast<int32_t>(name.size()));
    at = end;
  }
  return RcString();
}

// A known declared name is returned even if the bytes speak against it; HtmlDecodePage makes that
// check for UTF-8. The result 0 means that no known name was found and the bytes are not UTF-8
// either.
int32_t HtmlSniffCharset(const uint8_t* bytes, int32_t count) {
  const RcString name = HtmlDeclaredCharset(bytes, count);
  if (!name.empty()) {
    const int32_t cp = HtmlCodePageFromCharset(name.c_str());
    if (cp != 0) return cp;
    // An unknown name: the UTF-8 test decides.
  }
  return HtmlIsValidUtf8(bytes, count) ? 65001 : 0;
}

// Appends the converted bytes to `out`. Code pages handled here need no converter; the rest go to
// the engine's, and whatever it can't read is taken as windows-1252, so input that is not empty
// still yields text.
void HtmlMultiByteToWide(int32_t cp, const uint8_t* b, int32_t n, std::u16string* out) {
  if (n <= 0) return;
  if (cp == 65001) {
    HtmlUtf8Decode(b, n, out);
    return;
  }
  if (cp == 28591 || cp == 20127) {
    // In Latin-1 a byte is its own code point. ASCII shares the branch, so bytes above 127 in a
    // page labelled ASCII come through as Latin-1.
    for (int32_t i = 0; i < n; ++i) out->push_back(b[i]);
    return;
  }
  // 0 means "unknown" here and is read as windows-1252. HtmlWideToMultiByte takes the same 0 as
  // UTF-8, so the value can't be handed from one to the other.
  if (cp == 0 || cp == 1252) {
    DecodeCp1252(b, n, out);
    return;
  }
  if (cp == 1251) {
    // The table starts at 0x80, so byte 0xC0 reads entry 64, which is U+0410.
    for (int32_t i = 0; i < n; ++i) out->push_back(b[i] < 0x80 ? b[i] : kCp1251High[b[i] - 0x80]);
    return;
  }
  if (cp == 1200 || cp == 1201) {
    // Takes whole pairs only; a single byte left at the end is dropped.
    for (int32_t i = 0; i + 1 < n; i += 2) {
      out->push_back(cp == 1200 ? static_cast<char16_t>(b[i] | (b[i + 1] << 8))
                                : static_cast<char16_t>((b[i] << 8) | b[i + 1]));
    }
    return;
  }
  if (cp == 51949) cp = 949;  // EUC-KR is a subset of the Korean code page
  // Neither this number nor its raw form is in ConverterKnows, but 936 is, so the swap has to come
  // before that test.
  if (cp == 51936) cp = 936;
  // Both numbers stand for ISO-8859-8 with the same byte values; they differ in whether the text
  // is stored in logical or visual order, which doesn't matter for decoding.
  if (cp == 38598) cp = 28598;
  int32_t got = 0;
  if (ConverterKnows(cp)) {
    // Room for one unit per byte and one to spare. A multi-byte character takes at least as many
    // bytes as it gives units, so the buffer is large enough.
    std::vector<uint16_t> units(static_cast<size_t>(n) + 1);
    got = KrMultiByteToWideChar(cp, reinterpret_cast<const char*>(b), n, units.data(), n + 1);
    if (got > 0) {
      out->append(reinterpret_cast<const char16_t*>(units.data()), static_cast<size_t>(got));
      return;
    }
  }
  // The number printed is the one after the swaps above: a page in 51936 is reported as 936.
  std::fprintf(stderr, "html: code page %d not available, read as windows-1252\n", cp);
  DecodeCp1252(b, n, out);
}

// Replaces the content of `out`, which is left empty for null or empty input. A nonzero `codePage`
// stands in for the page's own declaration, but a byte-order mark overrules both. The mark itself
// is skipped, so it never reaches the text.
void HtmlDecodePage(const uint8_t* b, int32_t n, std::u16string* out, int32_t codePage) {
  out->clear();
  if (b == nullptr || n <= 0) return;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    HtmlMultiByteToWide(1200, b + 2, n - 2, out);
    return;
  }
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    HtmlMultiByteToWide(1201, b + 2, n - 2, out);
    return;
  }
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    HtmlUtf8Decode(b + 3, n - 3, out);
    return;
  }
  int32_t cp = codePage != 0 ? codePage : HtmlSniffCharset(b, n);
  // A UTF-16 name on bytes that hold no NUL (their markup would, were they
  // UTF-16) and no byte-order mark is a wrong label: the bytes are judged as
  // if the page named nothing.
  if ((cp == 1200 || cp == 1201) && std::memchr(b, 0, static_cast<size_t>(n)) == nullptr) {
    // 0 leads on to the detector below, while 65001 has just passed the UTF-8 test and skips it.
    cp = HtmlIsValidUtf8(b, n) ? 65001 : 0;
  }
  // Without a declaration, or against a UTF-8 declaration the bytes belie,
  // the engine's charset detector judges the bytes.
  if (cp == 0 || (cp == 65001 && !HtmlIsValidUtf8(b, n))) {
    TextLoader probe;
    const int32_t guess = probe.detectCodePage(b, n);
    // The bytes have failed the UTF-8 test by now, whichever way this point was reached, so a
    // guess of UTF-8 is ignored. Without a usable guess `cp` stays: 0 is then read as
    // windows-1252, and a declared 65001 is decoded with U+FFFD for the bad parts.
    if (guess != 0 && guess != 65001) cp = guess;
  }
  HtmlMultiByteToWide(cp, b, n, out);
}

// Decodes each %XX to one raw byte without regard to a charset: "%4A" gives 4 * 16 + 10 = 74, "J".
// Anything that is not a full escape, such as the "%" in "100%", is kept as it stands, and "+" is
// not turned into a space.
RcString HtmlPercentDecode(const char* text) {
  RcString out;
  if (text == nullptr) return out;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = HtmlLowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string work;
  for (const char* p = text; *p != 0; ++p) {
    // p[1] is tested before p[2], so the end mark stops the look-ahead from reading past the
    // string.
    if (*p == '%' && p[1] != 0 && p[2] != 0) {
      const int h = hex(p[1]), l = hex(p[2]);
      // "%00" is left undecoded, since a zero byte would end the text early for readers of C
      // strings.
      if (h >= 0 && l >= 0 && (h | l) != 0) {
        work.push_back(static_cast<char>(h * 16 + l));
        // With the loop's own step this passes the whole escape, so its result isn't decoded
        // again: "%2541" gives "%41".
        p += 2;
        continue;
      }
    }
    work.push_back(*p);
  }
  out.append(work.data(), static_cast<int32_t>(work.size()));
  return out;
}

// Returns the number of bytes, or 0 for empty input, a bad length or too little room. With a null
// `out` it only measures. A length of -1 means the source ends with a zero unit, which is then
// converted and counted too; with an explicit length no end mark is added.
int32_t HtmlWideToMultiByte(int32_t cp, int32_t flags, const uint16_t* source, int32_t length, char* out,
                            int32_t capacity) {
  (void)flags;
  if (source == nullptr || length == 0 || length < -1) return 0;
  int64_t n = length;
  if (length == -1) {
    n = 0;
    while (source[n] != 0) ++n;
    ++n;  // the terminator goes with it
  }
  if (cp == 949 || cp == 50949) {
    int64_t written = 0;
    for (int64_t i = 0; i < n; ++i) {
      const uint16_t u = source[i];
      char pair[4] = {'?', 0, 0, 0};
      int32_t size = 1;
      // Units up to 255 go out as one byte of the same value, without asking the converter.
      if (u <= 255) {
        pair[0] = static_cast<char>(u);
      } else if (out != nullptr) {
        const int32_t got = KrWideCharToMultiByte(949, &u, 1, pair, sizeof pair);
        // Only a two-byte result is accepted; anything else is written as a single "?".
        size = got == 2 ? 2 : 1;
        if (got != 2) pair[0] = '?';
      } else {
        // When measuring, the converter isn't asked and two bytes are assumed. The count can
        // therefore be larger than what is later written, since a character without a mapping
        // takes only one byte, but not smaller.
        size = 2;
      }
      if (out != nullptr) {
        // A buffer that is too small gives 0, though the characters before this one are already in
        // it, so its content must not be used.
        if (written + size > capacity) return 0;
        for (int32_t k = 0; k < size; ++k) out[written + k] = pair[k];
      }
      written += size;
      // Stops while the 64-bit sum still fits the 32-bit return value.
      if (written > 0x7FFFFFF0) return 0;
    }
    return static_cast<int32_t>(written);
  }
  if (cp == 65001 || cp == 0) {
    int64_t written = 0;
    for (int64_t i = 0; i < n; ++i) {
      const uint16_t c = source[i];
      // The first call, with no buffer, gives the size, so the room is checked before the second
      // call writes.
      const int32_t size = HtmlUtf8Unit(c, nullptr);
      if (out != nullptr) {
        if (written + size > capacity) return 0;
        HtmlUtf8Unit(c, out + written);
      }
      written += size;
      if (written > 0x7FFFFFF0) return 0;
    }
    return static_cast<int32_t>(written);
  }
  // The converter takes a 32-bit length, so larger counts are refused before the cast.
  if (n > 0x3FFFFFFF) return 0;
  return KrWideCharToMultiByte(cp, source, static_cast<int32_t>(n), out, out != nullptr ? capacity : 0);
}

namespace {

// The last step of the byte readers below: their UTF-16 units become the UTF-8 that the RcString
// holds.
RcString TextOfUnits(const std::u16string& units) {
  const std::string utf8 = HtmlToUtf8(units);
  return RcString(utf8.data(), static_cast<int32_t>(utf8.size()));
}

}  // namespace

// Decoding and encoding again looks idle but cleans the text: malformed sequences come out as
// U+FFFD, so the result is well-formed where they stood.
RcString HtmlUtf8ToText(const uint8_t* bytes, int32_t count) {
  if (bytes == nullptr || count <= 0) return RcString();
  std::u16string units;
  HtmlUtf8Decode(bytes, count, &units);
  return TextOfUnits(units);
}

// Expects the bytes after the byte-order mark. Unlike HtmlMultiByteToWide it keeps an odd last
// byte, as the low half of a final unit.
RcString HtmlUtf16LeBytesToText(const uint8_t* bytes, int32_t count) {
  if (bytes == nullptr || count <= 0) return RcString();
  std::u16string units;
  // Rounded up to make room for that last half: 5 bytes give 3 units.
  units.reserve(static_cast<size_t>(count + 1) / 2);
  for (int32_t i = 0; i < count; i += 2) {
    units.push_back(static_cast<char16_t>(bytes[i] | (i + 1 < count ? bytes[i + 1] << 8 : 0)));
  }
  return TextOfUnits(units);
}

// The high byte comes first here, so an odd last byte becomes the high half of a unit whose low
// half is 0.
RcString HtmlUtf16BeBytesToText(const uint8_t* bytes, int32_t count) {
  if (bytes == nullptr || count <= 0) return RcString();
  std::u16string units;
  units.reserve(static_cast<size_t>(count + 1) / 2);
  for (int32_t i = 0; i < count; i += 2) {
    units.push_back(static_cast<char16_t>(bytes[i] << 8 | (i + 1 < count ? bytes[i + 1] : 0)));
  }
  return TextOfUnits(units);
}

// A missing file, a failed read and an empty file all give an empty string, so callers can't tell
// them apart.
RcString HtmlReadTextFile(const char* path, int64_t limit) {
  std::string bytes;
  if (path == nullptr || !HtmlReadFile(path, &bytes, limit) || bytes.empty()) return RcString();
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const int32_t n = static_cast<int32_t>(bytes.size());
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return HtmlUtf16LeBytesToText(b + 2, n - 2);
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return HtmlUtf16BeBytesToText(b + 2, n - 2);
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return HtmlUtf8ToText(b + 3, n - 3);
  // Without a byte-order mark the bytes are returned unchanged: no charset is looked for, and
  // malformed UTF-8 is not replaced as it is in the branch above.
  return RcString(bytes.data(), n);
}

// Returns the number of units without the end mark. Call it with a null `out` to measure, then
// give room for one more: 5 units need a capacity of 6. If the room is too small it returns 0 and
// writes nothing; an empty text also returns 0 but does write the end mark.
int32_t Cp949ToWide(uint16_t* out, const char* text, int32_t capacity) {
  if (text == nullptr) return 0;
  const int32_t length = static_cast<int32_t>(strnlen(text, 0x3FFFFFFF));
  std::u16string units;
  HtmlMultiByteToWide(949, reinterpret_cast<const uint8_t*>(text), length, &units);
  if (units.size() > 0x3FFFFFF0) return 0;
  const int32_t n = static_cast<int32_t>(units.size());
  if (out == nullptr) return n;
  if (n + 1 > capacity) return 0;
  for (int32_t i = 0; i < n; ++i) out[i] = units[static_cast<size_t>(i)];
  out[n] = 0;
  return n;
}
