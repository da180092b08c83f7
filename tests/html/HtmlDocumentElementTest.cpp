// The root of a page's tree: the page settings read from body and meta, the
// link records and shape types, and the font size steps that basefont sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/HtmlCascade.h"
#include "html/HtmlDocumentElement.h"
#include "html/HtmlElement.h"
#include "html/HtmlPtrArray.h"
#include "html/HtmlOutputStream.h"
#include "html/HtmlSource.h"
#include "tests/KrCorpusFiles.h"

namespace {

// Searches depth first, an element before its children, so with duplicate ids the first one in
// document order is returned. Text nodes are passed over because only elements are asked for an
// id. The result is null when nothing matches, and it points into the tree that was searched, so
// the driver holding that tree has to stay alive while the result is used.
const HtmlElement* FindById(const HtmlElement* e, const char* id) {
  if (!e->isText() && e->attributeUtf8("id") == id) return e;
  for (const HtmlElement* c : e->children()) {
    if (const HtmlElement* f = FindById(c, id)) return f;
  }
  return nullptr;
}

}  // namespace

TEST(HtmlDocumentElement, ReadsThePageSettings) {
  struct Case {
    const char* page;
    // A page that declares no charset reports "euc-kr". With two declarations the first wins, and
    // its letter case is kept: "Shift_JIS" stays as written although a later meta says utf-8.
    const char* charset;
    // Margins are whole pixels, so '7px' is read as 7. A page without a body tag keeps 0 for both.
    int32_t left, top;
    // Colours are held as 0xBBGGRR: bgcolor=#102030 is expected as 0x302010 and red as 0x0000FF. A
    // value that is no colour, such as "nonsense", gives kNoColour, while a link colour that is
    // not given is blue, 0xFF0000.
    uint32_t background, text, link;
    const char* image;
  } cases[] = {
      {"<p>plain</p>", "euc-kr", 0, 0, HtmlDocumentElement::kNoColour, HtmlDocumentElement::kNoColour, 0xFF0000, ""},
      {"<html><head><meta charset=windows-1251></head><body leftmargin=12 topmargin='7px' bgcolor=#102030 "
       "text=red link=lime background='paper.png'>x</body></html>",
       "windows-1251", 12, 7, 0x302010, 0x0000FF, 0x00FF00, "paper.png"},
      {"<meta http-equiv=Content-Type content='text/html; charset=Shift_JIS'><meta charset=utf-8>"
       "<body marginwidth=3 marginheight=4 bgcolor=nonsense>x",
       "Shift_JIS", 3, 4, HtmlDocumentElement::kNoColour, HtmlDocumentElement::kNoColour, 0xFF0000, ""},
      // Only the first body counts; a huge margin saturates, a missing or
      // percent one is the browsers' 8.
      {"<body leftmargin=99999999999 topmargin=5%>a</body><body leftmargin=5>", "euc-kr", 0x7FFFFFFF, 8,
       HtmlDocumentElement::kNoColour, HtmlDocumentElement::kNoColour, 0xFF0000, ""},
  };
  for (const Case& c : cases) {
    // A new driver for each page keeps the settings of one case from reaching the next.
    HtmlParseDriver driver;
    ASSERT_NE(driver.parseText(KrUtf8ToUtf16(c.page)), nullptr);
    const HtmlDocumentElement* root = driver.root();
    EXPECT_STREQ(root->charset.c_str(), c.charset) << c.page;
    EXPECT_EQ(root->leftMargin, c.left) << c.page;
    EXPECT_EQ(root->topMargin, c.top) << c.page;
    EXPECT_EQ(root->backgroundColour, c.background) << c.page;
    EXPECT_EQ(root->textColour, c.text) << c.page;
    EXPECT_EQ(root->linkColour, c.link) << c.page;
    EXPECT_STREQ(root->backgroundImage.c_str(), c.image) << c.page;
    EXPECT_EQ(root->tag(), kHtmlTagDocument);
    EXPECT_TRUE(root->getPictureBaseName().empty());
  }
}

