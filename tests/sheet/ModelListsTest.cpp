// The rule lists and their iterators, the index text lists, the listener
// multicasters and the row/column property runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/base/xlsModelLists.h"
#include "sheet/base/xlsPageBreakList.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/edits/xlsRuleList.h"

namespace {

// Texts and rules live on the engine heap.
class ModelLists : public KrTestHeap {};

std::string Text(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.at(i).ucs);
  return out;
}

std::string Texts(const xlsIndexTextList& list) {
  std::string out;
  for (int32_t i = 0; i < list.count(); ++i) out += (i ? "," : "") + Text(list.getText(i));
  return out;
}

TEST_F(ModelLists, RuleListQueriesAnswerTheirInterfacesOnly) {
  xlsRuleList list;
  xlsRuleCollection collection;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(list.query(kRuleListInterface, &out), 1);
  EXPECT_EQ(out, &list);
  EXPECT_EQ(list.query(kRuleListIterator, &out), 1);
  delete static_cast<xlsRuleIterator*>(out);
  EXPECT_EQ(list.query(2, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(collection.query(kRuleCollectionIterator, &out), 1);
  delete static_cast<xlsRuleIterator*>(out);
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(collection.query(kRuleListIterator, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(collection.query(1, nullptr), 0);
}

TEST_F(ModelLists, RuleListIteratorWalksRemovesAndStopsAtHoles) {
  xlsObj a, b, c;
  xlsRuleCollection collection;
  collection.add(&a);
  collection.add(&b);
  collection.add(nullptr);
  collection.add(&c);
  void* out = nullptr;
  ASSERT_EQ(collection.query(kRuleCollectionIterator, &out), 1);
  std::unique_ptr<xlsRuleIterator> it(static_cast<xlsRuleIterator*>(out));
  std::vector<xlsObj*> seen;
  while (it->hasNext()) seen.push_back(it->next());
  EXPECT_EQ(seen, (std::vector<xlsObj*>{&a, &b}));  // the hole ends the walk
  it->remove();                                     // the current slot is null: nothing goes
  EXPECT_EQ(collection.count(), 4);
  it->reset();
  it->remove();  // removes a; b moves to the front
  EXPECT_EQ(collection.count(), 3);
  EXPECT_EQ(collection.at(0), &b);
  EXPECT_EQ(collection.at(9), nullptr);
  for (int i = 0; i < 5; ++i) it->next();  // past the end: null, no read
  EXPECT_EQ(it->next(), nullptr);
  it->remove();
  EXPECT_EQ(collection.count(), 3);
}

bool ParseSome(xlsCondRule* rule, xlsObj* element, void* context) {
  auto* stopAt = static_cast<xlsObj*>(context);
  if (element == stopAt) return false;
  rule->priority = 7;
  return true;
}

TEST_F(ModelLists, RuleListLoadRulesStopsAtTheFirstElementThatDoesNotParse) {
  xlsObj a, b, bad, c;
  xlsRuleList source;
  for (xlsObj* o : {&a, &b, &bad, &c}) source.add(o);
  std::unique_ptr<xlsRuleListHolder> holder;
  EXPECT_EQ(loadRules(nullptr, &source, &holder, ParseSome, &bad), 2);
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->list()->count(), 2);
  EXPECT_EQ(static_cast<xlsCondRule*>(holder->list()->at(1))->priority, 7);
  // A second load appends to the same list.
  EXPECT_EQ(loadRules(nullptr, &source, &holder, ParseSome, nullptr), 4);
  EXPECT_EQ(holder->list()->count(), 6);
  // A source without the list's iterator loads nothing and makes no holder.
  xlsRuleCollection plain;
  plain.add(&a);
  std::unique_ptr<xlsRuleListHolder> none;
  EXPECT_EQ(loadRules(nullptr, &plain, &none, ParseSome, nullptr), 0);
  EXPECT_FALSE(none);
  // The source's borrowed elements are not deleted with it.
  for (int i = 0; i < 4; ++i) {
    void* it = nullptr;
    source.query(kRuleListIterator, &it);
    std::unique_ptr<xlsRuleIterator> iter(static_cast<xlsRuleIterator*>(it));
    iter->remove();
  }
  EXPECT_EQ(source.count(), 0);
}

TEST_F(ModelLists, IndexTextListSetAndGetTexts) {
  xlsIndexTextList list;
  EXPECT_EQ(Text(list.getText(5)), "");
  EXPECT_TRUE(list.setText(3, KrString("d")));
  EXPECT_EQ(list.count(), 4);
  EXPECT_EQ(Texts(list), ",,,d");
  EXPECT_TRUE(list.setText(9, KrString("")));  // an empty text on a missing entry: no change
  EXPECT_EQ(list.count(), 4);
  list.setText(1, KrString("b"));
  EXPECT_TRUE(list.setText(0, KrString("")));  // removes entry 0; the rest move down
  EXPECT_EQ(Texts(list), "b,,d");
  EXPECT_FALSE(list.setText(-1, KrString("x")));
  EXPECT_FALSE(list.setText(xlsIndexTextList::kMaxEntries, KrString("x")));
  EXPECT_EQ(list.count(), 3);
}

TEST_F(ModelLists, IndexTextListFillTextsRepeatsThePattern) {
  struct Case {
    int32_t first, last, start, count;
    std::string expected;
  };
  const Case cases[] = {
      {4, 9, 0, 2, "a,b,c,,a,b,a,b,a,b"},  // downwards from a separate source
      {3, 6, 1, -1, "a,b,c,b,b,b,b"},      // count -1: entry `start` throughout
      {0, 1, 5, 1, "c"},                   // start beyond the source: entries 0 and 1 go
  };
  for (const Case& c : cases) {
    xlsIndexTextList source;
    source.setText(0, KrString("a"));
    source.setText(1, KrString("b"));
    source.setText(2, KrString("c"));
    xlsIndexTextList target;
    target.setText(0, KrString("a"));
    target.setText(1, KrString("b"));
    target.setText(2, KrString("c"));
    target.fillTexts(c.first, c.last, source, c.start, c.count);
    EXPECT_EQ(Texts(target), c.expected) << c.first << ".." << c.last;
  }
  // Upwards within the same list, the pattern read before it is overwritten.
  xlsIndexTextList self;
  self.setText(0, KrString("x"));
  self.setText(1, KrString("p"));
  self.setText(2, KrString("q"));
  self.fillTexts(0, 3, self, 1, 2);
  EXPECT_EQ(Texts(self), "p,q,p,q");
  // A pattern reaching two entries past the source: both cut, with the
  // target's last two entries.
  xlsIndexTextList cut;
  for (int i = 0; i < 8; ++i) cut.setText(i, KrString("z"));
  cut.fillTexts(2, 5, self, 2, 4);
  EXPECT_EQ(Texts(cut), "z,z,p,q,z,z");
  // Bad arguments change nothing.
  xlsIndexTextList same;
  same.setText(0, KrString("a"));
  same.fillTexts(5, 2, self, 0, 1);
  same.fillTexts(0, 3, self, 0, 0);
  same.fillTexts(0, xlsIndexTextList::kMaxEntries, self, 0, 1);
  EXPECT_EQ(Texts(same), "a");
}

struct Recorder : xlsMulticastListener {
  explicit Recorder(std::string* log, char name) : log_(log), name_(name) {}
  void onEvent(int32_t a) override {
    *log_ += std::string(1, name_) + "1:" + std::to_string(a) + ";";
  }
  void onEvent2(int32_t a, int32_t b) override {
    *log_ += std::string(1, name_) + "2:" + std::to_string(a) + "," + std::to_string(b) + ";";
  }
  void onNotify() override { *log_ += std::string(1, name_) + "3;"; }
  std::string* log_;
  char name_;
};

TEST_F(ModelLists, MulticastEachForwardsItsOwnCallbacksInOrder) {
  std::string log;
  Recorder x(&log, 'x'), y(&log, 'y'), stranger(&log, 's');
  xlsMulticastA a;
  xlsMulticastB b;
  for (xlsMulticastBase* m :
       {static_cast<xlsMulticastBase*>(&a), static_cast<xlsMulticastBase*>(&b)}) {
    m->add(&x);
    m->add(&y);
    m->add(&x);
    m->remove(&stranger);  // absent: unchanged
    EXPECT_EQ(m->count(), 3);
    m->remove(&x);  // the first of the two goes
    EXPECT_EQ(m->count(), 2);
  }
  a.onEvent(4);
  a.onEvent2(1, 2);
  a.onNotify();
  EXPECT_EQ(log, "y1:4;x1:4;y2:1,2;x2:1,2;");
  log.clear();
  b.onEvent(4);
  b.onEvent2(1, 2);
  b.onNotify();
  EXPECT_EQ(log, "y3;x3;");
}

struct PlusTen : xlsStyleMap {
  explicit PlusTen(bool on) : on_(on) {}
  bool translates() const override { return on_; }
  int32_t map(int32_t f) const override { return f + 10; }
  bool on_;
};

TEST_F(ModelLists, RCInfoRunBuildCopyCompareAndMap) {
  xlsRCInfoRun run(1048575, 300, 4);
  EXPECT_EQ(run.first, 0);
  EXPECT_EQ(run.last, 1048575);
  EXPECT_EQ(run.format, 15);
  EXPECT_EQ(run.opt1, 1);
  EXPECT_EQ(run.opt2, 4);
  run.setSize(0, 2, 3);  // size 0 keeps the size and marks opt4
  EXPECT_EQ(run.size, 300);
  EXPECT_EQ(run.opt4, 1);
  EXPECT_EQ(run.opt1, 2);
  run.setSize(450, 1, 0);
  EXPECT_EQ(run.size, 450);
  EXPECT_EQ(run.opt4, 0);
  xlsRCInfoRun other(5, 5, 0);
  run.next = &other;
  xlsRCInfoRun copy(run);
  EXPECT_EQ(copy.next, nullptr);  // links are not copied
  EXPECT_FALSE(copy.differs(run));
  copy.flags = 99;  // the option word does not count
  EXPECT_FALSE(copy.differs(run));
  copy.opt5 = 1;
  EXPECT_TRUE(copy.differs(run));
  run.format = 20;
  PlusTen on(true), off(false);
  std::unique_ptr<xlsRCInfoRun> mapped(xlsRCInfoRun::cloneMapped(run, &on));
  std::unique_ptr<xlsRCInfoRun> kept(xlsRCInfoRun::cloneMapped(run, &off));
  std::unique_ptr<xlsRCInfoRun> bare(xlsRCInfoRun::cloneMapped(run, nullptr));
  EXPECT_EQ(mapped->format, 30);
  EXPECT_EQ(kept->format, 20);
  EXPECT_EQ(bare->format, 20);
  EXPECT_EQ(mapped->size, 450);
}

TEST_F(ModelLists, RangeListCopyIsARangeListOfTheSameRanges) {
  xlsRangeList list;
  list.add(new xlsRange(1, 2, 3, 4));
  list.add(new xlsRange(5, 6, 7, 8));
  std::unique_ptr<xlsObj> copy(list.clone(nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->getClassName(), "xlsRangeList");
  auto* ranges = static_cast<xlsRangeList*>(copy.get());
  ASSERT_EQ(ranges->getCount(), 2);
  EXPECT_NE(ranges->getAt(1), list.getAt(1));
  const auto* second = static_cast<const xlsRange*>(ranges->getAt(1));
  EXPECT_EQ(second->getRow1(), 5);
  EXPECT_EQ(second->getCol2(), 8);
}

}  // namespace

namespace {

TEST_F(ModelLists, PageBreaksStaySortedAndTellTheirListener) {
  xlsPageBreakList list;
  int told = 0;
  list.setListener([&] { ++told; });
  for (int32_t pos : {40, 10, 25, 10}) list.insert(pos);
  EXPECT_EQ(list.positions(), (std::vector<int32_t>{10, 25, 40}));
  EXPECT_EQ(told, 4);  // the equal one tells too
  EXPECT_FALSE(list.insert(-1));
  EXPECT_TRUE(list.contains(25));
  EXPECT_TRUE(list.remove(25));
  EXPECT_FALSE(list.remove(26));
  EXPECT_EQ(told, 7);
  EXPECT_EQ(list.positions(), (std::vector<int32_t>{10, 40}));
  EXPECT_TRUE(list.insert(1048575));  // a large grid's last row
  EXPECT_EQ(list.at(2), 1048575);
  EXPECT_EQ(list.at(3), -1);
  list.remove(10), list.remove(40), list.remove(1048575);
  EXPECT_EQ(list.count(), 0);
  // Blocks: within one list through a copy, and bounded by both lists.
  for (int32_t pos : {1, 2, 3, 4}) list.insert(pos);
  EXPECT_TRUE(list.moveBlock(list, 0, 1, 3));
  EXPECT_EQ(list.positions(), (std::vector<int32_t>{1, 1, 2, 3}));
  xlsPageBreakList other;
  EXPECT_TRUE(other.moveBlock(list, 2, 0, 2));
  EXPECT_EQ(other.positions(), (std::vector<int32_t>{2, 3}));
  EXPECT_FALSE(other.moveBlock(list, 3, 0, 2));
  EXPECT_FALSE(other.moveBlock(list, -1, 0, 1));
  EXPECT_FALSE(other.moveBlock(list, 0, 0x7FFFFFFF, 1));
}

TEST_F(ModelLists, LocalTextDecodes) {
  struct Case {
    const char* bytes;
    std::u16string expected;
  } cases[] = {
      {"plain", u"plain"},
      {"caf\xC3\xA9", u"caf\u00E9"},  // UTF-8
      {"\xED\x95\x9C", u"\uD55C"},    // UTF-8 Hangul
      {"", u""},
  };
  for (const Case& c : cases) {
    const KrString s = KrStringFromLocalText(c.bytes);
    std::u16string got;
    for (int32_t i = 0; i < s.length(); ++i) got += static_cast<char16_t>(s.at(i).ucs);
    EXPECT_EQ(got, c.expected) << c.bytes;
  }
  EXPECT_EQ(KrStringFromLocalText(nullptr).length(), 0);
  // Bytes that are not UTF-8 (a cut sequence, KS X 1001) never read past the text.
  EXPECT_GE(KrStringFromLocalText("ab\xC3").length(), 2);
  EXPECT_GE(KrStringFromLocalText("\xC7\xD1").length(), 1);
}

}  // namespace

namespace {

TEST_F(ModelLists, DifferentialFormatsFromColours) {
  xlsPalette palette(false);
  ASSERT_GT(palette.getCount(), 12);
  xlsDxfList list;
  const uint32_t red = palette.getColor(10), blue = palette.getColor(12);
  xlsDxf* dxf = xlsDxf::create(&list, &palette, red, 0, blue | 0x01000000);
  ASSERT_NE(dxf, nullptr);
  EXPECT_EQ(list.getCount(), 1);
  ASSERT_NE(dxf->getFont(), nullptr);
  EXPECT_EQ(dxf->getFont()->colourIndex, 10);
  EXPECT_EQ(dxf->getFill(), nullptr);  // colour 0: no fill part
  ASSERT_NE(dxf->getBorder(), nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dxf->getBorder()->styles[i], 1);
    EXPECT_EQ(dxf->getBorder()->colours[i], 12);
  }
  EXPECT_EQ(dxf->getBorder()->diagStyle, 1);
  // A copy is equal; filling a partial format from it adds only what it lacks.
  std::unique_ptr<xlsDxf> copy(dxf->clone());
  EXPECT_TRUE(copy->equals(dxf));
  EXPECT_NE(copy->getFont(), dxf->getFont());
  xlsDxf partial;
  partial.takeFill()->pattern = 1;
  EXPECT_FALSE(partial.equals(dxf));
  partial.fillFrom(dxf);
  ASSERT_NE(partial.getFont(), nullptr);
  EXPECT_EQ(partial.getFont()->colourIndex, 10);
  EXPECT_EQ(partial.getFill()->pattern, 1);
  partial.getFont()->colourIndex = 11;
  EXPECT_FALSE(partial.equals(copy.get()));
  EXPECT_FALSE(partial.equals(nullptr));
  // No list: nothing made.
  EXPECT_EQ(xlsDxf::create(nullptr, &palette, red, red, red), nullptr);
}

}  // namespace
