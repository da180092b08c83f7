// The engine's CFF reader: INDEX and DICT structure, charsets, encodings,
// CID-keyed programs (FDArray, FDSelect, the CID map) from small built
// programs, the structural faults that reject a program, and the installed
// URW OpenType fonts' CFF tables read as FreeType reads them.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "pdf/base/PdfMem.h"
#include "pdf/font/PdfCffFile.h"
#include "pdf/font/PdfCffTables.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfStdFontData.h"

namespace {

using Bytes = std::string;

void Put16(Bytes& b, uint32_t v) {
  b += char(v >> 8);
  b += char(v);
}

Bytes Index(const std::vector<Bytes>& items, int offSize = 0) {
  Bytes b;
  Put16(b, uint32_t(items.size()));
  if (items.empty()) return b;
  size_t total = 1;
  for (const Bytes& i : items) total += i.size();
  if (offSize == 0) offSize = total < 0x100 ? 1 : total < 0x10000 ? 2 : 3;
  b += char(offSize);
  size_t off = 1;
  auto putOff = [&](size_t v) {
    for (int s = 8 * (offSize - 1); s >= 0; s -= 8) b += char(v >> s);
  };
  putOff(off);
  for (const Bytes& i : items) putOff(off += i.size());
  for (const Bytes& i : items) b += i;
  return b;
}

// DICT pieces: a number in the 5-byte form (so that offsets keep their
// size), a short number, an operator (escapes as 0x100 | b).
Bytes N5(int32_t v) {
  Bytes b(1, char(29));
  for (int s = 24; s >= 0; s -= 8) b += char(uint32_t(v) >> s);
  return b;
}
Bytes N(int v) { return Bytes(1, char(v + 139)); }  // -107..107
Bytes Op(int op) { return op >= 0x100 ? Bytes(1, char(12)) + char(op & 0xFF) : Bytes(1, char(op)); }

// A charstring that draws nothing (Type 2 endchar).
const Bytes kEndchar(1, char(14));

struct Cff {
  std::string name = "Test";
  std::vector<Bytes> strings;
  int glyphs = 4;
  bool cid = false;
  Bytes topPrefix;     // DICT data put first (before ROS for CID fonts)
  Bytes topSuffix;     // DICT data put last
  int charset = -1;    // predefined 0..2, or -1: the charset bytes
  Bytes charsetBytes;  // format byte and data
  int encoding = -1;   // predefined 0..1, or -1: the encoding bytes
  Bytes encodingBytes;
  Bytes privateDict = N(0) + Op(20);  // defaultWidthX 0
  Bytes fdSelect;                     // CID: format byte and data, empty: none
  std::vector<Bytes> fontDicts;       // CID: Font DICTs without their Private op
  std::vector<Bytes> fdPrivates;      // CID: a Private DICT per Font DICT
  bool charStringsOp = true;

