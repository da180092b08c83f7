// Drawings of Word 97 documents: inline pictures from the "Data" stream,
// drawn objects from their anchors and the drawings, text boxes, and the
// BLIP records behind them; on small documents built here and on the
// corpus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "image/KrOleObject.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpMemoList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "tests/KrCorpusFiles.h"
#include "tests/word/DocConvert.h"
#include "tests/word/DocFixture.h"
#include "tests/word/DocTestText.h"
#include "word/DocConverter.h"
#include "word/DocFilter.h"
#include "word/DocImporter.h"
#include "word/DocOleObject.h"
#include "kwp/layout/KwpLineEdit.h"
#include "word/officeart/OfficeArtBlip.h"

namespace {

// A 1 x 1 PNG file.
const std::vector<uint8_t> kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& bytes) {
  out->insert(out->end(), bytes.begin(), bytes.end());
}

// A record: its header (version and instance, type, length) and body.
std::vector<uint8_t> Record(uint16_t version, uint16_t instance, uint16_t type,
                            const std::vector<uint8_t>& body) {
  std::vector<uint8_t> r;
  Put16(&r, 0, static_cast<uint32_t>(version | (instance << 4)));
  Put16(&r, 2, type);
  Put32(&r, 4, static_cast<uint32_t>(body.size()));
  Append(&r, body);
  return r;
}

// A PNG BLIP record: the identifier, the tag byte, the file.
std::vector<uint8_t> PngBlip() {
  std::vector<uint8_t> body(17, 0x11);
  Append(&body, kPng);
  return Record(0, 0x6E0, 0xF01E, body);
}

// A store entry holding its BLIP (or naming one at foDelay).
std::vector<uint8_t> StoreEntry(bool withBlip, uint32_t foDelay) {
  std::vector<uint8_t> body(36, 0);
  body[0] = body[1] = 6;  // PNG
  Put32(&body, 24, 1);
  Put32(&body, 28, foDelay);
  if (withBlip) Append(&body, PngBlip());
  return Record(2, 6, 0xF007, body);
}

// A shape container: its identity, optionally a property table (with the
// complex data after its entries) and a text box reference.
std::vector<uint8_t> Shape(uint32_t spid, uint16_t type, uint32_t flags,
                           const std::vector<std::pair<uint16_t, uint32_t>>& props,
                           uint32_t textbox = 0, const std::vector<uint8_t>& first = {},
                           const std::vector<uint8_t>& after = {},
                           const std::vector<uint8_t>& complexData = {}) {
  std::vector<uint8_t> fsp;
  Put32(&fsp, 0, spid);
  Put32(&fsp, 4, flags);
  std::vector<uint8_t> body = first;
  Append(&body, Record(2, type, 0xF00A, fsp));
  Append(&body, after);
  if (!props.empty()) {
    std::vector<uint8_t> opt;
    for (const auto& p : props) {
      const size_t at = opt.size();
      Put16(&opt, at, p.first);
      Put32(&opt, at + 2, p.second);
    }
    Append(&opt, complexData);
    Append(&body, Record(3, static_cast<uint16_t>(props.size()), 0xF00B, opt));
  }
  if (textbox != 0) {
    std::vector<uint8_t> tb;
    Put32(&tb, 0, textbox);
    Append(&body, Record(0, 0, 0xF00D, tb));
  }
  return Record(15, 0, 0xF004, body);
}

// The 68-byte header of a picture record: its header size, the goal size
// and the scales (per mille); the total size is set when it is complete.
std::vector<uint8_t> PicHeader(uint16_t cbHeader, uint16_t goalX, uint16_t goalY, uint16_t mx,
                               uint16_t my) {
  std::vector<uint8_t> pic(68, 0);
  Put16(&pic, 4, cbHeader);
  Put16(&pic, 6, 0x64);
  Put16(&pic, 28, goalX);
  Put16(&pic, 30, goalY);
  Put16(&pic, 32, mx);
  Put16(&pic, 34, my);
  return pic;
}

// A picture record of "Data": the 68-byte header (header size `cbHeader`,
// the total size `lcb`, 0: the real one), the goal size and scales, then
// a picture shape and its store entry.
std::vector<uint8_t> Picf(uint16_t cbHeader, uint32_t lcb, bool withEntry,
                          const std::vector<std::pair<uint16_t, uint32_t>>& more = {}) {
  std::vector<uint8_t> pic = PicHeader(cbHeader, 1440, 720, 500, 1000);
  std::vector<std::pair<uint16_t, uint32_t>> props = {{0x0104, 1}};
  props.insert(props.end(), more.begin(), more.end());
  Append(&pic, Shape(1025, 75, 0xA00, props));
  if (withEntry) Append(&pic, StoreEntry(true, 0));
  Put32(&pic, 0, lcb != 0 ? lcb : static_cast<uint32_t>(pic.size()));
  return pic;
}

// The character run [900, 1000) special, with the picture position 0.
void AddSpecialRun(DocFixture* f) {
  AddPage(f, DocFib::kPlcfBteChpx, 900, 1, 100, {9, 0x55, 0x08, 1, 0x03, 0x6A, 0, 0, 0, 0});
}

std::vector<KwpFrame*> FramesOf(KwpDoc* doc) {
  std::vector<KwpFrame*> out;
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f))
    out.push_back(f);
  return out;
}

// The body line holding an object cell of the frame, or null.
KwpLine* AnchorOf(KwpDoc* doc, const KwpFrame* frame) {
  for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharObject && c->code == frame->m_nId) return l;
    }
  }
  return nullptr;
}

std::string FrameText(KwpFrame* frame) {
  std::u16string s;
  KwpLinkedText* text = frame->linkedText();
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr;
       l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i)
      s.push_back(static_cast<char16_t>(l->getAt(i)->code));
  }
  return DocUtf8(s);
}

}  // namespace

class DocDrawingTest : public KwpDocTestBase {
 protected:
  // Runs a case on a document of its own (the current one meanwhile); the
  // fixture's document is current again after.
  template <typename Body>
  void withDoc(Body body) {
    KwpDoc* local = new KwpDoc();
    body(local);
    delete local;
    context()->m_pKwpDocument = doc();
  }
};

TEST_F(DocDrawingTest, InlinePicturesBecomeInlineFramesOrNothing) {
  struct Case {
    const char* name;
    uint16_t cbHeader;
    uint32_t lcb;  // 0: the record's own size
    bool entry;
    bool framed;
  };
  const Case cases[] = {
      {"good", 68, 0, true, true},
      {"short header", 64, 0, true, false},
      {"size past the stream", 68, 100000, true, false},
      {"no store entry", 68, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DocFixture f({{"a\x01z\r", true}});
      AddSpecialRun(&f);
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table, Picf(c.cbHeader, c.lcb, c.entry)));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      if (!c.framed) {
        EXPECT_TRUE(frames.empty());
        // The character is dropped; the text around it stays.
        KwpLine* first = kdoc->getFirstBodyLine();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getCount(), 3);
        return;
      }
      ASSERT_EQ(frames.size(), 1u);
      KwpFrame* pic = frames[0];
      EXPECT_EQ(pic->m_nType, kKwpFramePicture);
      // 1440 x 720 twips at 50 % and 100 %.
      EXPECT_EQ(pic->m_rect.right - pic->m_rect.left, 720);
      EXPECT_EQ(pic->m_rect.bottom - pic->m_rect.top, 720);
      EXPECT_TRUE(pic->isInline());
      KwpLine* line = AnchorOf(kdoc, pic);
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(pic->m_pAnchorLine, line);
      EXPECT_EQ(line->getAt(1)->code, pic->m_nId);
      KrShape* shape = static_cast<KrShape*>(pic->shapeFormat());
      ASSERT_NE(shape, nullptr);
      EXPECT_NE(shape->picture()->m_nPictureId, 0u);
    });
  }
}

// A picture in its line keeps the colour switches of its shape: the
// picture booleans count only with their use bits.
TEST_F(DocDrawingTest, AnInlinePictureIsDrawnGreyOrBlackAndWhiteAsItsShapeSays) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> props;
    uint8_t grey, bilevel;
    int32_t brightness, contrast;
  };
  const Case cases[] = {
      {"colour", {}, 0, 0, 0, 0},
      {"grey and black and white", {{0x013F, 0x60006}}, 1, 1, 0, 0},
      {"grey", {{0x013F, 0x40004}}, 1, 0, 0, 0},
      {"switches without their use bits", {{0x013F, 0x6}}, 0, 0, 0, 0},
      {"washed out", {{0x0109, 0x4CCD}, {0x0108, 0x4CCD}}, 0, 0, 60, -70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DocFixture f({{"a\x01z\r", true}});
      AddSpecialRun(&f);
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table, Picf(68, 0, true, c.props)));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      ASSERT_EQ(frames.size(), 1u);
      const KrPictureFormat* picture = static_cast<KrShape*>(frames[0]->shapeFormat())->picture();
      EXPECT_EQ(picture->m_bGrayscale, c.grey);
      EXPECT_EQ(picture->m_bBilevel, c.bilevel);
      EXPECT_EQ(picture->m_nBrightness, c.brightness);
      EXPECT_EQ(picture->m_nContrast, c.contrast);
    });
  }
}

// A picture record whose shape is no picture (Word's horizontal rule: a
// filled rectangle without a store entry) stands in its line as that
// shape; it made nothing.
TEST_F(DocDrawingTest, APictureRecordsShapeWithoutAPictureStandsInItsLine) {
  withDoc([&](KwpDoc* kdoc) {
    DocFixture f({{"a\x01z\r", true}});
    AddSpecialRun(&f);
    std::vector<uint8_t> pic = PicHeader(68, 1000, 500, 9072, 60);
    Append(&pic, Shape(1025, 1, 0xA00, {{0x0181, 0x99A8AC}, {0x01BF, 0x100010}, {0x01FF, 0x80000}}));
    Put32(&pic, 0, static_cast<uint32_t>(pic.size()));
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table, pic));
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 1u);
    KwpFrame* rule = frames[0];
    EXPECT_EQ(rule->m_nType, kKwpFrameTextBox);
    EXPECT_TRUE(rule->isInline());
    EXPECT_EQ(rule->m_rect.right - rule->m_rect.left, 9072);
    EXPECT_EQ(rule->m_rect.bottom - rule->m_rect.top, 30);
    KrShape* shape = static_cast<KrShape*>(rule->shapeFormat());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_fill.m_crColor & 0xFFFFFF, 0x99A8ACu);
    EXPECT_EQ(shape->m_line.m_nStyle, 0);
    EXPECT_NE(AnchorOf(kdoc, rule), nullptr);
  });
}

