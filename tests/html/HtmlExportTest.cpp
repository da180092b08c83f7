// Writing documents as HTML: the body content of copy-as-HTML, the web
// archive of a save, its transfer encodings, failed saves, and the round
// trip of corpus documents through a saved archive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "html/HtmlElement.h"
#include "html/HtmlExport.h"
#include "html/HtmlMht.h"
#include "html/HtmlSource.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpClipBlock.h"
#include "platform/BSettings.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "officex/docx/DocxLoader.h"
#include "word/DocFilter.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "platform/KrIcuConverters.h"
#include "tests/KrCorpusFiles.h"

namespace {

// What a round trip keeps: the body text, the cells' texts and the shown
// pictures, blanks collapsed.
struct Content {
  std::string text, cells, boxes;
  int32_t pictures = 0;
};

void Normalized(std::string* s, uint16_t code, bool* blank) {
  const bool space = code == 32 || code == 9 || code == 10 || code == 11 || code == 0xA0;
  if (space) {
    *blank = true;
    return;
  }
  if (*blank && !s->empty()) s->push_back(' ');
  *blank = false;
  if (code < 0x80) {
    s->push_back(static_cast<char>(code));
  } else {
    s->append("\\u" + std::to_string(code) + ";");
  }
}

bool IsText(const KwpChar* c) {
  return c->getKind() == kKwpCharText || (c->getKind() == kKwpCharField && c->getFlags() == 196);
}

Content ContentOf(KwpDoc* doc) {
  Content out;
  bool blank = false;
  for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (IsText(l->getAt(i))) Normalized(&out.text, l->getAt(i)->code, &blank);
    }
  }
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    // An embedded object's preview goes out (and comes back) as a picture.
    const bool picture = f->m_nType == kKwpFramePicture || f->m_nType == kKwpFrameEmbedded;
    if (picture && (f->m_nFlags1 & 0x80) != 0) ++out.pictures;
    if (f->m_nType == kKwpFramePicture && (f->m_nFlags1 & 0x80) == 0) {
      out.boxes += "shape " + std::to_string(f->m_rect.right - f->m_rect.left) + "x" +
                   std::to_string(f->m_rect.bottom - f->m_rect.top) + "|";
    }
    if (f->m_nType == kKwpFrameTextBox && f->linkedText() != nullptr) {
      KwpLinkedText* text = f->linkedText();
      bool b = false;
      for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
        for (int32_t k = 0; k < l->getCount(); ++k) {
          if (IsText(l->getAt(k))) Normalized(&out.boxes, l->getAt(k)->code, &b);
        }
      }
      out.boxes += "|";
    }
    if (f->m_nType != kKwpFrameTable || f->table() == nullptr) continue;
    for (KwpRow* r = f->table()->getRowAt(0); r != nullptr; r = r->next()) {
      for (int32_t i = 0; i < r->getCellCount(); ++i) {
        KwpCell* c = r->getCellAt(i);
        // A cell cut by a page break counts once, with the text of all its
        // pieces (later pieces are read with the first).
        if (c != nullptr && c->m_nPieceState >= 2) continue;
        std::string cell;
        bool b = false;
        int32_t pieces = 0;
        for (KwpCell* piece = c; piece != nullptr && pieces < 64; ++pieces) {
          KwpLinkedText* text = piece->m_pFrame != nullptr ? piece->m_pFrame->linkedText() : nullptr;
          for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
            for (int32_t k = 0; k < l->getCount(); ++k) {
              if (IsText(l->getAt(k))) Normalized(&cell, l->getAt(k)->code, &b);
            }
          }
          piece = piece->isSplitPiece() && piece->m_nPieceState != 3 ? piece->findNextPiece() : nullptr;
        }
        if (!cell.empty()) out.cells += cell + "|";
      }
    }
  }
  return out;
}

// Whether Python's strict parser finds every element of the page closed.
// -1 when there is no Python to ask.
int32_t UnclosedElements(const std::string& htmlPath) {
  const std::string script =
      "import sys\n"
      "from html.parser import HTMLParser\n"
      "VOID={'br','img','meta','hr','input','link','col','area','base','param','source','wbr'}\n"
      "class P(HTMLParser):\n"
      "  def __init__(s):\n"
      "    super().__init__(); s.stack=[]; s.bad=0\n"
      "  def handle_starttag(s,t,a):\n"
      "    if t not in VOID: s.stack.append(t)\n"
      "  def handle_endtag(s,t):\n"
      "    if t in VOID: return\n"
      "    if not s.stack or s.stack[-1]!=t: s.bad+=1; return\n"
      "    s.stack.pop()\n"
      "p=P(); p.feed(open(sys.argv[1],encoding='utf-8').read()); p.close()\n"
      "print(p.bad+len(p.stack))\n";
  const std::string scriptPath = htmlPath + ".py";
  std::ofstream(scriptPath) << script;
  const std::string command = "python3 '" + scriptPath + "' '" + htmlPath + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  int32_t result = -1;
  if (pipe != nullptr) {
    char buf[32] = {0};
    if (std::fgets(buf, sizeof buf, pipe) != nullptr) result = std::atoi(buf);
    if (pclose(pipe) != 0) result = -1;
  }
  std::remove(scriptPath.c_str());
  return result;
}

}  // namespace

class HtmlExportTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    HtmlInstallReader();
    DocxInstallReader();
    DocInstallReader();
    loadUCNVlib();
    context()->m_status.nStatus = 1;
    m_dir = testing::TempDir() + "html_export_" + std::to_string(getpid()) + "/";
    mkdir(m_dir.c_str(), 0700);
  }
  void TearDown() override {
    for (const std::string& f : m_files) std::remove(f.c_str());
    rmdir(m_dir.c_str());
    KwpDocTestBase::TearDown();
  }

  std::string path(const std::string& name) {
    m_files.push_back(m_dir + name);
    return m_dir + name;
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  static int32_t openAll(KwpDoc* d, const std::string& file) {
    if (d->openFile(nullptr, file.c_str(), 7, 1) != 1) return 0;
    for (int32_t guard = 0, next = 1; !d->isLoaded() && guard < 10000; ++guard) {
      if (d->continueLoading(++next) != 1) return 0;
    }
    return d->isLoaded() ? 1 : 0;
  }

  // The folder's entries other than "." and "..".
  int32_t filesIn(const std::string& folder) {
    int32_t n = 0;
    const std::string command = "ls -A '" + folder + "' 2>/dev/null | wc -l";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe != nullptr) {
      char buf[32] = {0};
      if (std::fgets(buf, sizeof buf, pipe) != nullptr) n = std::atoi(buf);
      pclose(pipe);
    }
    return n;
  }

  std::string m_dir;
  std::vector<std::string> m_files;
};

TEST_F(HtmlExportTest, CopyAsHtmlGivesTheBodyContentAsUtf16) {
  const std::string page =
      "<html><body><p>one &amp; <b>two</b></p>"
      "<table border=1><tr><td colspan=2>wide</td></tr><tr><td>a</td><td>b</td></tr></table>"
      "<p>three <a href='http://example.com/?a=1&amp;b=2'>a link</a> after</p></body></html>";
  ASSERT_EQ(openAll(doc(), write("c.htm", page)), 1);
  uint16_t* buffer = HtmlExporter::exportToBuffer(doc(), nullptr);
  ASSERT_NE(buffer, nullptr);
  std::u16string text;
  for (const uint16_t* p = buffer; *p != 0; ++p) text.push_back(static_cast<char16_t>(*p));
  KrFree(buffer);
  // No byte-order mark, no line break first, no page around the content.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], u'<');
  EXPECT_EQ(text.find(u"<html"), std::u16string::npos);
  EXPECT_EQ(text.find(u"<body"), std::u16string::npos);
  EXPECT_NE(text.find(u"one &amp; "), std::u16string::npos);
  EXPECT_NE(text.find(u"font-weight:bold;\">two</span>"), std::u16string::npos);
  EXPECT_NE(text.find(u"colspan=\"2\""), std::u16string::npos);
  EXPECT_LT(text.find(u"one"), text.find(u"<table"));
  EXPECT_LT(text.find(u"</table>"), text.find(u"three"));
  // A link keeps its target (and opens in its own frame, as a link with no
  // target does), its text and what follows it.
  const size_t link = text.find(u"<a href=\"http://example.com/?a=1&amp;b=2\" target=\"_self\">");
  ASSERT_NE(link, std::u16string::npos);
  EXPECT_LT(link, text.find(u"a link</span></a>"));
  EXPECT_LT(text.find(u"</a>"), text.find(u"after"));

  // A selection of the first paragraph's lines alone.
  KwpLine* first = doc()->getFirstBodyLine();
  KwpLine* last = first;
  while (last != nullptr && last->getCount() > 0 && last->getAt(last->getCount() - 1)->code != 10) {
    last = last->nextInFlow();
  }
  uint16_t* part = HtmlExporter::exportToBuffer(doc(), first, last);
  ASSERT_NE(part, nullptr);
  std::u16string selected;
  for (const uint16_t* p = part; *p != 0; ++p) selected.push_back(static_cast<char16_t>(*p));
  KrFree(part);
  EXPECT_NE(selected.find(u"two"), std::u16string::npos);
  EXPECT_EQ(selected.find(u"<table"), std::u16string::npos);
  EXPECT_EQ(selected.find(u"three"), std::u16string::npos);
}

// A copied text goes to the host's clipboard as an HTML page in a fresh
// clipboard folder; a block with nothing to write, or whose document is
// gone, writes nothing.
TEST_F(HtmlExportTest, ACopiedBlockIsWrittenAsAnHtmlPageInTheClipboardFolder) {
  char dir[] = "/tmp/kwphtmlclipXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char saved[kBClipboardCapacity];
  std::memcpy(saved, g_BufClipboardPath, sizeof saved);
  std::snprintf(g_BufClipboardPath, sizeof g_BufClipboardPath, "%s", dir);
  ASSERT_EQ(openAll(doc(), write("b.htm", "<html><body><p>one <b>two</b></p><p>three</p></body></html>")), 1);
  doc()->m_caret.selectAll();
  KwpClipBlock* block = KwpClipBlock::fromSelection(doc());
  ASSERT_NE(block, nullptr);
  std::string path = "x";
  ASSERT_EQ(block->writeHtmlFile(&path), 1);
  EXPECT_EQ(path.rfind(std::string(dir) + "/koclip1/", 0), 0u) << path;
  std::ifstream in(path, std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("<html"), std::string::npos);
  EXPECT_NE(page.find("font-weight:bold;\">two</span>"), std::string::npos) << page;
  ASSERT_NE(page.find("three"), std::string::npos);
  EXPECT_LT(page.find("one"), page.find("three"));

  // Each write takes the next folder.
  std::string again;
  ASSERT_EQ(block->writeHtmlFile(&again), 1);
  EXPECT_NE(again, path);

  struct Case {
    const char* what;
    int32_t kind;
    bool dropLines, dropDoc;
  } cases[] = {
      {"an inline-object block", KwpClipBlock::kInlineObject, false, false},
      {"an object block without frames", KwpClipBlock::kObjects, false, false},
      {"a text block without lines", KwpClipBlock::kText, true, false},
      {"a block whose document is gone", KwpClipBlock::kText, false, true},
  };
  for (const Case& c : cases) {
    KwpClipBlock* b = KwpClipBlock::fromSelection(doc());
    ASSERT_NE(b, nullptr) << c.what;
    b->kind = c.kind;
    if (c.dropLines) {
      delete b->lines;
      b->lines = nullptr;
    }
    if (c.dropDoc) b->sourceDoc = nullptr;
    std::string none = "x";
    EXPECT_EQ(b->writeHtmlFile(&none), 0) << c.what;
    EXPECT_TRUE(none.empty()) << c.what;
    delete b;
  }
  delete block;
  std::memcpy(g_BufClipboardPath, saved, sizeof saved);
  std::system((std::string("rm -rf ") + dir).c_str());
}