  Bytes build() const {
    // Two passes: every offset is a 5-byte number, so the Top DICT's size
    // does not depend on the values.
    Bytes out;
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int32_t> at;  // offsets found in pass 0
      Bytes top = topPrefix;
      if (cid) top += N5(391) + N5(392) + N(0) + Op(0x11E);
      int32_t charsetAt = 0, encodingAt = 0, charStringsAt = 0, privateAt = 0, fdSelectAt = 0,
              fdArrayAt = 0;
      // Body after the four INDEXes.
      Bytes head = Bytes("\x01\x00\x04\x01", 4);
      auto topDict = [&](int32_t cs, int32_t en, int32_t chs, int32_t pv, int32_t fds,
                         int32_t fda) {
        Bytes t = top;
        t += (charset >= 0 ? N5(charset) : N5(cs)) + Op(15);
        if (!cid) t += (encoding >= 0 ? N5(encoding) : N5(en)) + Op(16);
        if (charStringsOp) t += N5(chs) + Op(17);
        if (!cid) t += N5(int32_t(privateDict.size())) + N5(pv) + Op(18);
        if (cid && !fdSelect.empty()) t += N5(fds) + Op(0x125);
        if (cid && !fontDicts.empty()) t += N5(fda) + Op(0x124);
        return t + topSuffix;
      };
      Bytes prefix =
          head + Index({name}) + Index({topDict(0, 0, 0, 0, 0, 0)}) + Index(strings) + Index({});
      Bytes body;
      int32_t base = int32_t(prefix.size());
      if (charset < 0) charsetAt = base + int32_t(body.size()), body += charsetBytes;
      if (!cid && encoding < 0) encodingAt = base + int32_t(body.size()), body += encodingBytes;
      charStringsAt = base + int32_t(body.size());
      body += Index(std::vector<Bytes>(size_t(glyphs), kEndchar));
      if (!cid) privateAt = base + int32_t(body.size()), body += privateDict;
      if (cid && !fdSelect.empty()) fdSelectAt = base + int32_t(body.size()), body += fdSelect;
      if (cid && !fontDicts.empty()) {
        // The Font DICTs' Privates first, then the FDArray.
        std::vector<int32_t> pvAt;
        for (const Bytes& p : fdPrivates) pvAt.push_back(base + int32_t(body.size())), body += p;
        std::vector<Bytes> fds;
        for (size_t i = 0; i < fontDicts.size(); ++i) {
          Bytes fd = fontDicts[i];
          if (i < fdPrivates.size()) fd += N5(int32_t(fdPrivates[i].size())) + N5(pvAt[i]) + Op(18);
          fds.push_back(fd);
        }
        fdArrayAt = base + int32_t(body.size());
        body += Index(fds);
      }
      out =
          head + Index({name}) +
          Index({topDict(charsetAt, encodingAt, charStringsAt, privateAt, fdSelectAt, fdArrayAt)}) +
          Index(strings) + Index({}) + body;
    }
    return out;
  }
};

PdfCffFile* Load(const Bytes& b) {
  return PdfCffFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(b.data()), int32_t(b.size()));
}

// Charset format 0 with the given SIDs for glyphs 1...
Bytes Charset0(std::initializer_list<uint32_t> sids) {
  Bytes b(1, '\0');
  for (uint32_t s : sids) Put16(b, s);
  return b;
}

std::string EncodingName(const Cff& c, int code) {
  PdfCffFile* f = Load(c.build());
  if (f == nullptr) return "rejected";
  const char* const* enc = f->getEncoding();
  std::string r = enc == nullptr ? "no table" : enc[code] != nullptr ? enc[code] : "-";
  delete f;
  return r;
}

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

class PdfCffFileTest : public KrTestHeap {};

TEST_F(PdfCffFileTest, PredefinedTablesAndBufferStrings) {
  struct Sid {
    int sid;
    const char* name;
  };
  for (const Sid& s :
       {Sid{0, ".notdef"}, Sid{1, "space"}, Sid{95, "asciitilde"}, Sid{228, "zcaron"},
        Sid{229, "exclamsmall"}, Sid{379, "001.000"}, Sid{390, "Semibold"}}) {
    EXPECT_STREQ(kPdfCffStandardStrings[s.sid], s.name) << s.sid;
  }
  EXPECT_STREQ(kPdfStandardEncoding[39], "quoteright");
  EXPECT_STREQ(kPdfStandardEncoding[96], "quoteleft");
  int expertNames = 0;
  for (int c = 0; c < 256; ++c) expertNames += kPdfExpertEncoding[c] != nullptr;
  EXPECT_EQ(expertNames, 165);
  EXPECT_STREQ(kPdfExpertEncoding[0x41], "asuperior");
  EXPECT_EQ(kPdfExpertEncoding[0x40], nullptr);
  EXPECT_EQ(kPdfCffISOAdobeCharset[228], 228);
  EXPECT_STREQ(kPdfCffStandardStrings[kPdfCffExpertCharset[165]], "Ydieresissmall");
  EXPECT_STREQ(kPdfCffStandardStrings[kPdfCffExpertSubsetCharset[86]], "commainferior");
  const uint8_t bytes[] = {'a', 'b', 'c'};
  PdfFontBuf b(bytes, 3);
  char* s = b.getString(1, 2);
  EXPECT_STREQ(s, "bc");
  PdfMem::free(s);
  EXPECT_EQ(b.getString(2, 2), nullptr);
  EXPECT_EQ(b.getString(-1, 1), nullptr);
  s = b.getString(3, 0);
  EXPECT_STREQ(s, "");
  PdfMem::free(s);
}

