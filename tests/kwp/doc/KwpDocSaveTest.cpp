// The document's plain-text writer, word count and summary: the file's
// bytes for small documents, text frames in place of their anchor, the
// temporary file and the target on failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/services/KrSummaryInfo.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// UTF-16LE bytes of ASCII text behind the byte-order mark.
std::string Utf16File(const std::string& ascii) {
  std::string out("\xFF\xFE", 2);
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

class KwpDocSaveTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    char base[] = "/tmp/kr-kwp-save-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    m_dir = base;
  }
  void TearDown() override {
    std::system(("chmod -R u+w '" + m_dir + "'; rm -rf '" + m_dir + "'").c_str());
    KwpDocTestBase::TearDown();
  }
  KwpLinkedText* body() { return doc()->getPageAt(1)->getFirstFrame()->linkedText(); }
  // A line whose '\n' cells are paragraph ends and '\v' cells line breaks.
  KwpLine* line(const char* text) {
    KwpLine* l = makeLine(text);
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->code == '\v') l->getAt(i)->code = 11;
    }
    return l;
  }
  std::string m_dir;
};

TEST_F(KwpDocSaveTest, TheFileHoldsUtf16WithCrLfAtParagraphEnds) {
  // Paragraphs whose closing CR LF meets the end of the writer's 512-byte
  // buffer: the pair is never split by a flush, so it is still dropped.
  static const std::string k255 = std::string(255, 'a') + "\n";
  static const std::string k256 = std::string(256, 'a') + "\n";
  struct Case {
    const char* lines[3];
    std::string expected;
  } cases[] = {
      {{"ab\n", nullptr}, Utf16File("ab")},  // the closing paragraph end is dropped
      {{"ab\n", "cd\n", nullptr}, Utf16File("ab\r\ncd")},
      {{"a\vb\n", nullptr}, Utf16File("a\r\nb")},
      {{"ab", nullptr}, Utf16File("ab")},
      {{k255.c_str(), nullptr}, Utf16File(std::string(255, 'a'))},
      {{k256.c_str(), nullptr}, Utf16File(std::string(256, 'a'))},
      {{k255.c_str(), "b\n", nullptr}, Utf16File(std::string(255, 'a') + "\r\nb")},
  };
  int n = 0;
  for (const Case& c : cases) {
    doc()->clear(true);
    doc()->init(0, -1, 1, 0, 1);
    for (const char* const* t = c.lines; *t != nullptr; ++t) body()->append(line(*t));
    const std::string target = m_dir + "/case" + std::to_string(n++) + ".txt";
    ASSERT_EQ(doc()->saveAsText(target.c_str()), 1) << target;
    EXPECT_EQ(ReadAll(target), c.expected) << target;
    EXPECT_FALSE(Exists(target + ".qbk"));
  }
}

TEST_F(KwpDocSaveTest, AnEmptyDocumentWritesNothingAtAll) {
  const std::string target = m_dir + "/empty.txt";
  ASSERT_EQ(doc()->saveAsText(target.c_str()), 1);
  EXPECT_EQ(ReadAll(target), "");
}

TEST_F(KwpDocSaveTest, ATextBoxStandsInPlaceOfItsAnchor) {
  KwpFrame* box = makeFrame(kKwpFrameTextBox, {line("in\n")});
  doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
  KwpLine* l = line("aXb\n");
  l->getAt(1)->set(static_cast<uint16_t>(box->m_nId), 0, kKwpCharObject, 0);
  body()->append(l);
  KwpLine* pic = line("cYd\n");
  pic->getAt(1)->set(9999, 0, kKwpCharObject, 0);  // no such frame: one space
  body()->append(pic);
  const std::string target = m_dir + "/frames.txt";
  ASSERT_EQ(doc()->saveAsText(target.c_str()), 1);
  EXPECT_EQ(ReadAll(target), Utf16File("ain\r\nb\r\nc d"));
}

TEST_F(KwpDocSaveTest, AFailedSaveLeavesTheTargetAndNoTemporaryFile) {
  body()->append(line("new text\n"));
  // The temporary file cannot be made (its name is taken by a folder).
  const std::string target = m_dir + "/keep.txt";
  std::ofstream(target, std::ios::binary) << "old contents";
  ASSERT_EQ(mkdir((target + ".qbk").c_str(), 0700), 0);
  EXPECT_EQ(doc()->saveAsText(target.c_str()), 0);
  EXPECT_EQ(doc()->m_nLoadStatus, -1);
  EXPECT_EQ(ReadAll(target), "old contents");
  rmdir((target + ".qbk").c_str());
  // The target cannot be replaced (a folder holding a file): the written
  // text goes away again.
  const std::string folder = m_dir + "/folder.txt";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::ofstream(folder + "/inside", std::ios::binary) << "x";
  EXPECT_EQ(doc()->saveAsText(folder.c_str()), 0);
  EXPECT_FALSE(Exists(folder + ".qbk"));
  EXPECT_EQ(ReadAll(folder + "/inside"), "x");
  // A target path with no room for the temporary name is refused.
  const std::string longName = m_dir + "/" + std::string(1020, 'x');
  EXPECT_EQ(doc()->saveAsText(longName.c_str()), 0);
}

TEST_F(KwpDocSaveTest, WordsAreCountedAtTheirSeparators) {
  body()->append(line("two words\n"));
  EXPECT_EQ(doc()->countWords(true), 2);
  body()->append(line("one more"));  // the last word has no separator on its line
  EXPECT_EQ(doc()->countWords(true), 3);
  EXPECT_EQ(doc()->countWords(false), 3);
}

TEST_F(KwpDocSaveTest, TheSummaryGoesOutAsUtf8AndComesBack) {
  ASSERT_EQ(doc()->setSummary(3, "Titel \xC3\xBC", "Author", nullptr), 1);
  EXPECT_TRUE(doc()->isModified());
  char title[1024], author[1024], modifier[1024];
  std::memset(title, 'x', sizeof title);
  int32_t pages = -1, words = -1;
  body()->append(line("a b c\n"));
  ASSERT_EQ(doc()->getSummary(title, author, modifier, &pages, &words), 1);
  EXPECT_STREQ(title, "Titel \xC3\xBC");
  EXPECT_STREQ(author, "Author");
  EXPECT_STREQ(modifier, "");
  EXPECT_EQ(words, 3);
  // Only the last modifier: the document counts as unchanged.
  doc()->setSummary(4, nullptr, nullptr, "Editor");
  EXPECT_FALSE(doc()->isModified());
}

}  // namespace
