// The tokenizer and tree builder: implicit closes, attributes, comments and
// conditional comments, raw contents and the depth cap.
#include <gtest/gtest.h>

#include <string>

#include "html/HtmlElement.h"
#include "html/HtmlSource.h"
#include "html/HtmlTokenizer.h"
#include "html/HtmlTreeBuilder.h"
#include "tests/KrCorpusFiles.h"

namespace {

// The tree as text: elements as name(children), text nodes quoted.
void Dump(const HtmlElement* e, std::string* out) {
  if (e->isText()) {
    *out += "'" + HtmlToUtf8(e->text) + "'";
    return;
  }
  *out += e->name;
  if (!e->text.empty()) *out += "{" + HtmlToUtf8(e->text) + "}";
  if (e->children().empty()) return;
  *out += "(";
  for (size_t i = 0; i < e->children().size(); ++i) {
    if (i > 0) *out += " ";
    Dump(e->children()[i], out);
  }
  *out += ")";
}

std::string Tree(const std::string& page) {
  HtmlElement root(kHtmlTagDocument);
  HtmlTreeBuilder builder(&root);
  HtmlTokenizer tokenizer(&builder);
  tokenizer.run(KrUtf8ToUtf16(page), nullptr, nullptr);
  std::string out;
  for (size_t i = 0; i < root.children().size(); ++i) {
    if (i > 0) out += " ";
    Dump(root.children()[i], &out);
  }
  return out;
}

// The first element of a tag anywhere in the tree.
const HtmlElement* Find(const HtmlElement* e, int16_t tag) {
  if (e->tag() == tag) return e;
  for (const HtmlElement* c : e->children()) {
    const HtmlElement* f = Find(c, tag);
    if (f != nullptr) return f;
  }
  return nullptr;
}

}  // namespace

TEST(HtmlParse, TagsAndImplicitCloses) {
  struct Case {
    const char* page;
    const char* tree;
  } cases[] = {
      {"<p>one<p>two", "p('one') p('two')"},
      {"<ul><li>a<li>b</ul>", "ul(li('a') li('b'))"},
      {"<ul><li>a<ul><li>b</ul><li>c</ul>", "ul(li('a' ul(li('b'))) li('c'))"},
      {"<dl><dt>t<dd>d<dt>u</dl>", "dl(dt('t') dd('d') dt('u'))"},
      {"<table><tr><td>a<td>b<tr><td>c</table>", "table(tr(td('a') td('b')) tr(td('c')))"},
      // A table opened in a row but in no cell ends the table it is in and
      // follows it; one in a cell nests.
      {"<table><tr><td>a</td><table><tr><td>b</table>", "table(tr(td('a'))) table(tr(td('b')))"},
      {"<table><tr><td>a<table><tr><td>b</table></table>", "table(tr(td('a' table(tr(td('b'))))))"},
      {"<table><table><tr><td>b</table>", "table table(tr(td('b')))"},
      // A stray cell end tag after a nested table's last cell does nothing:
      // it closed the outer cell and dissolved the nested table into the
      // outer grid.
      {"<table><tr><td><table><tr><td>a</td></td></tr></table>b</td><td>c</td></tr></table>",
       "table(tr(td(table(tr(td('a'))) 'b') td('c')))"},
      {"<table><tr><td><table><tr><td>a</td></tr></table></td><td>b</td></tr></table>",
       "table(tr(td(table(tr(td('a')))) td('b')))"},
      {"<p>a<div>b</div>c", "p('a') div('b') 'c'"},
      {"<p><b>bold</b> text", "p(b('bold') ' text')"},
      {"<b>x<i>y</b>z</i>", "b('x' i('y')) 'z'"},
      {"a<br>b</br>c<br/>d", "'a' br 'b' br 'c' br 'd'"},
      {"x</p>y</nosuch>z", "'xyz'"},
      {"a < b <3 c", "'a < b <3 c'"},
      {"<?xml version='1.0'?><!DOCTYPE html>t", "'t'"},
      {"<o:p>&nbsp;</o:p>", "o:p('\xC2\xA0')"},
      {"<P CLASS=x>UP</P>", "p('UP')"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(c.page), c.tree) << c.page;
}

TEST(HtmlParse, Attributes) {
  HtmlElement root(kHtmlTagDocument);
  HtmlTreeBuilder builder(&root);
  HtmlTokenizer tokenizer(&builder);
  const std::string longValue(1500, 'v');
  tokenizer.run(KrUtf8ToUtf16("<a href=a&amp;b.htm title='x &lt; y' TITLE=second name=\"" + longValue +
                              "\" lang = en disabled>t</a>"),
                nullptr, nullptr);
  const HtmlElement* a = Find(&root, kHtmlTagA);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->attributeUtf8("href"), "a&b.htm");
  EXPECT_EQ(a->attributeUtf8("title"), "x < y");  // the first of a repeated name
  EXPECT_EQ(a->attributeUtf8("name").size(), HtmlTokenizer::kMaxValue);
  EXPECT_EQ(a->attributeUtf8("lang"), "en");
  EXPECT_NE(a->attribute("disabled"), nullptr);
  EXPECT_EQ(a->attribute("missing"), nullptr);
}

