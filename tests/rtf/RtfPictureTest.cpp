// Pictures of RTF documents: hexadecimal and binary picture data into the
// document's picture cache, placed as inline picture frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "tests/rtf/RtfDocTestSupport.h"

namespace {

// A one-pixel PNG.
const char kPngHex[] =
    "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da636460f8"
    "5f0f0002870180eb47ba920000000049454e44ae426082";

std::string pngBytes() {
  std::string out;
  const std::string hex = kPngHex;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

class RtfPictureTest : public RtfDocTest {
 protected:
  // The picture frames anchored in the body, in order.
  std::vector<KwpFrame*> pictures() {
    std::vector<KwpFrame*> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
        if (f != nullptr && f->m_nType == kKwpFramePicture) out.push_back(f);
      }
    }
    return out;
  }
  static uint32_t pictureId(KwpFrame* f) {
    KrShapeFormat* s = f != nullptr ? f->shapeFormat() : nullptr;
    return s != nullptr && s->picture() != nullptr ? s->picture()->m_nPictureId : 0;
  }
};

TEST_F(RtfPictureTest, HexPicturesArePlacedInline) {
  ASSERT_EQ(openBytes(std::string("{\\rtf1 before{\\pict\\pngblip\\picw1\\pich1\\picwgoal1440\\pichgoal720 ") +
                      kPngHex + "}after\\par}"),
            1);
  // The text before the picture is written before it.
  EXPECT_EQ(docUtf8(), "beforeafter\n");
  std::vector<KwpFrame*> p = pictures();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]->m_rect.right - p[0]->m_rect.left, 1440);
  EXPECT_EQ(p[0]->m_rect.bottom - p[0]->m_rect.top, 720);
  EXPECT_TRUE(p[0]->isInline());
  EXPECT_NE(pictureId(p[0]), 0u);
  KwpLine* line = nullptr;
  ASSERT_NE(cellOf('e', &line), nullptr);
  // The anchor sits between the two texts.
  EXPECT_EQ(line->getAt(6)->getKind(), kKwpCharObject);
}

TEST_F(RtfPictureTest, SizesScalesAndDataForms) {
  struct Case {
    std::string rtf;
    int32_t pictures;
    int32_t width;
  };
  const std::string png = kPngHex;
  std::string upper = png;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {"{\\rtf1{\\pict\\pngblip\\picwgoal1440\\pichgoal1440\\picscalex50\\picscaley50 " + png + "}\\par}", 1, 720},
      // Upper case digits, line breaks and a skipped destination inside the data.
      {"{\\rtf1{\\pict\\pngblip{\\*\\blipuid 0123}\\picwgoal1000\\pichgoal1000 " + upper.substr(0, 40) + "\r\n" +
           upper.substr(40) + "}\\par}",
       1, 1000},
      // Without a goal size: the pixels the data holds at 15 twips each;
      // \picw and \pich of a bitmap are not taken for its pixels.
      {"{\\rtf1{\\pict\\pngblip\\picw20\\pich10 " + png + "}\\par}", 1, 15},
      {"{\\rtf1{\\pict\\pngblip\\picw20\\pich10\\picscalex200\\picscaley200 " + png + "}\\par}", 1, 30},
      // Raw data after \bin: its braces and backslashes are no structure.
      {"{\\rtf1{\\pict\\pngblip\\picwgoal500\\pichgoal500\\bin" + std::to_string(pngBytes().size() + 4) + " " +
           pngBytes() + "{\\}x}\\par}",
       1, 500},
      // The picture of \shppict counts, the other of \nonshppict does not.
      {"{\\rtf1{\\*\\shppict{\\pict\\pngblip\\picwgoal800\\pichgoal800 " + png +
           "}}{\\nonshppict{\\pict\\wmetafile8 0100}}\\par}",
       1, 800},
      // The result picture of an object.
      {"{\\rtf1{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}{\\result{\\pict\\pngblip\\picwgoal600"
       "\\pichgoal600 " + png + "}}}\\par}",
       1, 600},
      // A shape's picture takes the shape's size; its result is not read.
      {"{\\rtf1{\\shp{\\*\\shpinst\\shpleft100\\shptop0\\shpright2100\\shpbottom900{\\sp{\\sn pib}"
       "{\\sv{\\pict\\pngblip\\picwgoal500\\pichgoal500 " + png + "}}}{\\shptxt lost}}"
       "{\\shprslt{\\pict\\pngblip " + png + "}}}\\par}",
       1, 2000},
      // Data no decoder knows, and no data, place nothing.
      {"{\\rtf1{\\pict\\pngblip 0102030405060708}{\\pict\\jpegblip}\\par}", 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(openBytes(c.rtf), 1) << c.rtf.substr(0, 60);
    std::vector<KwpFrame*> p = pictures();
    ASSERT_EQ(static_cast<int32_t>(p.size()), c.pictures) << c.rtf.substr(0, 60);
    if (c.pictures > 0) {
      EXPECT_EQ(p[0]->m_rect.right - p[0]->m_rect.left, c.width) << c.rtf.substr(0, 60);
    }
    EXPECT_EQ(docUtf8(), "\n") << c.rtf.substr(0, 60);
  }
}