TEST_F(PdfCffFileTest, NameCharsetAndOwnEncoding) {
  Cff c;
  c.strings = {"Alpha.alt", "Beta.alt"};
  c.charsetBytes = Charset0({34, 391, 392});           // A, Alpha.alt, Beta.alt
  c.encodingBytes = Bytes("\x00\x03\x41\x42\x43", 5);  // codes 65, 66, 67
  PdfCffFile* f = Load(c.build());
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->getName(), "Test");
  EXPECT_FALSE(f->isCIDKeyed());
  EXPECT_EQ(f->numGlyphs(), 4);
  EXPECT_EQ(f->charsetValue(0), 0u);
  EXPECT_EQ(f->charsetValue(2), 391u);
  EXPECT_EQ(f->charsetValue(4), 0u);  // outside
  const char* const* enc = f->getEncoding();
  ASSERT_NE(enc, nullptr);
  EXPECT_STREQ(enc[65], "A");
  EXPECT_STREQ(enc[66], "Alpha.alt");
  EXPECT_STREQ(enc[67], "Beta.alt");
  EXPECT_EQ(enc[68], nullptr);
  int32_t n = -1;
  EXPECT_EQ(f->getCIDToGIDMap(&n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(f->numPrivates(), 1);
  delete f;
}

TEST_F(PdfCffFileTest, EncodingsOfEveryForm) {
  struct Case {
    const char* what;
    int encoding;
    Bytes bytes;
    int glyphs;
    int code;
    std::string name;
  };
  // Glyph g has SID g (ISOAdobe order: 1 space, 2 exclam, ... 34 A).
  Bytes ranges(1, '\x01');
  ranges += Bytes("\x02\xFA\x0A\x41\x00", 5);  // 250..260 for glyphs 1-11, then 65 for glyph 12
  const Case cases[] = {
      {"standard by offset", 0, "", 4, 39, "quoteright"},
      {"standard by offset, 96", 0, "", 4, 96, "quoteleft"},
      {"expert by offset", 1, "", 4, 33, "exclamsmall"},
      {"expert by offset, 255", 1, "", 4, 255, "Ydieresissmall"},
      {"format 0", -1, Bytes("\x00\x02\x20\x21", 4), 4, 0x21, "exclam"},
      // nCodes larger than the glyphs: only glyphs 1..3 take codes.
      {"format 0 cut to the glyphs", -1, Bytes("\x00\x09\x20\x21\x22\x23\x24", 7), 4, 0x22,
       "quotedbl"},
      {"format 0 cut to the glyphs, beyond", -1, Bytes("\x00\x09\x20\x21\x22\x23\x24", 7), 4, 0x23,
       "-"},
      // A range of 250 + 10 names only 250..255 but uses up 11 glyphs.
      {"range past 255", -1, ranges, 20, 255, "percent"},
      {"range past 255, next range", -1, ranges, 20, 65, "plus"},
      // Supplements replace the table's names.
      {"supplement", -1, Bytes("\x80\x01\x41\x01\x41\x00\x02", 7), 4, 0x41, "exclam"},
      {"supplement, new code", -1, Bytes("\x80\x01\x41\x01\x42\x00\x22", 7), 4, 0x42, "A"},
      {"unknown format", -1, Bytes("\x05\x00", 2), 4, 0x20, "-"},
  };
  for (const Case& k : cases) {
    Cff c;
    c.charset = 0;  // ISOAdobe: glyph g is SID g
    c.glyphs = k.glyphs;
    c.encoding = k.encoding;
    c.encodingBytes = k.bytes;
    EXPECT_EQ(EncodingName(c, k.code), k.name) << k.what;
  }
  // A supplement naming a string the String INDEX does not hold rejects.
  Cff bad;
  bad.charset = 0;
  bad.encodingBytes = Bytes("\x80\x00\x01\x41\x27\x0F", 6);  // SID 9999
  EXPECT_EQ(EncodingName(bad, 0x41), "rejected");
}

TEST_F(PdfCffFileTest, CharsetFormatsAndPredefinedCharsets) {
  struct Case {
    const char* what;
    int charset;
    Bytes bytes;
    std::vector<uint32_t> want;  // glyphs 0..
  };
  const Case cases[] = {
      {"ISOAdobe", 0, "", {0, 1, 2, 3, 4, 5}},
      {"Expert", 1, "", {0, 1, 229, 230, 231, 232}},
      {"ExpertSubset", 2, "", {0, 1, 231, 232, 235, 236}},
      {"format 0", -1, Charset0({7, 9, 11, 13, 15}), {0, 7, 9, 11, 13, 15}},
      {"format 1", -1, Bytes("\x01\x00\x0A\x01\x00\x64\x05", 7), {0, 10, 11, 100, 101, 102}},
      {"format 2", -1, Bytes("\x02\x01\x00\x00\x09", 5), {0, 256, 257, 258, 259, 260}},
      {"unknown format", -1, Bytes("\x07", 1), {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    Cff c;
    c.glyphs = 6;
    c.charset = k.charset;
    c.charsetBytes = k.bytes;
    c.encoding = 0;
    PdfCffFile* f = Load(c.build());
    ASSERT_NE(f, nullptr) << k.what;
    std::vector<uint32_t> got;
    for (int g = 0; g < 6; ++g) got.push_back(f->charsetValue(g));
    EXPECT_EQ(got, k.want) << k.what;
    delete f;
  }
}

TEST_F(PdfCffFileTest, CidKeyedProgramsMapCidsToGlyphs) {
  Cff c;
  c.cid = true;
  c.strings = {"Adobe", "Identity"};
  c.glyphs = 5;
  c.charsetBytes = Charset0({7, 7, 3, 20});  // glyphs 1 and 2 both CID 7
  // FDSelect format 3: glyphs 0-1 in FD 0, 2-4 in FD 1.
  c.fdSelect = Bytes("\x03\x00\x02\x00\x00\x00\x00\x02\x01\x00\x05", 11);
  c.fontDicts = {Bytes(), Bytes()};
  Bytes realHalf = Bytes("\x1e\x2a\x5f", 3);                                       // 2.5
  Bytes realMilli = Bytes("\x1e\x1c\x3f", 3);                                      // 1e-3
  c.fontDicts[1] = realMilli + N(0) + N(0) + realMilli + N(0) + N(0) + Op(0x107);  // FontMatrix
  c.fdPrivates = {realHalf + Op(0x109), N(3) + Op(0x10A)};  // BlueScale 2.5; BlueShift 3
  PdfCffFile* f = Load(c.build());
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isCIDKeyed());
  EXPECT_EQ(f->getEncoding(), nullptr);
  int32_t n = 0;
  uint16_t* map = f->getCIDToGIDMap(&n);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(n, 21);
  EXPECT_EQ(map[7], 2);  // the last glyph of a CID wins
  EXPECT_EQ(map[3], 3);
  EXPECT_EQ(map[20], 4);
  EXPECT_EQ(map[5], 0);
  PdfMem::free(map);
  EXPECT_EQ(f->fdOfGlyph(1), 0);
  EXPECT_EQ(f->fdOfGlyph(2), 1);
  EXPECT_EQ(f->fdOfGlyph(4), 1);
  ASSERT_EQ(f->numPrivates(), 2);
  EXPECT_DOUBLE_EQ(f->privateDict(0)->blueScale, 2.5);
  EXPECT_DOUBLE_EQ(f->privateDict(1)->blueScale, 0.039625);  // the default
  EXPECT_DOUBLE_EQ(f->privateDict(1)->blueShift, 3);
  EXPECT_TRUE(f->privateDict(1)->hasFontMatrix);
  EXPECT_DOUBLE_EQ(f->privateDict(1)->fontMatrix[0], 0.001);
  EXPECT_FALSE(f->privateDict(0)->hasFontMatrix);
  delete f;

  // ROS first without an FDArray: still CID-keyed, one empty private
  // record, no encoding.
  Cff bare;
  bare.cid = true;
  bare.strings = {"Adobe", "Identity"};
  bare.charsetBytes = Charset0({1, 2, 3});
  PdfCffFile* g = Load(bare.build());
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->isCIDKeyed());
  EXPECT_EQ(g->numPrivates(), 1);
  EXPECT_EQ(g->getEncoding(), nullptr);
  delete g;
}

TEST_F(PdfCffFileTest, BrokenStructuresRejectTheProgram) {
  Cff good;
  good.charset = 0;
  good.encoding = 0;
  {
    PdfCffFile* f = Load(good.build());
    ASSERT_NE(f, nullptr);
    delete f;
  }
  struct Case {
    const char* what;
    Bytes data;
  };
  std::vector<Case> cases;
  {
    Bytes b = good.build();
    b[5] = 5;  // the Name INDEX's offSize
    cases.push_back({"offSize 5", b});
  }
  {
    Cff c = good;
    c.charStringsOp = false;
    cases.push_back({"no CharStrings", c.build()});
  }
  {
    Cff c = good;
    c.cid = true;
    c.strings = {"Adobe", "Identity"};
    c.fontDicts = {N(5) + Op(18)};  // a Private with one operand
    cases.push_back({"Font DICT Private with one operand", c.build()});
  }
  {
    Cff c = good;
    c.cid = true;
    c.strings = {"Adobe", "Identity"};
    c.fdSelect = Bytes("\x03\x00\x02\x00\x03\x00\x00\x01\x01\x00\x04", 11);  // 3 then 1
    cases.push_back({"FDSelect ranges going back", c.build()});
  }
  {
    Cff c = good;
    c.cid = true;
    c.strings = {"Adobe", "Identity"};
    c.fdSelect = Bytes("\x00\x00\x00", 3);  // format 0 short of 4 glyphs
    cases.push_back({"FDSelect cut short", c.build()});
  }
  {
    // 49 operands fill the stack: the CharStrings operator after them is
    // dropped with everything else.
    Cff c = good;
    for (int i = 0; i < 49; ++i) c.topPrefix += N(0);
    cases.push_back({"50th item dropped", c.build()});
  }
  cases.push_back({"empty", Bytes()});
  cases.push_back({"header only", Bytes("\x01\x00\x04\x01", 4)});
  for (const Case& c : cases) {
    PdfCffFile* f = Load(c.data);
    EXPECT_EQ(f, nullptr) << c.what;
    delete f;
  }
  // Every cut of a good program is refused or read without a fault.
  Bytes b = good.build();
  for (size_t n = 0; n < b.size(); ++n) delete Load(b.substr(0, n));
  EXPECT_EQ(PdfCffFile::loadFromBuffer(nullptr, 10), nullptr);
}

TEST_F(PdfCffFileTest, OperatorsShortOfOperandsAreIgnored) {
  // "1 Private" after the good Private: read with a stale offset it would
  // cut the Private DICT to its first byte and lose BlueScale.
  Cff c;
  c.charset = 0;
  c.encoding = 0;
  c.privateDict = N(0) + Op(20) + Bytes("\x1e\x2a\x5f", 3) + Op(0x109);  // BlueScale 2.5
  c.topSuffix = N(1) + Op(18);
  PdfCffFile* f = Load(c.build());
  ASSERT_NE(f, nullptr);
  EXPECT_DOUBLE_EQ(f->privateDict(0)->blueScale, 2.5);
  delete f;
  // 48 numbers and an operator still fit the stack: the DICT goes on.
  Cff many = c;
  for (int i = 0; i < 48; ++i) many.topPrefix += N(i);
  many.topPrefix += Op(0x10D);
  f = Load(many.build());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->numGlyphs(), 4);
  delete f;
}