TEST(HtmlDocumentElement, KeepsLinksAndShapeTypes) {
  HtmlParseDriver driver;
  ASSERT_NE(driver.parseText(KrUtf8ToUtf16(
                "<body><a name=top></a><p><a href='a.htm?x=1&amp;y' title='T'>one</a><a>no record</a>"
                "<v:shapetype id='_x0000_t75' o:spt='75'></v:shapetype><v:shapetype id=''></v:shapetype>"
                "<div><div><a href=\"b.htm\" target=_blank>two</a></div></div></body>")),
            nullptr);
  const HtmlDocumentElement* root = driver.root();
  const HtmlLinkList& links = root->links;
  // lastIndex() is the index of the last record, so 2 means three links. The anchor without
  // attributes leaves no record, and the one nested in two divs is still listed, in document
  // order.
  ASSERT_EQ(links.lastIndex(), 2);
  EXPECT_EQ(links.getAt(0)->attributeText(), " name=\"top\"");
  // Attributes come out in their source order, each after a blank and in double quotes, however
  // the page quoted them. The &amp; of the page is written back escaped once, not as &amp;amp;.
  EXPECT_EQ(links.getAt(1)->attributeText(), " href=\"a.htm?x=1&amp;y\" title=\"T\"");
  EXPECT_EQ(links.getAt(2)->attributeText(), " href=\"b.htm\" target=\"_blank\"");
  EXPECT_EQ(links.getAt(3), nullptr);
  EXPECT_EQ(links.getAt(-1), nullptr);
  // Parsing selects no record; current() stays null until setCurrent() is given an index in range.
  EXPECT_EQ(links.current(), nullptr);

  // A reference is looked up with or without its leading "#", and both forms must give the same
  // element.
  const HtmlElement* t75 = root->findShapeType("#_x0000_t75");
  ASSERT_NE(t75, nullptr);
  EXPECT_EQ(t75->attributeUtf8("o:spt"), "75");
  EXPECT_EQ(root->findShapeType("_x0000_t75"), t75);
  // In turn: an id in other letter case, a reference with nothing after "#", an empty one, and a
  // mere prefix of a real id. The page holds a shape type with an empty id, which neither "#" nor
  // "" may find.
  for (const char* missing : {"#_X0000_T75", "#", "", "_x0000_t7"}) EXPECT_EQ(root->findShapeType(missing), nullptr) << missing;
  EXPECT_EQ(root->findShapeType(nullptr), nullptr);
}

TEST(HtmlLinkList, IndexesAndCurrentRecord) {
  HtmlLinkList list;
  EXPECT_EQ(list.lastIndex(), -1);
  // A null record is refused with -1 and takes no slot, so the next add still returns 0.
  EXPECT_EQ(list.add(nullptr), -1);
  // Nothing in this test deletes the anchors it adds, and this pointer is not used again once
  // deleteAll() has run.
  auto* a = new HtmlAnchorElement();
  a->attributes.emplace_back("href", u"x\"<y>");
  EXPECT_EQ(list.add(a), 0);
  EXPECT_EQ(list.add(new HtmlAnchorElement()), 1);
  list.setCurrent(0);
  EXPECT_EQ(list.current(), a);
  EXPECT_EQ(a->attributeText(), " href=\"x&quot;&lt;y&gt;\"");
  // An index past the end clears the selection instead of keeping the earlier one: with two
  // records, 5 leaves currentIndex() at -1.
  list.setCurrent(5);
  EXPECT_EQ(list.currentIndex(), -1);
  EXPECT_EQ(list.current(), nullptr);
  list.deleteAll();
  EXPECT_EQ(list.lastIndex(), -1);
  EXPECT_EQ(list.getAt(0), nullptr);
}

TEST(HtmlFontSizeSteps, BaseStepAndTableAccumulator) {
  HtmlFontSizeSteps steps;
  EXPECT_EQ(HtmlBaseFontSize(steps), 3);
  HtmlAddFontSizeStep(&steps, 2);
  EXPECT_EQ(HtmlBaseFontSize(steps), 5);
  // Inside a table the second value grows; the text's stays.
  steps.tableDepth = 1;
  steps.second = true;
  // The table's value is set by hand to the 5 the text has reached, so the step of -1 must give 4
  // here while steps[0] stays 5.
  steps.steps[1] = 5;
  HtmlAddFontSizeStep(&steps, -1);
  EXPECT_EQ(HtmlBaseFontSize(steps), 4);
  EXPECT_EQ(steps.steps[0], 5);
  // Sums stay within the steps, however large the value.
  HtmlAddFontSizeStep(&steps, 0x7FFFFFFF);
  // Adding 0x7FFFFFFF to 4 does not fit 32 signed bits, so this passes only if the sum is limited
  // without wrapping.
  EXPECT_EQ(HtmlBaseFontSize(steps), 7);
  // The lowest 32-bit value is spelled as a subtraction because its positive counterpart does not
  // fit an int. From 7 it must end at 1.
  HtmlAddFontSizeStep(&steps, -0x7FFFFFFF - 1);
  EXPECT_EQ(HtmlBaseFontSize(steps), 1);
}