// A header's picture flows in the header's line, as a letterhead's logo
// written {\*\shppict{\pict ...}} after a tab: pictures of headers and
// footers were dropped, so the logo was missing from every page and the body
// started higher than the header it should stand under.
TEST_F(RtfPictureTest, HeaderAndFooterPicturesFlowInTheirLines) {
  const std::string png = kPngHex;
  const std::string logo = "{\\*\\shppict{\\pict\\pngblip\\picwgoal900\\pichgoal600 " + png + "}}";
  for (const bool footer : {false, true}) {
    SCOPED_TRACE(footer ? "footer" : "header");
    ASSERT_EQ(openBytes(std::string("{\\rtf1{") + (footer ? "\\footer" : "\\header") +
                        " \\pard\\tx6906 left\\tab " + logo + "\\par}body\\par}"),
              1);
    KwpLine* first = doc()->getFirstBodyLine();
    KwpSection* s = first != nullptr ? first->getSection() : nullptr;
    ASSERT_NE(s, nullptr);
    KwpFrame* band = s->frameAt(footer ? KwpSection::kFooter : KwpSection::kHeader);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(linesUtf8(band->linkedText()), "left\t\n");
    // The frame stands in the band's ring, not the body's.
    EXPECT_EQ(doc()->m_floatFrames.first(), nullptr);
    KwpFrame* f = doc()->m_extraFrames.first();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nType, kKwpFramePicture);
    EXPECT_TRUE(f->isInline());
    EXPECT_NE(pictureId(f), 0u);
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, 900);
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, 600);
    ASSERT_NE(f->m_pAnchorLine, nullptr);
    EXPECT_EQ(f->m_pAnchorLine->ownerFrame(), band);
    // Its anchor follows the tab.
    ASSERT_GT(f->m_pAnchorLine->getCount(), 5);
    EXPECT_EQ(f->m_pAnchorLine->getAt(5)->getKind(), kKwpCharObject);
    EXPECT_EQ(f->m_pAnchorLine->getAt(5)->code, f->m_nId);
    EXPECT_EQ(docUtf8(), "body\n");
    EXPECT_TRUE(pictures().empty());
  }
}

TEST_F(RtfPictureTest, HostilePictureDataEndsClearly) {
  const std::string cases[] = {
      // A length past the end of the file.
      "{\\rtf1 a{\\pict\\pngblip\\bin99999999 " + pngBytes(),
      "{\\rtf1 a{\\pict\\bin-5 x}b\\par}",
      // Odd digits and stray characters.
      "{\\rtf1 a{\\pict\\pngblip 8950zz4e47g0d0}b\\par}",
      // Nested pictures.
      "{\\rtf1 a{\\pict{\\pict{\\pict 00}}}b\\par}",
  };
  for (const std::string& c : cases) {
    EXPECT_EQ(openBytes(c), 1) << c.substr(0, 40);
    EXPECT_TRUE(doc()->isLoaded());
  }
  // Megabytes of data no decoder knows: nothing is placed.
  std::string big = "{\\rtf1 a{\\pict\\pngblip " + std::string(6 << 20, '7') + "}b\\par}";
  ASSERT_EQ(openBytes(big), 1);
  EXPECT_EQ(docUtf8(), "ab\n");
  EXPECT_TRUE(pictures().empty());
  // A file beyond the engine's memory fails as out of memory; the engine
  // goes on.
  context()->m_status.nStatus = 1;
  if (openBytes("{\\rtf1 a{\\pict\\pngblip " + std::string(100 << 20, '7') + "}b\\par}") == 0) {
    EXPECT_EQ(engineStatus(), -1);
  }
  ASSERT_EQ(openBytes("{\\rtf1 fine\\par}"), 1);
  EXPECT_EQ(docUtf8(), "fine\n");
}

}  // namespace

// An inline picture in an indented paragraph stands where its anchor is: the
// indent moves it once, as it moves the text.
TEST_F(RtfPictureTest, IndentMovesInlinePictureOnce) {
  auto leftOf = [&](const char* indent) -> int32_t {
    const std::string rtf = std::string("{\\rtf1\\pard") + indent + " ab{\\pict\\pngblip\\picw1\\pich1"
                            "\\picwgoal1440\\pichgoal720 " + kPngHex + "}cd\\par}";
    if (openBytes(rtf) != 1) return -1;
    std::vector<KwpFrame*> p = pictures();
    return p.size() == 1 ? p[0]->m_rect.left : -1;
  };
  const int32_t plain = leftOf("");
  const int32_t indented = leftOf("\\li2880");
  const int32_t first = leftOf("\\fi1440");
  ASSERT_GE(plain, 0);
  EXPECT_EQ(indented - plain, 2880);
  EXPECT_EQ(first - plain, 1440);
}