// Start tags go through the emitters: a run's font name outside ASCII stays
// whole, and each link is written from its record with its target escaped.
TEST_F(HtmlExportTest, RunsAndLinksKeepTheirAttributeText) {
  const std::string page =
      "<html><body><p><span style=\"font-family:'\xEB\xB0\x94\xED\x83\x95'\">run</span> "
      "<a href='one.htm?a=\"q\"&amp;b'>first</a> <a href='two.htm'>second</a></p></body></html>";
  ASSERT_EQ(openAll(doc(), write("e.htm", page)), 1);
  uint16_t* buffer = HtmlExporter::exportToBuffer(doc(), nullptr);
  ASSERT_NE(buffer, nullptr);
  std::u16string text;
  for (const uint16_t* p = buffer; *p != 0; ++p) text.push_back(static_cast<char16_t>(*p));
  KrFree(buffer);
  EXPECT_NE(text.find(u"<span style=\"font-family:'\uBC14\uD0D5';"), std::u16string::npos) << HtmlToUtf8(text);
  const size_t first = text.find(u"<a href=\"one.htm?a=&quot;q&quot;&amp;b\" target=\"_self\">");
  const size_t second = text.find(u"<a href=\"two.htm\" target=\"_self\">");
  ASSERT_NE(first, std::u16string::npos);
  ASSERT_NE(second, std::u16string::npos);
  EXPECT_LT(first, text.find(u"first"));
  EXPECT_LT(text.find(u"first"), second);
  EXPECT_EQ(text.find(u"_top"), std::u16string::npos);
  // No tag of the paragraph starts a line of its own.
  const size_t p = text.find(u"<p");
  ASSERT_NE(p, std::u16string::npos);
  const size_t end = text.find(u"</p>", p);
  ASSERT_NE(end, std::u16string::npos);
  EXPECT_EQ(text.substr(p, end - p).find(u"\r\n"), std::u16string::npos);
}

// A list label and its text look alike: one span holds both; a change of
// look after it opens another.
TEST_F(HtmlExportTest, ListLabelsShareTheirTextsSpan) {
  ASSERT_EQ(openAll(doc(), write("list.htm", "<ol><li>one<li>two <b>bold</b></ol><ul><li>dot</ul>")), 1);
  uint16_t* buffer = HtmlExporter::exportToBuffer(doc(), nullptr);
  ASSERT_NE(buffer, nullptr);
  std::u16string text;
  for (const uint16_t* p = buffer; *p != 0; ++p) text.push_back(static_cast<char16_t>(*p));
  KrFree(buffer);
  const std::string out = HtmlToUtf8(text);
  struct Case {
    const char* run;
  } cases[] = {{"1.&nbsp;&nbsp;&nbsp; one</span>"}, {"2.&nbsp;&nbsp;&nbsp; two </span><span"},
               {"\xE2\x97\x8F&nbsp;&nbsp;&nbsp; dot</span>"}};
  for (const Case& c : cases) EXPECT_NE(out.find(c.run), std::string::npos) << c.run << "\n" << out;
  EXPECT_NE(out.find("font-weight:bold;\">bold</span>"), std::string::npos) << out;
}

// A link to the top of the document gets the top anchor before the content.
TEST_F(HtmlExportTest, LinksToTheTopWriteTheTopAnchorFirst) {
  ASSERT_EQ(openAll(doc(), write("top.htm", "<p>one</p><p><a href='#_top'>back to the top</a></p>")), 1);
  uint16_t* buffer = HtmlExporter::exportToBuffer(doc(), nullptr);
  ASSERT_NE(buffer, nullptr);
  std::u16string text;
  for (const uint16_t* p = buffer; *p != 0; ++p) text.push_back(static_cast<char16_t>(*p));
  KrFree(buffer);
  EXPECT_EQ(text.rfind(u"<a name=\"_top\"></a>\r\n<p", 0), 0u) << HtmlToUtf8(text);
  EXPECT_NE(text.find(u"<a href=\"#_top\" target=\"_self\">"), std::u16string::npos);
  std::u16string page;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, true, &page, nullptr));
  EXPECT_NE(page.find(u"<body leftmargin"), std::u16string::npos);
  EXPECT_LT(page.find(u"<body"), page.find(u"\r\n<a name=\"_top\"></a>"));
  EXPECT_LT(page.find(u"<a name=\"_top\">"), page.find(u"one"));
}

TEST_F(HtmlExportTest, TransferEncodingsReadBack) {
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>(i * 7 + 3));
  bytes += "line with = and trailing blank \r\nnext";
  EXPECT_EQ(HtmlDecodeBase64(HtmlEncodeBase64(bytes)), bytes);
  const std::string qp = HtmlEncodeQuotedPrintable(bytes);
  EXPECT_EQ(HtmlDecodeQuotedPrintable(qp), bytes);
  // Lines stay within 76 characters.
  size_t column = 0;
  for (char c : qp) {
    column = c == '\n' ? 0 : column + 1;
    EXPECT_LE(column, 77u);
  }
}

