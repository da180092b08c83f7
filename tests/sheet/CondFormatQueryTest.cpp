// The reader's conditional-format records hand out their operations by
// interface number, and walk their formats and rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sheet/import/XlsxCondFormat.h"

namespace {

std::unique_ptr<xlsxCondFormat> Format(const std::string& sqref, int32_t rules) {
  auto f = std::make_unique<xlsxCondFormat>();
  f->sqref = sqref;
  for (int32_t i = 0; i < rules; ++i) {
    f->rules.push_back(std::make_unique<xlsxCondRule>());
    f->rules.back()->priority = i + 1;
  }
  return f;
}

TEST(CondFormatQuery, RecordsAnswerTheirInterfacesAndNullForOthers) {
  xlsxCondFormatSet set(false);
  xlsxCondFormat format;
  xlsxCondRule plain, scale;
  scale.hasColorScale = true;
  const struct {
    const char* what;
    bool (*ask)(xlsxCondFormatSet&, xlsxCondFormat&, xlsxCondRule&, xlsxCondRule&, int32_t, void**);
    int32_t id;
    bool answers;
  } cases[] = {
      {"set self", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 1, true},
      {"set list", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 2, true},
      {"set walk", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 3, true},
      {"set children", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 4, false},
      {"format self", [](auto&, auto& f, auto&, auto&, int32_t id, void** o) { return f.query(id, o); }, 1, true},
      {"format list", [](auto&, auto& f, auto&, auto&, int32_t id, void** o) { return f.query(id, o); }, 2, false},
      {"format walk", [](auto&, auto& f, auto&, auto&, int32_t id, void** o) { return f.query(id, o); }, 3, true},
      {"rule self", [](auto&, auto&, auto& r, auto&, int32_t id, void** o) { return r.query(id, o); }, 1, true},
      {"rule without a part", [](auto&, auto&, auto& r, auto&, int32_t id, void** o) { return r.query(id, o); }, 5,
       false},
      {"colour scale part", [](auto&, auto&, auto&, auto& r, int32_t id, void** o) { return r.query(id, o); }, 5,
       true},
      {"unknown", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 99, false},
  };
  for (const auto& c : cases) {
    void* out = &set;  // something to overwrite
    EXPECT_EQ(c.ask(set, format, plain, scale, c.id, &out), c.answers) << c.what;
    EXPECT_EQ(out != nullptr, c.answers) << c.what;
  }
  void* out = nullptr;
  ASSERT_TRUE(set.query(kXlsxCondIterator, &out));
  EXPECT_EQ(out, &set);
  EXPECT_TRUE(set.query(kXlsxCondSelf, nullptr));  // nowhere to store it: still answered
}

TEST(CondFormatQuery, WalksRemoveAtTheirPositionAndTheRestMovesDown) {
  xlsxCondFormatSet set(true);
  ASSERT_TRUE(set.add(Format("A1", 3)));
  ASSERT_TRUE(set.add(Format("B2", 0)));
  ASSERT_TRUE(set.add(Format("C3:D4", 1)));
  EXPECT_FALSE(set.add(nullptr));
  EXPECT_EQ(set.count(), 3);
  // Drop the format without rules while walking.
  std::string kept;
  set.reset();
  while (set.hasNext()) {
    if (set.items[set.position]->ruleCount() == 0) {
      set.removeCurrent();
      continue;
    }
    kept += set.next()->sqref + ";";
  }
  EXPECT_EQ(kept, "A1;C3:D4;");
  EXPECT_EQ(set.count(), 2);
  EXPECT_EQ(set.next(), nullptr);
  set.removeCurrent();  // at the end: nothing goes
  EXPECT_EQ(set.count(), 2);
  // The rules of a format: the middle one out.
  xlsxCondFormat* first = set.items[0].get();
  first->reset();
  ASSERT_NE(first->next(), nullptr);
  first->removeCurrent();
  ASSERT_EQ(first->ruleCount(), 2);
  EXPECT_EQ(first->rules[0]->priority, 1);
  EXPECT_EQ(first->rules[1]->priority, 3);
  EXPECT_EQ(first->next()->priority, 3);
  EXPECT_FALSE(first->hasNext());
}

TEST(CondFormatQuery, AFullSetTakesNoMoreFormats) {
  xlsxCondFormatSet set(false);
  for (size_t i = 0; i < xlsxCondFormatSet::kMaxFormats; ++i) set.items.push_back(nullptr);
  EXPECT_FALSE(set.add(Format("A1", 1)));
  EXPECT_EQ(static_cast<size_t>(set.count()), xlsxCondFormatSet::kMaxFormats);
}

}  // namespace
