// The DrawingML paragraph handler: runs, breaks, the text field after the
// runs before it, properties through the installed makers, other elements
// skipped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/streams/KrMemStream.h"
#include "tests/common/KrTestHeap.h"
#include "xml_parser/KrDmlParagraph.h"
#include "xml_parser/XmlReader.h"

namespace {

// Hands the paragraph element to the paragraph handler.
class Body : public XmlHandler {
 public:
  // The paragraph stays owned by the test; this handler just keeps the pointer to hand parsing
  // over to it.
  explicit Body(KrDmlParagraph* p) : m_pParagraph(p) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    // Only a:p moves the binding. The a:txBody element that parse wraps around the text arrives
    // here too and leaves the binding on this handler, so the a:p inside it is still seen.
    if (std::strcmp(frame->element->name, "a:p") == 0) frame->binding.handler = m_pParagraph;
    return 1;
  }
  KrDmlParagraph* m_pParagraph;
};

// Counts calls of makeProps. It is a global, so SetUp puts it back to 0 before each test.
int g_made = 0;
// Ignores both arguments and returns a new object on every call, so the count equals the number of
// property objects made. The test deletes none of them: they belong to whoever asked for them.
KrDmlProps* makeProps(void*, const XmlElementInfo*) {
  ++g_made;
  return new KrDmlProps();
}

class KrDmlParagraphTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_context = new XmlReader();
    XmlReader::reset(m_context);
    g_made = 0;
  }
  void TearDown() override {
    // The makers are installed for the class, not for one paragraph. Left in place they would
    // reach later tests, and RunsBreaksAndTheField expects null properties because no maker is
    // installed.
    KrDmlParagraph::installPropsMakers(nullptr, nullptr);
    XmlReader::release(m_context);
    delete m_context;
    delete m_stream;
    KrTestHeap::TearDown();
  }
  bool parse(const std::string& xml, KrDmlParagraph* paragraph) {
    // The text is a member because the stream gets a pointer into it; the wrapper element gives
    // Body something to receive before the paragraph.
    m_xml = "<a:txBody xmlns:a=\"x\">" + xml + "</a:txBody>";
    delete m_stream;
    m_stream = new KrMemStream(reinterpret_cast<uint8_t*>(&m_xml[0]),
                               static_cast<int32_t>(m_xml.size()));
    Body body(paragraph);
    XmlHandlerBinding binding = {&body, 0, 0};
    const bool ok = XmlReader::parse(m_stream, &binding, m_context);
    // Drops the context's pointer to the stream, which the next parse call or TearDown deletes
    // while the context lives on.
    m_context->stream = nullptr;
    return ok;
  }
  static std::string ascii(const KrString& s) {
    std::string out;
    // Narrows each character to one byte, so the result is meaningful for ASCII text only.
    for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.at(i).ucs);
    return out;
  }
  XmlReader* m_context = nullptr;
  KrMemStream* m_stream = nullptr;
  std::string m_xml;
};