TEST_F(PdfCffFileTest, InstalledOpenTypeFontsReadAsFreeTypeReadsThem) {
  const char* dir = "/usr/share/fonts/opentype/urw-base35/";
  // The symbol fonts name their glyphs with strings of their own and keep
  // the Standard encoding, which names none of them.
  struct Font {
    const char* file;
    bool latin;
  };
  const Font list[] = {{"NimbusSans-Regular.otf", true},
                       {"NimbusRoman-BoldItalic.otf", true},
                       {"StandardSymbolsPS.otf", false},
                       {"D050000L.otf", false},
                       {"C059-Roman.otf", true}};
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  int fonts = 0;
  for (const Font& font : list) {
    const char* file = font.file;
    Bytes otf = ReadFile((std::string(dir) + file).c_str());
    if (otf.size() < 1000) continue;
    // The "CFF " table of the sfnt.
    auto u32 = [&](size_t at) {
      return uint32_t(uint8_t(otf[at])) << 24 | uint32_t(uint8_t(otf[at + 1])) << 16 |
             uint32_t(uint8_t(otf[at + 2])) << 8 | uint8_t(otf[at + 3]);
    };
    int numTables = uint8_t(otf[4]) << 8 | uint8_t(otf[5]);
    Bytes cff;
    for (int i = 0; i < numTables; ++i) {
      size_t r = 12 + 16 * size_t(i);
      if (otf.compare(r, 4, "CFF ") == 0) cff = otf.substr(u32(r + 8), u32(r + 12));
    }
    ASSERT_FALSE(cff.empty()) << file;
    PdfCffFile* ours = Load(cff);
    ASSERT_NE(ours, nullptr) << file;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(cff.data()),
                                 FT_Long(cff.size()), 0, &face),
              0);
    EXPECT_EQ(ours->numGlyphs(), face->num_glyphs) << file;
    EXPECT_STREQ(ours->getName(), FT_Get_Postscript_Name(face)) << file;
    // Every glyph's name through the charset and the standard strings.
    int names = 0;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      char want[128];
      ASSERT_EQ(FT_Get_Glyph_Name(face, FT_UInt(g), want, sizeof want), 0);
      uint32_t sid = ours->charsetValue(int32_t(g));
      if (sid < uint32_t(kPdfCffNumStdStrings)) {
        EXPECT_STREQ(kPdfCffStandardStrings[sid], want) << file << " glyph " << g;
        ++names;
      }
    }
    if (font.latin) {
      EXPECT_GT(names, 100) << file;
    }
    // The built-in encoding: FreeType's glyph of each code has our name.
    const char* const* enc = ours->getEncoding();
    ASSERT_NE(enc, nullptr) << file;
    PdfFontProgram* program = nullptr;
    {
      auto* data = static_cast<uint8_t*>(PdfMem::alloc(int64_t(cff.size())));
      std::memcpy(data, cff.data(), cff.size());
      program = PdfFontProgram::fromMemory(data, int32_t(cff.size()));
    }
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->cffFile(), nullptr);
    int codes = 0;
    for (uint32_t code = 0; code < 256; ++code) {
      uint32_t gid = program->glyphOfBuiltinCode(code);
      if (gid == 0) continue;
      char want[128];
      program->glyphName(gid, want, sizeof want);
      EXPECT_STREQ(enc[code], want) << file << " code " << code;
      EXPECT_STREQ(program->builtinEncodingName(code), want) << file << " code " << code;
      ++codes;
    }
    if (font.latin) {
      EXPECT_GT(codes, 50) << file;
    }
    delete program;
    FT_Done_Face(face);
    delete ours;
    ++fonts;
  }
  FT_Done_FreeType(lib);
  if (fonts == 0) GTEST_SKIP() << "fonts-urw-base35 not installed";
}

