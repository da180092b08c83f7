// Event macros: recording files, loading with pixel data, hostile macro
// files (lengths, counts and sizes the file cannot hold), and binding the
// files a macro names into its "_Bind/" folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/events/CEventMacroMgr.h"

namespace {

// The value goes out low byte first, so 1 becomes 01 00 00 00 whatever the byte order of the
// machine that runs the test.
void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A macro file: the environment block, the count, and the events given as
// (record, trailing pixel bytes).
std::string Macro(const std::vector<std::pair<std::string, std::string>>& events,
                  uint32_t count = 0xFFFFFFFF) {
  // The text is padded with zeros to 255 bytes, which puts the count at offset 255 and the first
  // event at 259.
  std::string s("env");
  s.resize(255, '\0');
  // The default 0xFFFFFFFF stands for "count the events given". Another value is written as it is,
  // even when it disagrees with them, which is how a test makes a count that is too big.
  Put32(&s, count == 0xFFFFFFFF ? static_cast<uint32_t>(events.size()) : count);
  for (const auto& e : events) {
    // The length covers the record alone. Pixel bytes that follow are not counted, so a loader has
    // to work out their size from the record. The 77 is what currentValue() must give back.
    Put32(&s, static_cast<uint32_t>(e.first.size()));
    Put32(&s, 77);
    s += e.first;
    s += e.second;
  }
  return s;
}

// A record of `size` bytes of `type` (little-endian type first).
std::string Record(uint16_t type, size_t size) {
  // The type fills the first two bytes, so `size` must be at least 2.
  std::string r(size, '\0');
  r[0] = static_cast<char>(type & 0xFF);
  r[1] = static_cast<char>(type >> 8);
  return r;
}

void Set32(std::string* r, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*r)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A picture insertion handed as pixels: format, width, height.
std::string Picture(uint32_t format, uint32_t w, uint32_t h) {
  // The tests pair format 2 with two bytes a pixel: 4 x 3 needs 24 pixel bytes, 2 x 2 needs 8.
  std::string r = Record(512, 2096);
  Set32(&r, 1032, format);
  Set32(&r, 1036, w);
  Set32(&r, 1040, h);
  return r;
}

class EventMacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char base[] = "/tmp/kr-macro-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    m_dir = base;
    // The manager is one shared instance. Without a reset, a recording or a loaded macro would
    // carry over from one test to the next.
    CEventMacroMgr::instance().reset();
  }
  void TearDown() override {
    CEventMacroMgr::instance().reset();
    std::system(("rm -rf '" + m_dir + "'").c_str());
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is handed to the manager. Folders in `name` must already exist.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  int32_t control(uint16_t subtype, const std::string& path, const std::string& text = "",
                  int32_t flag = 0) {
    // The event starts as zeros and strncpy leaves the last byte of each text alone, so both texts
    // stay terminated even when cut. The subtypes used here are 2 to start or stop recording (by
    // the flag), 3 to bind, 5 to ask whether a recording runs, 6 to load, 7 to stop and 8 to start
    // playing.
    KrMacroEvent e{};
    e.type = 1568;
    e.subtype = subtype;
    std::strncpy(e.szPath, path.c_str(), sizeof e.szPath - 1);
    std::strncpy(e.szText, text.c_str(), sizeof e.szText - 1);
    e.nFlag = flag;
    return B_EventMacro(&e, nullptr);
  }
  std::string m_dir;
};

TEST_F(EventMacroTest, ARecordingFileStartsWithItsEnvironmentAndAZeroCount) {
  // Nothing here makes the "sub" folder, so starting the recording has to create it.
  const std::string path = m_dir + "/sub/rec.mac";
  EXPECT_EQ(control(5, ""), 0);
  EXPECT_EQ(control(2, path, "my environment", 1), 1);
  EXPECT_EQ(control(5, ""), 1);
  EXPECT_EQ(control(2, path), 1);  // closes it
  EXPECT_EQ(control(5, ""), 0);
  const std::string bytes = ReadAll(path);
  // 255 bytes of environment and 4 of count, with no event recorded in between.
  ASSERT_EQ(bytes.size(), 259u);
  EXPECT_STREQ(bytes.c_str(), "my environment");
  EXPECT_EQ(bytes.substr(255), std::string(4, '\0'));
  // The answer is 1 even though no file opens, so only the query that follows can tell the
  // difference.
  EXPECT_EQ(control(2, m_dir + "/ends/", "", 1), 1);  // a path ending in a separator opens nothing
  EXPECT_EQ(control(5, ""), 0);
}

