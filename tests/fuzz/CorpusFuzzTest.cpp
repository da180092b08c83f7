// The corpus mutator: mutants of every file the corpus manifests list
// (hostile sets included, each of those also as it is), each opened and its
// first two pages shown through the shipped library in a child process of
// its own, under a time bound. A crash, a sanitizer report or a hang fails
// the run with the file, the seed and the mutation, and the mutant is kept
// (KR_FUZZ_KEEP_DIR, else fuzz-kept/ in the build folder); copied with its
// .seed file into tests/fuzz/replay/corpus/, it is replayed on every run.
//
// The files are dealt out to the shards, which CTest runs side by side. CI
// runs KR_FUZZ_MUTANTS (2) mutants per file from seed KR_FUZZ_SEED (1), each
// shard stopping at KR_FUZZ_SHARD_SECONDS (100) and each file's run at
// KR_FUZZ_FILE_SECONDS (30; 60 in the longer run), so that the shards on 8
// cores end within five minutes even when every one of them reaches its
// bound; tools/fuzz.sh --mutants N is the longer run.
// KR_FUZZ_ONLY=TEXT keeps the files whose corpus path holds TEXT, so
//
//   KR_FUZZ_ONLY=pdf/a.pdf KR_FUZZ_SEED=7 KR_FUZZ_MUTANTS=1 test_fuzz_corpus
//
// makes the mutant of one report again; KR_FUZZ_VERBOSE=1 prints each run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/fuzz/CorpusMutator.h"
#include "tests/fuzz/FuzzCorpus.h"
#include "tests/fuzz/FuzzTestSupport.h"
#include "tools/kmvhost/KmvScript.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kShards = 16;

// A script of host actions from `seed`: caret keys, typing and input-method
// strings (with paragraph marks and text beyond ASCII), select-all, undo and
// redo, page moves and zooms, and saves into `saves` (as text or web archive,
// and as kinds without a writer, which fail).
std::string ActionScript(uint32_t seed, const std::string& saves, int count) {
  uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  auto next = [&](uint32_t n) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return n == 0 ? 0 : state % n;
  };
  static const char* const kKeys[] = {"Up",     "Down", "Left",  "Right", "Home",
                                      "End",    "PageUp", "PageDown", "Return", "Back",
                                      "Delete", "Tab",  "Escape"};
  static const char* const kWords[] = {"a", "word", "12", " ", "\\n", "\\t", "\\\"",
                                       "\xC3\xA9t\xC3\xA9", "\xED\x95\x9C\xEA\xB8\x80",
                                       "\xE2\x80\x8F", "\xF0\x9F\x98\x80", "-"};
  auto text = [&] {
    std::string t = "\"";
    for (uint32_t i = 0, n = 1 + next(12); i < n; ++i) t += kWords[next(12)];
    return t + "\"";
  };
  std::ostringstream out;
  for (int i = 0; i < count; ++i) {
    switch (next(12)) {
      case 0: case 1: case 2:
        out << "key " << kKeys[next(13)] << (next(3) == 0 ? " shift" : "")
            << (next(4) == 0 ? " ctrl" : "") << "\n";
        break;
      case 3: case 4: out << "type " << text() << "\n"; break;
      case 5: out << "insert " << text() << "\n"; break;
      case 6: out << "select-all\n"; break;
      case 7: out << "undo\n"; break;
      case 8: out << "redo\n"; break;
      case 9: out << "goto " << 1 + next(3) << "\n"; break;
      case 10: out << "zoom " << 25 + next(400) << "\n"; break;
      default:
        // Text and web archives are written; the other kinds have no writer.
        static const char* const kKinds[] = {".txt", ".mht", ".txt", ".mht", ".docx", ".rtf"};
        out << "save " << saves << "/saved" << next(3) << kKinds[next(6)] << "\n";
    }
  }
  return out.str();
}

// The script with its saves' folder (@SAVES@) made `scratch`/saves.
std::string WithSaves(std::string script, const std::string& scratch) {
  const std::string mark = "@SAVES@";
  for (size_t at = script.find(mark); at != std::string::npos; at = script.find(mark, at)) {
    script.replace(at, mark.size(), scratch + "/saves");
  }
  return script;
}

