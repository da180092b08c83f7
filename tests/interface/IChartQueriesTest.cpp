// The chart queries' answers copied into the host's objects: the axes
// record into ints and new arrays of five (bytes as characters), the font
// record into a new array of six names and the size ratio.
#include <gtest/gtest.h>

#include <cstring>

#include "IFakeJni.h"
#include "interface/IChartHostCopy_p.h"
#include "interface/ISheetChartEvents.h"

namespace {

// The host object starts with no fields, so what the asserts find in it was put there by
// KrChartAxesToHost. Each array has its own values, zeros and a negative among them, so that a
// swapped field, a wrong index or a wrong widening shows up as a mismatch. The final 1 has to come
// back as nResult.
TEST(IChartQueriesTest, AxesRecordBecomesArraysOfFive) {
  FakeJni jni;
  jobject host = jni.object({});
  KrChartAxesEvent record;
  std::memset(&record, 0, sizeof record);
  record.type = 7;
  record.nChart = 0xFFFF;  // -1: no host type
  const uint8_t exist[5] = {0xFF, 1, 0, 0, 1};
  const uint8_t info[5] = {0x3F, 0x80, 0, 0, 9};
  const uint8_t scale[5] = {0, 7, 0, 0, 0xFE};
  std::memcpy(record.bExistAxes, exist, 5);
  std::memcpy(record.bAxesInfo, info, 5);
  std::memcpy(record.bScaleInfo, scale, 5);
  const int32_t alignment[5] = {2, -1, 4, -1, 0};
  const int32_t units[5] = {0, 3, 0, 0, 9};
  const double bases[5] = {0, 10, 0, 0, 2.5};
  for (int i = 0; i < 5; ++i) {
    record.nAlignment[i] = alignment[i];
    record.nUnitIndex[i] = units[i];
    record.dLogBase[i] = bases[i];
  }
  KrChartAxesToHost(jni.env(), host, record, 1);
  FakeJni::Object& o = jni.objectAt(host);
  EXPECT_EQ(o.ints["nResult"], 1);
  EXPECT_EQ(o.ints["nType"], 7);
  // The 16-bit 0xFFFF has to arrive as the int -1, so nChart is widened with its sign. The axis
  // bytes checked below go the other way: 0xFF there stays 255.
  EXPECT_EQ(o.ints["nChart"], -1);
  struct Chars {
    const char* field;
    const uint8_t* bytes;
  };
  for (const Chars& c : {Chars{"bExistAxes", exist}, Chars{"bAxesInfo", info}, Chars{"bScaleInfo", scale}}) {
    // The fatal asserts guard the lookups after them: an absent array would be a null reference,
    // and a short one would be indexed past its end.
    ASSERT_NE(o.objects[c.field], nullptr) << c.field;
    const std::vector<jchar>& chars = FakeJni::charsOf(o.objects[c.field]);
    ASSERT_EQ(chars.size(), 5u) << c.field;
    // Bytes are unsigned: 0xFF is the character 0x00FF, not 0xFFFF.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(chars[static_cast<size_t>(i)], jchar(c.bytes[i])) << c.field << i;
  }
  ASSERT_NE(o.objects["nAlignment"], nullptr);
  ASSERT_NE(o.objects["nUnitIndex"], nullptr);
  ASSERT_NE(o.objects["dLogBase"], nullptr);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(FakeJni::intsOf(o.objects["nAlignment"]).at(static_cast<size_t>(i)), alignment[i]);
    EXPECT_EQ(FakeJni::intsOf(o.objects["nUnitIndex"]).at(static_cast<size_t>(i)), units[i]);
    EXPECT_EQ(FakeJni::doublesOf(o.objects["dLogBase"]).at(static_cast<size_t>(i)), bases[i]);
  }
  // References to the new arrays must be given up before the copy returns; a native caller that
  // stays in one JNI frame would otherwise pile them up.
  EXPECT_EQ(jni.localRefs(), 0);
  EXPECT_FALSE(jni.exceptionPending());
}

TEST(IChartQueriesTest, FontRecordBecomesSixNamesAndTheRatio) {
  FakeJni jni;
  jobject host = jni.object({});
  char names[6][32];
  std::memset(names, 0, sizeof names);
  std::strcpy(names[3], "Cambria");
  std::strcpy(names[4], "Calibri");
  std::memset(names[5], 'N', 32);  // no terminator: read within its 32 bytes
  KrChartFontToHost(jni.env(), host, names, 1.5f, 1);
  FakeJni::Object& o = jni.objectAt(host);
  EXPECT_EQ(o.ints["nResult"], 1);
  EXPECT_FLOAT_EQ(o.floats["fRatio"], 1.5f);
  ASSERT_NE(o.objects["fNames"], nullptr);
  const std::vector<jobject>& list = FakeJni::objectsOf(o.objects["fNames"]);
  ASSERT_EQ(list.size(), 6u);
  // Slots 0 to 2 were zeroed and become empty strings, not null entries. Slot 5 is the last one
  // and has no terminator, so a copy that searched for the end would read past the array; its text
  // is exactly 32 characters.
  const std::string expected[6] = {"", "", "", "Cambria", "Calibri", std::string(32, 'N')};
  for (size_t i = 0; i < 6; ++i) {
    ASSERT_NE(list[i], nullptr) << i;
    EXPECT_EQ(FakeJni::textOf(list[i]), expected[i]) << i;
  }
  EXPECT_EQ(jni.localRefs(), 0);
}

TEST(IChartQueriesTest, QueriesWithoutAChartAnswerZeroIntoTheObject) {
  FakeJni jni;
  jobject axes = jni.object({});
  EXPECT_EQ(IGetChartAxesInfo(jni.env(), nullptr, axes), 0);
  FakeJni::Object& a = jni.objectAt(axes);
  EXPECT_EQ(a.ints["nResult"], 0);
  ASSERT_NE(a.objects["bExistAxes"], nullptr);
  // With no chart the host still gets its arrays, five zero characters here and six empty names
  // below, next to the status 0.
  EXPECT_EQ(FakeJni::charsOf(a.objects["bExistAxes"]), std::vector<jchar>(5, 0));
  jobject fonts = jni.object({});
  EXPECT_EQ(IGetChartFontData(jni.env(), nullptr, fonts), 0);
  FakeJni::Object& f = jni.objectAt(fonts);
  ASSERT_NE(f.objects["fNames"], nullptr);
  for (jobject name : FakeJni::objectsOf(f.objects["fNames"])) EXPECT_EQ(FakeJni::textOf(name), "");
  // No host object: nothing is written.
  EXPECT_EQ(IGetChartAxesInfo(jni.env(), nullptr, nullptr), 0);
  EXPECT_EQ(IGetChartFontData(jni.env(), nullptr, nullptr), 0);
  EXPECT_EQ(jni.localRefs(), 0);
}

}  // namespace
