// The drawing records of page lists in the record stream: every type reads
// back what it wrote, the appended fields of shorter bodies keep their
// defaults, and the containers (shapes, groups, grids) pass over what they
// do not know.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/streams/KrMemStream.h"
#include "common/streams/KrRecordStream.h"
#include "common/streams/KrStreamIO.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrGlyphText.h"
#include "kwp/records/KrRecordFactory.h"
#include "kwp/records/KrRunList.h"
#include "kwp/records/KrShapeObject.h"
#include "tests/common/KrTestHeap.h"

namespace {

class PageRecords : public KrTestHeap {
 protected:
  void TearDown() override {
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }
};

std::vector<uint8_t> Serialise(const KrDrawRecord& r) {
  KrMemStream s(nullptr, 256);
  const int32_t n = r.write(&s);
  return std::vector<uint8_t>(s.data(), s.data() + n);
}

// Writes the record, reads it back through the factory; the copy is
// checked to serialise to the same bytes and to the size serialSize gave.
std::unique_ptr<KrDrawRecord> RoundTrip(const KrDrawRecord& r) {
  const std::vector<uint8_t> bytes = Serialise(r);
  int64_t size = 0;
  r.serialSize(&size);
  EXPECT_EQ(size, static_cast<int64_t>(bytes.size())) << "type " << r.typeId();
  KrMemStream s(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  uint8_t type = 0;
  uint32_t length = 0;
  KrReadRecordHeader(&s, &type, &length);
  EXPECT_EQ(type, r.typeId());
  EXPECT_EQ(length + 4, bytes.size());
  std::unique_ptr<KrDrawRecord> copy(KrCreateRecord(type));
  if (copy == nullptr) return copy;
  copy->read(&s, length);
  EXPECT_EQ(s.tell(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(Serialise(*copy), bytes) << "type " << r.typeId();
  return copy;
}

// A body of `bytes` for a record of `type`, read through the factory.
template <typename T>
std::unique_ptr<T> ReadBody(uint8_t type, const std::vector<uint8_t>& body) {
  KrMemStream s(const_cast<uint8_t*>(body.data()), static_cast<int32_t>(body.size()));
  auto* r = static_cast<T*>(KrCreateRecord(type));
  r->read(&s, static_cast<uint32_t>(body.size()));
  EXPECT_EQ(s.tell(), static_cast<int32_t>(body.size()));
  return std::unique_ptr<T>(r);
}

std::vector<uint8_t> Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint8_t> out;
  for (int32_t v : {x, y, w, h}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

TEST_F(PageRecords, TheFactoryKnowsItsTypes) {
  const int32_t known[] = {55, 56, 57, 58, 64, 78, 79, 94, 96, 98, 101, 102, 104, 105, 108, 109};
  for (int32_t t : known) {
    std::unique_ptr<KrDrawRecord> r(KrCreateRecord(t));
    ASSERT_NE(r, nullptr) << t;
    EXPECT_EQ(r->typeId(), t);
  }
  for (int32_t t : {0, 54, 59, 106, 107, 110, 255}) EXPECT_EQ(KrCreateRecord(t), nullptr) << t;
}

TEST_F(PageRecords, SimpleRecordsRoundTrip) {
  KrStyledBox picture;
  picture.x = -5;
  picture.y = 6;
  picture.w = 700;
  picture.h = 800;
  picture.index = 3;
  picture.secondIndex = 4;
  picture.bytes[0] = 9;
  RoundTrip(picture);
  KrIndexedBox indexed;
  indexed.index = 1;
  indexed.secondIndex = 2;
  EXPECT_EQ(RoundTrip(indexed)->typeId(), 98);
  KrValueBox value;
  value.values[1] = 0xBEEF;
  RoundTrip(value);
  KrBox box;
  box.index = 12;
  RoundTrip(box);
  KrBasicShape shape;
  shape.shapeKind = KrBasicShape::kLine;
  shape.opacity = 40;
  shape.value = 2;
  auto s = RoundTrip(shape);
  EXPECT_EQ(static_cast<KrBasicShape*>(s.get())->opacity, 40);
  KrPointText point;
  point.x = 10;
  point.y = 20;
  point.text = KrString("label");
  EXPECT_EQ(static_cast<KrPointText*>(RoundTrip(point).get())->text.compare(KrString("label")), 0);
  KrValueRecord v;
  v.value = 0xA5A5A5A5;
  v.x = 99;  // not stored: a value record has no rectangle
  auto vc = RoundTrip(v);
  EXPECT_EQ(vc->x, 0);
  EXPECT_EQ(static_cast<KrValueRecord*>(vc.get())->value, 0xA5A5A5A5u);
  KrTextBoxRecord link;
  link.value = 3;
  link.text = KrString("https://example.org");
  RoundTrip(link);
}

TEST_F(PageRecords, PolygonAndPathSets) {
  KrPolygonSet poly;
  poly.operation = KrPolygonSet::kClip;
  poly.opacity = 10;
  for (const KrPoint& p : {KrPoint(1, 2), KrPoint(3, 4), KrPoint(5, 6), KrPoint(7, 8), KrPoint(9, 10)}) {
    poly.points.append(p);
  }
  poly.counts.append(3);
  poly.counts.append(2);
  auto back = RoundTrip(poly);
  auto* p = static_cast<KrPolygonSet*>(back.get());
  ASSERT_EQ(p->points.count(), 5u);
  EXPECT_EQ(p->points.elementAt(4)->y, 10);
  EXPECT_EQ(p->opacity, 10);

  // No polygons: the opacity byte is read only when the body is longer
  // than 22 bytes.
  std::vector<uint8_t> body = Rect(0, 0, 0, 0);
  for (uint8_t b : {7, 0, 1, 0, 0, 0}) body.push_back(b);
  EXPECT_EQ(ReadBody<KrPolygonSet>(64, body)->opacity, 255);
  body.push_back(33);
  EXPECT_EQ(ReadBody<KrPolygonSet>(64, body)->opacity, 33);
  // Point counts promising more than the body holds read no points.
  std::vector<uint8_t> liar = Rect(0, 0, 0, 0);
  for (uint8_t b : {7, 0, 0, 0, 1, 0, 0xFF, 0xFF}) liar.push_back(b);
  auto none = ReadBody<KrPolygonSet>(64, liar);
  EXPECT_EQ(none->points.count(), 0u);

  KrPathSet path;
  path.subValues.append(1);
  path.subValues.append(2);
  path.counts.append(2);
  path.points.append(KrPoint(1, 1));
  path.points.append(KrPoint(2, 2));
  path.pointValues.append(5);
  path.pointValues.append(6);
  path.lastByte = 4;
  auto pc = RoundTrip(path);
  EXPECT_EQ(static_cast<KrPathSet*>(pc.get())->pointValues.count(), 2u);
}

TEST_F(PageRecords, AppendedFieldsOfShorterBodies) {
  // 56: second index after 18 bytes, the two bytes from 21.
  std::vector<uint8_t> body = Rect(1, 2, 3, 4);
  body.push_back(5);
  body.push_back(0);
  auto b18 = ReadBody<KrStyledBox>(56, body);
  EXPECT_EQ(b18->index, 5);
  EXPECT_EQ(b18->secondIndex, 65535);
  EXPECT_EQ(b18->bytes[0], 0);
  body.push_back(6);
  body.push_back(0);
  auto b20 = ReadBody<KrStyledBox>(56, body);
  EXPECT_EQ(b20->secondIndex, 6);
  EXPECT_EQ(b20->bytes[0], 0);
  // 96 of 22 bytes keeps its second index.
  std::vector<uint8_t> v = Rect(0, 0, 0, 0);
  for (uint8_t b : {1, 0, 2, 0, 3, 0}) v.push_back(b);
  EXPECT_EQ(ReadBody<KrValueBox>(96, v)->secondIndex, 65535);
  // 108 of kind 4 with flag 0 is 21 bytes and reads back the same.
  KrKindBox kind;
  kind.kind = 4;
  EXPECT_EQ(Serialise(kind).size(), 4u + 21u);
  EXPECT_EQ(RoundTrip(kind)->typeId(), 108);
  KrKindBox open;
  KrTextBoxFormat format;
  format.indent = -200;
  format.alignment = KrTextBoxFormat::kJustify;
  ASSERT_TRUE(open.setFormat(format));
  EXPECT_EQ(Serialise(open).size(), 4u + 55u);
  auto ob = RoundTrip(open);
  ASSERT_NE(static_cast<KrKindBox*>(ob.get())->format, nullptr);
  EXPECT_EQ(static_cast<KrKindBox*>(ob.get())->format->indent, -200);
}

TEST_F(PageRecords, TextLines) {
  KrRunList line;
  line.x = 100;
  line.y = 400;
  line.w = 3000;
  line.h = 240;
  line.angle = 90;
  line.centreX = 7;
  line.selectionExcluded = 1;
  const uint16_t a[] = {'a', 'b'};
  const uint16_t c[] = {'c'};
  KrTextRun* r0 = line.appendRun();
  r0->setUnits(a, 2);
  r0->fontIndex = 2;
  KrTextRun* r1 = line.appendRun();
  r1->setUnits(c, 1);
  r1->syncArrays();
  r1->setMark(0, kTextMarkCurrent);
  line.addLanguageRange(1033, 0, 2);
  int64_t size = 0;
  line.serialSize(&size);
  EXPECT_EQ(size, 4 + 37 + 6 + (7 + 4) + (7 + 2));
  auto back = RoundTrip(line);
  auto* l = static_cast<KrRunList*>(back.get());
  EXPECT_EQ(l->text().compare(KrString("abc")), 0);
  EXPECT_EQ(l->textLength(), 3);
  EXPECT_EQ(l->runAt(1)->markAt(0), 0) << "marks are not part of the stream";
  EXPECT_EQ(l->angle, 90);
  EXPECT_FALSE(l->isRightToLeft());
  l->addLanguageRange(1025, 0, 0);
  EXPECT_TRUE(l->isRightToLeft());

  // A body that ends right after the runs: no ranges and every default.
  std::vector<uint8_t> body = Rect(0, 0, 0, 0);
  for (int b : {0, 1, 0, 0, 1, 0, 0xFF, 0xFF, 0, int{'z'}, 0}) body.push_back(static_cast<uint8_t>(b));
  auto bare = ReadBody<KrRunList>(55, body);
  EXPECT_EQ(bare->runCount(), 1);
  EXPECT_EQ(bare->rangeCount(), 0);
  EXPECT_EQ(bare->value, 1000);
  EXPECT_EQ(bare->angle, 0);
  EXPECT_EQ(bare->selectionExcluded, 0);
  // The right-to-left flag without ranges gives the whole line a range.
  bare->rightToLeft = 1;
  EXPECT_TRUE(bare->isRightToLeft());
  ASSERT_EQ(bare->rangeCount(), 1);
  EXPECT_EQ(bare->ranges.elementAt(0)->language, 1);
  // A negative run count (128 or more runs) yields no runs.
  body[17] = 0x80;
  EXPECT_EQ(ReadBody<KrRunList>(55, body)->runCount(), 0);
}

TEST_F(PageRecords, GlyphText) {
  KrGlyphText block;
  block.resize(2);
  const uint16_t u[] = {'x', 'y', 'z'};
  KrGlyphLine* line = block.lineAt(0);
  line->units.resize(6);
  for (int i = 0; i < 3; ++i) *line->units.elementAt(i) = u[i];
  line->first.append({1, 2});
  line->value = 42;
  EXPECT_EQ(line->serialSize(), 6 + 12 * 3);
  auto back = RoundTrip(block);
  auto* g = static_cast<KrGlyphText*>(back.get());
  EXPECT_EQ(g->unitCount(), 3);
  EXPECT_EQ(g->lineAt(0)->value, 42u);
  EXPECT_EQ(g->lineAt(0)->marks.count(), 3u);
}

TEST_F(PageRecords, ShapesAndTheirProperties) {
  KrShapeObject shape;
  shape.index = 5;  // the shape kind
  shape.x = 10;
  for (int32_t t : {0, 5, 7, 16, 17, 18, 19, 20, 22, 25}) {
    KrShapeProperty* p = KrCreateShapeProperty(t);
    ASSERT_NE(p, nullptr) << t;
    shape.appendProperty(p);
  }
  auto* geometry = static_cast<KrCustomGeometry*>(shape.propertyAt(9));
  const uint32_t four = 44;
  KrCustomGeometry::PartRef refs[] = {{5, const_cast<uint32_t*>(&four)}};
  geometry->setParts(refs, 1);
  EXPECT_EQ(geometry->partsSize(), 8);
  auto back = RoundTrip(shape);
  auto* s = static_cast<KrShapeObject*>(back.get());
  ASSERT_EQ(s->propertyCount(), 10);
  EXPECT_EQ(s->propertyAt(3)->propertyType, 16);
  EXPECT_EQ(s->propertyAt(4)->propertyType, 17);
  EXPECT_EQ(s->shapeKind(), 5);
  EXPECT_EQ(*static_cast<KrCustomGeometry*>(s->propertyAt(9))->part4, 44u);
  EXPECT_EQ(KrCreateShapeProperty(26), nullptr);

  // A shape of exactly 22 body bytes has no properties; a property of an
  // unknown type among others is passed over.
  std::vector<uint8_t> body = {1, 0};
  for (uint8_t b : Rect(1, 2, 3, 4)) body.push_back(b);
  for (uint8_t b : {0, 0, 0xFF, 0xFF}) body.push_back(b);
  EXPECT_EQ(ReadBody<KrShapeObject>(101, body)->propertyCount(), 0);
  const std::vector<uint8_t> props[] = {{2, 0, 0, 0, 9, 0}, {3, 0, 0, 26, 1, 2, 3}, {2, 0, 0, 21, 8, 0}};
  for (const auto& p : props) body.insert(body.end(), p.begin(), p.end());
  auto two = ReadBody<KrShapeObject>(101, body);
  ASSERT_EQ(two->propertyCount(), 2);
  EXPECT_EQ(two->propertyAt(1)->propertyType, 21);
  EXPECT_EQ(static_cast<KrShapeFieldProperty*>(two->propertyAt(1))->field(0), 8u);

  // A property 7 of 60 body bytes keeps its last byte.
  KrShapeFieldProperty seven(7);
  KrMemStream sevenBytes(nullptr, 128);
  const int32_t n = seven.write(&sevenBytes);
  EXPECT_EQ(n, 4 + 61);
  sevenBytes.seek(4);
  KrShapeFieldProperty short7(7);
  short7.setField(17, 9);
  short7.read(&sevenBytes, 60);
  EXPECT_EQ(short7.field(17), 9u);
}

// A custom geometry writes the parts it holds in the order 0 to 6, each with
// the body size its entries give, and reads them back; a part whose count
// claims more entries than its body holds is left absent and the parts after
// it are still read.
TEST_F(PageRecords, CustomGeometryPartsInOrderAndAHostileCount) {
  using G = KrCustomGeometry;
  auto* rect = new G::Rect();
  rect->values[0] = -3;
  auto* p1 = new G::Entries<G::Entry1>();
  ASSERT_TRUE(p1->entries.resize(2 * sizeof(G::Entry1)));
  p1->entries.elementAt(1)->v[3] = 0x1234;
  auto* p2 = new G::Entries<G::Entry2>();
  ASSERT_TRUE(p2->entries.resize(1 * sizeof(G::Entry2)));
  *p2->entries.elementAt(0) = {1, 0x01020304u, 2, 0xA0B0C0D0u};
  auto* p3 = new G::Entries<G::Entry3>();
  ASSERT_TRUE(p3->entries.resize(3 * sizeof(G::Entry3)));
  p3->entries.elementAt(2)->v[1] = 77;
  auto* p6 = new G::Entries<uint32_t>();
  ASSERT_TRUE(p6->entries.resize(1 * sizeof(uint32_t)));
  *p6->entries.elementAt(0) = 99;
  const uint32_t four = 4, five = 5;
  // Given out of order: the writer still writes 0 to 6.
  const G::PartRef refs[] = {{7, p6}, {6, const_cast<uint32_t*>(&five)}, {4, p3}, {1, rect},
                             {3, p2},  {2, p1}, {5, const_cast<uint32_t*>(&four)}, {9, nullptr}};
  G geometry;
  geometry.setParts(refs, 8);
  // Bodies: 16, 4 + 8n, 4 + 12n, 4 + 4n, 4, 4, 4 + 4n; each with a header.
  EXPECT_EQ(geometry.partsSize(), (4 + 16) + (4 + 4 + 16) + (4 + 4 + 12) + (4 + 4 + 12) + 8 + 8 + (4 + 4 + 4));
  KrMemStream s(nullptr, 256);
  const int32_t n = geometry.write(&s);
  EXPECT_EQ(n, 4 + geometry.partsSize());
  s.seek(4);
  std::vector<std::pair<uint8_t, uint32_t>> headers;
  while (s.tell() < n) {
    uint8_t type = 0;
    uint32_t length = 0;
    const int32_t at = s.tell();
    KrReadRecordHeader(&s, &type, &length);
    headers.emplace_back(type, length);
    s.seek(at + 4 + static_cast<int32_t>(length));
  }
  const std::vector<std::pair<uint8_t, uint32_t>> want = {{0, 16}, {1, 20}, {2, 16}, {3, 16}, {4, 4}, {5, 4}, {6, 8}};
  EXPECT_EQ(headers, want);

  s.seek(4);
  G back;
  back.read(&s, static_cast<uint32_t>(n - 4));
  EXPECT_EQ(s.tell(), n);
  ASSERT_NE(back.part0, nullptr);
  EXPECT_EQ(back.part0->values[0], -3);
  ASSERT_NE(back.part1, nullptr);
  EXPECT_EQ(back.part1->entries.count(), 2u);
  EXPECT_EQ(back.part1->entries.elementAt(1)->v[3], 0x1234);
  ASSERT_NE(back.part2, nullptr);
  EXPECT_EQ(back.part2->entries.elementAt(0)->d, 0xA0B0C0D0u);
  ASSERT_NE(back.part3, nullptr);
  EXPECT_EQ(back.part3->entries.count(), 3u);
  EXPECT_EQ(back.part3->entries.elementAt(2)->v[1], 77);
  ASSERT_TRUE(back.part4 != nullptr && back.part5 != nullptr && back.part6 != nullptr);
  EXPECT_EQ(*back.part4, 4u);
  EXPECT_EQ(*back.part5, 5u);
  EXPECT_EQ(*back.part6->entries.elementAt(0), 99u);

  // Part 1 claims 1000 entries in a body of 12 bytes, an unknown part 9
  // follows, then part 4.
  std::vector<uint8_t> body;
  auto header = [&](uint8_t type, uint32_t length) {
    const uint32_t word = static_cast<uint32_t>(type) << 24 | length;
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(word >> (8 * i)));
  };
  header(1, 12);
  for (uint8_t b : {0xE8, 0x03, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}) body.push_back(b);
  header(9, 2);
  body.push_back(0);
  body.push_back(0);
  header(4, 4);
  for (uint8_t b : {7, 0, 0, 0}) body.push_back(b);
  KrMemStream h(body.data(), static_cast<int32_t>(body.size()));
  G hostile;
  hostile.read(&h, static_cast<uint32_t>(body.size()));
  EXPECT_EQ(h.tell(), static_cast<int32_t>(body.size()));
  EXPECT_EQ(hostile.part1, nullptr);
  ASSERT_NE(hostile.part4, nullptr);
  EXPECT_EQ(*hostile.part4, 7u);
}

TEST_F(PageRecords, GroupsReadEveryChildAsAShape) {
  KrShapeGroup group;
  group.w = 1000;
  group.h = 500;
  auto* child = new KrShapeObject();
  child->index = 7;
  group.appendShape(child);
  auto back = RoundTrip(group);
  EXPECT_EQ(static_cast<KrShapeGroup*>(back.get())->shapeCount(), 1);
  // A child whose header type is not 101 is still a shape.
  KrMemStream s(nullptr, 64);
  KrRecordWriter w(&s, 102);
  w.i32(1);
  w.i32(2);
  w.u16(0);
  w.u16(0);
  {
    KrRecordWriter odd(&s, 55);
    odd.u16(9);
    for (int i = 0; i < 20; ++i) odd.u8(0);
    w.nested(odd.finish());
  }
  const int32_t n = w.finish();
  s.seek(4);
  KrShapeGroup read;
  read.read(&s, static_cast<uint32_t>(n - 4));
  ASSERT_EQ(read.shapeCount(), 1);
  EXPECT_EQ(read.shapeAt(0)->shapeKind(), 9);
}

TEST_F(PageRecords, CellGridsRoundTripWithRowsAndMerges) {
  KrCellGrid grid;
  grid.rowExtent = 300;
  grid.setPairs(std::vector<int32_t>{1, 2, 3, 4, 5, 6}.data());
  grid.setFirstText(KrString("head"));
  grid.appendSpan(KrGridSpan::kRows, 0, 9, 300, 1)->formatIndex = 5;
  grid.appendSpan(KrGridSpan::kColumns, 2, 4, 1200, 0)->formatIndex = 3;
  grid.setRowCount(4);
  auto* row = new KrGridRow();
  auto* cell = new KrGridCell();
  cell->text = KrString("cell");
  cell->formatIndex = 7;
  cell->entries.append({1, 2, 0});
  cell->entries.append({3, 4, 0});
  cell->trailing = 11;
  EXPECT_EQ(cell->serialSize(), 4 + 11 + 2 * 4 + 16);
  row->setCell(1, cell);
  grid.setRow(1, row);
  auto* merge = new KrMergeRange();
  merge->firstColumn = 0;
  merge->lastColumn = 2;
  merge->firstRow = merge->lastRow = 3;
  grid.merges().append(merge);
  auto back = RoundTrip(grid);
  auto* g = static_cast<KrCellGrid*>(back.get());
  EXPECT_EQ(g->rowCount, 4u);
  ASSERT_NE(g->cellAt(1, 1), nullptr);
  EXPECT_EQ(g->cellAt(1, 1)->trailing, 11);
  EXPECT_EQ(g->cellAt(1, 1)->entries.count(), 2u);
  EXPECT_EQ(g->cellAt(1, 0), nullptr);
  EXPECT_EQ(g->firstText.compare(KrString("head")), 0);
  EXPECT_NE(g->findMerge(3, 1), nullptr);
  EXPECT_EQ(g->findMerge(2, 1), nullptr);
  // Formats: a row span's own format wins, then the column's, else 15.
  EXPECT_EQ(g->cellFormat(1, 1), 7);
  EXPECT_EQ(g->cellFormat(1, 3), 5) << "an empty cell takes its spans' format";
  g->spanAt(0)->formatIndex = KrGridSpan::kNoFormat;
  EXPECT_EQ(g->spanFormat(2, 3), 3);
  EXPECT_EQ(g->spanFormat(20, 0), 15);
}

TEST_F(PageRecords, GridSpanLookupAndMergeIndex) {
  KrCellGrid grid;
  grid.appendSpan(KrGridSpan::kRows, 10, 20, 1, 0);
  grid.appendSpan(KrGridSpan::kRows, 0, 5, 1, 0);  // out of order: missed
  EXPECT_NE(grid.spanAt(15, KrGridSpan::kRows), nullptr);
  EXPECT_EQ(grid.spanAt(3, KrGridSpan::kRows), nullptr);

  struct Case {
    int32_t columns, rows;
    bool table;
  } cases[] = {{127, 128, true}, {128, 128, false}};
  for (const Case& k : cases) {
    KrMergeIndex index;
    auto* a = new KrMergeRange();
    a->lastColumn = k.columns - 1;
    a->lastRow = 0;
    auto* b = new KrMergeRange();
    b->firstRow = b->lastRow = k.rows - 1;
    b->lastColumn = 1;
    auto* c = new KrMergeRange();
    c->firstRow = c->lastRow = 5;
    c->firstColumn = c->lastColumn = 5;
    index.append(b);
    index.append(a);
    index.append(c);
    index.build();
    EXPECT_EQ(index.hasTable(), k.table) << k.columns;
    EXPECT_EQ(index.rangeAt(0), a) << "sorted by first row";
    EXPECT_EQ(index.find(0, k.columns - 1), a);
    EXPECT_EQ(index.find(k.rows - 1, 1), b);
    EXPECT_EQ(index.find(5, 5), c);
    EXPECT_EQ(index.find(4, 4), nullptr);
    EXPECT_EQ(index.find(k.rows, 0), nullptr);
  }
}

TEST_F(PageRecords, GridSettingsOf17BytesAndHostileRowCounts) {
  KrMemStream s(nullptr, 64);
  KrRecordWriter grid(&s, 58);
  {
    KrRecordWriter settings(&s, 59);
    settings.u16(100);
    settings.u16(200);
    settings.u8(1);
    for (int i = 0; i < 4; ++i) settings.u16(0);
    settings.u32(0x7FFFFFFF);  // a row count the body cannot hold rows for
    grid.nested(settings.finish());
  }
  {
    KrRecordWriter row(&s, 61);
    row.u16(0xFFFF);  // cells it does not have
    grid.nested(row.finish());
  }
  const int32_t n = grid.finish();
  s.seek(4);
  KrCellGrid read;
  read.read(&s, static_cast<uint32_t>(n - 4));
  EXPECT_EQ(read.rowExtent, 100);
  EXPECT_EQ(read.emptyFlag, 0);
  EXPECT_EQ(read.setting, 0);
  EXPECT_EQ(read.rowCount, 0x7FFFFFFFu) << "kept as stored";
  EXPECT_LT(read.rowSlots(), 100) << "but no slot array of that size";
  ASSERT_NE(read.rowAt(0), nullptr);
  EXPECT_EQ(read.rowAt(0)->count(), 0);
}

TEST_F(PageRecords, AlternateRectangles) {
  KrBasicShape shape;
  shape.x = 5;
  EXPECT_EQ(shape.left(true), 5) << "no alternate rectangle yet";
  shape.setAltRect(1, 2, 3, 4);
  EXPECT_EQ(shape.left(true), 1);
  EXPECT_EQ(shape.left(false), 5);
  EXPECT_EQ(shape.height(true), 4);
  KrBox box;  // keeps none
  box.x = 8;
  box.setAltRect(1, 1, 1, 1);
  EXPECT_EQ(box.left(true), 8);
  // The alternate rectangle is not serialised.
  EXPECT_EQ(RoundTrip(shape)->left(true), 5);
}

}  // namespace