TEST_F(PdfCffFileTest, DamagedInstalledProgramsReadWithoutFaults) {
  Bytes otf = ReadFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  if (otf.size() < 1000) GTEST_SKIP() << "fonts-urw-base35 not installed";
  Bytes cff;
  int numTables = uint8_t(otf[4]) << 8 | uint8_t(otf[5]);
  for (int i = 0; i < numTables; ++i) {
    size_t r = 12 + 16 * size_t(i);
    auto u32 = [&](size_t at) {
      return uint32_t(uint8_t(otf[at])) << 24 | uint32_t(uint8_t(otf[at + 1])) << 16 |
             uint32_t(uint8_t(otf[at + 2])) << 8 | uint8_t(otf[at + 3]);
    };
    if (otf.compare(r, 4, "CFF ") == 0) cff = otf.substr(u32(r + 8), u32(r + 12));
  }
  ASSERT_FALSE(cff.empty());
  // The structures sit at the start: changes there reach every reader.
  uint32_t r = 11;
  auto next = [&r] { return r = r * 1664525u + 1013904223u; };
  for (int round = 0; round < 200; ++round) {
    Bytes b = cff;
    size_t span = round % 2 ? b.size() : 2048;
    for (int k = 0; k < 1 + round % 8; ++k) b[next() % span] = char(next() >> 24);
    PdfCffFile* f = Load(b);
    if (f == nullptr) continue;
    int32_t n = 0;
    PdfMem::free(f->getCIDToGIDMap(&n));
    delete f;
  }
}
