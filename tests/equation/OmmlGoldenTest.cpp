// Equations drawn through the painter at 96 dpi and 200 % zoom against
// reviewed reference pictures (tests/equation/data/golden). With
// KR_UPDATE_REFERENCES set the pictures are written again instead (look at
// them before committing).
#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/streams/KrMemStream.h"
#include "storage/ZipArchive.h"
#include "equation/OmmlEquation.h"
#include "equation/OmmlMarkup.h"
#include "tests/font/FontTestFixture.h"

namespace {

// Checks equations in two ways: small hand-written ones are drawn and compared pixel by pixel with
// stored PNG files, and those found in corpus documents are compared as text, by outline and
// metrics. In both tests markup is wrapped in a w:p that declares the namespaces, parsed, and then
// measured or drawn. Setting KR_UPDATE_REFERENCES turns either comparison into a write of the
// reference. The drawing test relies on the fixture's target and m_dib, so the picture must be
// read after draw and before the next case asks for a target.
const char* const kNs =
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// The text goes into the markup unescaped, so callers must pass XML-ready text: the array case
// writes "x&amp;=1" for the parser to read as "x&=1".
std::string r(const char* t) { return std::string("<m:r><m:t>") + t + "</m:t></m:r>"; }

// Expands 16-bit 5-6-5 pixels to 8-bit RGB by repeating the top bits of each channel in its low
// bits, so that full intensity stays full: red 31 gives 248 | 7 = 255 and green 63 gives 252 | 3 =
// 255. The pixels are read as one run of w * h units, with no row stride applied.
std::vector<uint8_t> rgbOf(const KrDib& dib, int32_t w, int32_t h) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  const auto* p = reinterpret_cast<const uint16_t*>(const_cast<KrDib&>(dib).bits());
  for (int32_t i = 0; i < w * h; ++i) {
    const unsigned v = p[i];
    const unsigned rr = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    out.push_back(static_cast<uint8_t>((rr << 3) | (rr >> 2)));
    out.push_back(static_cast<uint8_t>((g << 2) | (g >> 4)));
    out.push_back(static_cast<uint8_t>((b << 3) | (b >> 2)));
  }
  return out;
}

// Uses libpng's two-step read. The size outputs are set only on success, but rgb may already be
// resized when the second step fails.
bool readPng(const std::string& path, int32_t* w, int32_t* h, std::vector<uint8_t>* rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Must come between the two read calls: it makes libpng convert whatever the file holds to 8-bit
  // RGB, and PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
  *w = static_cast<int32_t>(image.width);
  *h = static_cast<int32_t>(image.height);
  return true;
}

