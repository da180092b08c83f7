/*
 * Checks the tagged value PdfObject with the containers it can hold, and a small cache ordered by
 * use. A value is set up by an init call, handed to a container by add or set, read back into
 * another object and released with free. Copies of an array share one counted body, while names
 * get a buffer of their own. Keys and items given to the cache are not deleted by the test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/KrTestHeap.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfCache.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/gfx/PdfCacheKey.h"

namespace {

using PdfObjectTest = KrTestHeap;

// An integer holds nothing on the heap, so it can be returned by value and needs no free.
PdfObject Int(int32_t v) {
  PdfObject o;
  o.initInt(v);
  return o;
}

TEST_F(PdfObjectTest, DictionaryLaterEntryWinsAndRemoveTakesTheFirst) {
  PdfObject d;
  d.initDict(nullptr);
  PdfObject a = Int(1), b = Int(2);
  d.dict->add(PdfMem::copyString("Length"), &a);
  d.dict->add(PdfMem::copyString("Length"), &b);
  PdfObject v;
  EXPECT_EQ(d.dict->lookup("Length", &v)->intg, 2);
  v.free();
  // remove() does not release the removed entry: the caller does.
  char* key = const_cast<char*>(d.dict->getKey(0));
  d.dict->remove("Length");
  PdfMem::free(key);
  EXPECT_EQ(d.dict->getLength(), 1);
  EXPECT_EQ(d.dict->lookup("Length", &v)->intg, 2);
  v.free();
  int32_t num, gen;
  // The remaining value is direct, not a reference, so both numbers come back as -1.
  d.dict->lookupRef("Length", &num, &gen);
  EXPECT_EQ(num, -1);
  EXPECT_EQ(gen, -1);
  EXPECT_TRUE(d.dict->lookup("Missing", &v)->isNull());
  d.free();
}

TEST_F(PdfObjectTest, SetReplacesOrAddsAndTypeIsChecked) {
  PdfObject d;
  d.initDict(nullptr);
  PdfObject n;
  n.initName(PdfMem::copyString("Page"));
  d.dict->set("Type", &n);
  EXPECT_TRUE(d.dict->isType("Page"));
  // set() took over the first name, so n is simply initialised again without a free.
  n.initName(PdfMem::copyString("Pages"));
  d.dict->set("Type", &n);
  EXPECT_EQ(d.dict->getLength(), 1);
  EXPECT_TRUE(d.isDict("Pages"));
  EXPECT_FALSE(d.dict->isType("Page"));
  d.free();
}

TEST_F(PdfObjectTest, ArrayGrowsFromEightAndAnswersNullOutOfRange) {
  PdfObject a;
  a.initArray(nullptr);
  for (int i = 0; i < 8; ++i) {
    PdfObject v = Int(i);
    a.array->add(&v);
  }
  EXPECT_EQ(a.array->getCapacity(), 8);
  PdfObject v = Int(8);
  a.array->add(&v);
  EXPECT_EQ(a.array->getCapacity(), 16);
  PdfObject out;
  EXPECT_TRUE(a.array->get(-1, &out)->isNull());
  EXPECT_TRUE(a.array->get(9, &out)->isNull());
  EXPECT_EQ(a.array->get(8, &out)->intg, 8);
  a.free();
}

TEST_F(PdfObjectTest, CopiesShareArraysAndDuplicateStrings) {
  PdfObject a;
  a.initArray(nullptr);
  PdfObject s;
  s.initString(new PdfString("abc"));
  a.array->add(&s);
  PdfObject b;
  a.copy(&b);
  EXPECT_EQ(a.array, b.array);
  EXPECT_EQ(a.array->refCount, 2);
  // Drops the count from 2 to 1; b still reads the array below.
  a.free();
  EXPECT_TRUE(a.isNone());
  a.free();  // twice is harmless
  PdfString got;
  EXPECT_TRUE(b.array->getString(0, &got));
  EXPECT_EQ(std::string(got.getCString()), "abc");
  PdfObject name, nameCopy;
  name.initName(PdfMem::copyString("N"));
  name.copy(&nameCopy);
  EXPECT_NE(name.name, nameCopy.name);
  EXPECT_TRUE(nameCopy.isName("N"));
  name.free();
  nameCopy.free();
  b.free();
}

// equals() casts without a check, so a cache holding these keys must hold no other kind.
struct IntKey : PdfCacheKey {
  explicit IntKey(int v) : v(v) {}
  bool equals(const PdfCacheKey* other) const override {
    return static_cast<const IntKey*>(other)->v == v;
  }
  int v;
};

TEST_F(PdfObjectTest, CacheKeepsMostRecentFirstAndDropsTheLeastRecent) {
  PdfCache cache(8);
  for (int i = 0; i < 8; ++i) cache.add(new IntKey(i), new PdfCacheItem());
  // Slots now hold 7..0; looking up 2 (slot 5) moves it to the front.
  IntKey two(2);
  EXPECT_NE(cache.lookup(&two), nullptr);
  int order[] = {2, 7, 6, 5, 4, 3, 1, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<const IntKey*>(cache.getKey(i))->v, order[i]);
  // The cache is full, so this add pushes out the last slot, key 0.
  cache.add(new IntKey(9), new PdfCacheItem());
  IntKey zero(0);
  EXPECT_EQ(cache.lookup(&zero), nullptr);
  EXPECT_EQ(cache.getCount(), 8);
}

}  // namespace