// Relative font sizes count from the basefont before them; a basefont in a
// table holds for the table only. The seven sizes are 156, 200, 240, 288,
// 346, 480 and 720 twips.
TEST(HtmlFontSizeSteps, BasefontSetsTheBaseOfRelativeSizes) {
  HtmlParseDriver driver;
  ASSERT_NE(driver.parseText(KrUtf8ToUtf16(
                "<body><font id=a size=+1>a</font><basefont size=5><font id=b size=+1>b</font>"
                "<font id=c size=-9>c</font><font id=d size=2>d</font>"
                "<table><tr><td><basefont size=1><font id=e size=+1>e</font></td></tr></table>"
                "<font id=f size=+1>f</font><basefont size=+9><font id=g size=-1>g</font></body>")),
            nullptr);
  // Without a basefont the base is 3, so a is 3+1=4, 288 twips. After size=5, b is 6, c is 5-9
  // held at 1, and d is plainly 2. In the table e is 1+1=2. After it the base is 5 again, so f is
  // 6. The +9 stops at 7, so g is 6.
  const struct {
    const char* id;
    int32_t twips;
  } cases[] = {{"a", 288}, {"b", 480}, {"c", 156}, {"d", 200}, {"e", 200}, {"f", 480}, {"g", 480}};
  for (const auto& c : cases) {
    const HtmlElement* e = FindById(driver.root(), c.id);
    ASSERT_NE(e, nullptr) << c.id;
    // The style is a pointer that is read on the next line, so the test has to stop here when it
    // is null.
    ASSERT_NE(e->style, nullptr) << c.id;
    EXPECT_EQ(e->style->fontSize, c.twips) << c.id;
  }
}

TEST(HtmlDocumentElement, WritesThePageAroundTheBody) {
  struct Case {
    // kNoColour writes no attribute, and neither does a colour equal to its default: black text
    // (0) or a blue link (0xFF0000). A black link differs from blue and is written. Known colours
    // are written by name, others as #RRGGBB, so 0x563412 becomes "#123456".
    uint32_t background, text, link;
    // Only margins above 0 are written; -3 and 0 both leave the attribute out.
    int32_t left, top;
    const char* image;
    const char* attributes;
  } cases[] = {
      {HtmlDocumentElement::kNoColour, HtmlDocumentElement::kNoColour, 0xFF0000, 0, 0, "", ""},
      {0x0000FF, 0, 0xFF0000, 5, 0, "", " bgcolor=\"red\" leftmargin=\"5\""},
      {0x563412, 0x00FF00, 0x000000, -3, 7, "a\"b.png",
       " background=\"a&quot;b.png\" bgcolor=\"#123456\" text=\"lime\" link=\"black\" topmargin=\"7\""},
  };
  for (const Case& c : cases) {
    HtmlDocumentElement root;
    root.backgroundColour = c.background;
    root.textColour = c.text;
    root.linkColour = c.link;
    root.leftMargin = c.left;
    root.topMargin = c.top;
    root.backgroundImage = c.image;
    EXPECT_EQ(root.bodyAttributes(), c.attributes);
    HtmlOutputStream stream;
    stream.paragraphOpen = true;  // whatever came before
    root.write(&stream, u"\r\n<p>text</p>");
    const std::string page = HtmlToUtf8(stream.units());
    // rfind with position 0 can match only at the very start, so the page must begin with the html
    // tag even though the stream was marked as having an open paragraph.
    EXPECT_EQ(page.rfind("<html xmlns:v=\"urn:schemas-microsoft-com:vml\"\r\nxmlns:k=", 0), 0u) << page;
    EXPECT_NE(page.find("\r\n<head>\r\n<meta http-equiv=Content-Type content=\"text/html;charset=utf-8\">"
                        "\r\n<meta name=Generator content=\"Gintrex KTextAx Unicode 1.0\">\r\n<style>\r\nv\\:* "),
              std::string::npos)
        << page;
    // The tail is compared as one string, which fixes the order of the body's attributes and lets
    // nothing come between the body tag and the text passed to write().
    EXPECT_NE(page.find("\r\n</style>\r\n</head>\r\n<body" + std::string(c.attributes) + ">\r\n<p>text</p>"
                        "\r\n</body>\r\n</html>"),
              std::string::npos)
        << page;
  }
}

