// The fixed tag-name table: ids by a case-insensitive binary search,
// content models, attribute lists and tag tokens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/HtmlTagTable.h"

namespace {

using namespace HtmlTagTable;

// Each id goes out through HtmlTagName and back through the search, so one name out of order, or
// listed twice, shows up as a wrong id.
TEST(HtmlTagTable, NamesFindTheirIds) {
  // Every name finds its own place: the table is in the search's order.
  for (int32_t id = 0; id < kTagCount; ++id) {
    // Stops the test at a missing name, before a null pointer reaches the search and the failure
    // message.
    ASSERT_NE(HtmlTagName(id), nullptr) << id;
    EXPECT_EQ(HtmlTagIdFromName(HtmlTagName(id)), id) << HtmlTagName(id);
  }
  EXPECT_EQ(HtmlTagName(kTagCount), nullptr);
  EXPECT_EQ(HtmlTagName(-1), nullptr);
  // The ids are positions in the sorted table: "image" is 51 and "img" 52, so a name added in
  // front of them shifts both. "x" and "imgx" show that a prefix or a longer word is no match.
  struct Row {
    const char* name;
    int32_t id;
  } rows[] = {{"a", 0},         {"IMG", 52},       {"Img", 52},   {"img", 52},       {"image", 51},
              {"html", 47},     {"html.table", 48}, {"i", 49},     {"v:shape", 122},  {"V:TextPlain", 126},
              {"var", 127},    {"xmp", 131},      {"x", -1},     {"", -1},          {"imgx", -1}};
  for (const Row& r : rows) EXPECT_EQ(HtmlTagIdFromName(r.name), r.id) << r.name;
  EXPECT_EQ(HtmlTagIdFromName(nullptr), -1);
  EXPECT_EQ(HtmlTagIdFromWideName(u"IMG"), 52);
  EXPECT_EQ(HtmlTagIdFromWideName(u"v:shape"), 122);
  // U+0130 is a dotted capital I; folding it to "i" would wrongly find "img".
  EXPECT_EQ(HtmlTagIdFromWideName(u"\u0130mg"), -1);  // only ASCII letters fold
}

TEST(HtmlTagTable, ModelsAttributesAndTokens) {
  struct Row {
    const char* name;
    int32_t model;
  } rows[] = {{"br", kEmpty},     {"kbd", kEmpty},       {"w:wrap", kEmpty}, {"xmp", kLiteral},
              {"listing", kLiteral}, {"p", kContainer},  {"iframe", kContainer}, {"s", kInline},
              {"wbr", kInline},   {"script", kObject},   {"tbody", kObject}, {"b", kInlineMarker},
              {"blockquote", kInlineMarker}};
  for (const Row& r : rows) EXPECT_EQ(HtmlTagModel(HtmlTagIdFromName(r.name)), r.model) << r.name;
  EXPECT_EQ(HtmlTagModel(kTagCount), -1);

  int32_t count = 0;
  const char* const* body = HtmlTagAttributeNames(HtmlTagIdFromName("body"), &count);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(count, 9);
  EXPECT_STREQ(body[1], "background");
  EXPECT_STREQ(body[2], "bgcolor");
  EXPECT_STREQ(body[4], "leftmargin");
  EXPECT_STREQ(body[5], "link");
  EXPECT_STREQ(body[6], "text");
  EXPECT_STREQ(body[7], "topmargin");
  // count still holds 9 from "body", so the 0 below proves that a failed call resets it.
  EXPECT_EQ(HtmlTagAttributeNames(kTagCount, &count), nullptr);
  EXPECT_EQ(count, 0);
  // "b" is a known tag, so a null list alone does not mean an unknown id.
  EXPECT_EQ(HtmlTagAttributeNames(HtmlTagIdFromName("b"), &count), nullptr);

  const HtmlTagToken empty;
  EXPECT_TRUE(empty.name.empty());
  EXPECT_EQ(empty.tagId, -1);
  EXPECT_EQ(empty.lookupId, -1);
  EXPECT_EQ(empty.attributes, nullptr);
  // The two ids differ on purpose: 51 is "image", yet the name comes out as "img", so it follows
  // the first id, while the second is only carried along as lookupId.
  const HtmlTagToken img(52, 51);
  EXPECT_STREQ(img.name.c_str(), "img");
  EXPECT_EQ(img.model, kEmpty);
  EXPECT_EQ(img.tagId, 52);
  EXPECT_EQ(img.lookupId, 51);
  ASSERT_NE(img.attributes, nullptr);
  EXPECT_EQ(img.attributeCount, 22);
  EXPECT_STREQ(img.attributes[2], "k:anchor");
  HtmlTagToken copied;
  HtmlTagToken::copy(&copied, img);
  EXPECT_STREQ(copied.name.c_str(), "img");
  EXPECT_EQ(copied.attributeCount, 22);
  // An id one past the end is stored as -1, not kept as given.
  EXPECT_EQ(HtmlTagToken(kTagCount, 0).tagId, -1);
  EXPECT_EQ(HtmlTagCount().count(), 132);
}

}  // namespace