// A row stride of 0 tells libpng the rows are packed, which matches the layout rgbOf produces.
bool writePng(const std::string& path, int32_t w, int32_t h, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

class OmmlGoldenTest : public FontEngineFixture {};

TEST_F(OmmlGoldenTest, EquationsDrawAsTheReferencePictures) {
  struct Case {
    const char* name;
    std::string body;
    bool strikeFirstRun;
  } cases[] = {
      {"fraction", "<m:f><m:num>" + r("a+b") + "</m:num><m:den>" + r("c") + "</m:den></m:f>" +
                       "<m:f><m:fPr><m:type m:val=\"skw\"/></m:fPr><m:num>" + r("1") + "</m:num><m:den>" +
                       r("2") + "</m:den></m:f>", false},
      {"radical", "<m:rad><m:deg>" + r("3") + "</m:deg><m:e>" + r("x") + "</m:e></m:rad>" +
                      "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e><m:sSup><m:e>" +
                      r("b") + "</m:e><m:sup>" + r("2") + "</m:sup></m:sSup>" + r("-4ac") + "</m:e></m:rad>",
       false},
      {"sum", "<m:nary><m:naryPr><m:chr m:val=\"\xE2\x88\x91\"/><m:limLoc m:val=\"undOvr\"/></m:naryPr><m:sub>" +
                  r("i=1") + "</m:sub><m:sup>" + r("n") + "</m:sup><m:e><m:sSub><m:e>" + r("x") +
                  "</m:e><m:sub>" + r("i") + "</m:sub></m:sSub></m:e></m:nary>" +
                  "<m:nary><m:naryPr><m:limLoc m:val=\"subSup\"/></m:naryPr><m:sub>" + r("0") + "</m:sub><m:sup>" +
                  r("1") + "</m:sup><m:e>" + r("f") + "</m:e></m:nary>",
       false},
      {"matrix", "<m:d><m:dPr><m:begChr m:val=\"[\"/><m:endChr m:val=\"]\"/></m:dPr><m:e><m:m><m:mr><m:e>" +
                     r("1") + "</m:e><m:e>" + r("0") + "</m:e></m:mr><m:mr><m:e>" + r("0") + "</m:e><m:e>" +
                     r("1") + "</m:e></m:mr></m:m></m:e></m:d>",
       false},
      {"eqarray", "<m:eqArr><m:e>" + r("x&amp;=1") + "</m:e><m:e>" + r("yy&amp;=22") + "</m:e></m:eqArr>", false},
      {"accents", "<m:acc><m:accPr><m:chr m:val=\"\xCC\x82\"/></m:accPr><m:e>" + r("a") + "</m:e></m:acc>" +
                      "<m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr><m:e>" + r("xy") + "</m:e></m:bar>" +
                      "<m:groupChr><m:groupChrPr><m:chr m:val=\"\xE2\x8F\x9F\"/><m:pos m:val=\"bot\"/>"
                      "<m:vertJc m:val=\"top\"/></m:groupChrPr><m:e>" + r("abc") + "</m:e></m:groupChr>",
       false},
      {"borderbox", "<m:borderBox><m:borderBoxPr><m:strikeBLTR m:val=\"1\"/></m:borderBoxPr><m:e>" + r("E=mc") +
                        "</m:e></m:borderBox>",
       false},
      {"deleted", r("a") + r("+b"), true},
  };
  const std::string dir = std::string(KR_EQUATION_DATA) + "/golden/";
  // Only the presence of the variable counts, so even an empty value selects writing.
  const bool update = std::getenv("KR_UPDATE_REFERENCES") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OmmlEquation> eq =
        OmmlEquationFromMarkup(std::string("<w:p") + kNs + "><m:oMath>" + c.body + "</m:oMath></w:p>", 15);
    ASSERT_NE(eq, nullptr);
    ASSERT_FALSE(eq->failed());
    // The markup has no deletion in it, so the flag is set on the parsed tree, before measuring
    // and drawing. In the "deleted" case this marks "a" and leaves "+b" alone.
    if (c.strikeFirstRun) eq->root()->child(0)->m_deleted = 1;
    MathDevice d;
    // Zoom is in hundredths of a percent: 20000 is 200 %.
    d.zoom = 20000;
    // The 16 extra pixels are the 8-pixel margin on both sides: 60 twips are 4 pixels at 96 dpi
    // and 8 at 200 %.
    const int32_t w = MathLengthToDevice(d, eq->width(), true) + 16;
    const int32_t h = MathLengthToDevice(d, eq->height(), false) + 16;
    // Fails when the equation itself measures nothing, since w would then be the margin alone.
    ASSERT_GT(w, 16);
    ASSERT_LT(w, 2000);
    KrPainter& p = target(w, h);
    // 8 pixels of margin at 200 %: 60 twips.
    eq->draw(&p, d, KrRect(60, 60, 60 + eq->width(), 60 + eq->height()));
    const std::vector<uint8_t> got = rgbOf(*m_dib, w, h);
    const std::string path = dir + c.name + ".png";
    if (update) {
      EXPECT_TRUE(writePng(path, w, h, got)) << path;
      continue;
    }
    int32_t rw = 0, rh = 0;
    std::vector<uint8_t> want;
    ASSERT_TRUE(readPng(path, &rw, &rh, &want)) << path;
    // Equal sizes are needed before the loop below, which indexes both buffers with the same i.
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    // Antialiased edges may move by one level between builds; nothing more.
    int32_t off = 0;
    // Counts channel samples, not pixels, so one wrong pixel can add three. A difference of 8
    // passes and 9 counts.
    for (size_t i = 0; i < got.size(); ++i) off += std::abs(got[i] - want[i]) > 8 ? 1 : 0;
    EXPECT_EQ(off, 0) << "samples off: " << off;
  }
}

}  // namespace