TEST_F(KrDmlParagraphTest, RunsBreaksAndTheField) {
  struct Case {
    const char* xml;
    size_t runs;
    // Index of the last run before the field: two runs and then the field give 1, a field ahead of
    // every run gives -1.
    int32_t fieldRun;  // -2: no field
    const char* fieldId;
    const char* texts;  // run texts joined by '|', a break as '^'
  };
  // The third row has two fields around an empty run: the later one wins, with id "b" and index 0.
  // In the fourth the break takes a place in the run list, which makes three entries. In the last,
  // the run inside the unknown element must not appear.
  const Case cases[] = {
      {"<a:r><a:t>one</a:t></a:r><a:r><a:t>two</a:t></a:r>"
       "<a:fld id=\"{F}\" type=\"slidenum\"><a:t>3</a:t></a:fld>",
       2, 1, "{F}", "one|two|"},
      {"<a:fld id=\"a\"/><a:r><a:t>x</a:t></a:r>", 1, -1, "a", "x|"},
      {"<a:fld id=\"a\"/><a:r/><a:fld id=\"b\" type=\"t\"/>", 1, 0, "b", "|"},
      {"<a:r><a:t>a</a:t></a:r><a:br/><a:r><a:t>b</a:t></a:r>", 3, -2, "", "a|^|b|"},
      {"<a:unknown><a:r><a:t>hidden</a:t></a:r></a:unknown><a:pPr/><a:endParaRPr/>", 0, -2, "",
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.xml);
    KrDmlParagraph p(nullptr);
    ASSERT_TRUE(parse(std::string("<a:p>") + k.xml + "</a:p>", &p));
    ASSERT_EQ(p.m_runs.size(), k.runs);
    std::string texts;
    // The separator follows every run, the last included, so a single empty run reads "|" and no
    // run at all reads "".
    for (KrDmlRun* r : p.m_runs) texts += (r->m_bBreak ? "^" : ascii(r->m_text)) + "|";
    EXPECT_EQ(texts, k.texts);
    if (k.fieldRun == -2) {
      EXPECT_EQ(p.m_pField, nullptr);
    } else {
      ASSERT_NE(p.m_pField, nullptr);
      EXPECT_EQ(p.m_pField->m_nRunIndex, k.fieldRun);
      EXPECT_EQ(ascii(p.m_pField->m_id), k.fieldId);
    }
    EXPECT_EQ(p.m_pParaProps, nullptr);  // no maker installed
    EXPECT_EQ(p.m_pEndParaProps, nullptr);
  }
}

TEST_F(KrDmlParagraphTest, PropertiesComeFromTheMakers) {
  KrDmlParagraph::installPropsMakers(makeProps, makeProps);
  KrDmlParagraph p(nullptr);
  ASSERT_TRUE(parse("<a:p><a:pPr algn=\"ctr\"><a:buNone/></a:pPr><a:endParaRPr/><a:endParaRPr/>"
                    "<a:pPr/></a:p>",
                    &p));
  EXPECT_NE(p.m_pParaProps, nullptr);
  EXPECT_NE(p.m_pEndParaProps, nullptr);
  // The end-of-paragraph properties are made once; a second paragraph
  // properties element replaces the first.
  EXPECT_EQ(g_made, 3);
}

}  // namespace

// The field's and the runs' "t" pieces join; a slide-number field whose
// text does not end in a digit keeps "*" instead.
TEST_F(KrDmlParagraphTest, FieldAndRunTextsJoinAndSlideNumbersNeedADigit) {
  // A null run text means the row has no run to check. "12" ends in a digit and stays, "3x" does
  // not and becomes "*", while the datetime field keeps "May" because the digit rule is for slide
  // numbers.
  const struct {
    const char* xml;
    const char* run;
    const char* field;
  } cases[] = {
      {"<a:r><a:t>ab</a:t><a:t>cd</a:t></a:r><a:fld type=\"slidenum\"><a:t>1</a:t><a:t>2</a:t></a:fld>",
       "abcd", "12"},
      {"<a:fld type=\"slidenum\"><a:t>&lt;#&gt;</a:t></a:fld>", nullptr, "*"},
      {"<a:fld type=\"slidenum\"><a:t></a:t></a:fld>", nullptr, "*"},
      {"<a:fld type=\"slidenum\"><a:t>3x</a:t></a:fld>", nullptr, "*"},
      {"<a:fld type=\"datetime\"><a:t>May</a:t></a:fld>", nullptr, "May"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.xml);
    KrDmlParagraph p(nullptr);
    ASSERT_TRUE(parse(std::string("<a:p>") + k.xml + "</a:p>", &p));
    if (k.run != nullptr) {
      ASSERT_EQ(p.m_runs.size(), 1u);
      EXPECT_EQ(ascii(p.m_runs[0]->m_text), k.run);
    }
    ASSERT_NE(p.m_pField, nullptr);
    EXPECT_EQ(ascii(p.m_pField->m_text), k.field);
  }
}