// A document with one drawn-object character "\x08" at CP 0, its anchor,
// and a drawing of a patriarch and the shape; optionally a text-box story.
struct DrawnFixture {
  DocFixture f;
  explicit DrawnFixture(const std::string& text) : f({{text, true}}) { AddSpecialRun(&f); }

  void anchor(uint32_t spid, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint16_t flags) {
    const uint32_t at = static_cast<uint32_t>(f.table.size());
    Put32(&f.table, at, 0);
    Put32(&f.table, at + 4, 2);
    std::vector<uint8_t> spa(26, 0);
    Put32(&spa, 0, spid);
    Put32(&spa, 4, static_cast<uint32_t>(left));
    Put32(&spa, 8, static_cast<uint32_t>(top));
    Put32(&spa, 12, static_cast<uint32_t>(right));
    Put32(&spa, 16, static_cast<uint32_t>(bottom));
    Put16(&spa, 20, flags);
    Append(&f.table, spa);
    f.setPair(DocFib::kPlcSpaMom, at, 8 + 26);
  }

  // The shape's anchor at the text's character `cp` (the special run moves
  // there): 2880 x 1440 at 1440, 720 on the page, no wrapping.
  void anchorAt(uint32_t cp, uint32_t spid) {
    AddPage(&f, DocFib::kPlcfBteChpx, 900 + cp, 1, 100, {3, 0x55, 0x08, 1});
    anchor(spid, 1440, 720, 4320, 2160, (1 << 1) | (1 << 3) | (3 << 5));
    // The anchor's CP: the plex's first CP, then the end.
    const uint32_t plex = f.word[kPairs + DocFib::kPlcSpaMom * 8] |
                          f.word[kPairs + DocFib::kPlcSpaMom * 8 + 1] << 8;
    Put32(&f.table, plex, cp);
    Put32(&f.table, plex + 4, cp + 2);
  }

  void drawing(const std::vector<uint8_t>& shape, const std::vector<uint8_t>& store) {
    std::vector<uint8_t> fdgg(16, 0);
    std::vector<uint8_t> dgg = Record(0, 0, 0xF006, fdgg);
    if (!store.empty()) Append(&dgg, Record(15, 1, 0xF001, store));
    std::vector<uint8_t> info = Record(15, 0, 0xF000, dgg);
    info.push_back(0);  // the main text's drawing
    std::vector<uint8_t> group = Shape(1024, 0, 0x5, {});
    Append(&group, shape);
    std::vector<uint8_t> dg = Record(0, 1, 0xF008, std::vector<uint8_t>(8, 0));
    Append(&dg, Record(15, 0, 0xF003, group));
    Append(&info, Record(15, 0, 0xF002, dg));
    const uint32_t at = static_cast<uint32_t>(f.table.size());
    Append(&f.table, info);
    f.setPair(DocFib::kDggInfo, at, static_cast<uint32_t>(info.size()));
  }

  // The main text is the first `main` characters; the rest is one text box.
  void textbox(uint32_t main, uint32_t box) {
    Put32(&f.word, kRgLw + 12, main);
    Put32(&f.word, kRgLw + 36, box);
    const uint32_t at = static_cast<uint32_t>(f.table.size());
    Put32(&f.table, at, 0);
    Put32(&f.table, at + 4, box - 1);
    Put32(&f.table, at + 8, box);
    f.table.resize(at + 12 + 2 * 22, 0);
    f.setPair(DocFib::kPlcftxbxTxt, at, 12 + 2 * 22);
  }
};

TEST_F(DocDrawingTest, DrawnObjectsBecomeFramesWhereTheirAnchorsSay) {
  // Page references (bits 1 and 3), no wrapping (3 in bits 5-8).
  const uint16_t kPage = (1 << 1) | (1 << 3) | (3 << 5);
  const uint16_t kMargin = 3 << 5;
  struct Case {
    const char* name;
    uint32_t spid;
    int32_t left, top;
    uint16_t flags;
    uint16_t type;
    bool framed;
  };
  const Case cases[] = {
      {"against the page", 1025, 1440, 720, kPage, 1, true},
      {"against the margins", 1025, 1440, 720, kMargin, 1, true},
      {"unknown shape", 2000, 1440, 720, kPage, 1, false},
      {"huge coordinates", 1025, static_cast<int32_t>(0xF0000000u),
       static_cast<int32_t>(0xF0000000u), kPage, 1, false},
      {"text effect", 1025, 1440, 720, kPage, 136, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DrawnFixture d("\x08\r");
      const bool huge = c.left == static_cast<int32_t>(0xF0000000u);
      d.anchor(c.spid, c.left, c.top, huge ? c.left : c.left + 2880, huge ? c.top : c.top + 1440,
               c.flags);
      // A red rectangle with a line.
      d.drawing(Shape(1025, c.type, 0xA00, {{0x0181, 0x0000FF}, {0x01BF, 0x00100010}}), {});
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      if (!c.framed) {
        EXPECT_TRUE(frames.empty());
        return;
      }
      ASSERT_EQ(frames.size(), 1u);
      KwpFrame* fr = frames[0];
      KwpPage* page = fr->storedPage();
      ASSERT_NE(page, nullptr);
      const bool margin = c.flags == kMargin;
      EXPECT_EQ(fr->m_rect.left, 1440 + (margin ? page->getLeftMargin() : 0));
      EXPECT_EQ(fr->m_rect.top, 720 + (margin ? page->getTopMargin() : 0));
      EXPECT_EQ(fr->m_rect.right - fr->m_rect.left, 2880);
      EXPECT_EQ(fr->m_rect.bottom - fr->m_rect.top, 1440);
      EXPECT_FALSE(fr->isInline());
      EXPECT_NE(AnchorOf(kdoc, fr), nullptr);
      KrShape* shape = static_cast<KrShape*>(fr->shapeFormat());
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(shape->m_fill.m_crColor & 0xFFFFFF, 0x0000FFu);
    });
  }
}

TEST_F(DocDrawingTest, FreeFormsDrawTheirOwnOutlineOrARectangle) {
  // An array property's data: count, count again, element size, elements.
  auto array = [](uint16_t count, uint16_t size, const std::vector<uint32_t>& words, int each) {
    std::vector<uint8_t> b;
    Put16(&b, 0, count);
    Put16(&b, 2, count);
    Put16(&b, 4, size);
    for (uint32_t w : words) {
      if (each == 4) {
        Put32(&b, b.size(), w);
      } else {
        Put16(&b, b.size(), w);
      }
    }
    return b;
  };
  // A triangle: three vertices of 8 bytes; move, two lines, close, end.
  const std::vector<uint8_t> triangle = array(3, 8, {0, 0, 100, 0, 50, 100}, 4);
  const std::vector<uint8_t> segments = array(5, 2, {0x4000, 0x0001, 0x0001, 0x6001, 0x8000}, 2);
  struct Case {
    const char* what;
    std::vector<uint8_t> vertices;
    uint32_t verticesValue;  // the property's stated size
    int32_t preset;          // 0: the free form's own outline
  };
  const Case cases[] = {
      {"triangle", triangle, static_cast<uint32_t>(triangle.size()), 0},
      // Some producers leave the array header out of the stated size.
      {"size without the header", triangle, static_cast<uint32_t>(triangle.size() - 6), 0},
      {"elements of 36 bytes", array(3, 36, {0, 0, 100, 0, 50, 100}, 4), 30, 1},
      {"more elements than bytes", array(300, 8, {0, 0, 100, 0, 50, 100}, 4), 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    withDoc([&](KwpDoc* kdoc) {
      DrawnFixture d("\x08\r");
      d.anchor(1025, 1440, 720, 1440 + 2880, 720 + 1440, (1 << 1) | (1 << 3) | (3 << 5));
      std::vector<uint8_t> complex = c.vertices;
      Append(&complex, segments);
      d.drawing(Shape(1025, 0, 0xA00,
                      {{0x0142, 100},
                       {0x0143, 100},
                       {0x8145, c.verticesValue},
                       {0x8146, static_cast<uint32_t>(segments.size())}},
                      0, {}, {}, complex),
                {});
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      ASSERT_EQ(frames.size(), 1u);
      KrShape* shape = static_cast<KrShape*>(frames[0]->shapeFormat());
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(shape->presetNumber(), c.preset);
      EXPECT_EQ(shape->customProps()->count() != 0, c.preset == 0);
    });
  }
}

// A rectangle record body (group space or child anchor).
std::vector<uint8_t> Rect(uint16_t type, int32_t l, int32_t t, int32_t r, int32_t b) {
  std::vector<uint8_t> body;
  for (int32_t v : {l, t, r, b}) Put32(&body, body.size(), static_cast<uint32_t>(v));
  return Record(type == 0xF009 ? 1 : 0, 0, type, body);
}

TEST_F(DocDrawingTest, GroupsGiveAFramePerMemberInTheGroupsRectangle) {
  withDoc([&](KwpDoc* kdoc) {
    DrawnFixture d("\x08\r");
    d.anchor(1025, 1440, 720, 4320, 2160, (1 << 1) | (1 << 3) | (3 << 5));
    // The group's space is 1000 x 1000; its members fill two quarters.
    std::vector<uint8_t> group = Shape(1025, 0, 0x201, {}, 0, Rect(0xF009, 0, 0, 1000, 1000));
    Append(&group, Shape(1026, 1, 0xA02, {}, 0, {}, Rect(0xF00F, 0, 0, 500, 500)));
    Append(&group, Shape(1027, 3, 0xA02, {}, 0, {}, Rect(0xF00F, 500, 500, 1000, 1000)));
    d.drawing(Record(15, 0, 0xF003, group), {});
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->m_rect.left, 1440);
    EXPECT_EQ(frames[0]->m_rect.top, 720);
    EXPECT_EQ(frames[0]->m_rect.right, 2880);
    EXPECT_EQ(frames[0]->m_rect.bottom, 1440);
    EXPECT_EQ(frames[1]->m_rect.left, 2880);
    EXPECT_EQ(frames[1]->m_rect.top, 1440);
    EXPECT_EQ(frames[1]->m_rect.right, 4320);
    EXPECT_EQ(frames[1]->m_rect.bottom, 2160);
    for (KwpFrame* f : frames) EXPECT_NE(AnchorOf(kdoc, f), nullptr);
  });
}