// A page of more links than the list keeps ends with the first ones kept.
TEST(HtmlDocumentElement, LinkRecordsAreCapped) {
  std::string page = "<body>";
  page.reserve(80 * 1000 * 16);
  // Makes 100 anchors more than the cap, numbered from n0, so that the surviving records show
  // which end of the page was dropped.
  for (int i = 0; i < HtmlLinkList::kMaxLinks + 100; ++i) page += "<a name=n" + std::to_string(i) + "></a>";
  HtmlParseDriver driver;
  ASSERT_NE(driver.parseText(KrUtf8ToUtf16(page)), nullptr);
  const HtmlLinkList& links = driver.root()->links;
  EXPECT_EQ(links.lastIndex(), HtmlLinkList::kMaxLinks - 1);
  EXPECT_EQ(links.getAt(0)->attributeText(), " name=\"n0\"");
}

// Deleting the first children of an element: only a count from 1 to the
// child count deletes, and then exactly that many from the front; a child
// taken out of the tree is the caller's, with no parent.
TEST(HtmlElementTree, FirstChildrenGoOnlyWhenThereAreThatMany) {
  struct Case {
    size_t count;
    const char* left;  // the texts of the children that stay
  };
  const Case cases[] = {{0, "abc"}, {1, "bc"}, {2, "c"}, {3, ""}, {4, "abc"}, {1000, "abc"}};
  for (const Case& c : cases) {
    HtmlElement parent(kHtmlTagP);
    for (char16_t t : std::u16string(u"abc")) {
      auto* child = new HtmlElement(kHtmlTagText);
      // Each child holds one ASCII letter, so the letters of the remaining children spell out
      // which ones were kept and in what order.
      child->text = std::u16string(1, t);
      parent.append(child);
    }
    parent.deleteFirstChildren(c.count);
    std::string left;
    for (const HtmlElement* child : parent.children()) {
      left += static_cast<char>(child->text[0]);
      EXPECT_EQ(child->parent(), &parent);
    }
    EXPECT_EQ(left, c.left) << c.count;
  }
  HtmlElement parent(kHtmlTagDiv);
  auto* kept = new HtmlElement(kHtmlTagSpan);
  parent.append(new HtmlElement(kHtmlTagB));
  parent.append(kept);
  // The two children have indexes 0 and 1, so 2 is just past the end: the call returns null and
  // removes nothing.
  EXPECT_EQ(parent.detachChild(2), nullptr);
  // The detached child is no longer deleted with its parent, so the unique_ptr takes it over.
  std::unique_ptr<HtmlElement> taken(parent.detachChild(1));
  EXPECT_EQ(taken.get(), kept);
  EXPECT_EQ(taken->parent(), nullptr);
  ASSERT_EQ(parent.children().size(), 1u);
  EXPECT_EQ(parent.children()[0]->tag(), kHtmlTagB);
}

// Pixels are 15 twips each, except the length that marks a size as not
// given, which stays itself.
TEST(HtmlElementTree, PixelsToTwipsKeepsTheUnsetLength) {
  // The last pair is one above the marker: -999998 becomes -14999970, which shows that only the
  // exact marker value is exempt from the multiplication.
  const int32_t cases[][2] = {{0, 0}, {1, 15}, {-2, -30}, {100, 1500}, {kHtmlUnsetLength, kHtmlUnsetLength},
                              {kHtmlUnsetLength + 1, (kHtmlUnsetLength + 1) * 15}};
  for (const auto& c : cases) EXPECT_EQ(HtmlPixelsToTwips(c[0]), c[1]) << c[0];
  EXPECT_EQ(kHtmlUnsetLength, -999999);
}