// Runs `script` on the open document, action by action. A save that is not
// done must leave its target as it was (each target holds a known text
// before the save); the exit code is 4 when one did not, 0 otherwise.
int RunActions(KmvEngine& engine, KmvSession& session, const std::string& script) {
  std::vector<KmvScriptStep> steps;
  std::istringstream in(script);
  std::string error;
  if (!KmvParseScript(in, "actions", KmvScriptActions(), steps, error)) {
    std::fprintf(stderr, "actions: %s\n", error.c_str());
    return 2;
  }
  KmvPageSettings pages;
  pages.workers = 0;
  KmvScriptContext context(engine, session, pages, stderr);
  static const std::string kBefore = "the target before the save\n";
  int done = 0, notDone = 0;
  for (const KmvScriptStep& step : steps) {
    if (step.action == nullptr) continue;
    const bool save = std::strcmp(step.action->name, "save") == 0;
    const std::string target = save ? step.args[0].text : std::string();
    if (save) WriteFile(target, kBefore);
    context.setStep(&step);
    const KmvActionResult r = step.action->run(context, step.args);
    context.setStep(nullptr);
    if (r.status == KmvActionResult::kDone) {
      ++done;
    } else {
      ++notDone;
      std::fprintf(stderr, "actions: line %d %s: %s\n", step.line, step.source.c_str(),
                   r.message.c_str());
      if (save && KrReadFile(target) != kBefore) {
        std::fprintf(stderr, "actions: the save on line %d failed and changed %s\n", step.line,
                     target.c_str());
        return 4;
      }
      if (r.status == KmvActionResult::kFailed) break;
    }
  }
  std::fprintf(stderr, "actions: %d done, %d not done\n", done, notDone);
  return 0;
}

struct RunResult {
  bool ok = true;
  std::string why;
  std::string log;  // the end of what the child wrote
};

// Opens `path` in a child process (the engine loaded but never started in
// this one, so every child starts from the same state) and shows its first
// two pages. A file the engine refuses is an answer, not a fault.
RunResult RunIsolated(const std::string& path, const std::string& password,
                      const std::string& scratch, bool wantLog = false,
                      const std::string& actions = std::string()) {
  const std::string logPath = scratch + "/child.log";
  const std::string temp = scratch + "/engine";
  std::system(("rm -rf '" + temp + "' && mkdir -p '" + temp + "'").c_str());
  KmvEngine& engine = FuzzEngine();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    int code = 0;
    {
      KmvSession session(engine);
      std::string error;
      if (!session.start(temp, 320, 480, 0, error)) {
        std::fprintf(stderr, "start: %s\n", error.c_str());
        code = 3;
      } else {
        if (!password.empty()) session.setPassword(password);
        if (session.open(path, nullptr, error)) {
          KmvScreen screen;
          const int pages = std::min(session.pageCount(), 2);
          int shown = 0, ink = 0;
          while (shown < pages && session.showPage(shown + 1, screen, error)) {
            // The first page's pixels that are not white.
            for (size_t i = 0; shown == 0 && i + 1 < screen.pixels.size(); i += 2) {
              ink += screen.pixels[i] != 0xFF || screen.pixels[i + 1] != 0xFF;
            }
            ++shown;
          }
          std::fprintf(stderr, "opened: %d pages, %d shown, ink %d\n", session.pageCount(), shown,
                       ink);
          if (!actions.empty()) code = RunActions(engine, session, actions);
        } else {
          std::fprintf(stderr, "refused: %s\n", error.c_str());
        }
        session.finish();
      }
    }
    std::fflush(nullptr);
    _exit(code);
  }
  RunResult result;
  if (pid < 0) {
    result.ok = false;
    result.why = "fork failed";
    return result;
  }
  const int limit = EnvInt("KR_FUZZ_FILE_SECONDS", std::getenv("KR_FUZZ_MUTANTS") ? 60 : 30);
  const Clock::time_point start = Clock::now();
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (Clock::now() - start > std::chrono::seconds(limit)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.ok = false;
      result.why = "did not finish within " + std::to_string(limit) + " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (result.ok && WIFSIGNALED(status)) {
    result.ok = false;
    result.why = "ended by signal " + std::to_string(WTERMSIG(status));
  } else if (result.ok && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    result.ok = false;
    result.why = "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (!result.ok || wantLog || std::getenv("KR_FUZZ_VERBOSE") != nullptr) {
    const std::string log = KrReadFile(logPath);
    result.log = log.size() > 6000 ? log.substr(log.size() - 6000) : log;
  }
  return result;
}

