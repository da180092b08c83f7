// HWP 3.0 drawings, line controls and cell looks, from files made here byte
// by byte: the drawing's objects become drawn frames (a container a group
// frame holding its members), with their line, line ends, fill, flips,
// rotation, outline points and text; hostile drawings end clearly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "hwp/HwpImporter.h"
#include "image/PictureCache.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "tests/hwp/Hwp30Fixture.h"
#include "tests/storage/CfbBuilder.h"

namespace {

using namespace hwp3fix;

constexpr uint32_t kNone = 1u << 28;

// One drawing object: its header fields, optional blocks and what follows.
struct DrawObj {
  uint16_t kind = 2;
  uint16_t link = 1;
  int32_t x = 0, y = 0, w = 1800, h = 900;
  int32_t lineStyle = 0;
  int32_t startArrow = 0, endArrow = 0;
  uint32_t lineColour = 0;
  int32_t lineWidth = 0;
  uint32_t fill = kNone;
  uint32_t pattern = 0;
  uint32_t patternColour = kNone;
  uint32_t property = 0;
  std::string rotation;  // 32 bytes: bit 17
  std::string gradient;  // 28 bytes: bit 16
  std::string picture;   // 278 bytes: bit 18 (a picture fill's file)
  std::string text;      // the paragraph list of a text box (bit 19, kind 6)
  std::string info1, info2;
  std::string points;  // polygons: what follows the text
  int64_t info1Length = -1;  // the stored length when not the block's size
};

std::string Object(const DrawObj& o) {
  std::string b;
  Put16(&b, o.kind);
  Put16(&b, o.link);
  b += std::string(8, '\0');
  Put32(&b, static_cast<uint32_t>(o.w));
  Put32(&b, static_cast<uint32_t>(o.h));
  Put32(&b, static_cast<uint32_t>(o.x));
  Put32(&b, static_cast<uint32_t>(o.y));
  b += std::string(16, '\0');
  Put32(&b, static_cast<uint32_t>(o.lineStyle));
  Put32(&b, static_cast<uint32_t>(o.startArrow));
  Put32(&b, static_cast<uint32_t>(o.endArrow));
  Put32(&b, o.lineColour);
  Put32(&b, static_cast<uint32_t>(o.lineWidth));
  Put32(&b, o.fill);
  Put32(&b, o.pattern);
  Put32(&b, o.patternColour);
  Put32(&b, 90);  // text margins
  Put32(&b, 45);
  uint32_t property = o.property;
  if (!o.rotation.empty()) property |= 1u << 17;
  if (!o.gradient.empty()) property |= 1u << 16;
  if (!o.picture.empty()) property |= 1u << 18;
  if (!o.text.empty() && o.kind != 6) property |= 1u << 19;
  Put32(&b, property);
  b += o.rotation + o.gradient + o.picture;
  if (!o.text.empty()) b += std::string(8, '\0') + o.text;
  if (o.kind == 5 || o.kind == 7 || o.kind == 10) {
    b += o.points;
  } else {
    Put32(&b, o.info1Length >= 0 ? static_cast<uint32_t>(o.info1Length)
                                 : static_cast<uint32_t>(o.info1.size()));
    b += o.info1;
    Put32(&b, static_cast<uint32_t>(o.info2.size()));
    b += o.info2;
  }
  std::string out;
  Put32(&out, static_cast<uint32_t>(b.size()));
  return out + b;
}

// A drawing (special character 11, picture kind 3) of the objects given,
// anchored by `ref` (0 as a character, 3 the paper), width by height.
Item Drawing(const std::string& objects, uint8_t ref = 0, uint16_t width = 7200,
             uint16_t height = 3600) {
  std::string data;
  Put32(&data, 24);
  data += std::string(24, '\0');
  data += objects;
  std::string head(348, '\0');
  for (int i = 0; i < 4; ++i) head[static_cast<size_t>(i)] = static_cast<char>(data.size() >> (8 * i));
  head[8] = static_cast<char>(ref);
  Set16(&head, 42, width);
  Set16(&head, 44, height);
  head[74] = 3;
  return Item{Code(11) + std::string(6, '\0') + head + data + ListEnd(), 4};
}

std::string Words(std::initializer_list<int32_t> values) {
  std::string s;
  for (int32_t v : values) Put32(&s, static_cast<uint32_t>(v));
  return s;
}

// The points of a polygon: an ignored word, the count, the block length,
// the points, then `after`.
std::string Points(const std::vector<std::pair<int32_t, int32_t>>& pts, const std::string& after = "") {
  std::string s = Words({0, static_cast<int32_t>(pts.size()),
                         static_cast<int32_t>(8 * pts.size() + after.size())});
  for (const auto& p : pts) s += Words({p.first, p.second});
  return s + after;
}

KrShape* ShapeOf(KwpFrame* f) {
  return f != nullptr ? dynamic_cast<KrShape*>(f->getShapeFormat()) : nullptr;
}

class Hwp30DrawingTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    HwpInstallReader();
    m_path = "/tmp/hwp30-draw-" + std::to_string(getpid()) + ".hwp";
  }
  void TearDown() override {
    std::remove(m_path.c_str());
    KwpDocTestBase::TearDown();
  }
  int32_t open(const std::string& bytes) {
    // HWP30_FIXTURE_OUT keeps a copy of the fixture to look at its pages.
    for (const std::string& path : {m_path, std::string(getenv("HWP30_FIXTURE_OUT") ? getenv("HWP30_FIXTURE_OUT") : "")}) {
      if (path.empty()) continue;
      FILE* f = std::fopen(path.c_str(), "wb");
      if (f == nullptr) return -100;
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    context()->m_status.nStatus = 1;
    doc()->m_nLoadStatus = 1;
    return doc()->openFile(nullptr, m_path.c_str(), 7, 1);
  }
  int32_t status() { return context()->m_status.nStatus; }
  // The frames anchored in the body, in text order.
  std::vector<KwpFrame*> frames() {
    std::vector<KwpFrame*> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() != kKwpCharObject) continue;
        if (KwpFrame* f = doc()->findFrameById(l->getAt(i)->code)) out.push_back(f);
      }
    }
    return out;
  }
  std::u16string bodyText() {
    std::u16string s;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() == kKwpCharObject) continue;
        const uint16_t c = l->getAt(i)->code;
        s.push_back(c == 10 ? u'\n' : static_cast<char16_t>(c));
      }
    }
    return s;
  }
  std::string m_path;
};

