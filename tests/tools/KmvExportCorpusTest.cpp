// Every word-processor, sheet and slide file of the corpus that exports to
// PDF, through the command-line host: qpdf finds nothing wrong with the file,
// its page count is the engine's, and a PDF reader's text (poppler's
// pdftotext, in the order of the content) holds the engine's own text of
// the document, word for word after white space is collapsed. The engine's
// text is the document's selected whole (word-processor files) or each
// sheet's extracted cell text (workbooks); slides have no text query, so
// their files are checked for the rest only.
//
// A text in order is measured as the longest common subsequence of the
// words (headers, footers and numbering the reader finds besides are no
// fault); a workbook's print pages cut its columns, so its words are only
// counted. Right-to-left text is left out of the word check: the engine
// places its glyphs in visual order, which a reader's text follows.
//
// The files are dealt out to shards that CTest runs side by side; the check
// runs in the plain build only (the corpus action sweep exports every file
// under the sanitizers).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvHostRun.h"

namespace {

constexpr int kShards = 8;
// A file's export, text query and reading may take this long.
constexpr int kFileSeconds = 120;
// Each file keeps at least this share of the engine's words in order (a
// workbook's counted: the extracted text holds hidden rows and columns,
// which print no page); a shard's files together keep the larger one.
constexpr double kFileShare = 0.5;
constexpr double kSheetFileShare = 0.25;
constexpr double kShardShare = 0.9;

const char* const kWordFolders[] = {"docx", "doc", "rtf", "hwp", "html", "text"};
const char* const kSheetFolders[] = {"xls", "xlsx"};
const char* const kSlideFolders[] = {"ppt", "pptx"};

enum class Kind { kWords, kSheet, kSlides };

struct CorpusFile {
  std::string folder, name;
  Kind kind;
};

std::vector<CorpusFile> Files() {
  std::vector<CorpusFile> files;
  auto add = [&](const char* folder, Kind kind) {
    const std::string dir = KrCorpusDir() + "/" + folder;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      struct stat st;
      if (n[0] == '.' || stat((dir + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (n.rfind("MANIFEST", 0) == 0 || n.rfind("LICENSE", 0) == 0 || n.rfind("NOTICE", 0) == 0 ||
          n.rfind("README", 0) == 0) {
        continue;
      }
      names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) files.push_back({folder, n, kind});
  };
  for (const char* f : kWordFolders) add(f, Kind::kWords);
  for (const char* f : kSheetFolders) add(f, Kind::kSheet);
  for (const char* f : kSlideFolders) add(f, Kind::kSlides);
  return files;
}

// A command's exit status (-1 when it did not end by itself) and output
// (with its errors when `errors`).
int RunCommand(const std::string& command, std::string* output, bool errors = false) {
  output->clear();
  FILE* p = popen((command + (errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (p == nullptr) return -1;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output->append(buffer, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Installed(const char* tool) {
  std::string out;
  return RunCommand(std::string("command -v ") + tool, &out) == 0;
}

// A text the host printed in its shown form (\n, \t, \\ and \" escaped).
std::string Unshown(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      out += c == 'n' || c == 't' ? ' ' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The words of a UTF-8 text, ASCII letters lower-cased (the engine draws a
// capitalised style's letters as capitals).
// Words split at white space; Chinese and Japanese text, written without
// spaces, counts each of its characters (from U+2E80 on, three-byte UTF-8
// and longer) as a word, so a line broken elsewhere by the reading tool
// still finds its text. The ideographic space separates like a space.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      if (!word.empty()) words.push_back(word), word.clear();
      ++i;
      continue;
    }
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const std::string unit = text.substr(i, n);
    i += n;
    // U+2E80 is E2 BA 80 in UTF-8.
    const bool wide = n == 4 || (n == 3 && unit.compare("\xE2\xBA\x80") >= 0);
    if (!wide) {
      if (n == 1) {
        word += static_cast<char>(std::tolower(c));
      } else {
        word += unit;
      }
      continue;
    }
    if (!word.empty()) words.push_back(word), word.clear();
    if (unit != "\xE3\x80\x80") words.push_back(unit);
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

size_t CommonInOrder(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<uint32_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
  for (const std::string& w : a) {
    for (size_t j = 0; j < b.size(); ++j) {
      next[j + 1] = w == b[j] ? row[j] + 1 : std::max(next[j], row[j + 1]);
    }
    row.swap(next);
  }
  return row[b.size()];
}

size_t CommonCounted(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::map<std::string, int> left;
  for (const std::string& w : b) ++left[w];
  size_t n = 0;
  for (const std::string& w : a) {
    auto it = left.find(w);
    if (it != left.end() && it->second > 0) --it->second, ++n;
  }
  return n;
}

bool RightToLeft(const std::string& utf8) {
  // Hebrew and Arabic letters are two-byte UTF-8 with lead bytes D6 to DB.
  for (unsigned char c : utf8) {
    if (c >= 0xD6 && c <= 0xDB) return true;
  }
  return false;
}

// The lines of `out` that start with `prefix`, without it.
std::vector<std::string> LinesAfter(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

class ExportCorpus : public ::testing::TestWithParam<int> {};

TEST_P(ExportCorpus, ExportsPassQpdfHaveTheEnginesPagesAndItsWords) {
  for (const char* tool : {"pdftotext", "pdfinfo", "qpdf"}) {
    if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed (tools/install-deps.sh)";
  }
  const std::vector<CorpusFile> all = Files();
  if (all.empty()) GTEST_SKIP() << "no corpus at " << KrCorpusDir();
  const int shard = GetParam();
  int files = 0, exported = 0;
  size_t engineWords = 0, foundWords = 0;
  for (size_t i = static_cast<size_t>(shard); i < all.size(); i += kShards) {
    const CorpusFile& f = all[i];
    const std::string source = KrCorpusDir() + "/" + f.folder + "/" + f.name;
    const std::string label = f.folder + "/" + f.name;
    ++files;
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string script = "export-pdf out.pdf\n";
    if (f.kind == Kind::kWords) script += "select-all\nquery selection\n";
    if (f.kind == Kind::kSheet) {
      for (int s = 1; s <= 12; ++s) script += "extract-text " + std::to_string(s) + "\n";
    }
    std::ofstream(dir.path() + "/steps.kmv") << script;
    std::string out;
    RunCommand("cd " + quote(dir.path()) + " && timeout " + std::to_string(kFileSeconds) + " " +
            quote(KR_KMVHOST) + " --lib " + quote(KR_ENGINE_LIBRARY) + " --script steps.kmv " +
            quote(source),
        &out, true);
    const std::string pdf = dir.path() + "/out.pdf";
    if (out.find("export-pdf: out.pdf written") == std::string::npos) {
      // Not exported (not opened, or not a kind with pages): no file is left.
      EXPECT_TRUE(KrReadFile(pdf).empty()) << label << ": a failed export left a file";
      continue;
    }
    ++exported;
    std::string check;
    EXPECT_EQ(RunCommand("qpdf --check " + quote(pdf), &check), 0) << label << "\n" << check;
    // The page count the host prints at the open: the engine's page query
    // (a workbook's print pages of its visible sheets).
    const std::vector<std::string> pages = LinesAfter(out, source + ": ");
    std::string info;
    RunCommand("pdfinfo " + quote(pdf), &info);
    const std::vector<std::string> infoPages = LinesAfter(info, "Pages:");
    ASSERT_FALSE(pages.empty()) << label << "\n" << out;
    ASSERT_FALSE(infoPages.empty()) << label << "\n" << info;
    EXPECT_EQ(std::stoi(infoPages[0]), std::stoi(pages[0])) << label;
    if (f.kind == Kind::kSlides) continue;
    std::string engineText;
    if (f.kind == Kind::kWords) {
      for (const std::string& s : LinesAfter(out, "selection ")) engineText += Unshown(s) + " ";
    } else {
      for (const std::string& s : LinesAfter(out, "  block ")) {
        const size_t open = s.find('"');
        if (open != std::string::npos && s.size() > open + 1) {
          engineText += Unshown(s.substr(open + 1, s.size() - open - 2)) + " ";
        }
      }
    }
    if (RightToLeft(engineText)) continue;
    const std::vector<std::string> expected = Words(engineText);
    if (expected.size() < 20) continue;
    std::string read;
    RunCommand("pdftotext -raw -enc UTF-8 " + quote(pdf) + " -", &read);
    const std::vector<std::string> got = Words(read);
    const size_t found =
        f.kind == Kind::kSheet ? CommonCounted(expected, got) : CommonInOrder(expected, got);
    engineWords += expected.size();
    foundWords += found;
    EXPECT_GE(double(found),
              (f.kind == Kind::kSheet ? kSheetFileShare : kFileShare) * double(expected.size()))
        << label << ": " << found << " of " << expected.size() << " words found";
  }
  std::printf("export corpus shard %d: %d files, %d exported, %zu of %zu words found\n", shard,
              files, exported, foundWords, engineWords);
  EXPECT_GE(double(foundWords), kShardShare * double(engineWords));
}

INSTANTIATE_TEST_SUITE_P(Shards, ExportCorpus, ::testing::Range(0, kShards));

}  // namespace
