// tools/inspect.sh container/extract: listings, extraction, and hostile
// files that must end in one line on stderr and exit status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/common/KrFileTestDir.h"
#include "tests/storage/CfbBuilder.h"
#include "tests/storage/ZipFixture.h"

namespace {

// Runs the inspect tool as a child process on small files built in a temporary directory, then
// checks its exit status, its output and the files it writes. Inspect does the running and returns
// a ToolRun, which the tests compare with the contents they put into the containers. Good files
// must give status 0 and the same bytes back, while damaged files and bad arguments must give
// status 1 and a single line on stderr.
struct ToolRun {
  int status;
  std::string out, err;
};

// The shell splits args into words and sends stderr to stderr.txt, leaving stdout for the pipe.
// Each call truncates stderr.txt, so err holds the text of that run alone.
ToolRun Inspect(const KrFileTestDir& dir, const std::string& args) {
  const std::string errFile = dir.file("stderr.txt");
  const std::string command = std::string("KR_INSPECT_BUILD=") + KR_INSPECT_BUILD + " " +
                              KR_INSPECT_TOOL + " " + args + " 2>" + errFile;
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // pclose waits for the command to end, so stderr.txt is complete when it is read below. An end
  // by signal becomes -1, which matches neither 0 nor 1.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = dir.read("stderr.txt");
  return run;
}

// Counts newline characters, so a message without a final newline counts as 0 and fails a check
// for one line.
size_t Lines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(InspectContainer, ListsAndExtracts) {
  KrFileTestDir dir;
  // The compound file format's mini stream cutoff, 4096 bytes, lies between the two sizes, 5000
  // and 100.
  std::vector<cfb::Entry> entries =
      cfb::Flat({{u"WordDocument", std::string(5000, 'w')}, {u"\x05Summary", std::string(100, 's')}});
  dir.write("a.doc", cfb::Build(entries).bytes);
  ToolRun list = Inspect(dir, "container " + dir.file("a.doc"));
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("5000"), std::string::npos);
  // The doubled backslash expects the control character as the four visible characters \x05, not
  // as a raw byte.
  EXPECT_NE(list.out.find("\\x05Summary"), std::string::npos);
  ToolRun extract = Inspect(dir, "extract " + dir.file("a.doc") + " WordDocument " + dir.file("wd.bin"));
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(dir.read("wd.bin"), std::string(5000, 'w'));

  zipfx::ZipFixture zip;
  zip.entries.push_back({"word/document.xml", std::string(3000, 'x')});
  dir.write("a.docx", zip.build());
  list = Inspect(dir, "container " + dir.file("a.docx"));
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("crc ok"), std::string::npos);
  extract = Inspect(dir, "extract " + dir.file("a.docx") + " word/document.xml " + dir.file("d.xml"));
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(dir.read("d.xml"), std::string(3000, 'x'));
}

TEST(InspectContainer, HostileFilesGiveOneLineAndStatusOne) {
  KrFileTestDir dir;
  std::vector<cfb::Entry> entries = cfb::Flat({{u"One", std::string(5000, '1')}});
  cfb::Layout loop = cfb::Build(entries);
  // Makes the first directory sector its own successor, so following the chain never reaches an
  // end.
  cfb::SetFat(loop, loop.directoryStart, loop.directoryStart);
  dir.write("loop.doc", loop.bytes);
  zipfx::ZipFixture bomb;
  bomb.entries.push_back({"a.txt", std::string(1000, 'a')});
  // Both headers claim 4294967280 bytes for an entry of 1000, so they agree with each other but
  // not with the data.
  bomb.entries[0].centralUncompressed = 0xFFFFFFF0;
  bomb.entries[0].localUncompressed = 0xFFFFFFF0;
  dir.write("bomb.zip", bomb.build());
  zipfx::ZipFixture slip;
  slip.entries.push_back({"../../evil.txt", "owned"});
  dir.write("slip.zip", slip.build());
  dir.write("junk.bin", "neither");
  const std::string cases[] = {
      "container " + dir.file("loop.doc"),
      "extract " + dir.file("bomb.zip") + " a.txt " + dir.file("bomb.out"),
      "extract " + dir.file("slip.zip") + " ../../evil.txt ../../evil.txt",
      "container " + dir.file("junk.bin"),
      "container " + dir.file("missing.zip"),
      "extract " + dir.file("loop.doc") + " One " + dir.file("x"),
      "frobnicate",
  };
  for (const std::string& args : cases) {
    ToolRun run = Inspect(dir, args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(Lines(run.err), 1u) << args << ": " << run.err;
    // With a start position of 0, rfind can match at the beginning only, so this is a prefix test.
    EXPECT_EQ(run.err.rfind("inspect: ", 0), 0u) << run.err;
  }
  // Status 1 alone would not show whether a partial output file was left behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("bomb.out")));
}

TEST(InspectPackage, ListsPartsAndPrintsOne) {
  KrFileTestDir dir;
  zipfx::ZipFixture f;
  f.entries.push_back({"[Content_Types].xml",
                       "<Types><Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"});
  f.entries.push_back({"_rels/.rels",
                       "<Relationships><Relationship Id=\"rId1\" Type=\"main\" "
                       "Target=\"word/document.xml\"/></Relationships>"});
  f.entries.push_back({"word/document.xml", "<w:document>hello</w:document>"});
  dir.write("a.docx", f.build());
  ToolRun list = Inspect(dir, "package " + dir.file("a.docx"));
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("application/xml"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("rId1"), std::string::npos) << list.out;
  ToolRun part = Inspect(dir, "part " + dir.file("a.docx") + " word/document.xml");
  EXPECT_EQ(part.status, 0) << part.err;
  // The part has no final newline; the tool's printout adds one.
  EXPECT_EQ(part.out, "<w:document>hello</w:document>\n");
  // Drops [Content_Types].xml, the first entry. The a.docx written earlier keeps it, so the
  // none.xml case below lacks just the requested part.
  f.entries.erase(f.entries.begin());
  dir.write("broken.docx", f.build());
  dir.write("junk.docx", "junk");
  for (const std::string& args : {"package " + dir.file("broken.docx"), "package " + dir.file("junk.docx"),
                                  "part " + dir.file("a.docx") + " none.xml"}) {
    ToolRun run = Inspect(dir, args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(Lines(run.err), 1u) << args << ": " << run.err;
  }
}

}  // namespace
