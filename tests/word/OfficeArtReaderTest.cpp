// OfficeArt drawing records: containers built in memory (a small record
// writer), walked into shape records; lying lengths, deep nesting and
// complex data outside their block as hostile cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/KrTestHeap.h"
#include "word/officeart/OfficeArtReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

Bytes record(uint16_t type, uint16_t instance, const Bytes& body, int32_t lie = 0) {
  Bytes r;
  put16(r,
        uint32_t(instance << 4) | (type == 0xF000 || (type >= 0xF001 && type <= 0xF005) ? 0xF : 0));
  put16(r, type);
  put32(r, uint32_t(int64_t(body.size()) + lie));
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes fsp(uint32_t spid, uint32_t flags, uint16_t type = 1) {
  Bytes b;
  put32(b, spid);
  put32(b, flags);
  return record(0xF00A, type, b);
}

Bytes fspgr(int32_t l, int32_t t, int32_t r, int32_t bo) {
  Bytes b;
  put32(b, uint32_t(l));
  put32(b, uint32_t(t));
  put32(b, uint32_t(r));
  put32(b, uint32_t(bo));
  return record(0xF009, 0, b);
}

Bytes fopt(std::initializer_list<std::pair<uint16_t, uint32_t>> props, const Bytes& complex = {}) {
  Bytes b;
  for (const auto& p : props) {
    put16(b, p.first);
    put32(b, p.second);
  }
  b.insert(b.end(), complex.begin(), complex.end());
  return record(0xF00B, uint16_t(props.size()), b);
}

class OfficeArtTest : public KrTestHeap {};

TEST_F(OfficeArtTest, DrawingGroupHeaderAndClusters) {
  struct Row {
    uint32_t cidcl;
    uint32_t pairsWritten;
    int32_t result;
    uint32_t clusters;
  } rows[] = {{1, 0, 1, 0}, {3, 2, 1, 2}, {3, 1, 0, 0}, {0xFFFFFFFF, 1, 0, 0}};
  for (const Row& r : rows) {
    Bytes b;
    put32(b, 1025);
    put32(b, r.cidcl);
    put32(b, 2);
    put32(b, 1);
    for (uint32_t i = 0; i < r.pairsWritten; ++i) {
      put32(b, i + 1);
      put32(b, 1024 + i);
    }
    Bytes dgg = record(0xF006, 0, b);
    OfficeArtReader reader;
    EXPECT_EQ(reader.readDrawingGroup(dgg.data(), uint32_t(dgg.size())), r.result) << r.cidcl;
    EXPECT_EQ(reader.m_clusters.count(), r.clusters);
    if (r.result == 1) {
      EXPECT_EQ(reader.m_nSpidMax, 1025u);
    }
  }
}

TEST_F(OfficeArtTest, BlipStoreEntries) {
  Bytes longBody(60, 0);
  longBody[0] = 5;      // JPEG
  longBody[28] = 0x10;  // foDelay 16
  longBody[40] = 0xEE;  // past the stored 36 bytes
  Bytes shortBody(10, 0);
  shortBody[0] = 6;
  Bytes store = record(0xF001, 2,
                       cat({record(0xF007, 5, longBody), record(0xF007, 6, shortBody),
                            record(0xF00B, 0, Bytes(4, 0))}));
  OfficeArtReader reader;
  ASSERT_EQ(reader.readDrawingGroup(store.data(), uint32_t(store.size())), 1);
  ASSERT_EQ(reader.m_blips.count(), 2u);
  EXPECT_EQ(reader.blip(1)->btWin32, 5);
  EXPECT_EQ(reader.blip(1)->foDelay, 16u);
  EXPECT_EQ(reader.blip(2)->btWin32, 6);
  EXPECT_EQ(reader.blip(2)->foDelay, 0u);
  EXPECT_EQ(reader.blip(0), nullptr);
  EXPECT_EQ(reader.blip(3), nullptr);
}

TEST_F(OfficeArtTest, GroupsListTheirShapes) {
  Bytes nested = record(0xF003, 0,
                        cat({record(0xF004, 0, cat({fspgr(0, 0, 100, 100), fsp(1026, 0x1 | 0x2)})),
                             record(0xF004, 0, fsp(1027, 0x2, 75))}));
  Bytes patriarch = record(
      0xF003, 0,
      cat({record(0xF004, 0, cat({fspgr(0, 0, 1000, 1000), fsp(1024, 0x1 | 0x4, 0)})),
           record(0xF004, 0,
                  cat({fsp(1025, 0x2, 202), fopt({{0x180, 1}}), fopt({{0x180, 3}, {0x181, 255}})})),
           nested}));
  Bytes drawing = cat({record(0xF008, 0, Bytes(8, 0)), patriarch});
  OfficeArtReader reader;
  ASSERT_EQ(reader.readDrawing(drawing.data(), uint32_t(drawing.size())), 1);
  // The patriarch, its direct shape and the nested group shape are listed
  // in the drawing list; the nested group's shape in its child list.
  ASSERT_EQ(reader.m_shapes.count(), 3u);
  OfficeArtShape* direct = *reader.m_shapes.elementAt(1);
  EXPECT_EQ(direct->spid, 1025u);
  EXPECT_EQ(direct->shapeType, 202);
  ASSERT_NE(direct->props, nullptr);
  EXPECT_EQ(direct->props->m_nCount, 2u);  // the second table replaced the first
  EXPECT_EQ(reader.m_bHasPictureFill, 1);
  OfficeArtShape* group = *reader.m_shapes.elementAt(2);
  EXPECT_TRUE(group->isGroup());
  EXPECT_EQ(group->groupSpace, KrRect(0, 0, 100, 100));
  ASSERT_EQ(group->children.count(), 1u);
  EXPECT_EQ((*group->children.elementAt(0))->isPicture, 1);
}

TEST_F(OfficeArtTest, PropertyGroupsAndInsert) {
  struct Row {
    uint16_t id;
    int32_t group;
  } rows[] = {{0x3FF, 15}, {0x400, 15}, {0x300, 11}, {0x301, 12}, {0, 0},
              {127, 1},    {0x180, 6},  {0x7C8, 23}, {0x3FFF, 23}};
  for (const Row& r : rows) EXPECT_EQ(OfficeArtPropertyGroup(r.id), r.group) << r.id;
  OfficeArtPropertySet set;
  ASSERT_TRUE(set.add({0x181, 1}));
  ASSERT_TRUE(set.add({0x183, 3}));
  ASSERT_TRUE(set.insert(6, 1, {0x182, 2}));
  ASSERT_TRUE(set.insert(6, 9, {0x184, 4}));  // past the end: no change
  ASSERT_EQ(set.group(6).count(), 3u);
  EXPECT_EQ(set.group(6).elementAt(1)->value, 2u);
  EXPECT_EQ(set.find(0x183)->value, 3u);
  EXPECT_EQ(set.find(0x184), nullptr);
}

TEST_F(OfficeArtTest, ComplexDataStayInsideTheirBlock) {
  // Vertices: 3 elements of 4 bytes (size -16: 16 / 4), value 12 matches.
  Bytes complex;
  put16(complex, 3);
  put16(complex, 3);
  put16(complex, 0xFFF0);
  for (int i = 0; i < 6; ++i) put16(complex, uint32_t(i));
  complex.push_back(0xAB);  // a second datum of one byte
  Bytes body = fopt({{0x8145, 12}, {0x8146, 1}, {0x8147, 1000}}, complex);
  OfficeArtPropertySet set;
  ASSERT_TRUE(set.read(body.data() + 8, uint32_t(body.size() - 8), 3));
  uint32_t size = 0;
  const uint8_t* v = set.takeComplex(*set.find(0x145), &size);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(size, 18u);  // header and data
  const uint8_t* s = set.takeComplex(*set.find(0x146), &size);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(*s, 0xAB);
  // A datum longer than what is left is refused, and so is what follows.
  EXPECT_EQ(set.takeComplex(*set.find(0x147), &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(set.takeComplex(OfficeArtProperty{0x8148, 0}, &size), nullptr);
  // A table claiming more properties than it holds keeps what fits.
  Bytes lying;
  put16(lying, 0x180);
  put32(lying, 1);
  OfficeArtPropertySet partial;
  ASSERT_TRUE(partial.read(lying.data(), uint32_t(lying.size()), 500));
  EXPECT_EQ(partial.m_nCount, 1u);
  EXPECT_EQ(partial.m_complex.count(), 0u);
}

TEST_F(OfficeArtTest, HostileContainers) {
  // A record longer than its container fails it; shapes read before stay.
  Bytes lying = cat({record(0xF004, 0, fsp(1, 0)), record(0xF004, 0, fsp(2, 0), 1000)});
  OfficeArtReader a;
  EXPECT_EQ(a.readDrawing(lying.data(), uint32_t(lying.size())), 0);
  EXPECT_EQ(a.m_drawing.count(), 1u);
  Bytes inner = record(0xF004, 0, cat({fsp(3, 0), record(0xF00B, 1, Bytes(6, 0), 50)}));
  OfficeArtReader b;
  EXPECT_EQ(b.readDrawing(inner.data(), uint32_t(inner.size())), 0);
  // A header cut short fails the walk.
  Bytes cut = {0x0F, 0x00, 0x04, 0xF0};
  OfficeArtReader c;
  EXPECT_EQ(c.readDrawing(cut.data(), uint32_t(cut.size())), 0);
  EXPECT_EQ(c.readDrawing(nullptr, 0), 1);
  // 100,000 nested groups: the walk stops descending at the cap, in
  // bounded time and stack.
  // The group headers are written outermost first, each one's length
  // covering the headers inside it and the shape.
  const int depth = 100000;
  const Bytes shape = record(0xF004, 0, fsp(9, 0x2));
  Bytes nest;
  nest.reserve(size_t(depth) * 8 + shape.size());
  for (int i = 0; i < depth; ++i) {
    put16(nest, 0xF);
    put16(nest, 0xF003);
    put32(nest, uint32_t(size_t(depth - 1 - i) * 8 + shape.size()));
  }
  nest.insert(nest.end(), shape.begin(), shape.end());
  OfficeArtReader d;
  EXPECT_EQ(d.readDrawing(nest.data(), uint32_t(nest.size())), 1);
  EXPECT_EQ(d.m_drawing.count() + d.m_shapes.count(), 0u);  // the shape sat below the cap
}

TEST_F(OfficeArtTest, PropertiesFromAFreeformStroke) {
  const int32_t pts[] = {0x10005, 6, 10, 20, 30, 40};
  OfficeArtStroke stroke;
  stroke.points = pts;
  stroke.count = 3;
  stroke.bounds = KrRect(0, 0, 30, 40);
  OfficeArtPropertySet set;
  ASSERT_TRUE(OfficeArtPropertySet::fromFreeform(&set, stroke));
  EXPECT_EQ(set.find(322)->value, 30u);
  EXPECT_EQ(set.find(323)->value, 40u);
  EXPECT_EQ(set.find(324)->value, 0u);
  EXPECT_EQ(set.find(325)->value, 18u);           // 4n + 6
  EXPECT_EQ(set.find(326)->value, 2u * (7 + 3));  // c = 2n + 1
  EXPECT_EQ(set.find(383)->value, 0x10001u);
  // The vertices, then the segment array: header, moveTo, two line pairs,
  // the open marker and the end.
  const KrTypedArray<uint8_t>& d = set.m_complex;
  auto w = [&d](uint32_t i) {
    return uint32_t(*d.elementAt(2 * i) | (*d.elementAt(2 * i + 1) << 8));
  };
  ASSERT_EQ(d.count(), 2u * (3 + 6 + 3 + 1 + 4 + 2));
  EXPECT_EQ(w(2), 0xFFF0u);
  EXPECT_EQ(w(3), 5u);  // the low 16 bits of the coordinate
  EXPECT_EQ(w(9), 7u);
  EXPECT_EQ(w(10), 10u);  // open: c + 3
  EXPECT_EQ(w(12), 0x4000u);
  EXPECT_EQ(w(13), 0xAC00u);
  EXPECT_EQ(w(14), 0x0001u);
  EXPECT_EQ(w(17), 0xAC00u);
  EXPECT_EQ(w(18), 0x8000u);
  stroke.closed = true;
  stroke.curved = true;
  OfficeArtPropertySet curved;
  ASSERT_TRUE(OfficeArtPropertySet::fromFreeform(&curved, stroke));
  EXPECT_EQ(curved.find(324)->value, 3u);
  EXPECT_EQ(curved.find(326)->value, 2u * ((2 * 3 / 3 + 3 + 1) + 3));
}

}  // namespace