// The arrays grow by 4 slots while they hold fewer than 32, then by an
// eighth of their size; an insertion past the end leaves zeros between.
TEST(HtmlElementTree, PointerArraysGrowByTheirSteps) {
  HtmlPtrArray a;
  // One element on the stack is stored 40 times, so the array must hold plain pointers and never
  // delete what they point to.
  HtmlElement e(kHtmlTagP);
  std::vector<int32_t> capacities;
  for (int32_t i = 0; i < 40; ++i) {
    ASSERT_EQ(a.Add(&e), i);
    if (capacities.empty() || capacities.back() != a.capacity()) capacities.push_back(a.capacity());
  }
  // The first Add makes room for exactly 1, then steps of 4 lead to 33. From there an eighth in
  // whole numbers is again 4 (33/8 and 37/8), giving 37 and 41, which is enough for 40 entries.
  EXPECT_EQ(capacities, (std::vector<int32_t>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41}));
  EXPECT_EQ(a.GetSize(), 40);
  EXPECT_EQ(a.GetUpperBound(), 39);
  HtmlPtrArray fixed;
  // The second argument sets a growth step of its own: capacity starts at 1, and the next SetSize
  // needs 2, so it grows by 10 to 11.
  ASSERT_TRUE(fixed.SetSize(1, 10));
  ASSERT_TRUE(fixed.SetSize(2));
  EXPECT_EQ(fixed.capacity(), 11);

  HtmlIndexArray b;
  ASSERT_TRUE(b.SetSize(2));
  b.SetAt(0, 7);
  b.SetAt(1, 8);
  ASSERT_TRUE(b.InsertAt(5, 9));
  ASSERT_EQ(b.GetSize(), 6);
  const int32_t past[] = {7, 8, 0, 0, 0, 9};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(b.GetAt(i), past[i]) << i;
  // The arguments are index, value and count: two 4s go in at index 1, and the 8 that stood there
  // moves to index 3.
  ASSERT_TRUE(b.InsertAt(1, 4, 2));
  const int32_t inside[] = {7, 4, 4, 8, 0, 0, 0, 9};
  ASSERT_EQ(b.GetSize(), 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(b.GetAt(i), inside[i]) << i;
  // Removes three entries from index 2 on, here 4, 8 and 0, and closes the gap.
  b.RemoveAt(2, 3);
  const int32_t removed[] = {7, 4, 0, 0, 9};
  ASSERT_EQ(b.GetSize(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(b.GetAt(i), removed[i]) << i;
  EXPECT_FALSE(b.SetSize(-1));
  b.RemoveAll();
  EXPECT_EQ(b.GetSize(), 0);
  // RemoveAll gives up the storage as well as the entries, so the capacity falls to 0 too.
  EXPECT_EQ(b.capacity(), 0);
}

TEST(HtmlFontSizeSteps, SizeCodesGiveTheirTwips) {
  // Codes outside 1 to 7 take the nearest end: -3 and 0 give the twips of size 1, and 9 those of
  // size 7.
  const int32_t cases[][2] = {{-3, 156}, {0, 156}, {1, 156}, {2, 200}, {3, 240}, {4, 288},
                              {5, 346}, {6, 480}, {7, 720}, {9, 720}};
  for (const auto& c : cases) EXPECT_EQ(HtmlFontSizeToTwips(c[0]), c[1]) << c[0];
  HtmlParseDriver driver;
  ASSERT_NE(driver.parseText(KrUtf8ToUtf16("<body><font id=a size=+2>a</font><font id=b size=-5>b</font>"
                                           "<font id=c size=9>c</font></body>")),
            nullptr);
  // The same limits hold for sizes read from a page, counted from the base of 3: a is 3+2=5, b is
  // 3-5=-2 held at 1, and c is an absolute 9 held at 7.
  const struct {
    const char* id;
    int32_t twips;
  } fonts[] = {{"a", 346}, {"b", 156}, {"c", 720}};
  for (const auto& f : fonts) {
    const HtmlElement* e = FindById(driver.root(), f.id);
    ASSERT_NE(e, nullptr) << f.id;
    ASSERT_NE(e->style, nullptr) << f.id;
    EXPECT_EQ(e->style->fontSize, f.twips) << f.id;
  }
}
