// The engine's Type 1 reader: the cleartext scan (name, matrix, encoding),
// the eexec part (lenIV, Subrs, CharStrings), charstring outlines as path
// dumps from small built programs, hostile programs, and the installed URW
// fonts drawn through the reader against FreeType's outlines.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "pdf/base/PdfMem.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfStdFontData.h"
#include "pdf/font/PdfType1FontFile.h"
#include "skia/SkiaPath.h"

namespace {

using Bytes = std::string;

// Charstring bytes: numbers in the Type 1 encodings, operators by code
// (escapes as 3072 + b).
Bytes Num(int v) {
  Bytes b;
  if (v >= -107 && v <= 107) {
    b += char(v + 139);
  } else if (v >= 108 && v <= 1131) {
    b += char(((v - 108) >> 8) + 247), b += char((v - 108) & 0xFF);
  } else if (v >= -1131 && v <= -108) {
    b += char(((-v - 108) >> 8) + 251), b += char((-v - 108) & 0xFF);
  } else {
    b += char(255);
    for (int s = 24; s >= 0; s -= 8) b += char(uint32_t(v) >> s);
  }
  return b;
}
Bytes Op(int op) {
  if (op >= 3072) return Bytes(1, char(12)) + char(op - 3072);
  return Bytes(1, char(op));
}
// Numbers then an operator.
Bytes Cmd(std::initializer_list<int> nums, int op) {
  Bytes b;
  for (int v : nums) b += Num(v);
  return b + Op(op);
}

enum : int {
  hstem = 1,
  vmoveto = 4,
  rlineto = 5,
  hlineto = 6,
  vlineto = 7,
  rrcurveto = 8,
  closepath = 9,
  callsubr = 10,
  ret = 11,
  hsbw = 13,
  endchar = 14,
  rmoveto = 21,
  hmoveto = 22,
  vhcurveto = 30,
  hvcurveto = 31,
  seac = 3072 + 6,
  sbw = 3072 + 7,
  callothersubr = 3072 + 16,
  pop = 3072 + 17,
  setcurrentpoint = 3072 + 33
};

Bytes Encrypt(const Bytes& plain, uint16_t key) {
  Bytes out;
  uint32_t r = key;
  for (unsigned char p : plain) {
    uint8_t c = uint8_t(p ^ (r >> 8));
    r = ((c + r) * 52845u + 22719u) & 0xFFFF;
    out += char(c);
  }
  return out;
}
Bytes EncCs(const Bytes& cs) { return Encrypt(Bytes(4, 'x') + cs, 4330); }

struct Program {
  std::string clear =
      "%!PS-AdobeFont-1.0: Test 001\n/FontName /Test-Font def\n"
      "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/Encoding StandardEncoding def\n";
  std::string eexecLine = "currentfile eexec\n";
  std::string lenIV = "/lenIV 4 def\n";
  std::vector<Bytes> subrs;
  std::vector<std::pair<std::string, Bytes>> glyphs;
  std::string charStringsCount;   // empty: the number of glyphs
  bool plainCharStrings = false;  // charstrings not encrypted (lenIV -1)

