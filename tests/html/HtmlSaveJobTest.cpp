// The host's save job on an open page: a target whose extension is ".mht"
// is written as a web archive that reopens with the same text, ".txt" as
// plain text; other targets, a missing temporary folder and unwritable
// targets answer 0 and leave no file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "html/HtmlSource.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpLine.h"
#include "platform/BSettings.h"
#include "tests/kwp/KwpDocFixture.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrEngineTempFolder.h"

namespace {

std::string BodyText(KwpDoc* doc) {
  std::string s;
  for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharText && c->code >= 32 && c->code < 127) {
        s.push_back(static_cast<char>(c->code));
      }
    }
  }
  return s;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A queued save record (code 262) whose payload holds `path`; `length`
// bytes of payload at most (the record's own length).
std::vector<uint8_t> SaveCommand(const std::string& path, size_t payload = 1024) {
  std::vector<uint8_t> record(kKrCommandPayloadOffset + payload, 0);
  KrInitCommand(record.data(), 262, static_cast<uint16_t>(record.size()), 262, nullptr);
  std::memcpy(KrPayload(record.data()), path.data(), std::min(path.size(), payload));
  return record;
}

int32_t Save(const std::vector<uint8_t>& record) {
  std::vector<uint8_t> copy = record;
  return KrSaveJob(reinterpret_cast<KrEngineCommand*>(copy.data()));
}

}  // namespace

class HtmlSaveJobTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    HtmlInstallReader();
    context()->m_status.nStatus = 1;
    char base[] = "/tmp/kr-html-save-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    m_dir = std::string(base) + "/";
    impNativeSetTempPathUtf8(base);
  }
  void TearDown() override {
    KrCleanEngineTempFolder();
    std::system(("rm -rf '" + m_dir + "'").c_str());
    KwpDocTestBase::TearDown();
  }

  int32_t openAll(KwpDoc* d, const std::string& file) {
    if (d->openFile(nullptr, file.c_str(), 7, 1) != 1) return 0;
    for (int32_t guard = 0, next = 1; !d->isLoaded() && guard < 10000; ++guard) {
      if (d->continueLoading(++next) != 1) return 0;
    }
    return d->isLoaded() ? 1 : 0;
  }
  std::string openPage() {
    const std::string page = m_dir + "page.htm";
    std::ofstream(page, std::ios::binary)
        << "<html><body><h1>Report</h1><p>First line</p><p>Second <b>bold</b> line</p></body></html>";
    EXPECT_EQ(openAll(doc(), page), 1);
    return BodyText(doc());
  }
  // Files in the target folder other than the page and the engine's folder.
  int32_t strayFiles() {
    int32_t n = 0;
    FILE* pipe = popen(("ls -A '" + m_dir + "' | grep -v '^page.htm$' | grep -v '^kr' | wc -l").c_str(), "r");
    if (pipe != nullptr) {
      char buf[32] = {0};
      if (std::fgets(buf, sizeof buf, pipe) != nullptr) n = std::atoi(buf);
      pclose(pipe);
    }
    return n;
  }

  std::string m_dir;
};

TEST_F(HtmlSaveJobTest, TargetsNamedAsWebArchivesAreWrittenOthersAnswerZero) {
  const std::string text = openPage();
  ASSERT_NE(text.find("First line"), std::string::npos);
  struct Case {
    const char* name;
    int32_t result;
  } cases[] = {
      {"out.mht", 1},  {"UPPER.MHT", 1}, {"page.mhtml", 0},
      {"out.docx", 0}, {"out.txt", 1},   {"missing/out.mht", 0},
  };
  for (const Case& c : cases) {
    const std::string target = m_dir + c.name;
    EXPECT_EQ(Save(SaveCommand(target)), c.result) << c.name;
    EXPECT_EQ(Exists(target), c.result == 1) << c.name;
    if (c.result == 1 && target.find(".txt") == std::string::npos) {
      EXPECT_EQ(ReadAll(target).rfind("MIME-Version: 1.0\r\n", 0), 0u) << c.name;
    }
  }
  // A folder in the target's place is not replaced.
  const std::string folder = m_dir + "folder.mht";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_EQ(Save(SaveCommand(folder)), 0);
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  rmdir(folder.c_str());
  // Only the written files are left: no temporary names.
  EXPECT_EQ(strayFiles(), 3);
}

TEST_F(HtmlSaveJobTest, ASavedArchiveReopensWithTheSameText) {
  const std::string text = openPage();
  const std::string target = m_dir + "saved.mht";
  ASSERT_EQ(Save(SaveCommand(target)), 1);
  KwpDoc* again = new KwpDoc();
  ASSERT_EQ(openAll(again, target), 1);
  EXPECT_EQ(BodyText(again), text);
  delete again;
}

TEST_F(HtmlSaveJobTest, BadRecordsAndAMissingTemporaryFolderWriteNothing) {
  openPage();
  // An empty path, and a path cut by the record's own length: the job reads
  // no byte past the record.
  EXPECT_EQ(Save(SaveCommand("")), 0);
  const std::string target = m_dir + "cut.mht";
  EXPECT_EQ(Save(SaveCommand(target, target.size() - 4)), 0);
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(strayFiles(), 0);

  // The host's temporary folder is gone: load error -17, nothing written.
  KrCleanEngineTempFolder();
  context()->m_bTempFolderCreated = 0;
  impNativeSetTempPathUtf8((m_dir + "no-such-folder").c_str());
  context()->m_nLoadError = 0;
  EXPECT_EQ(Save(SaveCommand(m_dir + "late.mht")), 0);
  EXPECT_EQ(context()->m_nLoadError, -17);
  EXPECT_FALSE(Exists(m_dir + "late.mht"));
}
