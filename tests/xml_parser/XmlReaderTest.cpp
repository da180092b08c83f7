// The XML reader: callback order and text delivery, bindings and skips,
// stop/suspend/resume, and attacks (deep nesting, entity expansion, external
// entities) that must end cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/streams/KrMemStream.h"
#include "storage/ZipArchive.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/ContainerExpectations.h"
#include "xml_parser/XmlReader.h"

namespace {

// Logs every callback as "S name a=v" / "E name [text]" with its handler tag.
class Recorder : public XmlHandler {
 public:
  explicit Recorder(std::vector<std::string>* log, const char* tag = "") : m_log(log), m_tag(tag) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    std::string line = m_tag + "S " + frame->element->name;
    for (const char** a = frame->element->attributes; a != nullptr && *a != nullptr; a += 2) {
      line += std::string(" ") + a[0] + "=" + a[1];
    }
    m_log->push_back(line);
    if (onStart) onStart(frame);
    return 0;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    m_log->push_back(m_tag + "E " + frame->element->name + " [" +
                     std::string(frame->element->text, frame->element->textLength) + "]");
    if (static_cast<int32_t>(std::strlen(frame->element->text)) != frame->element->textLength) {
      m_log->push_back("text not NUL-terminated at its length");
    }
    if (onEnd) onEnd(frame);
    return 1;
  }
  std::function<void(XmlCallbackFrame*)> onStart, onEnd;

 private:
  std::vector<std::string>* m_log;
  std::string m_tag;
};

class XmlReaderTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_context = new XmlReader();
    XmlReader::reset(m_context);
  }
  void TearDown() override {
    XmlReader::release(m_context);
    delete m_context;
    KrTestHeap::TearDown();
  }
  bool parse(const std::string& xml, XmlHandler* handler) {
    m_xml = xml;
    KrMemStream* stream =
        new KrMemStream(reinterpret_cast<uint8_t*>(&m_xml[0]), static_cast<int32_t>(m_xml.size()));
    m_stream = stream;
    XmlHandlerBinding binding = {handler, 0, 0};
    return XmlReader::parse(stream, &binding, m_context);
  }
  void dropStream() {
    delete m_stream;
    m_stream = nullptr;
    m_context->stream = nullptr;
  }
  XmlReader* m_context = nullptr;
  KrMemStream* m_stream = nullptr;
  std::string m_xml;
};

TEST_F(XmlReaderTest, CallbacksAndTextDelivery) {
  struct Case {
    const char* xml;
    std::vector<std::string> expected;
  } cases[] = {
      {"<w:r a=\"1\" b='&lt;x'><w:t>Hello &amp; bye</w:t></w:r>",
       {"S w:r a=1 b=<x", "S w:t", "E w:t [Hello & bye]"}},
      // An empty element: a start, no end.
      {"<a><b/></a>", {"S a", "S b"}},
      // Whitespace is kept.
      {"<a>  \n\t </a>", {"S a", "E a [  \n\t ]"}},
      // Mixed content: B's text to A's handler, A gets only the text after B.
      {"<r><a>first<b>inner</b>second</a></r>",
       {"S r", "S a", "S b", "E b [inner]", "E a [second]"}},
      {"<a><![CDATA[<not a tag>]]></a>", {"S a", "E a [<not a tag>]"}},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", {"S a", "E a [\xC3\xA9]"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    Recorder recorder(&log);
    EXPECT_TRUE(parse(c.xml, &recorder)) << c.xml;
    EXPECT_EQ(log, c.expected) << c.xml;
    dropStream();
  }
}

TEST_F(XmlReaderTest, AlwaysEndAndSkipFlags) {
  std::vector<std::string> log;
  Recorder recorder(&log);
  recorder.onStart = [](XmlCallbackFrame* frame) {
    const std::string name = frame->element->name;
    if (name == "empty") frame->flags |= kXmlAlwaysEnd;
    if (name == "skip") frame->flags |= kXmlSkip;
  };
  EXPECT_TRUE(parse("<r><empty/><skip>x<in>y</in></skip><after>z</after></r>", &recorder));
  EXPECT_EQ(log, (std::vector<std::string>{"S r", "S empty", "E empty []", "S skip", "S after",
                                           "E after [z]"}));
  dropStream();
}