namespace {

// Every corpus equation's tree outline and metrics at 10 points (width,
// height, baseline and descent offsets in twips) against the reviewed
// table data/corpus-equations.txt (written again with
// KR_UPDATE_REFERENCES set). Metrics may move by one twip.
TEST_F(OmmlGoldenTest, CorpusEquationsKeepTheirOutlinesAndMetrics) {
  const std::string dir = KrCorpusDir() + "/equations/";
  std::vector<std::string> files;
  {
    std::istringstream manifest(KrReadFile(dir + "MANIFEST.tsv"));
    std::string line;
    while (std::getline(manifest, line)) {
      const std::string name = line.substr(0, line.find('\t'));
      // Damaged copies (hostile/) are the readers' tests, not references.
      if (name.rfind("hostile/", 0) == 0) continue;
      // The length test keeps size() - 5 from wrapping around on short names. The suffix test also
      // drops lines that name no document.
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".docx") == 0) files.push_back(name);
    }
  }
  // Keeps a missing or cut-down manifest from passing with hardly anything compared, or from
  // replacing the table in update mode.
  ASSERT_GT(files.size(), 10u);
  std::string table;
  for (const std::string& name : files) {
    const std::string bytes = KrReadFile(dir + name);
    ZipArchive* zip = ZipOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
    ASSERT_NE(zip, nullptr) << name;
    std::string part;
    for (int32_t i = 0; i < ZipGetEntryCount(zip); ++i) {
      ZipEntryInfo info;
      if (!ZipGetEntryInfo(zip, &info, i) || std::string(info.name) != "word/document.xml") continue;
      part.assign(info.uncompressedSize, '\0');
      if (part.empty() || !ZipExtractEntry(nullptr, zip, i, reinterpret_cast<uint8_t*>(&part[0]),
                                           info.uncompressedSize, 0, nullptr)) {
        // Clearing the buffer turns a failed extraction into the empty-part failure reported after
        // the archive is closed.
        part.clear();
      }
    }
    ZipClose(zip);
    ASSERT_FALSE(part.empty()) << name;
    // Each top-level equation element of the document, in order.
    size_t at = 0;
    int32_t index = 0;
    while ((at = part.find("<m:oMath", at)) != std::string::npos) {
      const bool para = part.compare(at, 12, "<m:oMathPara") == 0;
      // The search string is also a prefix of longer element names, so the next character must end
      // the name or start attributes. Anything else is stepped over by one character and the
      // search goes on.
      if (!para && (part.compare(at, 9, "<m:oMath>") != 0 && part.compare(at, 9, "<m:oMath ") != 0)) {
        ++at;
        continue;
      }
      const std::string close = para ? "</m:oMathPara>" : "</m:oMath>";
      const size_t end = part.find(close, at);
      if (end == std::string::npos) break;
      const std::string markup = part.substr(at, end + close.size() - at);
      // Continuing after the closing tag keeps an m:oMath inside an m:oMathPara from being listed
      // a second time: the pair gives one entry.
      at = end + close.size();
      // The cut-out element has lost the namespace declarations of its document's root, so the
      // wrapper supplies m and w again.
      std::unique_ptr<OmmlEquation> eq = OmmlEquationFromMarkup(
          std::string("<w:p") + kNs + ">" + markup + "</w:p>", 15);
      ASSERT_NE(eq, nullptr) << name << " #" << index;
      std::ostringstream entry;
      // The leading "== " marks this as a metric line for the comparison below. Numbering starts
      // at 0 in each file.
      entry << "== " << name << " #" << index++ << " w " << eq->width() << " h " << eq->height()
            << " base " << eq->baselineOffset() << " desc " << eq->descentOffset() << "\n"
            << MathOutline(eq->tree());
      table += entry.str();
    }
  }
  const std::string path = std::string(KR_EQUATION_DATA) + "/corpus-equations.txt";
  if (std::getenv("KR_UPDATE_REFERENCES") != nullptr) {
    std::ofstream(path, std::ios::binary) << table;
    return;
  }
  const std::string want = KrReadFile(path);
  ASSERT_FALSE(want.empty()) << path;
  // Line by line: outlines exactly, the metric lines within a twip.
  std::istringstream a(table), b(want);
  std::string got, expected;
  int32_t lineNo = 0;
  while (true) {
    const bool moreA = static_cast<bool>(std::getline(a, got));
    const bool moreB = static_cast<bool>(std::getline(b, expected));
    ++lineNo;
    // Both tables advance together, so one ending before the other fails here.
    ASSERT_EQ(moreA, moreB) << "line " << lineNo;
    if (!moreA) break;
    // Tolerance applies only when both lines are metric lines. A metric line facing an outline
    // line must match exactly and so fails.
    if (got.compare(0, 3, "== ") != 0 || expected.compare(0, 3, "== ") != 0) {
      ASSERT_EQ(got, expected) << "line " << lineNo;
      continue;
    }
    std::istringstream ga(got), gb(expected);
    std::string ta, tb;
    while (ga >> ta && gb >> tb) {
      // The cast is needed because isdigit is undefined for negative char values, which non-ASCII
      // file names can hold.
      const bool numA = !ta.empty() && (std::isdigit(static_cast<unsigned char>(ta[0])) || ta[0] == '-');
      if (numA && ta[0] != '#' && tb[0] != '#') {
        // A width of 1200 against 1201 passes, against 1202 it fails. Labels and "#" indexes take
        // the exact branch.
        EXPECT_LE(std::abs(std::stol(ta) - std::stol(tb)), 1) << got << "\n" << expected;
      } else {
        EXPECT_EQ(ta, tb) << got;
      }
    }
  }
}

}  // namespace