TEST_F(DocDrawingTest, DrawnObjectsArePaintedInTheirDrawingsOrderNotTheirAnchors) {
  // Two objects anchored at CPs 0 and 1; the drawing lists the second one
  // first, so it lies under the first (a cover page's box over its panel).
  withDoc([&](KwpDoc* kdoc) {
    DrawnFixture d("\x08\x08\r");
    const uint16_t kPage = (1 << 1) | (1 << 3) | (3 << 5);
    d.anchor(1025, 1440, 720, 4320, 2160, kPage);
    const uint32_t plex = d.f.word[kPairs + DocFib::kPlcSpaMom * 8] |
                          d.f.word[kPairs + DocFib::kPlcSpaMom * 8 + 1] << 8;
    // CPs 0, 1 and the end, then the two anchors.
    std::vector<uint8_t> spas(d.f.table.begin() + plex + 8, d.f.table.begin() + plex + 8 + 26);
    d.f.table.resize(plex);
    for (uint32_t cp : {0u, 1u, 3u}) Put32(&d.f.table, d.f.table.size(), cp);
    Append(&d.f.table, spas);
    Put32(&spas, 0, 1026);
    Append(&d.f.table, spas);
    d.f.setPair(DocFib::kPlcSpaMom, plex, 12 + 2 * 26);
    std::vector<uint8_t> shapes =
        Shape(1026, 1, 0xA00, {{0x0181, 0x00FF00}, {0x01BF, 0x00100010}});
    Append(&shapes, Shape(1025, 1, 0xA00, {{0x0181, 0x0000FF}, {0x01BF, 0x00100010}}));
    d.drawing(shapes, {});
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 2u);
    const uint32_t colours[2] = {0x00FF00u, 0x0000FFu};
    for (size_t i = 0; i < 2; ++i) {
      KrShape* shape = static_cast<KrShape*>(frames[i]->shapeFormat());
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(shape->m_fill.m_crColor & 0xFFFFFF, colours[i]) << i;
      EXPECT_NE(AnchorOf(kdoc, frames[i]), nullptr);
    }
  });
}

// A drawn object in a SHAPE field's result flows in its line at its size;
// it floated at its anchor's offsets over the text around it.
TEST_F(DocDrawingTest, ASHAPEFieldsObjectFlowsInItsLine) {
  for (const bool inField : {true, false}) {
    SCOPED_TRACE(inField ? "in a SHAPE field" : "alone");
    withDoc([&](KwpDoc* kdoc) {
      const std::string text = inField ? "\x13 SHAPE \x14\x08\x15\r" : "\x08\r";
      const uint32_t at = inField ? 9 : 0;
      DrawnFixture d(text);
      d.anchor(1025, 720, 360, 3600, 1800, 3 << 5);
      const uint32_t plex = d.f.word[kPairs + DocFib::kPlcSpaMom * 8] |
                            d.f.word[kPairs + DocFib::kPlcSpaMom * 8 + 1] << 8;
      Put32(&d.f.table, plex, at);
      Put32(&d.f.table, plex + 4, static_cast<uint32_t>(text.size()));
      d.drawing(Shape(1025, 1, 0xA00, {{0x0181, 0x0000FF}, {0x01BF, 0x00100010}}), {});
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0]->isInline(), inField);
      EXPECT_EQ(frames[0]->m_rect.right - frames[0]->m_rect.left, 2880);
      EXPECT_EQ(frames[0]->m_rect.bottom - frames[0]->m_rect.top, 1440);
      EXPECT_NE(AnchorOf(kdoc, frames[0]), nullptr);
    });
  }
}

TEST_F(DocDrawingTest, TextBoxesTakeTheirStoryAndPicturesTheirStoreEntry) {
  withDoc([&](KwpDoc* kdoc) {
    DrawnFixture d("\x08\rBoxed\r\r");
    d.anchor(1025, 0, 0, 2880, 1440, 2 | 8);
    d.drawing(Shape(1025, 202, 0xA00, {}, 0x00010000), {});
    d.textbox(2, 7);
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->m_nType, kKwpFrameTextBox);
    EXPECT_EQ(FrameText(frames[0]), "Boxed\n");
  });
  withDoc([&](KwpDoc* kdoc) {
    // A picture shape whose BLIP lies in "WordDocument" at the entry's
    // delay offset.
    DrawnFixture d("\x08\r");
    const uint32_t at = static_cast<uint32_t>(d.f.word.size());
    Append(&d.f.word, PngBlip());
    d.anchor(1025, 0, 0, 2880, 1440, 2 | 8);
    d.drawing(Shape(1025, 75, 0xA00, {{0x0104, 1}}), StoreEntry(false, at));
    DocImporter importer;
    ASSERT_TRUE(importer.parse(d.f.word, d.f.table));
    uint32_t size = 0;
    uint8_t* file = importer.blipFile(1, &size);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(size, kPng.size());
    EXPECT_EQ(std::memcmp(file, kPng.data(), kPng.size()), 0);
    KrFree(file);
    EXPECT_EQ(importer.blipFile(2, &size), nullptr);
    DocConverter converter(&importer, kdoc);
    ASSERT_EQ(converter.run(DocConverter::kNoLimit), DocImporter::kStatusOk);
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->m_nType, kKwpFramePicture);
  });
}

TEST_F(DocDrawingTest, AutomaticTextOnABoxFilledBlackIsWhite) {
  // The fill's flags (0x01BF: filled and given) and colour (0x0181).
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> fill;
    uint32_t boxText;
  };
  const Case cases[] = {
      {"filled black", {{0x0181, 0}, {0x01BF, 0x00100010}}, 0xFFFFFF},
      {"filled red", {{0x0181, 0x0000FF}, {0x01BF, 0x00100010}}, 0},
      {"black but not filled", {{0x0181, 0}, {0x01BF, 0x00100000}}, 0},
      {"filled, no colour given", {{0x01BF, 0x00100010}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DrawnFixture d("\x08\rBoxed\r\r");
      d.anchor(1025, 0, 0, 2880, 1440, 2 | 8);
      d.drawing(Shape(1025, 202, 0xA00, c.fill, 0x00010000), {});
      d.textbox(2, 7);
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      ASSERT_EQ(frames.size(), 1u);
      KwpLine* line = frames[0]->linkedText()->first();
      ASSERT_NE(line, nullptr);
      ASSERT_GT(line->getCount(), 0);
      EXPECT_EQ(line->getAt(0)->record().textColour, c.boxText);
      // The text outside the box keeps its own colour.
      KwpLine* body = kdoc->getFirstBodyLine();
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->getLast()->record().textColour, 0u);
    });
  }
}

TEST_F(DocDrawingTest, ATextBoxsTableParagraphsMakeATableInTheBox) {
  // The box's story: two cells and their row end, then a paragraph. The
  // cells became plain paragraphs of the box, one under the other.
  withDoc([&](KwpDoc* kdoc) {
    DrawnFixture d(
        "\x08\rA\x07"
        "B\x07\x07\r\r");
    d.anchor(1025, 0, 0, 2880, 1440, 2 | 8);
    d.drawing(Shape(1025, 202, 0xA00, {}, 0x00010000), {});
    d.textbox(2, 7);
    const std::vector<uint8_t> cell = {3, 0, 0, 0x16, 0x24, 0x01};
    const std::vector<uint8_t> rowEnd = {6,    0,    0,    0x16, 0x24, 0x01,
                                         0x17, 0x24, 0x01, 0x03, 0x24, 0x00};
    AddRuns(&d.f, DocFib::kPlcfBtePapx, {900, 902, 904, 906, 907, 909},
            {{}, cell, cell, rowEnd, {}});
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
    KwpFrame* box = nullptr;
    for (KwpFrame* f : FramesOf(kdoc)) box = f->m_nType == kKwpFrameTextBox ? f : box;
    ASSERT_NE(box, nullptr);
    KwpLine* first = box->linkedText()->first();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getAt(0)->getKind(), kKwpCharObject);
    KwpFrame* tf = kdoc->findFrameById(first->getAt(0)->code);
    ASSERT_NE(tf, nullptr);
    ASSERT_NE(tf->table(), nullptr);
    EXPECT_EQ(tf->m_pOwner, &kdoc->m_floatFrames);
    std::vector<std::string> cells;
    for (KwpCell* c = tf->table()->m_pFirstRow->m_pFirstCell; c != nullptr; c = c->m_pNext)
      cells.push_back(FrameText(c->m_pFrame));
    EXPECT_EQ(cells, (std::vector<std::string>{"A\n", "B\n"}));
  });
}

TEST_F(DocDrawingTest, BlipRecordsBecomePictureFilesOrNothing) {
  // A bitmap: the file after the identifier and tag.
  std::vector<uint8_t> png = PngBlip();
  uint32_t size = 0;
  uint8_t* file = OfficeArtBlipFile(png.data(), static_cast<uint32_t>(png.size()), 0, &size);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(size, kPng.size());
  KrFree(file);
  // A DIB gets its file header.
  std::vector<uint8_t> dib(40, 0);
  Put32(&dib, 0, 40);
  Put32(&dib, 4, 1);
  Put32(&dib, 8, 1);
  Put16(&dib, 12, 1);
  Put16(&dib, 14, 24);
  dib.insert(dib.end(), {0, 0, 0xFF, 0});
  std::vector<uint8_t> body(17, 0);
  Append(&body, dib);
  std::vector<uint8_t> dibRecord = Record(0, 0x7A8, 0xF01F, body);
  file = OfficeArtBlipFile(dibRecord.data(), static_cast<uint32_t>(dibRecord.size()), 0, &size);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(size, 14 + dib.size());
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(file[10], 54);  // the pixels after both headers
  KrFree(file);
  // A metafile whose deflated data do not inflate, a record past the bytes
  // and a record of another type give nothing.
  std::vector<uint8_t> meta(16 + 34, 0);
  Put32(&meta, 16, 1000);
  Put32(&meta, 16 + 28, 4);
  meta.insert(meta.end(), {1, 2, 3, 4});
  std::vector<uint8_t> metaRecord = Record(0, 0x3D4, 0xF01A, meta);
  EXPECT_EQ(
      OfficeArtBlipFile(metaRecord.data(), static_cast<uint32_t>(metaRecord.size()), 0, &size),
      nullptr);
  EXPECT_EQ(OfficeArtBlipFile(png.data(), 8, 0, &size), nullptr);
  EXPECT_EQ(OfficeArtBlipFile(png.data(), static_cast<uint32_t>(png.size()), 4, &size), nullptr);
  std::vector<uint8_t> other = Record(0, 0, 0xF00A, std::vector<uint8_t>(8, 0));
  EXPECT_EQ(OfficeArtBlipFile(other.data(), static_cast<uint32_t>(other.size()), 0, &size),
            nullptr);
}

