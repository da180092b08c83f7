// Part-name URIs: the parser's fields for each text form, cleaned paths,
// printing, relationships part names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/common/KrTestHeap.h"
#include "xml_parser/OoxmlUri.h"

namespace {

std::string Latin(const KrString& s) {
  const char* p = s.latin1();
  return p != nullptr ? p : "";
}

using OoxmlUriTest = KrTestHeap;

TEST_F(OoxmlUriTest, ParsesEachForm) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    int32_t port;
    const char* path;
    const char* fragment;
    const char* query;
  } cases[] = {
      {"word/document.xml", "file", "", -1, "word/document.xml", "", ""},
      {"/word/document.xml", "file", "", -1, "/word/document.xml", "", ""},
      {"http://example.com:8080/a/b?x", "http", "example.com", 8080, "/a/b", "", "x"},
      {"mailto:someone@example.com", "mailto", "", -1, "someone@example.com", "", ""},
      {"file:///c:/dir/x.png", "file", "", -1, "c:/dir/x.png", "", ""},
      {"http://user:secret@host.org/p", "http", "host.org", -1, "/p", "", ""},
      {"a/b#frag?q=1", "file", "", -1, "a/b", "frag", "q=1"},
      {"a/b?q#notfrag", "file", "", -1, "a/b", "", "q#notfrag"},
      {"http://host:/x", "http", "host", 0, "/x", "", ""},
      {"http://host", "http", "host", -1, "/", "", ""},
      {"1a:b", "file", "", -1, "1a:b", "", ""},
      {"C:/x/y", "file", "", -1, "C:/x/y", "", ""},
      {"a//b", "file", "", -1, "a//b", "", ""},
  };
  for (const Case& c : cases) {
    OoxmlUri uri{KrString(c.text)};
    EXPECT_EQ(Latin(uri.scheme()), c.scheme) << c.text;
    EXPECT_EQ(Latin(uri.host()), c.host) << c.text;
    EXPECT_EQ(uri.port(), c.port) << c.text;
    EXPECT_EQ(Latin(uri.path()), c.path) << c.text;
    EXPECT_EQ(Latin(uri.fragment()), c.fragment) << c.text;
    EXPECT_EQ(Latin(uri.query()), c.query) << c.text;
    EXPECT_TRUE(uri.user().isEmpty() && uri.password().isEmpty()) << c.text;
  }
  OoxmlUri empty{KrString("x")};
  EXPECT_FALSE(empty.parse(KrString("")));
}

TEST_F(OoxmlUriTest, CleanPathsAndPrinting) {
  struct Case {
    const char* text;
    const char* clean;
    const char* printed;
  } cases[] = {
      {"http://h/a/../b/./c", "/b/c", "http://h/a/../b/./c"},
      {"media/../x.png", "media/../x.png", "media/../x.png"},
      {"a//b", "a/b", "a//b"},
      {"http://h:81/d/", "/d/", "http://h:81/d/"},
      {"a/b#f?q", "a/b", "a/b#f?q"},
      {"mailto:x@y", "x@y", "mailto:x@y"},
  };
  for (const Case& c : cases) {
    OoxmlUri uri{KrString(c.text)};
    EXPECT_EQ(Latin(uri.cleanPath(true)), c.clean) << c.text;
    EXPECT_EQ(Latin(uri.toString(false, false)), c.printed) << c.text;
  }
  EXPECT_EQ(Latin(OoxmlUri::removeDotSegments(KrString("a/../../b"))), "../b");
  EXPECT_EQ(Latin(OoxmlUri::removeDotSegments(KrString("a/.."))), ".");
  EXPECT_EQ(Latin(OoxmlUri::removeDotSegments(KrString("/a/../.."))), "/");
  OoxmlUri uri{KrString("word/media/image1.png")};
  EXPECT_EQ(Latin(uri.fileName()), "image1.png");
  EXPECT_EQ(Latin(uri.folder()), "word/media/");
  EXPECT_EQ(Latin(uri.lastSegment()), "image1.png");
  EXPECT_EQ(Latin(uri.toString(false, true)), "file:word/media/image1.png");
  uri.addPath(KrString("more"));
  EXPECT_EQ(Latin(uri.path()), "word/media/image1.png/more");
  EXPECT_TRUE(OoxmlUri::isRelativePath(KrString("a/b")));
  EXPECT_FALSE(OoxmlUri::isRelativePath(KrString("/a")));
}

TEST_F(OoxmlUriTest, PartNamesAndTheirRelationshipsParts) {
  struct Case {
    const char* part;
    const char* rels;  // null: none
    bool isRels;
  } cases[] = {
      {"word/document.xml", "word/_rels/document.xml.rels", false},
      {"/word/document.xml", "/word/_rels/document.xml.rels", false},
      {"[Content_Types].xml", "_rels/[Content_Types].xml.rels", false},
      {"/", "/_rels/.rels", false},
      {"word/_rels/document.xml.rels", nullptr, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<OoxmlPartName> name(OoxmlUri::normalize(KrString(c.part)));
    EXPECT_EQ(name->isRelationshipsPart(), c.isRels) << c.part;
    std::unique_ptr<OoxmlPartName> rels(name->relationshipsPartName());
    if (c.rels == nullptr) {
      EXPECT_EQ(rels, nullptr) << c.part;
    } else {
      ASSERT_NE(rels, nullptr) << c.part;
      EXPECT_EQ(Latin(rels->text()), c.rels) << c.part;
      EXPECT_TRUE(rels->isRelationshipsPart()) << c.part;
    }
  }
  // With and without a leading "/": two different names.
  std::unique_ptr<OoxmlPartName> a(OoxmlUri::normalize(KrString("word/document.xml")));
  std::unique_ptr<OoxmlPartName> b(OoxmlUri::normalize(KrString("/word/document.xml")));
  EXPECT_NE(Latin(a->text()), Latin(b->text()));
  EXPECT_EQ(Latin(a->extension()), "xml");
  std::unique_ptr<OoxmlPartName> c(a->copy());
  EXPECT_EQ(Latin(c->text()), Latin(a->text()));
  std::vector<KrString> parts = SplitString(KrString("/a//b/c/"), KrChar('/'));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(Latin(parts[2]), "c");
}

}  // namespace