struct FuzzSummary {
  int files = 0;
  int ran = 0;
  int failed = 0;
  bool timeBound = false;
};

// Runs the mutants of `files`, seeds `first` on (a hostile file also as it
// is, seed 0), until `budget` seconds have passed or `maxFailures` runs
// failed. Each failure is kept in `keepDir` and its report handed to
// `onFault`.
FuzzSummary FuzzFiles(const std::vector<CorpusFile>& files, int mutants, uint32_t first, int budget,
                      int maxFailures, const std::string& scratch, const std::string& keepDir,
                      const std::function<void(const std::string&)>& onFault) {
  FuzzSummary summary;
  const Clock::time_point start = Clock::now();
  for (const CorpusFile& f : files) {
    const std::string original = KrReadFile(KrCorpusDir() + "/" + f.path);
    if (original.empty()) continue;
    ++summary.files;
    const bool picture = IsPicture(f.path);
    const std::string path = scratch + "/mutant" + (picture ? ".docx" : Extension(f.path));
    for (int k = f.hostile ? -1 : 0; k < mutants; ++k) {
      if (Clock::now() - start > std::chrono::seconds(budget)) {
        summary.timeBound = true;
        return summary;
      }
      const uint32_t seed = k < 0 ? 0 : first + static_cast<uint32_t>(k);
      Mutant m =
          seed == 0 ? Mutant{original, "none"} : CorpusMutator::mutate(f.path, original, seed);
      if (picture) {
        m.bytes = PictureDocument(f.path, m.bytes);
        m.mutation = "picture in a document: " + m.mutation;
      }
      if (!WriteFile(path, m.bytes)) {
        onFault("cannot write " + path);
        return summary;
      }
      const Clock::time_point began = Clock::now();
      const RunResult r = RunIsolated(path, f.password, scratch);
      ++summary.ran;
      if (std::getenv("KR_FUZZ_VERBOSE") != nullptr) {
        std::printf("%s seed %u: %.2f s, %s", f.path.c_str(), seed,
                    std::chrono::duration<double>(Clock::now() - began).count(),
                    r.ok ? r.log.c_str() : (r.why + "\n").c_str());
      }
      if (r.ok) continue;
      ++summary.failed;
      // The sanitizer's first line, if it spoke, names the fault's place.
      std::string fault = r.why;
      for (const char* mark : {"runtime error", "ERROR: AddressSanitizer"}) {
        const size_t at = r.log.find(mark);
        if (at == std::string::npos) continue;
        const size_t from = r.log.rfind('\n', at) + 1;
        fault = r.log.substr(from, r.log.find('\n', at) - from) + " (" + r.why + ")";
        break;
      }
      const std::string kept = Keep(keepDir, f, seed, m, fault);
      WriteFile(kept + ".log", KrReadFile(scratch + "/child.log"));
      onFault(f.path + " seed " + std::to_string(seed) + " (" + m.mutation + "): " + r.why +
              "\nkept as " + kept + "\n" + r.log);
      if (summary.failed >= maxFailures) return summary;
    }
  }
  return summary;
}

#if defined(KR_FUZZ_PLANTED)

// A library whose RTF reader faults on the byte 0xFF (built for this test
// only): the mutants of the RTF files find it.
TEST_F(FuzzScratch, ThePlantedFaultIsFound) {
  std::vector<CorpusFile> rtf;
  for (const CorpusFile& f : CorpusFiles()) {
    if (f.path.rfind("rtf/", 0) == 0 && !f.hostile) rtf.push_back(f);
  }
  ASSERT_GT(rtf.size(), 20u);
  // The originals hold no marker byte: they open clean.
  for (const CorpusFile& f : rtf) {
    ASSERT_EQ(KrReadFile(KrCorpusDir() + "/" + f.path).find('\xFF'), std::string::npos) << f.path;
  }
  // Other faults the mutants find are the main run's to report; this test
  // looks for the planted one among them.
  std::string planted;
  int others = 0;
  const FuzzSummary s = FuzzFiles(
      rtf, EnvInt("KR_FUZZ_MUTANTS", 2), FuzzFirstSeed(), 1 << 30, 1 << 30, m_dir, m_dir + "/kept",
      [&](const std::string& fault) {
        if (fault.find("RtfReader::readChar") == std::string::npos) {
          ++others;
        } else if (planted.empty()) {
          planted = fault;
        }
      });
  std::printf("planted fault: %d mutants run, %d failed (%d not the planted fault)\n", s.ran,
              s.failed, others);
  ASSERT_FALSE(planted.empty()) << "the planted fault was not found in " << s.ran << " mutants";
  std::printf("%s\n", planted.substr(0, planted.find('\n')).c_str());
  EXPECT_EQ(planted.rfind("rtf/", 0), 0u) << planted;
  EXPECT_NE(planted.find(" seed "), std::string::npos) << planted;
  EXPECT_NE(planted.find("kept as "), std::string::npos) << planted;
}