// A cell that a page break cuts goes out as one cell holding the text of
// all its pieces, not as a cell per page.
TEST_F(HtmlExportTest, CellsShareTheirInnerEdgesAndSayTheirAlignmentAndPadding) {
  ASSERT_EQ(openAll(doc(), write("cells.htm", "<table border=1><tr><td bgcolor=#FF0000>a</td><td>b</td></tr>"
                                              "<tr><td>c</td><td>d</td></tr></table>")),
            1);
  // Per cell, in reading order: its vertical alignment (0 top, 1 centre,
  // 2 bottom, 3 read as centre), the extra distance of its text from its
  // left side beyond half its line, and what the export says.
  struct Cell {
    int32_t valign, left;
    const char* attribute;  // null: no valign written
    bool topNone, leftNone;
    const char* padding;  // null: none written
  } const cells[] = {{0, 0, "valign=\"top\"", false, false, nullptr},
                     {2, 0, "valign=\"bottom\"", false, true, nullptr},
                     {1, 0, nullptr, true, false, nullptr},
                     {3, 120, "valign=\"middle\"", true, true, "padding:0 0 0 6pt;"}};
  size_t n = 0;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nType != kKwpFrameTable || f->table() == nullptr) continue;
    for (KwpRow* r = f->table()->getRowAt(0); r != nullptr; r = r->next()) {
      for (int32_t i = 0; i < r->getCellCount() && n < 4; ++i, ++n) {
        KwpCell* c = r->getCellAt(i);
        ASSERT_NE(c->m_pFrame, nullptr);
        c->m_pFrame->m_nFlags0 = static_cast<uint8_t>((c->m_pFrame->m_nFlags0 & ~0x0C) | (cells[n].valign << 2));
        for (int k = 0; k < 4; ++k) {
          const KwpBorder& b = c->m_borders.m_sides[k];
          ASSERT_GT(b.width, 0) << "the fixture's cells should have lines";
          c->m_pFrame->m_textInsets[k] = b.width / 2 + (k == 0 ? cells[n].left : 0);
        }
      }
    }
  }
  ASSERT_EQ(n, 4u);
  uint16_t* buffer = HtmlExporter::exportToBuffer(doc(), nullptr);
  ASSERT_NE(buffer, nullptr);
  std::string html;
  for (const uint16_t* p = buffer; *p != 0; ++p) html.push_back(static_cast<char>(*p < 0x80 ? *p : '?'));
  KrFree(buffer);
  std::vector<std::string> tags;
  for (size_t at = html.find("<td"); at != std::string::npos; at = html.find("<td", at + 1)) {
    tags.push_back(html.substr(at, html.find('>', at) - at));
  }
  ASSERT_EQ(tags.size(), 4u) << html;
  for (size_t i = 0; i < tags.size(); ++i) {
    SCOPED_TRACE(tags[i]);
    const Cell& c = cells[i];
    if (c.attribute == nullptr) {
      EXPECT_EQ(tags[i].find("valign="), std::string::npos);
    } else {
      EXPECT_NE(tags[i].find(c.attribute), std::string::npos);
    }
    EXPECT_EQ(tags[i].find("border-top:none;") != std::string::npos, c.topNone);
    EXPECT_EQ(tags[i].find("border-left:none;") != std::string::npos, c.leftNone);
    // The shared edges come first, the cell's own bottom and right after.
    EXPECT_LT(tags[i].find("border-top:"), tags[i].find("border-left:"));
    EXPECT_LT(tags[i].find("border-left:"), tags[i].find("border-bottom:solid"));
    EXPECT_LT(tags[i].find("border-bottom:"), tags[i].find("border-right:solid"));
    if (c.padding == nullptr) {
      EXPECT_EQ(tags[i].find("padding:"), std::string::npos);
    } else {
      EXPECT_NE(tags[i].find(c.padding), std::string::npos);
    }
    // A filled cell says its colour as bgcolor, not as a style.
    EXPECT_EQ(tags[i].find(" bgcolor=\"#FF0000\"") != std::string::npos, i == 0);
    EXPECT_EQ(tags[i].find("background:"), std::string::npos);
    // The first cell of a row says the height, the second leaves it to it.
    EXPECT_EQ(tags[i].find(" height=\"") != std::string::npos, i % 2 == 0);
  }
  // Each row says its height.
  size_t rows = 0;
  for (size_t at = html.find("<tr"); at != std::string::npos; at = html.find("<tr", at + 1), ++rows) {
    const std::string tag = html.substr(at, html.find('>', at) - at);
    EXPECT_NE(tag.find(" height=\""), std::string::npos) << tag;
    EXPECT_EQ(tag.find(" height=\"0\""), std::string::npos) << tag;
  }
  EXPECT_EQ(rows, 2u);
}