TEST_F(DocDrawingTest, PicturesOfCorpusFilesBecomeFrames) {
  struct Case {
    const char* file;
    int32_t pictures;  // at least this many picture frames with a picture
  };
  const Case cases[] = {
      {"doc/two_images.doc", 2},
      {"doc/PngPicture.doc", 1},
      {"doc/vector_image.doc", 1},
      {"doc/FloatingPictures.doc", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = KrCorpusDir() + "/" + c.file;
    if (KrReadFile(path).empty()) continue;
    withDoc([&](KwpDoc* kdoc) {
      DocFilter filter;
      ASSERT_TRUE(filter.load(path.c_str(), 0, DocConverter::kNoLimit));
      int32_t pictures = 0;
      for (KwpFrame* f : FramesOf(kdoc)) {
        if (f->m_nType != kKwpFramePicture) continue;
        KrShape* shape = static_cast<KrShape*>(f->shapeFormat());
        if (shape != nullptr && shape->picture()->m_nPictureId != 0) ++pictures;
      }
      EXPECT_GE(pictures, c.pictures);
    });
  }
}

TEST_F(DocDrawingTest, ACommentsRangeOpensItsMemoWhereTheRangeStarts) {
  // "ab" is remarked on: the range [0, 2) ends at the reference at 2.
  struct Case {
    const char* name;
    uint32_t tag;       // the range's tag; the comment names 7
    const char* marks;  // 's' start, 'e' end, letters the text
  };
  const Case cases[] = {
      {"with its range", 7,
       "sab"
       "e"
       "cd"},
      {"a range of another comment", 8,
       "ab"
       "se"
       "cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DocFixture f(
          {{"ab\x05"
            "cd\r\x05note\r",
            true}});
      Put32(&f.word, kRgLw + 12, 6);  // ccpText
      Put32(&f.word, kRgLw + 28, 7);  // ccpAtn
      // The reference plex: CPs 2 and 6, then one 30-byte record.
      uint32_t at = static_cast<uint32_t>(f.table.size());
      Put32(&f.table, at, 2);
      Put32(&f.table, at + 4, 6);
      std::vector<uint8_t> atrd(30, 0);
      Put16(&atrd, 0, 1);
      Put16(&atrd, 2, 'M');
      Put32(&atrd, 26, 7);
      f.table.insert(f.table.end(), atrd.begin(), atrd.end());
      f.setPair(DocFib::kPlcfandRef, at, 8 + 30);
      at = static_cast<uint32_t>(f.table.size());
      Put32(&f.table, at, 0);
      Put32(&f.table, at + 4, 7);
      f.setPair(DocFib::kPlcfandTxt, at, 8);
      // The range: its tag, its start and its end.
      at = static_cast<uint32_t>(f.table.size());
      std::vector<uint8_t> tags = {0xFF, 0xFF, 1, 0, 10, 0, 0, 0};
      std::vector<uint8_t> atnbe(10, 0);
      Put32(&atnbe, 2, c.tag);
      tags.insert(tags.end(), atnbe.begin(), atnbe.end());
      f.table.insert(f.table.end(), tags.begin(), tags.end());
      f.setPair(DocFib::kSttbfAtnBkmk, at, static_cast<uint32_t>(tags.size()));
      at = static_cast<uint32_t>(f.table.size());
      for (uint32_t v : {0u, 6u, 0u}) Put32(&f.table, f.table.size(), v);
      f.setPair(DocFib::kPlcfAtnBkf, at, 12);
      at = static_cast<uint32_t>(f.table.size());
      for (uint32_t v : {2u, 6u}) Put32(&f.table, f.table.size(), v);
      f.setPair(DocFib::kPlcfAtnBkl, at, 8);
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table));
      ASSERT_EQ(kdoc->m_memos.getCount(), 1);
      std::string marks;
      KwpLine* line = kdoc->getFirstBodyLine();
      ASSERT_NE(line, nullptr);
      for (int32_t i = 0; i < line->getCount(); ++i) {
        const KwpChar* cell = line->getAt(i);
        if (cell->getKind() == kKwpCharMemo) {
          marks += (cell->getFlags() & 0x01) != 0 ? 's' : 'e';
        } else if (cell->code >= 'a' && cell->code <= 'z') {
          marks += static_cast<char>(cell->code);
        }
      }
      EXPECT_EQ(marks, c.marks);
    });
  }
}

TEST_F(DocDrawingTest, AShapesOwnAlignmentPlacesItOnThePage) {
  struct Case {
    uint32_t posH, posRelH, posV, posRelV;
    const char* name;
  };
  const Case cases[] = {
      {2, 1, 3, 1, "centred on the page, at its bottom"},
      {3, 0, 1, 0, "right of the text area, at its top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DrawnFixture d("\x08\r");
      d.anchor(1025, 100, 100, 100 + 2880, 100 + 1440, (1 << 1) | (1 << 3) | (3 << 5));
      d.drawing(
          Shape(1025, 1, 0xA00,
                {{0x038F, c.posH}, {0x0390, c.posRelH}, {0x0391, c.posV}, {0x0392, c.posRelV}}),
          {});
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      ASSERT_EQ(frames.size(), 1u);
      KwpPage* page = frames[0]->storedPage();
      ASSERT_NE(page, nullptr);
      const KrRect& r = frames[0]->m_rect;
      if (c.posRelH == 1) {
        EXPECT_EQ(r.left, (page->getWidth() - 2880) / 2);
        EXPECT_EQ(r.bottom - r.top, 1440);
        EXPECT_EQ(r.top, page->getHeight() - 1440);
      } else {
        EXPECT_EQ(r.right, page->getWidth() - page->getRightMargin());
        EXPECT_EQ(r.top, page->getTopMargin());
      }
    });
  }
}

TEST_F(DocDrawingTest, ADrawnObjectGoesOnItsAnchorsPage) {
  withDoc([&](KwpDoc* kdoc) {
    // Two pages of short paragraphs, then the object's paragraph; the
    // anchor plex names its CP.
    std::string text;
    for (int32_t i = 0; i < 120; ++i) text += "line\r";
    const uint32_t cp = static_cast<uint32_t>(text.size());
    text += "\x08\r";
    DrawnFixture d(text);
    d.anchorAt(cp, 1025);
    d.drawing(Shape(1025, 1, 0xA00, {}), {});
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 1u);
    KwpLine* line = AnchorOf(kdoc, frames[0]);
    ASSERT_NE(line, nullptr);
    ASSERT_GT(kdoc->getPageCount(), 1);
    EXPECT_EQ(frames[0]->storedPage(), line->getPage());
  });
}

// A section that starts on a new page and whose first paragraph anchors a
// drawn object: the object's anchor lays out the text before it, and that
// pass took the section's page, still empty, away as a blank last page.
// The paragraph then went into the freed page's text (the sanitizers
// report it; without them the paragraph was lost).
TEST_F(DocDrawingTest, ASectionsFirstParagraphKeepsItsPageWhenItsDrawnObjectLaysOutTheText) {
  withDoc([&](KwpDoc* kdoc) {
    // "a", a section mark, then the second section's paragraph: the
    // object and "b".
    const std::string text = "a\f\x08" "b\r";
    const uint32_t cp = 2;
    DrawnFixture d(text);
    d.anchorAt(cp, 1025);
    d.drawing(Shape(1025, 1, 0xA00, {}), {});
    // Two sections, the second on a new page (break kind 2).
    std::vector<uint32_t> sepx;
    for (int32_t k = 0; k < 2; ++k) {
      sepx.push_back(static_cast<uint32_t>(d.f.word.size()));
      d.f.word.insert(d.f.word.end(), {3, 0, 0x09, 0x30, 2});
    }
    const uint32_t plc = static_cast<uint32_t>(d.f.table.size());
    for (uint32_t at : {0u, cp, static_cast<uint32_t>(text.size())}) {
      Put32(&d.f.table, d.f.table.size(), at);
    }
    for (uint32_t fc : sepx) {
      const size_t at = d.f.table.size();
      Put16(&d.f.table, at, 0);
      Put32(&d.f.table, at + 2, fc);
      Put16(&d.f.table, at + 6, 0);
      Put32(&d.f.table, at + 8, 0);
    }
    d.f.setPair(DocFib::kPlcfSed, plc, static_cast<uint32_t>(d.f.table.size()) - plc);
    DocImporter importer;
    ASSERT_TRUE(importer.parse(d.f.word, d.f.table));
    ASSERT_EQ(importer.sectionCount(), 2u);
    DocConverter converter(&importer, kdoc);
    ASSERT_EQ(converter.run(DocConverter::kNoLimit), DocImporter::kStatusOk);
    // Both paragraphs are in the body, the second on the second page with
    // its object.
    std::vector<std::pair<std::string, int32_t>> lines;
    for (KwpLine* l = kdoc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      std::u16string s;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() == kKwpCharText && l->getAt(i)->code != 10)
          s.push_back(static_cast<char16_t>(l->getAt(i)->code));
      }
      KwpPage* page = l->getPage();
      lines.emplace_back(DocUtf8(s), page != nullptr ? page->m_nPageNumber : -1);
    }
    const std::vector<std::pair<std::string, int32_t>> expected = {{"a", 1}, {"b", 2}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(kdoc->getPageCount(), 2);
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 1u);
    KwpLine* anchor = AnchorOf(kdoc, frames[0]);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->getPage(), kdoc->getPageAt(2));
  });
}

TEST_F(DocDrawingTest, HostileFilesOpenOrFailCleanly) {
  // Every hostile file of the manifest loads whole or ends with a
  // negative status, and the engine goes on.
  const std::string manifest = KrReadFile(KrCorpusDir() + "/doc/MANIFEST.tsv");
  if (manifest.empty()) GTEST_SKIP() << "no corpus";
  size_t tried = 0;
  size_t pos = 0;
  while ((pos = manifest.find("hostile/", pos)) != std::string::npos) {
    const size_t end = manifest.find('\t', pos);
    const std::string file = manifest.substr(pos, end - pos);
    pos = end;
    const std::string path = KrCorpusDir() + "/doc/" + file;
    if (KrReadFile(path).empty()) continue;
    SCOPED_TRACE(file);
    ++tried;
    withDoc([&](KwpDoc* kdoc) {
      DocFilter filter;
      if (!filter.load(path.c_str(), 0, DocConverter::kNoLimit)) {
        EXPECT_LT(filter.status(), 0);
      } else {
        EXPECT_NE(kdoc->getFirstBodyLine(), nullptr);
      }
    });
  }
  EXPECT_GT(tried, 0u);
}