TEST_F(XmlReaderTest, TextAroundTheInlineLimitArrivesWhole) {
  // 8,191 bytes fit the inline buffer, 8,192 and more go to the overflow
  // buffer; any chunking of the input gives one NUL-terminated piece.
  for (size_t n : {8191u, 8192u, 30000u, 1000000u}) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i % 26));
    std::vector<std::string> log;
    Recorder recorder(&log);
    size_t deliveredFromInline = 2;
    recorder.onEnd = [&](XmlCallbackFrame* frame) {
      deliveredFromInline = frame->element->text == m_context->inlineText ? 1 : 0;
    };
    ASSERT_TRUE(parse("<a>" + text + "</a>", &recorder)) << n;
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "E a [" + text + "]") << n;
    EXPECT_EQ(deliveredFromInline, n <= 8191 ? 1u : 0u) << n;
    dropStream();
  }
}

// Hands the children of <body> to a second handler with its own words.
TEST_F(XmlReaderTest, ReplacedBindingTakesTheChildren) {
  std::vector<std::string> log;
  Recorder outer(&log, "outer:");
  Recorder inner(&log, "inner:");
  outer.onStart = [&](XmlCallbackFrame* frame) {
    if (std::string(frame->element->name) == "body") frame->binding = {&inner, 7, 9};
  };
  std::vector<uintptr_t> words;
  outer.onEnd = [&](XmlCallbackFrame* frame) {
    words.push_back(frame->binding.user1);
    words.push_back(frame->binding.user2);
  };
  EXPECT_TRUE(parse("<doc><body><p>one</p></body><x>2</x>tail</doc>", &outer));
  EXPECT_EQ(log, (std::vector<std::string>{"outer:S doc", "outer:S body", "inner:S p",
                                           "inner:E p [one]", "outer:S x", "outer:E x [2]",
                                           "outer:E doc [tail]"}));
  dropStream();
}

TEST_F(XmlReaderTest, SuspendedAndResumedParseGivesTheSameCallbacks) {
  std::string xml = "<doc>";
  for (int i = 0; i < 3000; ++i) xml += "<p n=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</p>";
  xml += "</doc>";
  std::vector<std::string> once;
  Recorder plain(&once);
  ASSERT_TRUE(parse(xml, &plain));
  dropStream();

  std::vector<std::string> stepped;
  Recorder pausing(&stepped);
  pausing.m_pContext = m_context;
  int suspensions = 0;
  pausing.onStart = [&](XmlCallbackFrame*) {
    if (pausing.suspendParsing()) ++suspensions;
  };
  ASSERT_TRUE(parse(xml, &pausing));
  for (int guard = 0; guard < 10000 && suspensions > 0; ++guard) {
    const int before = suspensions;
    pausing.resumeParsing();
    if (suspensions == before) break;
  }
  EXPECT_EQ(suspensions, 3001);
  EXPECT_EQ(stepped, once);
  dropStream();
}

TEST_F(XmlReaderTest, StopEndsTheParseAsAFailure) {
  std::vector<std::string> log;
  Recorder stopper(&log);
  stopper.m_pContext = m_context;
  stopper.onStart = [&](XmlCallbackFrame* frame) {
    if (std::string(frame->element->name) == "b") {
      EXPECT_TRUE(stopper.stopParsing());
    }
  };
  EXPECT_FALSE(parse("<a><b/><c/></a>", &stopper));
  EXPECT_EQ(log, (std::vector<std::string>{"S a", "S b"}));
  dropStream();
  // Without a context word the helpers do nothing.
  Recorder loose(&log);
  EXPECT_FALSE(loose.stopParsing());
  EXPECT_FALSE(loose.suspendParsing());
  EXPECT_EQ(loose.resumeParsing(), 1);
}