TEST_F(HtmlExportTest, ACellCutByAPageBreakGoesOutWhole) {
  std::string page = "<table border=1><tr><td>";
  for (int i = 0; i < 120; ++i) page += "<p>line " + std::to_string(i) + "</p>";
  page += "</td><td>side</td></tr></table>";
  ASSERT_EQ(openAll(doc(), write("cut.htm", page)), 1);
  bool cut = false;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nType != kKwpFrameTable || f->table() == nullptr) continue;
    for (KwpRow* r = f->table()->getRowAt(0); r != nullptr; r = r->next()) {
      for (int32_t i = 0; i < r->getCellCount(); ++i) cut = cut || r->getCellAt(i)->isSplitPiece();
    }
  }
  ASSERT_TRUE(cut) << "the fixture's cell should run over a page";
  std::u16string out;
  ASSERT_TRUE(HtmlExporter::exportText(doc(), nullptr, true, &out, nullptr));
  const std::string html = HtmlToUtf8(out);
  size_t cells = 0;
  for (size_t at = html.find("<td"); at != std::string::npos; at = html.find("<td", at + 1)) ++cells;
  EXPECT_EQ(cells, 2u) << html.substr(0, 2000);
  for (int i : {0, 60, 119}) EXPECT_NE(html.find("line " + std::to_string(i) + "<"), std::string::npos) << i;
  EXPECT_LT(html.find("line 119<"), html.find("side<"));
}

TEST_F(HtmlExportTest, AFailedSaveAnswersZeroAndLeavesNoFile) {
  ASSERT_EQ(openAll(doc(), write("f.htm", "<p>text</p>")), 1);
  const int32_t before = filesIn(m_dir);
  // A folder that does not exist, and a target that is a folder.
  EXPECT_EQ(HtmlExporter::exportToTempFile((m_dir + "missing/out.mht").c_str(), doc(), nullptr), 0);
  const std::string folder = m_dir + "folder.mht";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_EQ(HtmlExporter::exportToTempFile(folder.c_str(), doc(), nullptr), 0);
  rmdir(folder.c_str());
  EXPECT_EQ(filesIn(m_dir), before);
  EXPECT_EQ(HtmlExporter::exportToTempFile(nullptr, doc(), nullptr), 0);
  EXPECT_EQ(HtmlExporter::exportToTempFile("x.mht", nullptr, nullptr), 0);
}

TEST_F(HtmlExportTest, SavedArchivesReopenWithTheSameTextTablesAndPictures) {
  // Each with whether it shows tables and pictures, so that a trip that
  // loses both cannot pass.
  const struct {
    const char* name;
    bool tables, pictures;
  } cases[] = {
      {"html/pt-Test-02.html", true, false},          {"html/pt-Test-03.html", true, false},
      {"html/pt-ResumeTemplate.html", true, false},   {"html/pt-TaskPlanTemplate.html", true, false},
      {"html/pt-5DayTourPlanTemplate.html", true, false}, {"html/pt-PU001-Test001.mht", false, true},
      {"html/pt-Hebrew-01.html", false, false},       {"html/tika-testMHTMLFirefox.mhtml", false, false},
      {"docx/HC029-Table-Merged-Cells.docx", true, false}, {"docx/TestTableColumns.docx", false, false},
      {"docx/WithGIF.docx", false, true},             {"docx/shp-inline-shape-access.docx", false, true},
      {"doc/PngPicture.doc", false, false},            {"doc/Bug47958.doc", true, false},
  };
  // A layer's text goes with it.
  const std::string layered = write("layered.htm",
      "<p>body <v:rect style='width:50pt;height:20pt' fillcolor='#ff0000'></v:rect> <v:oval "
      "style='width:20pt;height:20pt' stroked='f'></v:oval></p>"
      "<div style='position:absolute;left:20pt;top:30pt;width:100pt;height:40pt'><p>boxed</p></div>"
      // Drawings, an object and controls go out as VML and tags, and come back.
      "<p>drawn <v:group style='width:100pt;height:50pt' coordsize='100,50'><v:oval style='left:0;top:0;"
      "width:50;height:50'><v:stroke dashstyle='dash'/></v:oval><v:polyline points='50,50 75,0 100,50'>"
      "</v:polyline></v:group> <embed src='a.swf' width=20 height=10> <select><option>one<option selected>"
      "two</select> <input type=text value='typed'></p>");
  const int32_t baseline = filesIn(m_dir);
  int32_t tried = 0;
  std::vector<std::string> sources;
  for (const auto& c : cases) sources.push_back(KrCorpusDir() + "/" + c.name);
  sources.push_back(layered);
  for (size_t k = 0; k < sources.size(); ++k) {
    const auto& c = k < sizeof cases / sizeof cases[0] ? cases[k] : cases[0];
    const bool own = k >= sizeof cases / sizeof cases[0];
    const char* name = own ? "layered page" : c.name;
    const std::string& source = sources[k];
    if (access(source.c_str(), R_OK) != 0) continue;
    ++tried;
    SCOPED_TRACE(name);
    KwpDoc* first = new KwpDoc();
    ASSERT_EQ(openAll(first, source), 1);
    const Content original = ContentOf(first);
    if (!own && c.tables) {
      EXPECT_FALSE(original.cells.empty());
    }
    if (!own && c.pictures) {
      EXPECT_GT(original.pictures, 0);
    }
    if (own) {
      // The layer, then the list and the text field, boxes of their own.
      EXPECT_EQ(original.boxes, "shape 1000x400|shape 400x400|boxed|two|typed|");
    }
    const std::string target = path("round.mht");
    ASSERT_EQ(HtmlExporter::exportToTempFile(target.c_str(), first, nullptr), 1);
    // The page parses with every element closed.
    std::u16string page;
    std::vector<HtmlExportPart> parts;
    ASSERT_TRUE(HtmlExporter::exportText(first, nullptr, true, &page, &parts));
    const std::string htmlPath = write("round.html", HtmlToUtf8(page));
    const int32_t unclosed = UnclosedElements(htmlPath);
    if (unclosed >= 0) {
      EXPECT_EQ(unclosed, 0);
    }
    delete first;

    KwpDoc* again = new KwpDoc();
    ASSERT_EQ(openAll(again, target), 1);
    const Content back = ContentOf(again);
    delete again;
    EXPECT_EQ(back.text, original.text);
    EXPECT_EQ(back.cells, original.cells);
    EXPECT_EQ(back.pictures, original.pictures);
    EXPECT_EQ(back.boxes, original.boxes);
    // The archive is the only file the save made.
    EXPECT_EQ(filesIn(m_dir), baseline + 2);
    std::remove(target.c_str());
    std::remove(htmlPath.c_str());
  }
  if (tried == 0) GTEST_SKIP() << "corpus not found";
}