TEST_F(DocDrawingTest, FramedParagraphsGoIntoAPositionedFrame) {
  withDoc([&](KwpDoc* kdoc) {
    // "boxed": centred on the page, 720 from its top, 2880 wide.
    DocFixture f({{"boxed\r", true}});
    AddPage(&f, DocFib::kPlcfBtePapx, 900, 1, 100,
            {9, 0, 0, 0x18, 0x84, 0xFC, 0xFF, 0x19, 0x84, 0xD0, 0x02, 0x1B, 0x26, 0x90, 0x1A, 0x84,
             0x40, 0x0B});
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table));
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 1u);
    KwpFrame* fr = frames[0];
    EXPECT_EQ(fr->m_nType, kKwpFrameTextBox);
    EXPECT_EQ(FrameText(fr), "boxed\n");
    KwpPage* page = fr->storedPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(fr->m_rect.left, (page->getWidth() - 2880) / 2);
    EXPECT_EQ(fr->m_rect.right - fr->m_rect.left, 2880);
    EXPECT_EQ(fr->m_rect.top, 720);
    // The body keeps a line that anchors the frame, and not the text.
    EXPECT_NE(AnchorOf(kdoc, fr), nullptr);
    for (KwpLine* l = kdoc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) EXPECT_NE(l->getAt(i)->code, 'b');
    }
  });
}

// A framed paragraph's inside and outside vertical positions: against the
// page, half the header's distance down and the footer's distance up from
// the page's foot; against the margins, their top and their foot less the
// frame's height. They stood 16 and 20 twips above their reference.
TEST_F(DocDrawingTest, FramedParagraphsStandInsideOrOutsideVertically) {
  struct Case {
    const char* name;
    uint8_t pc;      // position codes: page across, page or margin down
    int16_t dyaAbs;  // -16 inside, -20 outside
  } cases[] = {{"inside the page", 0x90, -16},
               {"outside the page", 0x90, -20},
               {"inside the margins", 0x80, -16},
               {"outside the margins", 0x80, -20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      // 2,880 wide and 1,440 high (exactly).
      DocFixture f({{"boxed\r", true}});
      AddPage(&f, DocFib::kPlcfBtePapx, 900, 1, 100,
              {11, 0, 0, 0x18, 0x84, 0xFC, 0xFF, 0x19, 0x84, static_cast<uint8_t>(c.dyaAbs),
               static_cast<uint8_t>(c.dyaAbs >> 8), 0x1B, 0x26, c.pc, 0x1A, 0x84, 0x40, 0x0B,
               0x2B, 0x44, 0xA0, 0x05});
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      ASSERT_EQ(frames.size(), 1u);
      KwpFrame* fr = frames[0];
      KwpPage* page = fr->storedPage();
      ASSERT_NE(page, nullptr);
      // The default section: header and footer 720 from the page's edges.
      const int32_t bottom = page->getHeight() - page->getBottomMargin();
      const int32_t expected = c.pc == 0x90 ? (c.dyaAbs == -16 ? 360 : page->getHeight() - 720)
                                            : (c.dyaAbs == -16 ? page->getTopMargin() : bottom - 1440);
      EXPECT_EQ(fr->m_rect.top, expected);
    });
  }
}

// Framed paragraphs on either side of a step's end fill one frame, which
// the converter held as a pointer. An edit between the two steps (or
// anything else that takes the frame out of the document) freed it, and
// the next step wrote the paragraph into the freed frame's text.
TEST_F(DocDrawingTest, AFramedParagraphAfterAStepsEndFindsItsFrameGoneAndOpensAnother) {
  withDoc([&](KwpDoc* kdoc) {
    // 32 paragraphs; the 16th ("p") and 17th ("q") are framed alike. A step
    // ends after every DocConverter::kCheckEvery paragraphs once a page is
    // laid out (a limit of -2 pages).
    static_assert(DocConverter::kCheckEvery == 16, "the framed pair straddles the first step's end");
    std::string text;
    for (int32_t i = 0; i < 32; ++i) text += i == 15 ? "p\r" : i == 16 ? "q\r" : "x\r";
    DocFixture f({{text, true}});
    AddRuns(&f, DocFib::kPlcfBtePapx, {900, 900 + 30, 900 + 34, 900 + 64},
            {{2, 0, 0, 0},
             {9, 0, 0, 0x18, 0x84, 0xFC, 0xFF, 0x19, 0x84, 0xD0, 0x02, 0x1B, 0x26, 0x90, 0x1A,
              0x84, 0x40, 0x0B},
             {2, 0, 0, 0}});
    DocImporter importer;
    ASSERT_TRUE(importer.parse(f.word, f.table));
    DocConverter converter(&importer, kdoc);
    ASSERT_EQ(converter.run(-2), DocImporter::kStatusOk);
    ASSERT_FALSE(converter.done());
    std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(FrameText(frames[0]), "p\n");
    // The frame goes out of the document between the steps.
    kdoc->m_floatFrames.remove(frames[0]);
    ASSERT_EQ(converter.run(DocConverter::kNoLimit), DocImporter::kStatusOk);
    EXPECT_TRUE(converter.done());
    frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(FrameText(frames[0]), "q\n");
    EXPECT_NE(AnchorOf(kdoc, frames[0]), nullptr);
  });
}

TEST_F(DocDrawingTest, TextEffectsDrawTheirTextAlongTheirWarp) {
  // The text as a complex property: UTF-16 units and a terminating 0.
  auto units = [](const std::u16string& text) {
    std::vector<uint8_t> b;
    for (char16_t u : text) {
      b.push_back(static_cast<uint8_t>(u));
      b.push_back(static_cast<uint8_t>(u >> 8));
    }
    b.push_back(0);
    b.push_back(0);
    return b;
  };
  struct Case {
    const char* name;
    std::u16string text;  // empty: no text property
    uint32_t align;       // 0: none given
    uint32_t booleans;    // 0: none given
    uint32_t size;        // 16.16 points, 0: none given
    bool framed;
    const char* shown;
    int32_t wantAlign, wantSize;
    bool bold, italic;
  };
  const Case cases[] = {
      {"plain", u"DRAFT", 0, 0, 0, true, "DRAFT", 2, 36, false, false},
      {"left, bold and 54 points", u"Ab", 2, 0x00300020, 54u << 16, true, "Ab", 1, 54, true, false},
      {"right, italic given, bold not given", u"Ab", 3, 0x00100030, 0, true, "Ab", 3, 36, false,
       true},
      {"letter-justified lines", u"x", 4, 0, 0, true, "x", 0, 36, false, false},
      {"trailing paragraph marks dropped", u"Top\r\r", 1, 0, 0, true, "Top", 2, 36, false, false},
      {"a huge size stays bounded", u"x", 0, 0, 0xFFFF0000u, true, "x", 2, 4000, false, false},
      {"no text", u"", 0, 0, 0, false, "", 0, 0, false, false},
      {"only marks", u"\r ", 0, 0, 0, false, "", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DrawnFixture d("\x08\r");
      d.anchor(1025, 1440, 720, 1440 + 5760, 720 + 1440, (1 << 1) | (1 << 3) | (3 << 5));
      std::vector<std::pair<uint16_t, uint32_t>> props = {{0x0181, 0x808080}, {0x01BF, 0x00100010}};
      if (c.align != 0) props.push_back({0x00C2, c.align});
      if (c.booleans != 0) props.push_back({0x00FF, c.booleans});
      if (c.size != 0) props.push_back({0x00C3, c.size});
      std::vector<uint8_t> complex;
      if (!c.text.empty()) {
        complex = units(c.text);
        props.push_back({0x80C0, static_cast<uint32_t>(complex.size())});
      }
      d.drawing(Shape(1025, 136, 0xA00, props, 0, {}, {}, complex), {});
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      if (!c.framed) {
        EXPECT_TRUE(frames.empty());
        return;
      }
      ASSERT_EQ(frames.size(), 1u);
      KwpFrame* fr = frames[0];
      EXPECT_EQ(fr->m_rect.right - fr->m_rect.left, 5760);
      KrShape* shape = static_cast<KrShape*>(fr->shapeFormat());
      ASSERT_NE(shape, nullptr);
      EXPECT_TRUE(shape->isTextEffect());
      EXPECT_EQ(shape->m_nPreset, 136);
      ASSERT_NE(shape->m_pTextPath, nullptr);
      const KrString& text = shape->m_pTextPath->m_strText;
      std::u16string got;
      for (int32_t i = 0; i < text.length(); ++i) got.push_back(text.unicode()[i].ucs);
      EXPECT_EQ(DocUtf8(got), c.shown);
      EXPECT_EQ(shape->m_pTextPath->m_nAlign, c.wantAlign);
      EXPECT_EQ(shape->m_pTextPath->m_nSize, c.wantSize);
      EXPECT_EQ(shape->m_pTextPath->m_bBold != 0, c.bold);
      EXPECT_EQ(shape->m_pTextPath->m_bItalic != 0, c.italic);
      // The letters take the shape's fill; no text box story of their own.
      EXPECT_EQ(shape->m_fill.m_crColor & 0xFFFFFF, 0x808080u);
      EXPECT_NE(AnchorOf(kdoc, fr), nullptr);
    });
  }
}

TEST_F(DocDrawingTest, AHeadersTableWhoseCellsHoldObjectsIsStillATable) {
  // The first page's header is a bordered table of two rows and three
  // columns whose first cell holds the logo (a picture and a drawn object):
  // its paragraphs were set one under the other in the header, without the
  // table's borders or columns.
  const std::string path = KrCorpusDir() + "/doc/test_TIKA-1251.doc";
  if (KrReadFile(path).empty()) GTEST_SKIP() << "no corpus";
  withDoc([&](KwpDoc* kdoc) {
    DocFilter filter;
    ASSERT_TRUE(filter.load(path.c_str(), 0, DocConverter::kNoLimit));
    KwpFrame* table = HeaderTableFrame(kdoc);
    ASSERT_NE(table, nullptr);
    KwpFrame* owner = table->m_pAnchorLine->ownerFrame();
    KwpTable* t = table->table();
    ASSERT_EQ(t->getRowCount(), 2);
    KwpRow* first = t->m_pFirstRow;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getCellCount(), 3);
    // The logo stays in the first cell; the dates are the third cell's.
    auto cellText = [](KwpCell* cell, bool* object) {
      std::u16string text;
      for (KwpLine* l = cell->m_pFrame->linkedText()->first(); l != nullptr;
           l = cell->m_pFrame->linkedText()->nextInList(l)) {
        for (int32_t i = 0; i < l->getCount(); ++i) {
          const KwpChar* c = l->getAt(i);
          if (c->getKind() == kKwpCharObject) *object = true;
          if (c->getKind() == kKwpCharText && c->code >= 32) text.push_back(c->code);
        }
      }
      return text;
    };
    bool logo = false, none = false;
    ASSERT_NE(first->getCellAt(0)->m_pFrame, nullptr);
    EXPECT_EQ(DocUtf8(cellText(first->getCellAt(0), &logo)), "Fana Botjenester");
    EXPECT_TRUE(logo);
    ASSERT_NE(first->getCellAt(2)->m_pFrame, nullptr);
    EXPECT_EQ(DocUtf8(cellText(first->getCellAt(2), &none)).compare(0, 18, "Iverksettes dato :"), 0);
    // The header's own lines hold none of the cells' text.
    std::u16string own;
    for (KwpLine* l = owner->linkedText()->first(); l != nullptr; l = owner->linkedText()->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() == kKwpCharText && l->getAt(i)->code >= 32) own.push_back(l->getAt(i)->code);
      }
    }
    EXPECT_EQ(DocUtf8(own).find("Fana"), std::string::npos);
  });
}

