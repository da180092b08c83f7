// The defaults every embedded data object inherits: the child chain freed
// member by member, identity by source and by name, and a fresh attribute
// record that reports every value unset.
#include <gtest/gtest.h>

#include <vector>

#include "common/text/KrString.h"
#include "common/KrTestHeap.h"
#include "image/ObjDataAttr.h"
#include "image/ObjDataBase.h"

namespace {

std::vector<int> g_deleted;

class Named : public ObjDataBase {
 public:
  explicit Named(const char* name, int tag = 0) : m_nTag(tag) { m_strName = KrString(name); }
  ~Named() override { g_deleted.push_back(m_nTag); }
  int32_t objectKind() const override { return 0; }
  int m_nTag;
};

// Identifies its data by a shared source object, as the cached pictures do.
class Keyed : public Named {
 public:
  Keyed(const char* name, const ObjDataBase* key) : Named(name), m_pKey(key) {}
  const ObjDataBase* source() const override { return m_pKey; }
  const ObjDataBase* m_pKey;
};

class ObjDataDefaultsTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    g_deleted.clear();
  }
};

TEST_F(ObjDataDefaultsTest, AChainOfThreeIsDeletedOnceEachInChainOrder) {
  Named* head = new Named("head", 0);
  Named* a = new Named("a", 1);
  Named* b = new Named("b", 2);
  Named* c = new Named("c", 3);
  head->m_pChild = a;
  a->m_pChild = b;
  b->m_pChild = c;
  delete head;
  // The head's own part goes first, then the base frees the chain in order.
  EXPECT_EQ(g_deleted, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ObjDataDefaultsTest, ObjectsMatchWhenTheSameOrEquallyNamed) {
  Named x("pic"), y("pic"), z("other");
  EXPECT_FALSE(x.equals(nullptr));
  EXPECT_FALSE(x.sameData(nullptr));
  EXPECT_TRUE(x.equals(&x));
  EXPECT_TRUE(x.equals(&y));   // same name
  EXPECT_FALSE(x.sameData(&y));
  EXPECT_FALSE(x.equals(&z));
  EXPECT_EQ(x.source(), &x);
  EXPECT_EQ(KrString::compare(x.name(), x.key()), 0);
}

TEST_F(ObjDataDefaultsTest, OverridingTheSourceChangesSameDataAndEquals) {
  Named shared("src");
  Keyed p("one", &shared), q("two", &shared), r("three", nullptr);
  EXPECT_TRUE(p.sameData(&q));
  EXPECT_TRUE(p.equals(&q));  // by source, the names differ
  EXPECT_FALSE(p.equals(&r));
}

TEST_F(ObjDataDefaultsTest, AFreshAttributeRecordReportsEverythingUnset) {
  ObjDataAttr a, b;
  EXPECT_EQ(a.getColor(), ObjDataAttr::kNoColor);
  double l = -1, t = -1, r = -1, bt = -1;
  EXPECT_EQ(a.getCrop(&l, &t, &r, &bt), 0);
  int16_t v = 7;
  EXPECT_EQ(a.getBrightness(&v), 0);
  EXPECT_EQ(a.getContrast(&v), 0);
  EXPECT_EQ(a.m_nFlagsA & ObjDataAttr::kTransparencySet, 0);
  EXPECT_EQ(a.m_nThreshold, 50);
  EXPECT_TRUE(a.equals(b));
  a.setTransparency(250);
  EXPECT_EQ(a.m_nTransparency, 100);
  EXPECT_NE(a.m_nFlagsA & ObjDataAttr::kTransparencySet, 0);
  a.setTransparency(0);
  EXPECT_EQ(a.m_nFlagsA & ObjDataAttr::kTransparencySet, 0);
}

}  // namespace