  Bytes privatePart() const {
    Bytes p =
        "abcd dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring "
        "pop}executeonly def\n";
    p += lenIV;
    if (!subrs.empty()) {
      p += "/Subrs " + std::to_string(subrs.size()) + " array\n";
      for (size_t i = 0; i < subrs.size(); ++i) {
        Bytes e = EncCs(subrs[i]);
        p += "dup " + std::to_string(i) + " " + std::to_string(e.size()) + " RD " + e + " NP\n";
      }
      p += "ND\n";
    }
    p += "2 index /CharStrings " +
         (charStringsCount.empty() ? std::to_string(glyphs.size()) : charStringsCount) +
         " dict dup begin\n";
    for (const auto& g : glyphs) {
      Bytes e = plainCharStrings ? g.second : EncCs(g.second);
      p += "/" + g.first + " " + std::to_string(e.size()) + " RD " + e + " ND\n";
    }
    p += "end\nend\nreadonly put\nmark currentfile closefile\n";
    return p;
  }
  Bytes bytes() const { return clear + eexecLine + Encrypt(privatePart(), 55665); }
};

// A square 100 wide from the side bearing 50.
Bytes Square() {
  return Cmd({50, 500}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({100, 0}, rlineto) +
         Cmd({0, 100}, rlineto) + Op(closepath) + Op(endchar);
}

std::string Dump(const krskia::SkiaPath* path) {
  if (path == nullptr) return "none";
  std::string out;
  agg::path_storage& st = const_cast<krskia::SkiaPath*>(path)->storage();
  for (unsigned i = 0; i < st.total_vertices(); ++i) {
    double x, y;
    unsigned cmd = st.vertex(i, &x, &y);
    char buf[160];
    if (cmd == agg::path_cmd_curve4) {
      double x2, y2, x3, y3;
      st.vertex(++i, &x2, &y2);
      st.vertex(++i, &x3, &y3);
      std::snprintf(buf, sizeof buf, "%sC%g,%g %g,%g %g,%g", out.empty() ? "" : " ", x, y, x2, y2,
                    x3, y3);
    } else {
      std::snprintf(buf, sizeof buf, "%s%s%g,%g", out.empty() ? "" : " ",
                    cmd == agg::path_cmd_move_to   ? "M"
                    : cmd == agg::path_cmd_line_to ? "L"
                                                   : "?",
                    x, y);
    }
    out += buf;
  }
  return out;
}

// Glyph g of a built program, dumped.
std::string GlyphDump(const Bytes& program, int32_t g) {
  PdfType1FontFile* f = PdfType1FontFile::fromMemory(
      reinterpret_cast<const uint8_t*>(program.data()), int32_t(program.size()));
  if (f == nullptr) return "no reader";
  krskia::SkiaPath* p = f->buildGlyphPath(g);
  std::string d = Dump(p);
  delete p;
  delete f;
  return d;
}

std::string OneGlyph(const Bytes& cs, std::vector<Bytes> subrs = {}) {
  Program p;
  p.subrs = std::move(subrs);
  p.glyphs = {{".notdef", Cmd({0, 250}, hsbw) + Op(endchar)}, {"A", cs}};
  return GlyphDump(p.bytes(), 1);
}

struct Parsed {
  std::string name;
  float upem;
  int32_t glyphs;
  std::string code65;  // the encoding's name of code 65, "-" for none
  bool standard;       // the encoding is the static Standard table
};
Parsed ParseOf(const Bytes& b) {
  PdfType1FontFile* f =
      PdfType1FontFile::fromMemory(reinterpret_cast<const uint8_t*>(b.data()), int32_t(b.size()));
  Parsed r{"?", 0, -1, "?", false};
  if (f == nullptr) return r;
  r.name = f->getName() != nullptr ? f->getName() : "-";
  r.upem = f->unitsPerEm();
  r.glyphs = f->numGlyphs();
  const char* const* enc = f->getEncoding();
  r.code65 = enc == nullptr ? "no table" : enc[65] != nullptr ? enc[65] : "-";
  r.standard = enc == kPdfStandardEncoding;
  delete f;
  return r;
}

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

class PdfType1FontFileTest : public KrTestHeap {};

TEST_F(PdfType1FontFileTest, CleartextGivesNameMatrixAndEncoding) {
  const std::string head = "%!FontType1-1.0: T\n/FontName /Test-Font def\n";
  const std::string stdEnc = "/Encoding StandardEncoding def\n";
  struct Case {
    const char* what;
    std::string clear;
    Parsed want;
  };
  const Case cases[] = {
      {"standard",
       head + "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n" + stdEnc,
       {"Test-Font", 1000, 2, "A", true}},
      {"half-size units",
       head + "/FontMatrix [0.0005 0 0 0.0005 0 0] readonly def\n" + stdEnc,
       {"Test-Font", 2000, 2, "A", true}},
      {"a blank after the bracket",
       head + "/FontMatrix [ 0.0005 0 0 0.0005 0 0 ] def\n" + stdEnc,
       {"Test-Font", 1000, 2, "A", true}},
      {"name on the next line",
       "/FontName\n  /Spread def\n" + stdEnc,
       {"Spread", 1000, 2, "A", true}},
      {"own encoding, octal and decimal codes",
       head + "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
              "dup 8#101 /Aring put\ndup 66 /B put\ndup 300 /C put\nreadonly def\n",
       {"Test-Font", 1000, 2, "Aring", false}},
      {"decimal code",
       head + "/Encoding 256 array\ndup 65 /Q put\nreadonly def\n",
       {"Test-Font", 1000, 2, "Q", false}},
      {"a code past 255 changes nothing",
       head + "/Encoding 256 array\ndup 321 /Q put\nreadonly def\n",
       {"Test-Font", 1000, 2, "-", false}},
      // A table closed by a bare "def" runs on (it needs "x def"), up to
      // 300 lines, and the eexec line is still found after it.
      {"bare def",
       head + "/Encoding 256 array\ndup 65 /A put\ndef\ndup 65 /Z put\nreadonly def\n",
       {"Test-Font", 1000, 2, "Z", false}},
      {"no encoding", head, {"Test-Font", 1000, 2, "no table", false}},
  };
  for (const Case& c : cases) {
    Program p;
    p.clear = c.clear;
    p.glyphs = {{".notdef", Cmd({0, 250}, hsbw) + Op(endchar)}, {"A", Square()}};
    Parsed r = ParseOf(p.bytes());
    EXPECT_EQ(r.name, c.want.name) << c.what;
    EXPECT_FLOAT_EQ(r.upem, c.want.upem) << c.what;
    EXPECT_EQ(r.glyphs, c.want.glyphs) << c.what;
    EXPECT_EQ(r.code65, c.want.code65) << c.what;
    EXPECT_EQ(r.standard, c.want.standard) << c.what;
  }
}

TEST_F(PdfType1FontFileTest, PrivatePartGivesGlyphsNamesAndCodes) {
  Program p;
  p.glyphs = {{".notdef", Cmd({0, 250}, hsbw) + Op(endchar)},
              {"A", Square()},
              {"space", Cmd({0, 250}, hsbw) + Op(endchar)}};
  Bytes b = p.bytes();
  PdfType1FontFile* f =
      PdfType1FontFile::fromMemory(reinterpret_cast<const uint8_t*>(b.data()), int32_t(b.size()));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->numGlyphs(), 3);
  EXPECT_STREQ(f->glyphName(1), "A");
  EXPECT_EQ(f->glyphName(3), nullptr);
  EXPECT_EQ(f->glyphIndexByName("space"), 2);
  EXPECT_EQ(f->glyphIndexByName("B"), -1);
  EXPECT_EQ(f->glyphIndexByStdName(65), 1);  // "A"
  EXPECT_EQ(f->glyphIndexByStdName(0), -1);  // no standard name
  // Codes below the glyph count map to themselves, the rest to glyph 0.
  EXPECT_EQ(f->codeToGlyph(2), 2);
  EXPECT_EQ(f->codeToGlyph(3), 0);
  EXPECT_EQ(f->codeToGlyph(255), 0);
  // A glyph that draws nothing has no path, and is still marked built.
  EXPECT_EQ(f->glyphPath(2), nullptr);
  EXPECT_TRUE(f->glyphLoaded(2));
  const krskia::SkiaPath* a = f->glyphPath(1);
  EXPECT_EQ(Dump(a), "M50,0 L150,0 L150,100 L50,0");
  EXPECT_EQ(f->glyphPath(1), a);  // cached
  EXPECT_EQ(f->lastAdvance(), 500);
  delete f;
}

TEST_F(PdfType1FontFileTest, CharstringOutlines) {
  struct Case {
    const char* what;
    Bytes cs;
    std::string dump;
  };
  const Case cases[] = {
      {"square", Square(), "M50,0 L150,0 L150,100 L50,0"},
      {"hlineto 0 emits only the move",
       Cmd({0, 500}, hsbw) + Cmd({10, 20}, rmoveto) + Cmd({0}, hlineto) + Op(endchar), "M10,20"},
      {"a second move closes the first subpath",
       Cmd({0, 500}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({100}, hlineto) + Cmd({100}, vlineto) +
           Cmd({50, 50}, rmoveto) + Cmd({10}, hlineto) + Op(endchar),
       "M0,0 L100,0 L100,100 L0,0 M150,150 L160,150 L150,150"},
      {"hmoveto, vmoveto and the curves",
       Cmd({0, 500}, hsbw) + Cmd({10}, hmoveto) + Cmd({20}, vmoveto) +
           Cmd({1, 2, 3, 4, 5, 6}, rrcurveto) + Cmd({10, 20, 30, 40}, vhcurveto) +
           Cmd({10, 20, 30, 40}, hvcurveto) + Op(closepath),
       "M10,20 C11,22 14,26 19,32 C19,42 39,72 79,72 C89,72 109,102 109,142 L10,20"},
      {"sbw moves both ways", Cmd({5, 7, 500, 0}, sbw) + Cmd({10}, hlineto) + Op(endchar),
       "M5,7 L15,7 L5,7"},
      {"setcurrentpoint",
       Cmd({0, 500}, hsbw) + Cmd({300, 400}, setcurrentpoint) + Cmd({10}, hlineto) + Op(endchar),
       "M300,400 L310,400 L300,400"},
      {"hints draw nothing",
       Cmd({0, 500}, hsbw) + Cmd({0, 50, 100, 50}, hstem) + Cmd({1, 1}, rlineto) + Op(endchar),
       "M0,0 L1,1 L0,0"},
      {"large numbers",
       Cmd({0, 500}, hsbw) + Cmd({1000, -1000}, rlineto) + Cmd({70000, 0}, rlineto) + Op(endchar),
       "M0,0 L1000,-1000 L71000,-1000 L0,0"},
      // Seven numbers fill the stack: the operator and everything after it
      // are dropped.
      {"a full stack stops the glyph",
       Cmd({0, 500}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({100}, hlineto) +
           Cmd({1, 2, 3, 4, 5, 6, 7}, rrcurveto) + Cmd({100}, vlineto) + Op(endchar),
       "M0,0 L100,0"},
      {"only hsbw and endchar", Cmd({0, 500}, hsbw) + Op(endchar), "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(OneGlyph(c.cs), c.dump) << c.what;
}

TEST_F(PdfType1FontFileTest, SubroutinesFlexAndOtherSubrs) {
  // The usual flex helpers: 0 ends flex, 1 starts it, 2 adds a point; 3 is
  // hint replacement.
  const std::vector<Bytes> subrs = {
      Cmd({3, 0}, callothersubr) + Op(pop) + Op(pop) + Op(setcurrentpoint) + Op(ret),
      Cmd({0, 1}, callothersubr) + Op(ret),
      Cmd({0, 2}, callothersubr) + Op(ret),
      Num(3) + Cmd({1, 3}, callothersubr) + Op(pop) + Op(callsubr) + Op(ret),
      Cmd({100}, hlineto) + Op(ret),
  };
  struct Case {
    const char* what;
    Bytes cs;
    std::string dump;
  };
  Bytes flex = Cmd({1}, callsubr);
  for (int i = 0; i < 7; ++i) flex += Cmd({10, i == 3 ? 5 : 0}, rmoveto) + Cmd({2}, callsubr);
  flex += Cmd({50, 170, 5, 0}, callsubr);
  const Case cases[] = {
      {"a subroutine draws on the glyph's path",
       Cmd({0, 500}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({4}, callsubr) + Cmd({50}, vlineto) +
           Op(closepath),
       "M0,0 L100,0 L100,50 L0,0"},
      {"a flex draws one straight line",
       Cmd({0, 500}, hsbw) + Cmd({100, 0}, rmoveto) + Cmd({0, 100}, rlineto) + flex + Op(closepath),
       "M100,0 L100,100 L170,105 L100,0"},
      {"hint replacement calls nothing",
       Cmd({0, 500}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({3}, callsubr) + Cmd({7}, hlineto) +
           Op(endchar),
       "M0,0 L7,0 L0,0"},
      {"a missing subroutine is skipped",
       Cmd({0, 500}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({99}, callsubr) + Cmd({-5}, callsubr) +
           Cmd({7}, hlineto) + Op(endchar),
       "M0,0 L7,0 L0,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(OneGlyph(c.cs, subrs), c.dump) << c.what;
}

TEST_F(PdfType1FontFileTest, AccentedCharactersFromTheStandardEncoding) {
  Program p;
  p.glyphs = {
      {".notdef", Cmd({0, 250}, hsbw) + Op(endchar)},
      {"A", Cmd({20, 600}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({100}, hlineto) + Op(closepath) +
                Op(endchar)},
      {"acute", Cmd({30, 300}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({10}, vlineto) + Op(endchar)},
      // Aacute: A (code 65) with acute (code 194) at adx 200, ady 500.
      {"Aacute", Cmd({20, 600}, hsbw) + Cmd({30, 200, 500, 65, 194}, seac)},
      {"Xmissing", Cmd({20, 600}, hsbw) + Cmd({30, 200, 500, 88, 89}, seac)}};
  Bytes b = p.bytes();
  // The accent's origin is at the composite's side bearing + adx - asb.
  EXPECT_EQ(GlyphDump(b, 3), "M20,0 L120,0 L20,0 M220,500 L220,510 L220,500");
  EXPECT_EQ(GlyphDump(b, 4), "none");  // neither component in the font
}

TEST_F(PdfType1FontFileTest, HostileProgramsGiveNoGlyphsOrStopEarly) {
  auto glyphsOf = [](const Program& p) { return ParseOf(p.bytes()).glyphs; };
  Program base;
  base.glyphs = {{".notdef", Cmd({0, 250}, hsbw) + Op(endchar)}, {"A", Square()}};
  EXPECT_EQ(glyphsOf(base), 2);
  {
    Program p = base;
    p.lenIV = "/lenIV -1 def\n";
    EXPECT_EQ(glyphsOf(p), 0);
  }
  {
    Program p = base;
    p.lenIV = "/lenIV 5 def\n";
    EXPECT_EQ(glyphsOf(p), 0);
  }
  {
    Program p = base;
    p.lenIV = "/lenIV 0 def\n";  // every byte is charstring: the 4 'x' bytes are then numbers
    EXPECT_EQ(glyphsOf(p), 2);
  }
  {
    Program p = base;
    p.charStringsCount = "1001";
    EXPECT_EQ(glyphsOf(p), 0);
  }
  {
    Program p = base;
    p.charStringsCount = "5";  // fewer entries than announced: what is there stays
    EXPECT_EQ(glyphsOf(p), 2);
  }
  {
    Program p = base;
    for (int i = 0; i < 100; ++i) p.clear += "% filler\n";
    EXPECT_EQ(glyphsOf(p), 0);  // the eexec line lies past the scanned lines
  }
  {
    // A charstring length past the data ends the parse with what was read.
    Program p = base;
    Bytes b = p.bytes();
    Bytes plain = p.privatePart();
    size_t at = plain.find("/A ");
    ASSERT_NE(at, Bytes::npos);
    plain = plain.substr(0, at) + "/A 99999 RD xx\nend\n";
    b = p.clear + p.eexecLine + Encrypt(plain, 55665);
    EXPECT_EQ(ParseOf(b).glyphs, 1);
  }
  {
    // A huge Subrs count allocates nothing of its size.
    Program p = base;
    Bytes plain = p.privatePart();
    size_t at = plain.find("2 index /CharStrings");
    plain.insert(at, "/Subrs 999999999 array\ndup 0 5 RD xxxxx NP\n");
    Bytes b = p.clear + p.eexecLine + Encrypt(plain, 55665);
    EXPECT_EQ(ParseOf(b).glyphs, 2);
  }
  {
    // Data that is not a Type 1 program at all.
    EXPECT_EQ(ParseOf(Bytes(5000, '\xff')).glyphs, 0);
    EXPECT_EQ(ParseOf(Bytes()).glyphs, 0);
    EXPECT_EQ(ParseOf("currentfile eexec").glyphs, 0);
  }
}

TEST_F(PdfType1FontFileTest, RunawaySubroutinesAreBounded) {
  // Subroutine 0 calls itself; subroutine 1 calls 2 eight times, which
  // calls 3 eight times, and so on: both end, the second within the token
  // budget and the call depth.
  std::vector<Bytes> subrs;
  subrs.push_back(Cmd({1}, hlineto) + Cmd({0}, callsubr) + Op(ret));
  for (int k = 1; k < 12; ++k) {
    Bytes s;
    for (int i = 0; i < 8; ++i) s += Cmd({k + 1}, callsubr);
    s += Cmd({1}, hlineto) + Op(ret);
    subrs.push_back(s);
  }
  auto started = std::chrono::steady_clock::now();
  std::string self = OneGlyph(
      Cmd({0, 500}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({0}, callsubr) + Op(endchar), subrs);
  // Ten levels of calls, one line each, then the close.
  EXPECT_EQ(self, "M0,0 L1,0 L2,0 L3,0 L4,0 L5,0 L6,0 L7,0 L8,0 L9,0 L10,0 L0,0");
  std::string fan = OneGlyph(
      Cmd({0, 500}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({1}, callsubr) + Op(endchar), subrs);
  EXPECT_NE(fan, "none");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  // An accent that is the glyph itself nests only as deep as calls do.
  Program p;
  p.glyphs = {{".notdef", Cmd({0, 250}, hsbw) + Op(endchar)},
              {"A", Cmd({0, 600}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({5}, hlineto) +
                        Cmd({0, 0, 0, 65, 65}, seac)}};
  EXPECT_NE(GlyphDump(p.bytes(), 1), "none");
}

TEST_F(PdfType1FontFileTest, SegmentFormAndLineEndsAfterEexec) {
  Program p;
  p.glyphs = {{".notdef", Cmd({0, 250}, hsbw) + Op(endchar)}, {"A", Square()}};
  // CR LF after the eexec keyword.
  Program crlf = p;
  crlf.eexecLine = "currentfile eexec\r\n";
  EXPECT_EQ(GlyphDump(crlf.bytes(), 1), "M50,0 L150,0 L150,100 L50,0");
  Program cr = p;
  cr.eexecLine = "currentfile eexec\r";
  EXPECT_EQ(GlyphDump(cr.bytes(), 1), "M50,0 L150,0 L150,100 L50,0");
  // Segment form: 0x80 0x01 + length, cleartext, 0x80 0x02 + length, the
  // binary part, 0x80 0x03.
  auto segment = [](int type, const Bytes& body) {
    Bytes h = "\x80";
    h += char(type);
    uint32_t n = uint32_t(body.size());
    for (int s = 0; s < 32; s += 8) h += char(n >> s);
    return h + body;
  };
  Bytes pfb =
      segment(1, p.clear + p.eexecLine) + segment(2, Encrypt(p.privatePart(), 55665)) + "\x80\x03";
  EXPECT_EQ(GlyphDump(pfb, 1), "M50,0 L150,0 L150,100 L50,0");
  EXPECT_EQ(ParseOf(pfb).name, "Test-Font");
}

namespace {

// FreeType's outline of a glyph (no scaling, no hinting): every point
// (cubic control points too), per contour.
std::vector<std::vector<std::pair<float, float>>> FreeTypeContours(FT_Face face, FT_UInt gid) {
  std::vector<std::vector<std::pair<float, float>>> out;
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return out;
  const FT_Outline& o = face->glyph->outline;
  int start = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    std::vector<std::pair<float, float>> pts;
    for (int i = start; i <= o.contours[c]; ++i) {
      pts.emplace_back(float(o.points[i].x), float(o.points[i].y));
    }
    out.push_back(pts);
    start = o.contours[c] + 1;
  }
  return out;
}

// The same of one of our outlines (the closing line back to the start
// dropped).
std::vector<std::vector<std::pair<float, float>>> OurContours(const PdfGlyphOutline* o) {
  std::vector<std::vector<std::pair<float, float>>> out;
  if (o == nullptr) return out;
  int32_t p = 0;
  for (int32_t i = 0; i < o->opCount; ++i) {
    uint8_t op = o->ops[i];
    if (op == PdfGlyphOutline::kClose) continue;
    int32_t n = op == PdfGlyphOutline::kCubic ? 3 : 1;
    if (op == PdfGlyphOutline::kMove) out.emplace_back();
    for (int32_t k = 0; k < n && !out.empty(); ++k, ++p)
      out.back().emplace_back(o->points[2 * p], o->points[2 * p + 1]);
  }
  for (auto& c : out) {
    if (c.size() > 1 && c.back() == c.front()) c.pop_back();
  }
  return out;
}

}  // namespace

TEST_F(PdfType1FontFileTest, InstalledFontsDrawThroughTheReaderAsFreeTypeDraws) {
  const char* dir = "/usr/share/fonts/type1/urw-base35/";
  const char* files[] = {"NimbusSans-Regular.t1", "NimbusRoman-Italic.t1", "NimbusMonoPS-Bold.t1",
                         "StandardSymbolsPS.t1",  "D050000L.t1",           "C059-Roman.t1",
                         "Z003-MediumItalic.t1"};
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  int fonts = 0;
  for (const char* file : files) {
    std::string path = std::string(dir) + file;
    if (ReadFile(path.c_str()).size() < 1000) continue;
    PdfFontProgram* ours = PdfFontProgram::fromFile(path.c_str());
    ASSERT_NE(ours, nullptr) << file;
    EXPECT_TRUE(ours->drawsOwnType1()) << file;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0) << file;
    int glyphs = 0, exact = 0;
    float worst = 0;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      auto want = FreeTypeContours(face, FT_UInt(g));
      auto got = OurContours(ours->outline(uint32_t(g)));
      ++glyphs;
      ASSERT_EQ(got.size(), want.size()) << file << " glyph " << g;
      // Every contour ends at the same points, in the same order; flex
      // joints (FreeType's middle point of a flex) are the only points of
      // FreeType's that may be missing from ours.
      bool same = true;
      for (size_t c = 0; c < want.size(); ++c) {
        size_t k = 0;
        for (const auto& pt : got[c]) {
          while (k < want[c].size() &&
                 std::hypot(want[c][k].first - pt.first, want[c][k].second - pt.second) > 0.5f) {
            ++k;
            same = false;
          }
          ASSERT_LT(k, want[c].size()) << file << " glyph " << g << " contour " << c << " point "
                                       << pt.first << "," << pt.second;
          ++k;
        }
        if (k != want[c].size()) same = false;
        worst = std::max(worst, float(want[c].size() - got[c].size()));
      }
      exact += same;
    }
    // Flex is rare: nearly every glyph matches point for point.
    EXPECT_GT(exact * 10, glyphs * 9) << file << ": " << exact << " of " << glyphs;
    EXPECT_LE(worst, 8) << file;
    FT_Done_Face(face);
    delete ours;
    ++fonts;
  }
  FT_Done_FreeType(lib);
  if (fonts == 0) GTEST_SKIP() << "fonts-urw-base35 not installed";
}

TEST_F(PdfType1FontFileTest, EmbeddedProgramsDrawThroughTheReaderByGlyphName) {
  auto programOf = [](const Bytes& b) {
    auto* data = static_cast<uint8_t*>(PdfMem::alloc(int64_t(b.size())));
    std::memcpy(data, b.data(), b.size());
    return PdfFontProgram::fromMemory(data, int32_t(b.size()));
  };
  auto pointsOf = [](const PdfGlyphOutline* o) {
    std::string out;
    if (o == nullptr) return std::string("none");
    for (int32_t i = 0; i < o->pointCount; ++i) {
      out += std::to_string(int(o->points[2 * i])) + "," +
             std::to_string(int(o->points[2 * i + 1])) + " ";
    }
    return out;
  };
  // .notdef is not the first charstring: FreeType numbers the glyphs its
  // own way, and the reader's glyphs are found by name.
  Program p;
  p.glyphs = {
      {"A", Square()},
      {".notdef", Cmd({0, 250}, hsbw) + Op(endchar)},
      {"B", Cmd({0, 500}, hsbw) + Cmd({0, 0}, rmoveto) + Cmd({30}, vlineto) + Op(closepath)}};
  PdfFontProgram* prog = programOf(p.bytes());
  ASSERT_NE(prog, nullptr);
  EXPECT_TRUE(prog->drawsOwnType1());
  const uint32_t a = prog->glyphOfName("A"), b = prog->glyphOfName("B");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(pointsOf(prog->outline(a)), "50,0 150,0 150,100 50,0 ");
  EXPECT_EQ(prog->outline(a)->advance, 500.0f);
  EXPECT_EQ(pointsOf(prog->outline(b)), "0,0 0,30 0,0 ");
  EXPECT_STREQ(prog->builtinEncodingName(65), "A");  // the Standard encoding
  delete prog;

  // An eexec section in hexadecimal (as .pfa files have it) gives the
  // reader no glyphs; FreeType draws the program.
  {
    Bytes bin = Encrypt(p.privatePart(), 55665), hex;
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < bin.size(); ++i) {
      hex += kHex[uint8_t(bin[i]) >> 4], hex += kHex[uint8_t(bin[i]) & 15];
      if (i % 32 == 31) hex += '\n';
    }
    Bytes pfa = p.clear + p.eexecLine + hex + "\n" + std::string(512, '0') + "\ncleartomark\n";
    EXPECT_EQ(ParseOf(pfa).glyphs, 0);
    prog = programOf(pfa);
    ASSERT_NE(prog, nullptr);
    EXPECT_FALSE(prog->drawsOwnType1());
    EXPECT_EQ(pointsOf(prog->outline(prog->glyphOfName("A"))), "50,0 150,0 150,100 50,0 ");
    delete prog;
  }

  // A program the reader finds no glyphs in (lenIV -1: the charstrings are
  // plain) still draws, through FreeType.
  Program plain = p;
  plain.lenIV = "/lenIV -1 def\n";
  plain.plainCharStrings = true;
  prog = programOf(plain.bytes());
  ASSERT_NE(prog, nullptr);
  EXPECT_FALSE(prog->drawsOwnType1());
  EXPECT_EQ(pointsOf(prog->outline(prog->glyphOfName("A"))), "50,0 150,0 150,100 50,0 ");
  delete prog;
}

TEST_F(PdfType1FontFileTest, DamagedInstalledProgramsReadWithoutFaults) {
  const Bytes font = ReadFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  if (font.size() < 1000) GTEST_SKIP() << "fonts-urw-base35 not installed";
  // Bytes changed at random places (the eexec part holds the charstrings,
  // so most changes land in lengths, numbers and operators), and cuts.
  uint32_t r = 7;
  auto next = [&r] { return r = r * 1664525u + 1013904223u; };
  for (int round = 0; round < 40; ++round) {
    Bytes b = font;
    if (round % 4 == 3) {
      b.resize(next() % b.size());
    } else {
      for (int k = 0; k < 1 + round; ++k) b[next() % b.size()] = char(next() >> 24);
    }
    PdfType1FontFile* f =
        PdfType1FontFile::fromMemory(reinterpret_cast<const uint8_t*>(b.data()), int32_t(b.size()));
    ASSERT_NE(f, nullptr);
    for (int32_t g = 0; g < f->numGlyphs(); ++g) delete f->buildGlyphPath(g);
    delete f;
  }
}