TEST_F(DocDrawingTest, EquationObjectsDrawThePictureTheirStorageKeeps) {
  // Two display equations whose picture location names their pool entry
  // (no picture in "Data" there): each is an object frame showing the
  // entry's metafile at the size the entry gives (1320 x 280 and
  // 1240 x 240 twips), in the order of the text.
  const std::string path = std::string(KR_DOC_FIXTURES) + "/equation-objects.doc";
  withDoc([&](KwpDoc* kdoc) {
    auto* filter = new DocFilter();
    ASSERT_TRUE(filter->load(path.c_str(), 0, DocConverter::kNoLimit));
    struct Want {
      uint32_t location;
      int32_t width, height;
    };
    const Want wants[] = {{1009175562u, 1320, 280}, {1009175560u, 1240, 240}};
    std::vector<KwpFrame*> objects;
    for (KwpFrame* f : FramesOf(kdoc)) {
      if (f->m_nType == kKwpFrameEmbedded) objects.push_back(f);
    }
    ASSERT_EQ(objects.size(), 2u);
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < objects.size(); ++i) {
      SCOPED_TRACE(i);
      KwpFrame* f = objects[i];
      auto* object = static_cast<DocOleObject*>(static_cast<KwpObject*>(f->content()));
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->location(), wants[i].location);
      EXPECT_EQ(f->m_rect.right - f->m_rect.left, wants[i].width);
      EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, wants[i].height);
      EXPECT_TRUE(f->isInline());
      EXPECT_NE(AnchorOf(kdoc, f), nullptr);
      KrShape* shape = static_cast<KrShape*>(f->shapeFormat());
      ASSERT_NE(shape, nullptr);
      const uint32_t id = shape->picture()->m_nPictureId;
      ASSERT_NE(id, 0u);
      EXPECT_NE(kdoc->m_pictures.find(id), nullptr);
      ids.push_back(id);
    }
    // Two objects, two pictures.
    EXPECT_NE(ids[0], ids[1]);
    filter->closeStorage();
    delete filter;
  });
}

TEST_F(DocDrawingTest, EmbeddedObjectsBecomeObjectFramesThatKeepTheirFile) {
  const std::string path = KrCorpusDir() + "/doc/word_with_embeded.doc";
  if (KrReadFile(path).empty()) GTEST_SKIP() << "no corpus";
  withDoc([&](KwpDoc* kdoc) {
    auto* filter = new DocFilter();
    ASSERT_TRUE(filter->load(path.c_str(), 0, DocConverter::kNoLimit));
    std::vector<KwpFrame*> objects;
    for (KwpFrame* f : FramesOf(kdoc)) {
      if (f->m_nType == kKwpFrameEmbedded) objects.push_back(f);
    }
    ASSERT_GE(objects.size(), 1u);
    // The text is whole, but the objects still need the compound file.
    EXPECT_TRUE(kdoc->isLoaded());
    EXPECT_FALSE(filter->isIdle());
    std::vector<int32_t> results;
    for (KwpFrame* f : objects) {
      // The preview draws; the object names its pool entry.
      KrShape* shape = static_cast<KrShape*>(f->shapeFormat());
      ASSERT_NE(shape, nullptr);
      EXPECT_NE(shape->picture()->m_nPictureId, 0u);
      EXPECT_NE(AnchorOf(kdoc, f), nullptr);
      auto* object = static_cast<DocOleObject*>(static_cast<KwpObject*>(f->content()));
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->recordClass(), 1);
      EXPECT_NE(object->location(), 0u);
      results.push_back(object->extract());
      ASSERT_NE(object->object(), nullptr);
      // The pool entries hold whole documents, not packaged files: found,
      // but without native data.
      EXPECT_EQ(object->object()->error(), KrOleObject::kNoNative);
    }
    // The objects keep their share of the file when the filter goes.
    filter->closeStorage();
    delete filter;
    for (size_t i = 0; i < objects.size(); ++i) {
      auto* object = static_cast<DocOleObject*>(static_cast<KwpObject*>(objects[i]->content()));
      EXPECT_EQ(object->extract(), results[i]);
      // A copy of the frame (a paste, a drag) keeps a record of its own
      // over the same pool entry, and takes the object out as well.
      KwpFrame* copy = KwpLayout::cloneFrame(kdoc, objects[i], nullptr);
      ASSERT_NE(copy, nullptr);
      auto* copied = dynamic_cast<DocOleObject*>(static_cast<KwpObject*>(copy->content()));
      ASSERT_NE(copied, nullptr) << "the copy is a record of the document's file, not a bare one";
      EXPECT_NE(copied, object);
      EXPECT_EQ(copied->location(), object->location());
      EXPECT_EQ(copied->extract(), results[i]);
      ASSERT_NE(copied->object(), nullptr) << "it looked for the object in the file";
      EXPECT_EQ(copied->object()->error(), KrOleObject::kNoNative);
      delete copy;
    }
  });
  // A document whose pictures are no objects lets the filter go at once.
  const std::string plain = KrCorpusDir() + "/doc/two_images.doc";
  if (KrReadFile(plain).empty()) return;
  withDoc([&](KwpDoc* kdoc) {
    DocFilter filter;
    ASSERT_TRUE(filter.load(plain.c_str(), 0, DocConverter::kNoLimit));
    EXPECT_TRUE(filter.isIdle());
    for (KwpFrame* f : FramesOf(kdoc)) EXPECT_NE(f->m_nType, kKwpFrameEmbedded);
  });
}

TEST_F(DocDrawingTest, TheFilterReadsAPrivateCopyThatGoesWithIt) {
  const std::string good = KrCorpusDir() + "/doc/capitalized.doc";
  const std::string notWord = KrCorpusDir() + "/doc/MANIFEST.tsv";
  if (KrReadFile(good).empty()) GTEST_SKIP() << "no corpus";
  const std::string missing =
      "/nonexistent-" + std::to_string(static_cast<long>(getpid())) + "/none.doc";
  struct Case {
    const std::string* path;
    bool loads;
    bool copied;
  };
  const Case cases[] = {{&good, true, true}, {&notWord, false, true}, {&missing, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.path);
    withDoc([&](KwpDoc*) {
      std::string work;
      {
        DocFilter filter;
        EXPECT_EQ(filter.load(c.path->c_str(), 0, DocConverter::kNoLimit), c.loads);
        EXPECT_EQ(filter.readsCopy(), c.copied);
        EXPECT_EQ(filter.copyStatus(), c.copied ? 1 : -17);
        work = filter.workPath();
        if (!c.copied) {
          // Without a copy the file itself is read (and left alone).
          EXPECT_EQ(work, *c.path);
          EXPECT_EQ(filter.status(), DocImporter::kStatusBroken);
          return;
        }
        EXPECT_NE(work, *c.path);
        const char* dir = KrGetTempDir();
        ASSERT_NE(dir, nullptr);
        EXPECT_EQ(work.compare(0, std::strlen(dir), dir), 0);
        // The copy holds the file's bytes while the filter lives.
        EXPECT_EQ(KrReadFile(work), KrReadFile(*c.path));
      }
      // Gone with the filter, on failure too; the original stays.
      EXPECT_FALSE(KrFileExists(work.c_str()));
      EXPECT_FALSE(KrReadFile(*c.path).empty());
    });
  }
}

namespace {

// The text of the body lines, without object cells.
std::string BodyText(KwpDoc* doc) {
  std::u16string s;
  for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() != kKwpCharObject)
        s.push_back(static_cast<char16_t>(l->getAt(i)->code));
    }
  }
  return DocUtf8(s);
}

}  // namespace

TEST_F(DocDrawingTest, DropCapsStandInAFrameBesideTheirParagraph) {
  struct Case {
    const char* name;
    uint16_t dcs;   // lines << 3 | kind
    int16_t width;  // an explicit frame width, 0: none
    bool framed;
    int32_t wantWidth;
    int32_t shift;  // the frame's left from the left margin, in widths
  };
  const Case cases[] = {
      // 48 points: 960 twips an em, 0.7 em for the letter.
      {"dropped, three lines", (3 << 3) | 1, 0, true, 672, 0},
      {"in the margin", (2 << 3) | 2, 0, true, 672, -1},
      {"given width", (3 << 3) | 1, 500, true, 783, 0},
      {"lines without a kind", 3 << 3, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DocFixture f({{"W\rord follows\r", true}});
      // "W" at 96 half-points; its paragraph has the drop-cap code.
      AddRuns(&f, DocFib::kPlcfBteChpx, {900, 901, 1000}, {{4, 0x43, 0x4A, 96, 0}, {}});
      std::vector<uint8_t> papx = {
          0, 0, 0, 0x2C, 0x44, static_cast<uint8_t>(c.dcs), static_cast<uint8_t>(c.dcs >> 8)};
      if (c.width != 0) {
        papx.insert(papx.end(), {0x1A, 0x84, static_cast<uint8_t>(c.width),
                                 static_cast<uint8_t>(c.width >> 8)});
      }
      if (papx.size() % 2 == 1) papx.push_back(0);
      papx[0] = static_cast<uint8_t>(papx.size() / 2);  // 2 cb - 1 bytes follow
      AddRuns(&f, DocFib::kPlcfBtePapx, {900, 902, 1000}, {papx, {2, 0, 0, 0}});
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      if (!c.framed) {
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(BodyText(kdoc).substr(0, 2), "W\n");
        return;
      }
      ASSERT_EQ(frames.size(), 1u);
      KwpFrame* fr = frames[0];
      EXPECT_EQ(fr->m_nType, kKwpFrameTextBox);
      EXPECT_EQ(FrameText(fr), "W\n");
      KwpPage* page = fr->storedPage();
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(fr->m_rect.right - fr->m_rect.left, c.wantWidth);
      EXPECT_EQ(fr->m_rect.left, page->getLeftMargin() + c.shift * c.wantWidth);
      EXPECT_EQ(fr->m_rect.top, page->getTopMargin());
      // The text goes round it, and it grows with its letters.
      EXPECT_EQ((fr->m_nFlags0 >> 4) & 3, 1);
      EXPECT_EQ(fr->m_nAutoSize, 1);
      // Anchored at the start of the paragraph after it, whose text stays
      // in the body.
      KwpLine* anchor = AnchorOf(kdoc, fr);
      ASSERT_NE(anchor, nullptr);
      EXPECT_EQ(anchor->getAt(0)->code, fr->m_nId);
      EXPECT_EQ(anchor->getAt(1)->code, 'o');
      EXPECT_EQ(BodyText(kdoc).find('W'), std::string::npos);
    });
  }
}