TEST(HtmlParse, CommentsAndConditionalComments) {
  struct Case {
    const char* page;
    const char* tree;
  } cases[] = {
      {"a<!-- x <p> y -->b", "'ab'"},
      {"<p><!--[if !supportLists]-->1.<!--[endif]-->Item", "p('1.Item')"},
      {"<p><![if !supportLists]>1.<![endif]>Item", "p('1.Item')"},
      {"a<!--[if gte mso 9]><xml><w:x>hidden</w:x></xml><![endif]-->b", "'ab'"},
      {"a<![if !vml]>gone<![endif]>b", "'ab'"},
      {"a<!--[if IE]>comment<![endif]-->b", "'ab'"},
      // Word's spacer rows as browsers copy them: the hidden part ends at an
      // end written as a comment of its own. Looking for "<![endif]" only,
      // the rest of the page went with it.
      {"a<!--[if !supportMisalignedColumns]--><b>spacer</b><!--[endif]-->c<p>d", "'ac' p('d')"},
      {"a<![if !vml]>gone<!--[endif]-->b", "'ab'"},
      {"before<!-- never closed <p>lost", "'before'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(c.page), c.tree) << c.page;
}

TEST(HtmlParse, RawContents) {
  EXPECT_EQ(Tree("<script>if (a<b) x='</p>';</script>t"), "script{if (a<b) x='</p>';} 't'");
  EXPECT_EQ(Tree("<style><!-- p {color:red} --></style>"), "style{<!-- p {color:red} -->}");
  EXPECT_EQ(Tree("<title>A &amp; B</title>"), "title{A &amp; B}");
  EXPECT_EQ(Tree("<script>never closed"), "script{never closed}");
}

TEST(HtmlParse, LongTextIsKeptInPieces) {
  const std::string page = "<p>" + std::string(10000, 'x') + "</p>";
  HtmlElement root(kHtmlTagDocument);
  HtmlTreeBuilder builder(&root);
  HtmlTokenizer tokenizer(&builder);
  tokenizer.run(KrUtf8ToUtf16(page), nullptr, nullptr);
  const HtmlElement* p = Find(&root, kHtmlTagP);
  ASSERT_NE(p, nullptr);
  size_t total = 0;
  for (const HtmlElement* c : p->children()) total += c->text.size();
  EXPECT_EQ(total, 10000u);
  EXPECT_GE(p->children().size(), 3u);
}

// 100,000 nested elements: the tree stops growing at the cap, the text of the
// deepest element is kept, and the tree is freed without deep recursion.
TEST(HtmlParse, DeepNestingIsCapped) {
  std::string page;
  for (int i = 0; i < 100000; ++i) page += "<div>";
  page += "deep";
  for (int i = 0; i < 100000; ++i) page += "</div>";
  page += "after";
  HtmlParseDriver driver;
  const HtmlElement* root = driver.parseText(KrUtf8ToUtf16(page));
  ASSERT_NE(root, nullptr);
  size_t depth = 0;
  const HtmlElement* e = root;
  std::string text;
  while (!e->children().empty()) {
    for (const HtmlElement* c : e->children()) {
      if (c->isText()) text += HtmlToUtf8(c->text);
    }
    e = e->children().front();
    ++depth;
  }
  if (e->isText()) text += HtmlToUtf8(e->text);
  EXPECT_LE(depth, HtmlTreeBuilder::kMaxDepth + 1);
  EXPECT_NE(text.find("deep"), std::string::npos);
  EXPECT_NE(text.find("after"), std::string::npos);
}