TEST_F(Hwp30DrawingTest, AContainerBecomesAGroupFrameOfItsMembers) {
  ParaShape plain;
  DrawObj group;
  group.kind = 0;
  group.link = 2;  // members follow, no sibling
  group.w = 7200;
  group.h = 3600;
  // A dashed rectangle with a cross-hatch in red on yellow.
  DrawObj rect;
  rect.x = 1800;
  rect.y = 900;
  rect.lineStyle = 1;
  rect.lineWidth = 36;
  rect.lineColour = 0x0000FF;
  rect.fill = 0x00FFFF;
  rect.pattern = 0x01000004;
  rect.patternColour = 0x0000FF;
  // An ellipse without a line, filled green.
  DrawObj ellipse;
  ellipse.kind = 3;
  ellipse.lineColour = kNone;
  ellipse.fill = 0x00FF00;
  // Lines: direction 0 swaps the arrows, 2 flips horizontally and keeps
  // them.
  DrawObj swapped;
  swapped.kind = 1;
  swapped.startArrow = 1;
  swapped.info1 = std::string(1, '\0');
  DrawObj mirrored = swapped;
  mirrored.info1 = std::string(1, '\2');
  // A triangle, a closed curve, an arc drawn from its other corner and a
  // text box.
  DrawObj triangle;
  triangle.kind = 5;
  triangle.points = Points({{0, 900}, {900, 0}, {1800, 900}});
  DrawObj curve;
  curve.kind = 10;
  curve.points = Points({{0, 0}, {900, 900}, {1800, 0}}, std::string("\1\1\0", 3));
  DrawObj arc;
  arc.kind = 4;
  arc.info1 = std::string(1, '\1');
  DrawObj box;
  box.kind = 6;
  box.link = 0;  // the last member
  box.text = Paragraph({Text(u"inside")}, &plain) + ListEnd();
  const std::string objects = Object(group) + Object(rect) + Object(ellipse) + Object(swapped) +
                              Object(mirrored) + Object(triangle) + Object(curve) + Object(arc) +
                              Object(box);
  const std::string paragraphs =
      Paragraph({Text(u"a"), Drawing(objects), Text(u"b")}, &plain, true) +
      Paragraph({Text(u"after")}) + ListEnd();
  ASSERT_EQ(open(File(Body(paragraphs))), 1);
  EXPECT_EQ(status(), 1);
  EXPECT_EQ(bodyText(), u"ab\nafter\n");
  const std::vector<KwpFrame*> found = frames();
  ASSERT_EQ(found.size(), 1u);
  KwpFrame* g = found[0];
  ASSERT_EQ(g->m_nType, kKwpFrameGroup);
  EXPECT_TRUE(g->isInline());
  EXPECT_EQ(g->m_rect.right - g->m_rect.left, 5760);
  std::vector<KwpFrame*> members;
  for (KwpFrame* m = g->memberList()->first(); m != nullptr; m = g->memberList()->next(m))
    members.push_back(m);
  ASSERT_EQ(members.size(), 8u);
  // Members keep their place against the group's corner.
  EXPECT_EQ(members[0]->m_rect.left - g->m_rect.left, 1440);
  EXPECT_EQ(members[0]->m_rect.top - g->m_rect.top, 720);
  EXPECT_EQ(members[0]->m_rect.right - members[0]->m_rect.left, 1440);
  KrShape* r = ShapeOf(members[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->presetNumber(), 1);
  EXPECT_EQ(r->m_line.m_nStyle, 8);
  EXPECT_EQ(r->m_line.m_nWidth, 29);
  EXPECT_EQ(r->m_fill.m_nType, kFillPattern);
  EXPECT_EQ(r->m_fill.m_nPattern, 43);
  KrShape* e = ShapeOf(members[1]);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->presetNumber(), 3);
  EXPECT_EQ(e->m_line.m_nStyle, 0);
  EXPECT_EQ(e->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(e->m_fill.m_crColor, 0x00FF00u);
  KrShape* l0 = ShapeOf(members[2]);
  KrShape* l2 = ShapeOf(members[3]);
  ASSERT_NE(l0, nullptr);
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l0->presetNumber(), 20);
  EXPECT_EQ(l0->m_line.startKind(), 0);
  EXPECT_EQ(l0->m_line.endKind(), 1);
  EXPECT_FALSE(members[2]->isFlippedH());
  EXPECT_EQ(l2->m_line.startKind(), 1);
  EXPECT_TRUE(members[3]->isFlippedH());
  EXPECT_EQ(l0->m_fill.m_nType, kFillNone);
  // Outlines of their own: points, a move, lines or curves, a close.
  for (int i : {4, 5}) {
    KrShape* p = ShapeOf(members[static_cast<size_t>(i)]);
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(p->presetNumber(), 0) << i;
    EXPECT_EQ(p->customProps()->count(), 3) << i;
  }
  EXPECT_TRUE(members[6]->isFlippedH());
  EXPECT_TRUE(members[6]->isFlippedV());
  EXPECT_EQ(ShapeOf(members[6])->presetNumber(), 19);
  KwpLinkedText* text = members[7]->linkedText();
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->first(), nullptr);
  EXPECT_EQ(text->first()->getAt(0)->code, u'i');
}