TEST_F(DocDrawingTest, TheBackgroundShapeGivesThePageItsColourOrPicture) {
  struct Case {
    const char* name;
    uint32_t flags;  // of the shape: 0x400 marks the background
    std::vector<std::pair<uint16_t, uint32_t>> props;
    uint32_t colour;
    bool picture;
  };
  const Case cases[] = {
      {"filled", 0xA00 | 0x400, {{0x0181, 0x00FF8000}, {0x01BF, 0x00100010}}, 0x00FF8000, false},
      {"not filled", 0xA00 | 0x400, {{0x0181, 0x00FF8000}, {0x01BF, 0x00100000}}, 0xFFFFFF, false},
      {"filled by default in white", 0xA00 | 0x400, {}, 0xFFFFFF, false},
      {"a picture", 0xA00 | 0x400, {{0x0180, 3}, {0x0186, 1}}, 0, true},
      {"a picture that is not there", 0xA00 | 0x400, {{0x0180, 3}, {0x0186, 7}}, 0xFFFFFF, false},
      {"no background shape", 0xA00, {{0x0181, 0x00FF8000}}, 0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DrawnFixture d("text\r");
      // The picture's BLIP in "WordDocument" at its entry's delay offset.
      const uint32_t at = static_cast<uint32_t>(d.f.word.size());
      Append(&d.f.word, PngBlip());
      d.drawing(Shape(1025, 1, c.flags, c.props), StoreEntry(false, at));
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, d.f.word, d.f.table));
      if (c.picture) {
        EXPECT_NE(kdoc->m_nBackgroundPicture, 0);
      } else {
        EXPECT_EQ(kdoc->m_nBackgroundPicture, 0);
        EXPECT_EQ(kdoc->m_nBackgroundColour, c.colour);
      }
      // The background shape is no frame of the text.
      EXPECT_TRUE(FramesOf(kdoc).empty());
    });
  }
}

TEST_F(DocDrawingTest, APictureInsideAHyperlinkLinksToItsTarget) {
  struct Case {
    const char* name;
    std::string text;
    const char16_t* target;  // null: no link
    int32_t kind;
  };
  const Case cases[] = {
      {"linked", "\x13HYPERLINK \"http://example.org/\"\x14\x01\x15\r", u"http://example.org/",
       KwpField::kWebAddress},
      // A hyperlink's target is an address, a mail link's too.
      {"a mail link", "\x13HYPERLINK mailto:a@b.c\x14\x01\x15\r", u"mailto:a@b.c",
       KwpField::kWebAddress},
      // An included picture inside a hyperlink links by the target's kind.
      {"an included picture in a mail link",
       "\x13HYPERLINK \"mailto:a@b.c\"\x14\x13INCLUDEPICTURE \"y.png\"\x14\x01\x15\x15\r",
       u"mailto:a@b.c", KwpField::kMailAddress},
      {"outside the link", "\x13HYPERLINK \"http://example.org/\"\x14x\x15\x01\r", nullptr, 0},
      // An included picture links to its source.
      {"an included picture", "\x13INCLUDEPICTURE \"https://h/p.png\" \\d\x14\x01\x15\r",
       u"https://h/p.png", KwpField::kWebAddress},
      {"an included file", "\x13INCLUDEPICTURE pics/p.png\x14\x01\x15\r", u"pics/p.png", 1},
      {"inside a table of contents", "\x13TOC\x14\x13INCLUDEPICTURE x.png\x14\x01\x15\x15\r",
       nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DocFixture f({{c.text, true}});
      AddSpecialRun(&f);
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table, Picf(68, 0, true)));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      ASSERT_EQ(frames.size(), 1u);
      const int32_t link = frames[0]->getHyperlink();
      if (c.target == nullptr) {
        EXPECT_EQ(link, 0);
        return;
      }
      ASSERT_NE(link, 0);
      KwpField* field = nullptr;
      for (uint32_t i = 0; i < kdoc->m_fields.size(); ++i) {
        KwpFieldBase* base = kdoc->m_fields.getAt(i);
        if (base != nullptr && base->fieldId == link) field = static_cast<KwpField*>(base);
      }
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->target,
                KrString(reinterpret_cast<const KrChar*>(c.target),
                         static_cast<uint32_t>(std::char_traits<char16_t>::length(c.target))));
      EXPECT_EQ(field->linkKind, c.kind);
    });
  }
}

// A hyperlink field's text links to an address whatever the target's
// scheme, a mail link too; one that names a bookmark links inside the
// document (kind 1, kind 0 for "_top").
TEST_F(DocDrawingTest, HyperlinkTextLinksTakeTheAddressKind) {
  struct Case {
    const char* name;
    std::string text;
    const char16_t* target;
    int32_t kind;
  };
  const Case cases[] = {
      {"web", "\x13HYPERLINK \"http://example.org/\"\x14go\x15\r", u"http://example.org/",
       KwpField::kWebAddress},
      {"mail", "\x13HYPERLINK \"mailto:a@b.c\"\x14go\x15\r", u"mailto:a@b.c",
       KwpField::kWebAddress},
      {"bookmark", "\x13HYPERLINK \\l \"_Toc1\"\x14go\x15\r", u"_Toc1", 1},
      {"top", "\x13HYPERLINK \\l \"_top\"\x14go\x15\r", u"_top", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DocFixture f({{c.text, true}});
      AddSpecialRun(&f);
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table));
      const KwpField* link = nullptr;
      for (KwpLine* l = kdoc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
        for (int32_t i = 0; i < l->getCount(); ++i) {
          const KwpChar* cell = l->getAt(i);
          if (cell->getKind() == kKwpCharField && cell->getFlags() == 194)
            link = static_cast<const KwpField*>(kdoc->m_fields.findById(cell->code));
        }
      }
      ASSERT_NE(link, nullptr);
      EXPECT_EQ(link->target,
                KrString(reinterpret_cast<const KrChar*>(c.target),
                         static_cast<uint32_t>(std::char_traits<char16_t>::length(c.target))));
      EXPECT_EQ(link->linkKind, c.kind);
    });
  }
}

TEST_F(DocDrawingTest, ATextEffectInAPictureRecordStandsInItsLine) {
  for (bool withText : {true, false}) {
    SCOPED_TRACE(withText ? "with text" : "without text");
    withDoc([&](KwpDoc* kdoc) {
      // The picture record: the 68-byte header (1440 x 720 at 50 % and
      // 100 %), then a text-effect shape with its text.
      std::vector<uint8_t> pic = PicHeader(68, 1440, 720, 500, 1000);
      const std::vector<uint8_t> text = {'H', 0, 'i', 0, 0, 0};
      std::vector<std::pair<uint16_t, uint32_t>> props = {{0x0181, 0x0000FF}};
      if (withText) props.push_back({0x80C0, static_cast<uint32_t>(text.size())});
      Append(&pic,
             Shape(1025, 144, 0xA00, props, 0, {}, {}, withText ? text : std::vector<uint8_t>()));
      Put32(&pic, 0, static_cast<uint32_t>(pic.size()));
      DocFixture f({{"a\x01z\r", true}});
      AddSpecialRun(&f);
      ASSERT_NO_FATAL_FAILURE(ConvertDoc(kdoc, f.word, f.table, pic));
      const std::vector<KwpFrame*> frames = FramesOf(kdoc);
      if (!withText) {
        EXPECT_TRUE(frames.empty());
        return;
      }
      ASSERT_EQ(frames.size(), 1u);
      KwpFrame* fr = frames[0];
      EXPECT_TRUE(fr->isInline());
      EXPECT_EQ(fr->m_rect.right - fr->m_rect.left, 720);
      EXPECT_EQ(fr->m_rect.bottom - fr->m_rect.top, 720);
      KrShape* shape = static_cast<KrShape*>(fr->shapeFormat());
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(shape->m_nPreset, 144);
      ASSERT_NE(shape->m_pTextPath, nullptr);
      EXPECT_EQ(shape->m_pTextPath->m_strText, KrString("Hi"));
      EXPECT_EQ(shape->m_fill.m_crColor & 0xFFFFFF, 0x0000FFu);
      KwpLine* line = AnchorOf(kdoc, fr);
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->getAt(1)->code, fr->m_nId);
    });
  }
}