#include "tests/officex/DocxTestPackage.h"

namespace {

std::u16string ExportedBody(KwpDoc* doc) {
  std::u16string text;
  uint16_t* buffer = HtmlExporter::exportToBuffer(doc, nullptr);
  if (buffer == nullptr) return text;
  for (const uint16_t* p = buffer; *p != 0; ++p) text.push_back(static_cast<char16_t>(*p));
  KrFree(buffer);
  return text;
}

}  // namespace

// Paragraphs as the export writes them, one case a paragraph: spaces a
// reader would collapse, codes of no character, hanging indents, boxes of
// paragraphs one after another and shading.
TEST_F(HtmlExportTest, ParagraphsKeepTheirSpacesIndentsBordersAndShading) {
  const std::string box =
      "<w:pBdr><w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
      "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/></w:pBdr>";
  struct Case {
    const char* pPr;
    const char* runs;
    const char* style;  // expected in the paragraph's style, or null
    const char* not_;   // not expected in it, or null
    const char* text;   // expected in its content
  } cases[] = {
      {"", "<w:r><w:t xml:space=\"preserve\">a  b</w:t></w:r>", nullptr, nullptr, ">a &nbsp;b<"},
      {"", "<w:r><w:t xml:space=\"preserve\"> lead</w:t></w:r>", nullptr, nullptr, ">&nbsp;lead<"},
      // A run after another keeps its first space: no reader loses it.
      {"",
       "<w:r><w:t>x</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> "
       "y</w:t></w:r>",
       nullptr, nullptr, "> y<"},
      {"", "<w:r><w:t>x\xC2\x81y\xEA\xB0\x80</w:t></w:r>", nullptr, nullptr,
       ">x&#129;y\xEA\xB0\x80<"},
      {"<w:ind w:left=\"1080\" w:hanging=\"360\"/>", "<w:r><w:t>hang</w:t></w:r>",
       "margin-left:54pt;text-indent:-18pt", nullptr, ">hang<"},
      {box.c_str(), "<w:r><w:t>box1</w:t></w:r>", "border-top:solid 0.5pt #000000", "border-bottom",
       ">box1<"},
      {box.c_str(), "<w:r><w:t>box2</w:t></w:r>", "border-bottom:solid 0.5pt #000000", "border-top",
       ">box2<"},
      {"<w:shd w:val=\"clear\" w:fill=\"000000\"/>", "<w:r><w:t>dark</w:t></w:r>",
       "background:#000000", nullptr, ">dark<"},
  };
  std::string body;
  for (const Case& c : cases)
    body += std::string("<w:p><w:pPr>") + c.pPr + "</w:pPr>" + c.runs + "</w:p>";
  const std::string file = path("paragraphs.docx");
  std::ofstream(file, std::ios::binary) << DocxPackageBytes(DocxDocumentXml(body), {});
  ASSERT_EQ(openAll(doc(), file), 1);
  const std::string html = HtmlToUtf8(ExportedBody(doc()));
  size_t at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const size_t open = html.find("<p ", at);
    ASSERT_NE(open, std::string::npos);
    const size_t close = html.find("</p>", open);
    ASSERT_NE(close, std::string::npos);
    const std::string p = html.substr(open, close - open);
    const std::string style = p.substr(0, p.find('>'));
    at = close;
    if (c.style != nullptr) EXPECT_NE(style.find(c.style), std::string::npos) << p;
    if (c.not_ != nullptr) EXPECT_EQ(style.find(c.not_), std::string::npos) << p;
    EXPECT_NE(p.find(c.text), std::string::npos) << p;
  }
}

// Text goes out with entity names for the characters that have one, number
// references for the other codes 128 to 255 and itself above; a line break
// is followed by a line of the page's own; an empty paragraph keeps a
// no-break space in a span of its mark's size.
TEST_F(HtmlExportTest, TextGoesOutWithEntitiesBreaksAndEmptyLines) {
  const std::string body =
      "<w:p><w:r><w:t xml:space=\"preserve\">\u00e9 \u2014 \u0109 &amp; \u00a0</w:t></w:r><w:r><w:br/>"
      "<w:t>next</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:rPr><w:sz w:val=\"48\"/></w:rPr></w:pPr></w:p><w:p><w:r><w:t>end</w:t></w:r></w:p>";
  const std::string file = path("entities.docx");
  std::ofstream(file, std::ios::binary) << DocxPackageBytes(DocxDocumentXml(body), {});
  ASSERT_EQ(openAll(doc(), file), 1);
  const std::string html = HtmlToUtf8(ExportedBody(doc()));
  EXPECT_NE(html.find("&eacute; &mdash; \xC4\x89 &amp; &nbsp;"), std::string::npos) << html;
  EXPECT_NE(html.find("<br>\r\n"), std::string::npos) << html;
  EXPECT_NE(html.find("font-size:24pt;\">&nbsp;</span></p>"), std::string::npos) << html;
}