TEST_F(Hwp30DrawingTest, ALoneObjectFloatsWithItsRotationAndGradient) {
  ParaShape plain;
  DrawObj rect;
  rect.link = 0;
  rect.w = 1800;
  rect.h = 1800;
  rect.fill = 0xFFFFFF;
  // Corners A (0, 0), B 30 degrees on, C: the rectangle turned.
  rect.rotation = Words({0, 0, 0, 0, 1560, 900, 660, 2459});
  rect.gradient = Words({0x0000FF, 0xFF0000, 2, 0, 50, 50, 0});
  const std::string paragraphs =
      Paragraph({Drawing(Object(rect), 3, 1800, 1800)}, &plain, true) + ListEnd();
  ASSERT_EQ(open(File(Body(paragraphs))), 1);
  const std::vector<KwpFrame*> found = frames();
  ASSERT_EQ(found.size(), 1u);
  KwpFrame* f = found[0];
  EXPECT_FALSE(f->isInline());
  KrShape* s = ShapeOf(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_nRotation, 330);
  EXPECT_EQ(s->m_fill.m_nType, kFillGradient);
}

// Quotes in a text box's text, in each form the format writes them (its
// own punctuation codes and the symbol rows), before a letter: each is one
// quote, and the letter after it stays; so does the body after the drawing.
TEST_F(Hwp30DrawingTest, QuotesInATextBoxAreTheirCharactersAndKeepTheNextOne) {
  ParaShape plain;
  const std::vector<std::pair<uint16_t, char16_t>> quotes = {
      {0x81, u'\u201C'}, {0x82, u'\u201D'}, {0x83, u'\u2018'}, {0x84, u'\u2019'},
      {0x3062, u'\u201C'}, {0x3063, u'\u201D'}, {0x3067, u'\u2018'}, {0x3068, u'\u2019'},
      {0x340E, u'\u2018'}, {0x340F, u'\u2019'}, {0x3410, u'\u201C'}, {0x3411, u'\u201D'},
  };
  std::vector<Item> items;
  std::u16string want;
  for (size_t i = 0; i < quotes.size(); ++i) {
    items.push_back(Hwp(quotes[i].first));
    items.push_back(Text(std::u16string(1, static_cast<char16_t>(u'a' + i))));
    want.push_back(quotes[i].second);
    want.push_back(static_cast<char16_t>(u'a' + i));
  }
  // The text plain, and with a tab (read code by code).
  for (bool special : {false, true}) {
    SCOPED_TRACE(special ? "with a tab" : "plain");
    std::vector<Item> text = items;
    if (special) text.push_back(Tab());
    DrawObj box;
    box.kind = 6;
    box.link = 0;
    box.text = Paragraph(text, &plain, special) + ListEnd();
    const std::string paragraphs =
        Paragraph({Text(u"a"), Drawing(Object(box)), Text(u"b")}, &plain, true) +
        Paragraph({Text(u"after")}) + ListEnd();
    ASSERT_EQ(open(File(Body(paragraphs))), 1);
    EXPECT_EQ(bodyText(), u"ab\nafter\n");
    const std::vector<KwpFrame*> found = frames();
    ASSERT_EQ(found.size(), 1u);
    KwpLinkedText* inside = found[0]->linkedText();
    ASSERT_NE(inside, nullptr);
    std::u16string got;
    for (KwpLine* l = inside->first(); l != nullptr; l = inside->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const uint16_t c = l->getAt(i)->code;
        if (c != 10 && c != 9) got.push_back(static_cast<char16_t>(c));
      }
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(Hwp30DrawingTest, HostileDrawingsEndClearlyAndKeepTheText) {
  ParaShape plain;
  // Containers nested 10,000 deep, each the only member of the one above.
  std::string deep;
  DrawObj container;
  container.kind = 0;
  container.link = 2;
  for (int i = 0; i < 10000; ++i) deep += Object(container);
  // An information block that claims 2^31 bytes.
  DrawObj huge;
  huge.kind = 3;
  huge.link = 0;
  huge.info1Length = 0x80000000ll;
  // A polygon of 59,999 points with none given.
  DrawObj many;
  many.kind = 5;
  many.link = 0;
  many.points = Words({0, 59999, 8 * 59999});
  // An object longer than the drawing.
  std::string cut;
  Put32(&cut, 0x7FFFFFF0u);
  struct Case {
    const char* what;
    std::string objects;
    int32_t status;
  } cases[] = {
      {"deep containers", deep, -4},
      {"information block of 2^31", Object(huge), -4},
      {"points past the data", Object(many), -4},
      {"an object past the drawing", cut, 1},
  };
  for (const Case& c : cases) {
    const std::string paragraphs = Paragraph({Text(u"x"), Drawing(c.objects)}, &plain, true) +
                                   Paragraph({Text(u"kept")}) + ListEnd();
    // Stored plain: the deep drawing would inflate past the body's cap.
    FileOptions plainFile;
    plainFile.compressed = false;
    ASSERT_EQ(open(File(Body(paragraphs), plainFile)), 1) << c.what;
    EXPECT_EQ(bodyText(), u"x\nkept\n") << c.what;
    EXPECT_EQ(status(), c.status) << c.what;
  }
}

// A picture-fill block names its file: found as given or beside the
// document, read when it is a regular file.
TEST_F(Hwp30DrawingTest, PictureFillsComeFromTheFilesTheyName) {
  const std::string folder = m_path.substr(0, m_path.rfind('/') + 1);
  const std::string name = "hwp30-fill-" + std::to_string(getpid());
  std::string bmp = "BM";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>(v >> (8 * i)));
  };
  put32(14 + 40 + 16);
  put32(0);
  put32(54);
  put32(40);
  put32(2);
  put32(2);
  bmp += std::string("\x01\x00\x18\x00", 4);
  for (int i = 0; i < 6; ++i) put32(0);
  for (int row = 0; row < 2; ++row) bmp += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
  FILE* f = std::fopen((folder + name + ".bmp").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::fclose(f);
  ASSERT_EQ(::mkfifo((folder + name + ".fifo").c_str(), 0600), 0);
  auto block = [](const std::string& file) {
    std::string b(278, '\0');
    b.replace(16, file.size(), file);
    return b;
  };
  struct Case {
    std::string file;
    bool shown;
  } cases[] = {
      {folder + name + ".bmp", true},            // as given
      {"D:\\pictures\\" + name + ".bmp", true},  // written elsewhere: beside the document
      {"pictures\\" + name + ".bmp", true},
      {"C:\\pictures\\" + name + ".fifo", false},  // never waits for a writer
      {"C:\\pictures\\", false},
      {"C:\\pictures\\..", false},
      {"C:\\pictures\\missing.bmp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DrawObj o;
    o.kind = 2;
    o.picture = block(c.file);
    ParaShape plain;
    ASSERT_EQ(open(File(Body(Paragraph({Drawing(Object(o))}, &plain, true) + ListEnd()))), 1);
    std::vector<KwpFrame*> all = frames();
    ASSERT_FALSE(all.empty());
    KrShape* shape = ShapeOf(all.back());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_fill.m_nType == kFillPicture && shape->m_fill.picture()->m_nPictureId != 0,
              c.shown);
  }
  std::remove((folder + name + ".bmp").c_str());
  std::remove((folder + name + ".fifo").c_str());
}

TEST_F(Hwp30DrawingTest, LineControlsAreDrawnLines) {
  ParaShape plain;
  // Special character 14: a floating line against the paper running up
  // to the right (y1 > y2), 2 inches wide, in blue at full shade.
  std::string line(84, '\0');
  line[8] = 1;  // floating, in front of the text
  line[9] = 3;  // against the paper
  Set16(&line, 10, 1800);
  Set16(&line, 12, 1800);
  Set16(&line, 42, 3600);
  Set16(&line, 44, 900);
  Set16(&line, 72, 900);
  Set16(&line, 76, 0);
  Set16(&line, 78, 18);
  Set16(&line, 80, 100);
  Set16(&line, 82, 1);
  const Item control{Code(14) + std::string(6, '\0') + line, 4};
  // An inline level line (height 0) keeps a frame.
  std::string level = line;
  level[8] = 0;
  Set16(&level, 44, 0);
  Set16(&level, 72, 0);
  const Item inlineControl{Code(14) + std::string(6, '\0') + level, 4};
  ASSERT_EQ(open(File(Body(Paragraph({Text(u"l"), control, inlineControl}, &plain, true) +
                           ListEnd()))),
            1);
  const std::vector<KwpFrame*> found = frames();
  ASSERT_EQ(found.size(), 2u);
  KwpFrame* f = found[0];
  EXPECT_FALSE(f->isInline());
  EXPECT_EQ(f->m_rect.left, 1440 + 14);
  EXPECT_EQ(f->m_rect.right - f->m_rect.left, 2880);
  EXPECT_TRUE(f->isFlippedV());
  KrShape* s = ShapeOf(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->presetNumber(), 20);
  EXPECT_EQ(s->m_line.m_crColor, 0xFF0000u);
  EXPECT_EQ(s->m_line.m_nWidth, 14);
  EXPECT_TRUE(found[1]->isInline());
  EXPECT_FALSE(found[1]->isFlippedV());
}

TEST_F(Hwp30DrawingTest, CellsTakeTheirBorderKindsAndShade) {
  ParaShape plain;
  Item box = Box({u"c1", u"c2"});
  // Cell records follow the 84-byte head (after the code and 6 bytes).
  const size_t first = 2 + 6 + 84, second = first + 27;
  std::string& b = box.bytes;
  b[first + 20] = 2;  // left: thick
  b[first + 21] = 0;  // right: none, taken from the next cell's left
  b[first + 22] = 3;  // top: double
  b[first + 23] = 1;
  b[first + 24] = 50;  // half shade of blue
  b[first + 2] = 1;
  b[second + 20] = 4;
  const std::string paragraphs = Paragraph({Text(u"t"), box}, &plain, true) + ListEnd();
  ASSERT_EQ(open(File(Body(paragraphs))), 1);
  KwpTable* table = nullptr;
  for (KwpFrame* f : frames()) {
    if (f->table() != nullptr) table = f->table();
  }
  ASSERT_NE(table, nullptr);
  KwpCell* c1 = table->m_pFirstRow->m_pFirstCell;
  ASSERT_NE(c1, nullptr);
  // Lines of their kind's own widths: thick 30 twips, thicker 40.
  EXPECT_EQ(c1->m_borders.left().width, 30);
  EXPECT_EQ(c1->m_borders.right().width, 40);
  EXPECT_EQ(c1->m_borders.top().lineType, 0x0201u);
  EXPECT_EQ(c1->m_borders.bottom().width, 5);
  ASSERT_NE(c1->m_pFrame->shapeFormat(), nullptr);
  EXPECT_EQ(c1->m_pFrame->shapeFormat()->m_fill.m_crColor, 0xFF8080u);
  KwpCell* c2 = c1->m_pNext;
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(c2->m_borders.top().width, 0);
  EXPECT_EQ(c2->m_pFrame->shapeFormat(), nullptr);
}

// A box of cells stands where its head places it, as the other boxes do:
// one set as a character starts at the text's left edge, one against the
// page at its offset from the margin, one against the paper at its offset
// from the paper's edge. The head was left unread, and every box of cells
// stood at the paper's left edge.
TEST_F(Hwp30DrawingTest, ABoxOfCellsStandsWhereItsHeadPlacesIt) {
  ParaShape plain;
  struct Case {
    const char* name;
    uint8_t reference;  // 0 as a character, 2 the page, 3 the paper
    int16_t x;          // HWP 3.0 units (1,800 an inch)
    bool fromMargin;
    int32_t offset;  // twips
  } cases[] = {
      {"as a character", 0, 0, true, 0},
      {"against the page", 2, 900, true, 720},
      {"against the paper", 3, 900, false, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Item box = Box({u"c1", u"c2"});
    const size_t head = 2 + 6;  // the code and 6 bytes
    box.bytes[head + 8] = static_cast<char>(c.reference);
    box.bytes[head + 9] = 2;  // the text around it
    box.bytes[head + 10] = static_cast<char>(static_cast<uint16_t>(c.x) & 0xFF);
    box.bytes[head + 11] = static_cast<char>(static_cast<uint16_t>(c.x) >> 8);
    ASSERT_EQ(open(File(Body(Paragraph({box}, &plain, true) + ListEnd()))), 1);
    KwpFrame* table = nullptr;
    for (KwpFrame* f : frames()) {
      if (f->table() != nullptr) table = f;
    }
    ASSERT_NE(table, nullptr);
    KwpPage* page = table->storedPage();
    ASSERT_NE(page, nullptr);
    const int32_t origin = c.fromMargin ? page->getLeftMargin() : 0;
    EXPECT_EQ(table->m_rect.left, origin + c.offset) << "margin " << page->getLeftMargin();
  }
}

// A 2 x 2 BMP file.
std::string Bmp() {
  std::string s = "BM";
  Put32(&s, 14 + 40 + 16);
  Put32(&s, 0);
  Put32(&s, 54);
  Put32(&s, 40);
  Put32(&s, 2);
  Put32(&s, 2);
  Put16(&s, 1);
  Put16(&s, 24);
  for (int i = 0; i < 6; ++i) Put32(&s, 0);
  for (int row = 0; row < 2; ++row) s += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
  return s;
}

// An OLE box (picture kind 1) whose file name is `name`, inline.
Item OleBox(const std::string& name) {
  std::string head(348, '\0');
  Set16(&head, 42, 1800);
  Set16(&head, 44, 1800);
  head[74] = 1;
  head.replace(83, name.size(), name);
  return Item{Code(11) + std::string(6, '\0') + head + ListEnd(), 4};
}

std::string Block(uint32_t id, const std::string& data) {
  std::string b;
  Put32(&b, id);
  Put32(&b, static_cast<uint32_t>(data.size()));
  return b + data;
}

uint32_t PictureId(KwpFrame* f) {
  KrShape* s = ShapeOf(f);
  return s != nullptr ? s->picture()->m_nPictureId : 0;
}

TEST_F(Hwp30DrawingTest, OleObjectsAndThePageBackgroundComeFromTheirBlocks) {
  ParaShape plain;
  // The compound file: storage "12" holding the object's presentation (a
  // 40-byte header, then a picture), storage "34" nothing usable.
  std::vector<cfb::Entry> entries(1);
  entries[0].name = u"Root Entry";
  entries[0].type = 5;
  entries[0].child = 1;
  cfb::Entry one;
  one.name = u"12";
  one.type = 1;
  one.child = 3;
  one.right = 2;
  entries.push_back(one);
  cfb::Entry two;
  two.name = u"34";
  two.type = 1;
  two.child = 4;
  entries.push_back(two);
  cfb::Entry pres;
  pres.name = u"\x02OlePres000";
  pres.data = std::string(40, '\0') + Bmp();
  entries.push_back(pres);
  cfb::Entry contents;
  contents.name = u"CONTENTS";
  contents.data = "not a picture";
  entries.push_back(contents);
  std::string ole;
  Put32(&ole, 0xF8995568u);
  ole += cfb::Build(entries).bytes;
  std::string oleOther;
  Put32(&oleOther, 0x12345678u);
  oleOther += "skipped whole";
  // The background: blue, and a picture.
  std::string background(324, '\0');
  background[280] = 1;
  background[284] = 0;
  background[285] = 0;
  background[286] = static_cast<char>(0xFF);
  const std::string bmp = Bmp();
  background[304] = static_cast<char>(bmp.size());
  background += bmp;
  const std::string paragraphs =
      Paragraph({OleBox("12OLE"), OleBox("34OLE"), OleBox("56OLE")}, &plain, true) + ListEnd() +
      Block(2, oleOther) + Block(3, std::string(617, '\0')) + Block(2, ole) + Block(6, background);
  ASSERT_EQ(open(File(Body(paragraphs))), 1);
  EXPECT_EQ(status(), 1);
  const std::vector<KwpFrame*> found = frames();
  ASSERT_EQ(found.size(), 3u);
  for (KwpFrame* f : found) EXPECT_EQ(f->m_nType, kKwpFrameEmbedded);
  EXPECT_NE(PictureId(found[0]), 0u);
  EXPECT_EQ(PictureId(found[1]), 0u);
  EXPECT_EQ(PictureId(found[2]), 0u);
  EXPECT_EQ(doc()->m_nBackgroundColour, 0xFF0000u);
  // The background picture lies behind the text on the first page.
  KwpFrame* back = nullptr;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFramePicture) back = f;
  }
  ASSERT_NE(back, nullptr);
  EXPECT_NE(PictureId(back), 0u);
  EXPECT_NE(back->m_nFlags0 & 0x02, 0);
  ASSERT_NE(back->storedPage(), nullptr);
  EXPECT_EQ(back->m_rect.right, back->storedPage()->getWidth());
  // A compound file that does not open leaves the frames empty.
  std::string broken;
  Put32(&broken, 0xF8995568u);
  broken += std::string(600, 'x');
  ASSERT_EQ(open(File(Body(Paragraph({OleBox("12OLE")}, &plain, true) + ListEnd() +
                           Block(2, broken)))),
            1);
  ASSERT_EQ(frames().size(), 1u);
  EXPECT_EQ(PictureId(frames()[0]), 0u);
}

TEST_F(Hwp30DrawingTest, BookmarksAreReadPastTheirNames) {
  ParaShape plain;
  // Special character 6: 6 bytes, a 32-byte name field, the kind; it
  // takes four positions and leaves no text.
  std::string field(32, '\0');
  Set16(&field, 0, 'b');
  Set16(&field, 2, 'm');
  std::string point = Code(6) + std::string(6, '\0') + field;
  Put16(&point, 0);
  std::string end = Code(6) + std::string(6, '\0') + field;
  Put16(&end, 2);
  ASSERT_EQ(open(File(Body(Paragraph({Text(u"a"), Item{point, 4}, Text(u"b"), Item{end, 4}}, &plain,
                                     true) +
                           Paragraph({Text(u"c")}) + ListEnd()))),
            1);
  EXPECT_EQ(status(), 1);
  EXPECT_EQ(bodyText(), u"ab\nc\n");
}

}  // namespace