TEST_F(EventMacroTest, MacrosLoadWithTheirFirstEventAndItsPixels) {
  CEventMacroMgr& m = CEventMacroMgr::instance();
  // A count of zero is a valid macro: it loads, but leaves no current event.
  EXPECT_EQ(control(6, write("empty.mac", Macro({}))), 1);
  EXPECT_EQ(m.eventCount(), 0u);
  EXPECT_TRUE(m.currentEvent().empty());
  EXPECT_EQ(control(6, write("pic.mac", Macro({{Picture(2, 4, 3), std::string(24, 'p')}}))), 1);
  EXPECT_EQ(m.currentEvent().size(), 2096u);
  EXPECT_EQ(m.currentPointerData().size(), 24u);
  EXPECT_EQ(m.currentValue(), 77u);
  // Format 5 and above carry no pixel data.
  EXPECT_EQ(control(6, write("fmt.mac", Macro({{Picture(5, 4, 3), ""}}))), 1);
  EXPECT_TRUE(m.currentPointerData().empty());
  EXPECT_EQ(control(8, ""), 1);
  EXPECT_TRUE(m.playing());
  EXPECT_EQ(control(7, ""), 1);
  EXPECT_FALSE(m.playing());
}

TEST_F(EventMacroTest, HostileMacroFilesLoadNothing) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"short-header", std::string(100, 'e')},
      {"count-too-big", Macro({{Record(2, 1028), ""}}, 100000000)},
      {"length-past-end",
       [] {
         std::string s = Macro({});
         // The count is set to 1 by hand and the event appended raw, because Macro() would write
         // the record's true length. The explicit 4 keeps the zero bytes, at which the literal
         // would otherwise end.
         s.replace(255, 4, std::string("\x01\0\0\0", 4));
         Put32(&s, 5000);  // the record's length
         Put32(&s, 0);
         s += std::string(100, 'r');
         return s;
       }()},
      {"length-huge",
       [] {
         std::string s = Macro({});
         s.replace(255, 4, std::string("\x01\0\0\0", 4));
         // The record would start at 259 + 8 = 267. In 32 bits, 267 + 0xFFFFFFF0 wraps round to
         // 251, which lies inside the file, so a bounds check that adds in 32 bits would accept
         // it.
         Put32(&s, 0xFFFFFFF0u);
         Put32(&s, 0);
         s += std::string(2000, 'r');
         return s;
       }()},
      {"record-shorter-than-its-layout", Macro({{Record(512, 40), ""}})},
      {"pixels-missing", Macro({{Picture(1, 100, 100), std::string(10, 'p')}})},
      {"pixels-enormous", Macro({{Picture(1, 65535, 65535), std::string(64, 'p')}})},
  };
  // No reset is needed between cases, since a refused file must leave nothing loaded.
  for (const Case& c : cases) {
    EXPECT_EQ(control(6, write(c.name, c.bytes)), 0) << c.name;
    EXPECT_TRUE(CEventMacroMgr::instance().currentEvent().empty()) << c.name;
    EXPECT_FALSE(CEventMacroMgr::instance().playing()) << c.name;
  }
  EXPECT_EQ(control(6, m_dir + "/missing.mac"), 0);
}

TEST_F(EventMacroTest, BindingCopiesTheNamedFilesWithFreeNames) {
  mkdir((m_dir + "/one").c_str(), 0700);
  mkdir((m_dir + "/two").c_str(), 0700);
  const std::string a = write("one/doc.txt", "first");
  const std::string b = write("two/doc.txt", "second");
  std::string ra = Record(2, 1100), rb = Record(2, 1100);
  // The path overwrites as many zeros as it has characters, right after the type. The record keeps
  // its 1100 bytes and the path stays terminated.
  ra.replace(2, a.size(), a);
  rb.replace(2, b.size(), b);
  const std::string macro =
      write("run.mac", Macro({{ra, ""}, {rb, ""}, {Picture(2, 2, 2), "pppppppp"}}));
  // Binding takes the macro's path from the text field, not from the path field.
  EXPECT_EQ(control(3, "", macro), 1);
  const std::string bind = m_dir + "/_Bind/";
  EXPECT_EQ(ReadAll(bind + "doc.txt"), "first");
  // Both sources are called doc.txt, so the second copy gets a number before its extension and
  // does not overwrite the first.
  EXPECT_EQ(ReadAll(bind + "doc(1).txt"), "second");
  // The bound macro names the copies.
  const std::string bound = ReadAll(bind + "run.mac");
  EXPECT_NE(bound.find(bind + "doc.txt"), std::string::npos);
  EXPECT_NE(bound.find(bind + "doc(1).txt"), std::string::npos);
  // Paths are replaced inside their fixed-size records and the picture keeps its pixels, so the
  // length cannot change.
  EXPECT_EQ(bound.size(), ReadAll(macro).size());
}

}  // namespace