TEST_F(DocDrawingTest, PageBordersStandOnTheMasterPage) {
  // A section list giving the borders: 0x702B-E four-byte records (width in
  // eighths of a point, kind, colour index), 0xD234-7 eight-byte ones.
  struct Case {
    const char* name;
    std::vector<uint8_t> sprms;
    std::vector<KrRect> rects;  // left, right, top, bottom as made (double lines: two)
    uint32_t colour;
    uint8_t style;  // the pen's dash (the two lines of a double one solid)
  };
  // Letter size: 12240 x 15840.
  const Case cases[] = {
      {"left and right, single, 1 pt in red",
       {0x2C, 0x70, 8, 1, 6, 0, 0x2E, 0x70, 8, 1, 6, 0},
       {KrRect(400, 500, 420, 15440), KrRect(11840, 500, 11860, 15440)},
       0x0000FF, 1},
      {"a hairline: an eighth of a point, 3 twips, in green", {0x2B, 0x70, 1, 1, 4, 1},
       {KrRect(400, 500, 11840, 503)}, 0x00FF00, 1},
      {"dotted", {0x2D, 0x70, 8, 6, 1, 0}, {KrRect(400, 15440 - 20, 11840, 15440)}, 0, 2},
      {"a double line, at least 90 twips: its outer and inner thirds", {0x2B, 0x70, 4, 3, 1, 0},
       {KrRect(400, 500, 11840, 530), KrRect(400, 560, 11840, 590)}, 0, 1},
      {"a double line at the side", {0x2C, 0x70, 24, 3, 1, 0},
       {KrRect(400, 500, 430, 15440), KrRect(460, 500, 490, 15440)}, 0, 1},
      {"the later form, bottom, 3 pt in a colour of its own",
       {0x36, 0xD2, 8, 0x11, 0x22, 0x33, 0, 24, 1, 0, 0},
       {KrRect(400, 15440 - 60, 11840, 15440)}, 0x332211, 1},
      {"kind 0 and the empty record draw nothing",
       {0x2B, 0x70, 8, 0, 1, 0, 0x2D, 0x70, 0xFF, 0xFF, 0xFF, 0xFF}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withDoc([&](KwpDoc* kdoc) {
      DocFixture f({{"text\r", true}});
      // The section list in "WordDocument", the section table pointing at it.
      const uint32_t sepx = static_cast<uint32_t>(f.word.size());
      Put16(&f.word, sepx, static_cast<uint32_t>(c.sprms.size()));
      f.word.insert(f.word.end(), c.sprms.begin(), c.sprms.end());
      const uint32_t sed = static_cast<uint32_t>(f.table.size());
      Put32(&f.table, sed, 0);
      Put32(&f.table, sed + 4, 5);
      Put16(&f.table, sed + 8, 0);
      Put32(&f.table, sed + 10, sepx);
      Put32(&f.table, sed + 14, 0);
      Put16(&f.table, sed + 18, 0);
      f.setPair(DocFib::kPlcfSed, sed, 20);
      DocImporter importer;
      ASSERT_TRUE(importer.parse(f.word, f.table));
      ASSERT_EQ(importer.sectionCount(), 1u);
      DocConverter converter(&importer, kdoc);
      ASSERT_EQ(converter.run(DocConverter::kNoLimit), DocImporter::kStatusOk);
      KwpPage* master = kdoc->m_printPages.getAt(1);
      ASSERT_NE(master, nullptr);
      std::vector<KwpFrame*> made;
      for (KwpFrame* fr = kdoc->m_masterFrames.first(); fr != nullptr;
           fr = kdoc->m_masterFrames.next(fr)) {
        made.push_back(fr);
      }
      ASSERT_EQ(made.size(), c.rects.size());
      EXPECT_EQ(converter.pageBorders(), c.rects.size());
      for (size_t i = 0; i < made.size(); ++i) {
        const KrRect& r = made[i]->m_rect;
        EXPECT_EQ(r.left, c.rects[i].left) << i;
        EXPECT_EQ(r.top, c.rects[i].top) << i;
        EXPECT_EQ(r.right, c.rects[i].right) << i;
        EXPECT_EQ(r.bottom, c.rects[i].bottom) << i;
        EXPECT_EQ(made[i]->getPage(), master);
        // Drawn with a pen as wide as the line: a filled bar of a twip or
        // two, as a hairline border is, came out blank at screen resolution.
        auto* shape = static_cast<KrShape*>(made[i]->shapeFormat());
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->m_nPreset, 20) << i;
        EXPECT_EQ(shape->m_fill.m_nType, kFillNone) << i;
        EXPECT_EQ(shape->m_line.m_crColor, c.colour) << i;
        EXPECT_EQ(shape->m_line.m_nWidth, std::min(r.right - r.left, r.bottom - r.top)) << i;
        EXPECT_EQ(shape->m_line.m_nStyle, c.style) << i;
        // Over the text, which does not flow round it.
        EXPECT_EQ((made[i]->m_nFlags0 >> 4) & 3, 3);
      }
      // No frame of the text stands for them.
      EXPECT_TRUE(FramesOf(kdoc).empty());
    });
  }
  // Widths: eighths of a point as twips, at least 2, at least what the kind needs.
  const std::pair<DocBrc, int32_t> widths[] = {
      {DocBrc{0, 1}, 2}, {DocBrc{8, 1}, 20}, {DocBrc{8, 2}, 50}, {DocBrc{8, 4}, 90},
      {DocBrc{48, 5}, 120}, {DocBrc{255, 1}, 638}};
  for (const auto& w : widths) EXPECT_EQ(DocConverter::pageBorderWidth(w.first), w.second);
}

TEST_F(DocDrawingTest, ProtectionFlagsReachTheDocumentAndReadOnlyFilesAreReadInPlace) {
  const std::string good = KrCorpusDir() + "/doc/capitalized.doc";
  const std::string locked = KrCorpusDir() + "/encrypted/poi-password_tika_binaryrc4.doc";
  const std::string bytes = KrReadFile(good);
  if (bytes.empty()) GTEST_SKIP() << "no corpus";
  // Copies of a good file whose FIB flag word says read-only recommended
  // (bit 10) or write-reserved (bit 11).
  size_t fib = 0;
  for (size_t at = 512; at + 12 <= bytes.size(); at += 512) {
    if (static_cast<uint8_t>(bytes[at]) == 0xEC && static_cast<uint8_t>(bytes[at + 1]) == 0xA5) {
      fib = at;
      break;
    }
  }
  ASSERT_NE(fib, 0u);
  const std::string base = std::string(KrGetTempDir()) + "/doc-protection-" +
                           std::to_string(static_cast<long>(getpid()));
  auto flagged = [&](uint8_t bits, const char* suffix) {
    std::string copy = bytes;
    copy[fib + 11] = static_cast<char>(static_cast<uint8_t>(copy[fib + 11]) | bits);
    const std::string path = base + suffix;
    FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    if (out != nullptr) {
      EXPECT_EQ(std::fwrite(copy.data(), 1, copy.size(), out), copy.size());
      std::fclose(out);
    }
    return path;
  };
  const std::string recommended = flagged(0x04, "-recommended.doc");
  const std::string reserved = flagged(0x08, "-reserved.doc");
  struct Case {
    const char* name;
    const std::string* path;
    bool readOnlyBefore;  // set by the host before the load
    bool loads;
    uint8_t readOnly, password, writeReserved, recommended;
    bool copied;
  };
  const Case cases[] = {
      {"plain", &good, false, true, 0, 0, 0, 0, true},
      {"read-only before opening", &good, true, true, 1, 0, 0, 0, false},
      {"read-only recommended", &recommended, false, true, 1, 0, 0, 1, true},
      {"write-reserved", &reserved, false, true, 1, 0, 1, 0, true},
      // Marked before the password is asked for (none is held: -5).
      {"encrypted", &locked, false, false, 1, 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (KrReadFile(*c.path).empty()) continue;
    withDoc([&](KwpDoc* kdoc) {
      kdoc->m_bReadOnly = c.readOnlyBefore ? 1 : 0;
      DocFilter filter;
      EXPECT_EQ(filter.load(c.path->c_str(), 0, DocConverter::kNoLimit), c.loads);
      EXPECT_EQ(filter.readsCopy(), c.copied);
      if (!c.copied) {
        EXPECT_EQ(filter.workPath(), *c.path);
        EXPECT_EQ(filter.copyStatus(), 0);
      }
      EXPECT_EQ(kdoc->m_bReadOnly, c.readOnly);
      EXPECT_EQ(kdoc->m_bPasswordProtected, c.password);
      EXPECT_EQ(kdoc->m_bWriteReserved, c.writeReserved);
      EXPECT_EQ(kdoc->m_bReadOnlyRecommended, c.recommended);
    });
  }
  // Read in place, the file is left as it was.
  EXPECT_EQ(KrReadFile(good), bytes);
  std::remove(recommended.c_str());
  std::remove(reserved.c_str());
}

TEST_F(DocDrawingTest, PicturesOfTheSameBytesShareOnePicture) {
  // The same picture record named twice in the text; a drawn picture and
  // the background naming the same store entry.
  withDoc([&](KwpDoc* kdoc) {
    DocFixture f({{"\x01 \x01\r", true}});
    AddSpecialRun(&f);
    DocImporter importer;
    ASSERT_TRUE(importer.parse(f.word, f.table, Picf(68, 0, true)));
    DocConverter converter(&importer, kdoc);
    ASSERT_EQ(converter.run(DocConverter::kNoLimit), DocImporter::kStatusOk);
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 2u);
    const uint32_t a = static_cast<KrShape*>(frames[0]->shapeFormat())->picture()->m_nPictureId;
    const uint32_t b = static_cast<KrShape*>(frames[1]->shapeFormat())->picture()->m_nPictureId;
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(kdoc->m_pictures.count(), 1u);
    EXPECT_EQ(converter.pictureSourceCount(), 1u);
  });
  withDoc([&](KwpDoc* kdoc) {
    DrawnFixture d("\x08\r");
    const uint32_t at = static_cast<uint32_t>(d.f.word.size());
    Append(&d.f.word, PngBlip());
    d.anchor(1025, 0, 0, 2880, 1440, 2 | 8);
    std::vector<uint8_t> shapes = Shape(1025, 75, 0xA00, {{0x0104, 1}});
    Append(&shapes, Shape(1026, 1, 0xA00 | 0x400, {{0x0180, 3}, {0x0186, 1}}));
    d.drawing(shapes, StoreEntry(false, at));
    DocImporter importer;
    ASSERT_TRUE(importer.parse(d.f.word, d.f.table));
    EXPECT_EQ(importer.blipOffset(1), at);
    EXPECT_EQ(importer.blipOffset(2), 0xFFFFFFFFu);
    DocConverter converter(&importer, kdoc);
    ASSERT_EQ(converter.run(DocConverter::kNoLimit), DocImporter::kStatusOk);
    const std::vector<KwpFrame*> frames = FramesOf(kdoc);
    ASSERT_EQ(frames.size(), 1u);
    const uint32_t id = static_cast<KrShape*>(frames[0]->shapeFormat())->picture()->m_nPictureId;
    EXPECT_NE(id, 0u);
    EXPECT_EQ(static_cast<uint32_t>(kdoc->m_nBackgroundPicture), id);
    EXPECT_EQ(kdoc->m_pictures.count(), 1u);
    EXPECT_EQ(converter.pictureSourceCount(), 1u);
  });
}

// The WordArt watermark is anchored by the bounding box of its turned text
// (a square at 315 degrees): the text is laid out in its own proportions.
TEST_F(DocDrawingTest, TheTurnedWatermarkKeepsItsLettersProportioned) {
  const std::string path = KrCorpusDir() + "/doc/watermark.doc";
  if (KrReadFile(path).empty()) GTEST_SKIP() << "no corpus";
  withDoc([&](KwpDoc* kdoc) {
    std::unique_ptr<DocFilter> filter(new DocFilter());
    ASSERT_TRUE(filter->load(path.c_str(), 0, DocConverter::kNoLimit));
    KrShape* effect = nullptr;
    KwpFrame* frame = nullptr;
    // A header's drawing: among the frames of every list.
    for (KwpFrameList* list : {&kdoc->m_floatFrames, &kdoc->m_masterFrames, &kdoc->m_extraFrames}) {
      for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
        KrShape* s = static_cast<KrShape*>(f->shapeFormat());
        if (s != nullptr && s->isTextEffect()) effect = s, frame = f;
      }
    }
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->m_pTextPath, nullptr);
    EXPECT_EQ(effect->m_pTextPath->m_strText, KrString("DRAFT CONTRACT"));
    EXPECT_EQ(effect->m_nRotation, 315);
    EXPECT_EQ(effect->m_pTextPath->m_bTurnedBounds, 1);
    const KrRect& r = frame->m_rect;
    EXPECT_LE(std::abs((r.right - r.left) - (r.bottom - r.top)), 2);  // the square anchor
  });
}