#else

class CorpusFuzz : public FuzzScratch, public ::testing::WithParamInterface<int> {};

TEST_P(CorpusFuzz, MutantsOpenOrFailCleanly) {
  const int shard = GetParam();
  const std::vector<CorpusFile> all = CorpusFiles();
  if (std::getenv("KR_FUZZ_ONLY") == nullptr) ASSERT_GT(all.size(), 100u);
  std::vector<CorpusFile> files;
  for (size_t i = static_cast<size_t>(shard); i < all.size(); i += kShards) files.push_back(all[i]);
  const bool longRun = std::getenv("KR_FUZZ_MUTANTS") != nullptr;
  const FuzzSummary s =
      FuzzFiles(files, EnvInt("KR_FUZZ_MUTANTS", 2), FuzzFirstSeed(),
                EnvInt("KR_FUZZ_SHARD_SECONDS", longRun ? 1 << 30 : 100), longRun ? 1 << 30 : 5,
                m_dir, KeepDir(), [](const std::string& fault) { ADD_FAILURE() << fault; });
  std::printf("corpus fuzz shard %d: %d files, %d mutants run, %d failed%s\n", shard, s.files,
              s.ran, s.failed, s.timeBound ? " (stopped at the time bound)" : "");
  RecordProperty("mutants", s.ran);
  RecordProperty("failed", s.failed);
}

INSTANTIATE_TEST_SUITE_P(Shards, CorpusFuzz, ::testing::Range(0, kShards));

// Every mutant that once failed, kept with its .seed file.
TEST_F(FuzzScratch, KeptMutantsOpenOrFailCleanly) {
  const std::string dir = std::string(KR_FUZZ_REPLAY_DIR) + "/corpus";
  std::vector<std::string> seeds;
  if (FILE* ls = popen(("ls '" + dir + "'/*.seed 2>/dev/null").c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, ls) != nullptr) {
      std::string name(line);
      while (!name.empty() && name.back() == '\n') name.pop_back();
      seeds.push_back(name);
    }
    pclose(ls);
  }
  for (const std::string& seedFile : seeds) {
    SCOPED_TRACE(seedFile);
    const std::string mutant = seedFile.substr(0, seedFile.size() - 5);
    std::string password, what;
    std::istringstream note(KrReadFile(seedFile));
    std::string line;
    while (std::getline(note, line)) {
      if (line.rfind("password\t", 0) == 0) password = line.substr(9);
      if (line.rfind("file\t", 0) == 0 || line.rfind("seed\t", 0) == 0) what += line + " ";
    }
    // A kept action sequence (.actions beside the file) is replayed on a copy.
    std::string actions = KrReadFile(mutant + ".actions");
    std::string path = mutant;
    if (!actions.empty()) {
      path = m_dir + "/document" + Extension(mutant);
      ASSERT_TRUE(WriteFile(path, KrReadFile(mutant)));
      actions = WithSaves(actions, m_dir);
      std::system(("rm -rf '" + m_dir + "/saves' && mkdir -p '" + m_dir + "/saves'").c_str());
    }
    const RunResult r = RunIsolated(path, password, m_dir, false, actions);
    EXPECT_TRUE(r.ok) << mutant << " (" << what << "): " << r.why << "\n" << r.log;
    if (!actions.empty()) EXPECT_EQ(KrReadFile(path), KrReadFile(mutant)) << mutant;
  }
  std::printf("%zu kept mutants replayed\n", seeds.size());
}