// A table keeps its distances to the text around: "margin" in pixels, top,
// right, bottom and left, or one value when they agree; none without. Its
// own border is none: the cells draw the lines.
TEST_F(HtmlExportTest, TablesWriteTheirDistancesToTheText) {
  struct Case {
    const char* distances;  // the tblpPr attributes
    const char* style;      // in the table's style; null: no margin
  } cases[] = {
      {"w:leftFromText=\"150\" w:topFromText=\"300\" w:rightFromText=\"150\" "
       "w:bottomFromText=\"300\"",
       "border-collapse:collapse;border:none;margin:20 10 20 10\""},
      {"w:leftFromText=\"150\" w:topFromText=\"150\" w:rightFromText=\"150\" "
       "w:bottomFromText=\"150\"",
       "border-collapse:collapse;border:none;margin:10\""},
      {nullptr, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const std::string tblPr = c.distances != nullptr
                                  ? std::string("<w:tblPr><w:tblpPr ") + c.distances +
                                        " w:vertAnchor=\"text\" w:horzAnchor=\"margin\"/></w:tblPr>"
                                  : std::string("<w:tblPr/>");
    const std::string body =
        "<w:tbl>" + tblPr +
        "<w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cell</w:t>"
        "</w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>after</w:t></w:r></w:p>";
    const std::string file = path("distances" + std::to_string(n++) + ".docx");
    std::ofstream(file, std::ios::binary) << DocxPackageBytes(DocxDocumentXml(body), {});
    ASSERT_EQ(openAll(doc(), file), 1);
    const std::string html = HtmlToUtf8(ExportedBody(doc()));
    const size_t table = html.find("<table");
    ASSERT_NE(table, std::string::npos) << html;
    const std::string tag = html.substr(table, html.find('>', table) - table);
    if (c.style != nullptr) {
      EXPECT_NE(tag.find(c.style), std::string::npos) << tag;
    } else {
      EXPECT_EQ(tag.find("margin"), std::string::npos) << tag;
      // The cells draw the lines, the table none.
      EXPECT_NE(tag.find("style=\"border-collapse:collapse;border:none\""), std::string::npos) << tag;
    }
  }
}

namespace {

// The document's first frame of a type, or null.
KwpFrame* FirstFrame(KwpDoc* doc, uint8_t type) {
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType == type) return f;
  }
  return nullptr;
}

KrString Units(const char16_t* text) {
  return KrString(reinterpret_cast<const KrChar*>(text), static_cast<uint32_t>(std::char_traits<char16_t>::length(text)));
}

// A 1 x 1 PNG.
const std::string kDot = std::string("\x89PNG\r\n\x1a\n", 8) +
                         std::string("\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDAT\x08\xd7\x63"
                                     "\xf8\xcf\xc0\0\0\x03\x01\x01\0\x18\xdd\x8d\xb0\0\0\0\0IEND\xae\x42\x60\x82",
                                     57);

}  // namespace