TEST_F(XmlReaderTest, MalformedAndEmptyInputFail) {
  for (const char* xml : {"", "<a>", "<a></b>", "no xml", "<a x='1' x='2'/>"}) {
    std::vector<std::string> log;
    Recorder recorder(&log);
    EXPECT_FALSE(parse(xml, &recorder)) << xml;
    dropStream();
  }
  // The context parses again after a failure.
  std::vector<std::string> log;
  Recorder recorder(&log);
  EXPECT_TRUE(parse("<ok>1</ok>", &recorder));
  EXPECT_EQ(log.back(), "E ok [1]");
  dropStream();
}

TEST_F(XmlReaderTest, AHandlerExceptionLeavesThroughTheReaderNotExpat) {
  std::vector<std::string> log;
  Recorder thrower(&log);
  thrower.onStart = [](XmlCallbackFrame* frame) {
    if (std::string(frame->element->name) == "boom") throw std::runtime_error("cancelled");
  };
  EXPECT_THROW(parse("<a><boom/><c/></a>", &thrower), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"S a", "S boom"}));
  dropStream();
  Recorder recorder(&log);
  EXPECT_TRUE(parse("<ok/>", &recorder));
  dropStream();
}

TEST_F(XmlReaderTest, AttacksEndCleanly) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  std::string fine;
  for (int i = 0; i < 5000; ++i) fine += "<a>";
  fine += "x";
  for (int i = 0; i < 5000; ++i) fine += "</a>";
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
      "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
      "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
      "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
      "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
      "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
      "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
      "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
      "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">"
      "]><lolz>&lol9;</lolz>";
  const std::string external =
      "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>[&e;]</x>";
  struct Case {
    const char* what;
    const std::string* xml;
    bool ok;
  } cases[] = {{"nested 100,000 deep", &deep, false},
               {"nested 5,000 deep", &fine, true},
               {"billion laughs", &laughs, false},
               {"external entity", &external, true}};
  for (const Case& c : cases) {
    std::vector<std::string> log;
    Recorder recorder(&log);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(parse(*c.xml, &recorder), c.ok) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    for (const std::string& line : log) EXPECT_EQ(line.find("root:"), std::string::npos) << c.what;
    dropStream();
  }
}

// Every XML part of the corpus packages parses.
TEST_F(XmlReaderTest, CorpusPackagePartsParse) {
  size_t parsed = 0;
  std::vector<std::string> failed;
  for (const char* folder : {"docx", "xlsx", "pptx"}) {
    for (const std::string& path : KrCorpusFilesIn(folder)) {
      const std::string bytes = KrReadFile(path);
      ZipArchive* zip = ZipOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
      if (zip == nullptr) continue;
      for (int32_t i = 0; i < ZipGetEntryCount(zip); ++i) {
        ZipEntryInfo info;
        if (!ZipGetEntryInfo(zip, &info, i)) continue;
        const std::string name = info.name;
        const bool xml = name.size() > 4 && (name.compare(name.size() - 4, 4, ".xml") == 0 ||
                                             name.compare(name.size() - 5, 5, ".rels") == 0);
        if (!xml) continue;
        std::string part(info.uncompressedSize, '\0');
        if (!part.empty() && !ZipExtractEntry(nullptr, zip, i, reinterpret_cast<uint8_t*>(&part[0]),
                                              info.uncompressedSize, 0, nullptr)) {
          continue;
        }
        std::vector<std::string> log;
        Recorder recorder(&log);
        if (parse(part, &recorder)) {
          ++parsed;
        } else {
          failed.push_back(path + ":" + name);
        }
        dropStream();
      }
      ZipClose(zip);
    }
  }
  EXPECT_GT(parsed, 1000u);
  EXPECT_LE(failed.size(), 2u) << (failed.empty() ? "" : failed[0]);
}

}  // namespace