// Random action sequences on the corpus's text documents as they are: each
// document is opened from a copy, shown, edited and saved into a folder of
// its own (as text or web archive, and as kinds without a writer), and its
// copy must come out as it went in; a save that fails leaves its target as
// it was. Two sequences of 32 actions per file (KR_FUZZ_MUTANTS in the
// longer run) from seed KR_FUZZ_SEED, each shard stopping at
// KR_FUZZ_SHARD_SECONDS (60). A failing sequence is kept as the file and its
// .actions script beside a .seed note.
constexpr int kActionShards = 8;

class CorpusActions : public FuzzScratch, public ::testing::WithParamInterface<int> {};

TEST_P(CorpusActions, SequencesLeaveTheDocumentWholeAndFailedSavesChangeNothing) {
  const int shard = GetParam();
  std::vector<CorpusFile> files;
  int index = 0;
  for (const CorpusFile& f : CorpusFiles()) {
    const std::string folder = f.path.substr(0, f.path.find('/'));
    if (f.hostile || (folder != "doc" && folder != "docx" && folder != "rtf" &&
                      folder != "text" && folder != "html" && folder != "hwp")) {
      continue;
    }
    if (index++ % kActionShards == shard) files.push_back(f);
  }
  if (std::getenv("KR_FUZZ_ONLY") == nullptr) ASSERT_GT(files.size(), 10u);
  const bool longRun = std::getenv("KR_FUZZ_MUTANTS") != nullptr;
  const int runs = EnvInt("KR_FUZZ_MUTANTS", 2);
  const int budget = EnvInt("KR_FUZZ_SHARD_SECONDS", longRun ? 1 << 30 : 60);
  const Clock::time_point start = Clock::now();
  const std::string saves = m_dir + "/saves";
  int ran = 0, failed = 0, checked = 0;
  bool timeBound = false;
  for (const CorpusFile& f : files) {
    const std::string original = KrReadFile(KrCorpusDir() + "/" + f.path);
    if (original.empty()) continue;
    const std::string path = m_dir + "/document" + Extension(f.path);
    for (int k = 0; k < runs && !timeBound; ++k) {
      if (Clock::now() - start > std::chrono::seconds(budget)) {
        timeBound = true;
        break;
      }
      const uint32_t seed = FuzzFirstSeed() + static_cast<uint32_t>(k);
      const std::string script = ActionScript(seed, "@SAVES@", 32);
      std::system(("rm -rf '" + saves + "' && mkdir -p '" + saves + "'").c_str());
      ASSERT_TRUE(WriteFile(path, original));
      RunResult r = RunIsolated(path, f.password, m_dir, true, WithSaves(script, m_dir));
      ++ran;
      if (std::getenv("KR_FUZZ_VERBOSE") != nullptr) {
        std::printf("%s action seed %u: %s%s", f.path.c_str(), seed, r.ok ? "" : r.why.c_str(),
                    r.log.c_str());
      }
      if (r.ok && r.log.find("actions: ") != std::string::npos) ++checked;
      if (r.ok && KrReadFile(path) != original) {
        r.ok = false;
        r.why = "the document's own file changed";
      }
      if (r.ok) continue;
      ++failed;
      const std::string kept =
          Keep(KeepDir(), f, seed, Mutant{original, "none; actions in the .actions file"}, r.why);
      WriteFile(kept + ".actions", script);
      WriteFile(kept + ".log", KrReadFile(m_dir + "/child.log"));
      ADD_FAILURE() << f.path << " action seed " << seed << ": " << r.why << "\nkept as " << kept
                    << "\n" << r.log;
      if (failed >= 5) break;
    }
    if (timeBound || failed >= 5) break;
  }
  std::printf("corpus action shard %d: %zu files, %d sequences run (%d reached their actions), "
              "%d failed%s\n", shard, files.size(), ran, checked, failed,
              timeBound ? " (stopped at the time bound)" : "");
  if (!files.empty()) EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, CorpusActions, ::testing::Range(0, kActionShards));