// A link is written by its kind: the top of the document, a bookmark of
// it, a web address ("www." gets its scheme), a mail address ("mailto:"
// once, whatever its letter case), anything else as it is; and it opens in
// the frame it names.
TEST_F(HtmlExportTest, LinksAreWrittenByTheirKindAndTargetFrame) {
  const struct {
    int32_t kind;
    const char16_t* target;
    const char16_t* frame;
    const char* tag;  // the a tag written; null: none
  } cases[] = {
      {0, u"", u"", "<a href=\"#_top\">"},
      {1, u"intro", u"", "<a href=\"#intro\">"},
      {2, u"www.example.com/a", u"", "<a href=\"http://www.example.com/a\">"},
      {2, u"WWW.example.com", u"", "<a href=\"http://WWW.example.com\">"},
      {2, u"https://example.com/", u"_blank", "<a href=\"https://example.com/\" target=\"_blank\">"},
      {2, u"page.htm", u"", "<a href=\"page.htm\">"},
      {3, u"ann@example.com", u"", "<a href=\"mailto:ann@example.com\">"},
      {3, u"MAILTO:bo@example.com", u"", "<a href=\"MAILTO:bo@example.com\">"},
      {4, u"[ref]", u"main", "<a href=\"[ref]\" target=\"main\">"},
      {2, u"", u"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(HtmlToUtf8(c.target) + " kind " + std::to_string(c.kind));
    KwpDoc* d = new KwpDoc();
    ASSERT_EQ(openAll(d, write("l.htm", "<p>see <a href='x.htm'>there</a> now</p>")), 1);
    KwpField* link = nullptr;
    for (uint32_t i = 0; i < d->m_fields.size(); ++i) {
      if (auto* f = dynamic_cast<KwpField*>(d->m_fields.getAt(i))) link = f;
    }
    ASSERT_NE(link, nullptr);
    link->linkKind = c.kind;
    link->target = Units(c.target);
    link->extraText = Units(c.frame);
    const std::string html = HtmlToUtf8(ExportedBody(d));
    delete d;
    if (c.tag != nullptr) {
      EXPECT_NE(html.find(std::string(c.tag) + "<span"), std::string::npos) << html;
    } else {
      EXPECT_EQ(html.find("<a "), std::string::npos) << html;
    }
    EXPECT_NE(html.find("there"), std::string::npos);
  }
}

// A picture with a link of its own stands inside its a element; one the
// text goes round at its sides is written where it is anchored, on its
// side; any other floating picture keeps its place in a layer.
TEST_F(HtmlExportTest, PicturesCarryTheirLinkAndSide) {
  write("dot.png", kDot);
  enum Placing { kInline, kSideLeft, kSideRight, kSideNone, kFront };
  const struct {
    Placing placing;
    bool link;
    const char* before;  // what the img tag is preceded by
    const char* inTag;   // in the img tag; null: nothing to look for
    bool layer;
  } cases[] = {
      {kInline, true, "<a href=\"http://example.com/\">", nullptr, false},
      {kInline, false, "", nullptr, false},
      {kSideLeft, false, "", "align=\"left\"", false},
      {kSideRight, true, "<a href=\"http://example.com/\">", "align=\"right\"", false},
      {kSideNone, false, "", nullptr, false},
      {kFront, false, "", nullptr, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    KwpDoc* d = new KwpDoc();
    ASSERT_EQ(openAll(d, write("p.htm", "<p>one <img src='dot.png' width=20 height=10> two</p>")), 1);
    KwpFrame* picture = FirstFrame(d, kKwpFramePicture);
    ASSERT_NE(picture, nullptr);
    if (c.placing != kInline) {
      picture->m_nFlags1 = static_cast<uint8_t>(picture->m_nFlags1 & ~0x0F);
      const int32_t side = c.placing == kSideLeft ? 1 : c.placing == kSideRight ? 2 : 0;
      picture->m_nFlags1 = static_cast<uint8_t>(picture->m_nFlags1 | (side << 2));
      const int32_t wrap = c.placing == kFront ? 0 : 1;
      picture->m_nFlags0 = static_cast<uint8_t>((picture->m_nFlags0 & ~0x30) | (wrap << 4));
    }
    if (c.link) {
      auto* field = new KwpField();
      field->linkKind = KwpField::kWebAddress;
      field->linkWord = picture->m_nId;
      field->target = Units(u"http://example.com/");
      bool stored = false;
      d->m_fields.add(field, &stored);
      if (!stored) delete field;
      picture->m_nFlags3 = static_cast<uint8_t>(picture->m_nFlags3 | 0x01);
    }
    // The archive's form: pictures go as its parts.
    std::u16string page;
    std::vector<HtmlExportPart> parts;
    ASSERT_TRUE(HtmlExporter::exportText(d, nullptr, false, &page, &parts));
    const std::string html = HtmlToUtf8(page);
    delete d;
    const size_t img = html.find("<img");
    ASSERT_NE(img, std::string::npos) << html;
    const std::string before = c.before;
    EXPECT_EQ(html.compare(img - before.size(), before.size(), before), 0) << html;
    const std::string tag = html.substr(img, html.find('>', img) - img);
    EXPECT_NE(tag.find("width=\"20\" height=\"10\""), std::string::npos) << tag;
    if (c.inTag != nullptr) EXPECT_NE(tag.find(c.inTag), std::string::npos) << tag;
    if (c.inTag == nullptr) EXPECT_EQ(tag.find("align="), std::string::npos) << tag;
    EXPECT_EQ(c.link, html.find("</a>", img) != std::string::npos) << html;
    EXPECT_EQ(c.layer, html.find("<div style=\"position:absolute") != std::string::npos) << html;
    EXPECT_EQ(html.find("v:imagedata"), std::string::npos) << html;
  }
}

// A text box drawn as a shape goes as that shape with its paragraphs in
// its VML text box; a plain one placed in the text is a table of one cell
// holding its paragraphs (an empty box an empty cell), and floating, a
// layer holding them.
TEST_F(HtmlExportTest, TextBoxesAreShapesTablesOrLayers) {
  const struct {
    bool shaped, inlined, empty;
    const char* starts;  // what the box's content is written in
  } cases[] = {
      {true, false, false, "<v:rect"},
      {true, true, false, "<v:rect"},
      {false, true, false, "<table cellpadding=\"0\">\r\n<tr>\r\n<td valign=\"top\" width=\"133\" height=\"53\">"},
      {false, true, true, "<table cellpadding=\"0\">\r\n<tr>\r\n<td valign=\"top\" width=\"133\" height=\"53\"></td>"},
      {false, false, false, "<div style=\"position:absolute"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    KwpDoc* d = new KwpDoc();
    const std::string page =
        "<p>body</p><div style='position:absolute;left:20pt;top:30pt;width:100pt;height:40pt'><p>boxed</p></div>";
    ASSERT_EQ(openAll(d, write("t.htm", page)), 1);
    KwpFrame* box = FirstFrame(d, kKwpFrameTextBox);
    ASSERT_NE(box, nullptr);
    if (c.empty) {
      // Its one line keeps only its paragraph mark.
      KwpItemList* cells = box->linkedText()->first()->cells();
      ASSERT_GT(cells->count(), 1u);
      *cells->elementAt(0) = *cells->elementAt(cells->count() - 1);
      ASSERT_TRUE(cells->resize(sizeof(KwpChar)));
    }
    ASSERT_NE(dynamic_cast<KrShape*>(box->shapeFormat()), nullptr);
    if (!c.shaped) box->setShapeFormat(new KrShapeFormat());
    if (c.inlined) box->m_nFlags1 = static_cast<uint8_t>(box->m_nFlags1 | 0x01);
    const std::string html = HtmlToUtf8(ExportedBody(d));
    delete d;
    const size_t at = html.find(c.starts);
    ASSERT_NE(at, std::string::npos) << html;
    const size_t text = html.find("boxed");
    if (c.empty) {
      EXPECT_EQ(text, std::string::npos) << html;
      continue;
    }
    ASSERT_NE(text, std::string::npos) << html;
    EXPECT_LT(at, text);
    if (c.shaped) {
      EXPECT_LT(html.find("<v:textbox>", at), text) << html;
      EXPECT_LT(text, html.find("</v:textbox></v:rect>", at)) << html;
    }
    // The box's text is written once.
    EXPECT_EQ(html.find("boxed", text + 1), std::string::npos) << html;
  }
}