// The harness itself: corpus packages taken apart and written again
// unchanged still open, as the originals do, so that the mutants of a
// package reach its parts' readers.
TEST_F(FuzzScratch, PackagesWrittenAgainStillOpen) {
  for (const char* file : {"docx/bookmarks.docx", "equations/acc-dbar.docx", "xlsx/SampleSS.xlsx",
                           "pptx/radar-chart.pptx"}) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/" + file);
    if (bytes.empty()) continue;
    std::vector<CorpusMutator::Part> parts;
    ASSERT_TRUE(CorpusMutator::readZip(bytes, &parts, 32u << 20)) << file;
    for (const std::string& copy : {bytes, CorpusMutator::writeZip(parts)}) {
      const std::string path = m_dir + "/copy" + Extension(file);
      ASSERT_TRUE(WriteFile(path, copy));
      const RunResult r = RunIsolated(path, "", m_dir, true);
      EXPECT_TRUE(r.ok) << file << ": " << r.why << "\n" << r.log;
      EXPECT_EQ(r.log.rfind("opened:", 0), 0u) << file << (&copy == &bytes ? "" : " (written again)")
                                               << ": " << r.log;
    }
  }
  // A picture in the generated document is drawn: more ink than without it.
  auto ink = [&](const std::string& log) {
    const size_t at = log.find("ink ");
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 4);
  };
  int32_t blank = -1;
  for (const char* file : {"", "images/basn2c08.png", "images/Core_8_Bit.bmp", "metafiles/pillow-drawing.wmf"}) {
    const std::string bytes = *file ? KrReadFile(KrCorpusDir() + "/" + file) : std::string();
    if (*file && bytes.empty()) continue;
    const std::string path = m_dir + "/picture.docx";
    ASSERT_TRUE(WriteFile(path, PictureDocument(*file ? file : "none.png", bytes)));
    const RunResult r = RunIsolated(path, "", m_dir, true);
    ASSERT_TRUE(r.ok) << file << ": " << r.why << "\n" << r.log;
    ASSERT_EQ(r.log.rfind("opened:", 0), 0u) << file << ": " << r.log;
    if (!*file) {
      blank = ink(r.log);
    } else {
      EXPECT_GT(ink(r.log), blank + 1000) << file << ": " << r.log;
    }
  }
}

TEST(CorpusMutatorTest, TheSameSeedGivesTheSameMutantAndEachKindChangesTheFile) {
  const std::string xml =
      "<?xml version=\"1.0\"?><w:document><w:body><w:p><w:r><w:t>12 of 3</w:t></w:r></w:p>"
      "</w:body></w:document>";
  const std::vector<CorpusMutator::Part> parts = {{"[Content_Types].xml", "<Types/>", 8},
                                                  {"word/document.xml", xml, 8},
                                                  {"word/media/image1.bin", std::string(64, 'x'), 0}};
  const std::string zip = CorpusMutator::writeZip(parts);
  std::vector<CorpusMutator::Part> back;
  ASSERT_TRUE(CorpusMutator::readZip(zip, &back, 1 << 20));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].data, xml);
  EXPECT_EQ(back[2].method, 0);
  struct Case {
    const char* name;
    std::string bytes;
    const char* mutation;  // how the mutation line starts
  } cases[] = {
      {"docx/a.docx", zip, "zip part "},
      {"rtf/a.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello 12\\par}", "text"},
      {"doc/a.doc", std::string(4096, '\x11'), "bytes"},
  };
  for (const Case& c : cases) {
    int changed = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      const Mutant a = CorpusMutator::mutate(c.name, c.bytes, seed);
      const Mutant b = CorpusMutator::mutate(c.name, c.bytes, seed);
      EXPECT_EQ(a.bytes, b.bytes) << c.name << " seed " << seed;
      EXPECT_EQ(a.mutation, b.mutation);
      EXPECT_EQ(a.mutation.rfind(c.mutation, 0), 0u) << a.mutation;
      if (a.bytes != c.bytes) ++changed;
    }
    EXPECT_GE(changed, 18) << c.name;
  }
  // Nesting reaches 5,000 levels for some seed.
  bool deep = false;
  for (uint32_t seed = 1; seed <= 400 && !deep; ++seed) {
    const Mutant m = CorpusMutator::mutate("html/a.html", "<html><body><p>1</p></body></html>", seed);
    deep = m.mutation.find("x5000") != std::string::npos &&
           std::count(m.bytes.begin(), m.bytes.end(), '<') >= 10000;
  }
  EXPECT_TRUE(deep);
}

#endif  // KR_FUZZ_PLANTED

}  // namespace
