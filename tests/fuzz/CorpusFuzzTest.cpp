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
#include <dirent.h>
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
#include "tests/fuzz/SweepLines.h"
#include "tools/kmvhost/KmvScript.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kShards = 16;

// The kind of document a corpus folder holds, for its action sequences.
SweepKind FolderKind(const std::string& path) {
  const std::string folder = path.substr(0, path.find('/'));
  std::string ext = Extension(path);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (folder == "xls" || folder == "xlsx" || ext == ".xls" || ext == ".xlsx") return kSweepSheet;
  if (folder == "ppt" || folder == "pptx" || ext == ".ppt" || ext == ".pptx") return kSweepSlides;
  if (folder == "pdf" || ext == ".pdf") return kSweepPdf;
  return kSweepWord;
}

// A script of host actions from `seed` for a document of `kind`: on every
// kind caret keys, typing and input-method strings (with paragraph marks
// and text beyond ASCII), select-all, undo and redo, taps, drags and
// gestures, page moves, zooms and scrolls, finds and replaces, copies and
// pastes, saves into `saves` (as text or web archive, and as kinds without a
// writer, which fail), exports to PDF and prints; then the kind's own
// commands: tables, formats, shapes and the pen on pages and slides, the
// slide commands and the show, the cell, row, format, sort, filter, sheet and
// object commands of workbooks, the annotations and selections of PDF. Now
// and then a command of another kind, which must answer and change nothing.
std::string ActionScript(uint32_t seed, const std::string& saves, int count, SweepKind kind) {
  uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  auto next = [&](uint32_t n) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return n == 0 ? 0 : state % n;
  };
  auto pick = [&](const std::vector<const char*>& from) { return from[next(static_cast<uint32_t>(from.size()))]; };
  static const std::vector<const char*> kKeys = {"Up",     "Down", "Left",  "Right", "Home",
                                                 "End",    "PageUp", "PageDown", "Return", "Back",
                                                 "Delete", "Tab",  "Escape"};
  static const std::vector<const char*> kWords = {"a", "word", "12", " ", "\\n", "\\t", "\\\"",
                                                  "\xC3\xA9t\xC3\xA9", "\xED\x95\x9C\xEA\xB8\x80",
                                                  "\xE2\x80\x8F", "\xF0\x9F\x98\x80", "-"};
  auto text = [&] {
    std::string t = "\"";
    for (uint32_t i = 0, n = 1 + next(12); i < n; ++i) t += pick(kWords);
    return t + "\"";
  };
  auto x = [&] { return std::to_string(next(340)); };  // a little past the 320 x 480 screen
  auto y = [&] { return std::to_string(next(500)); };
  auto point = [&] { return x() + " " + y(); };
  auto cell = [&] {
    std::string c(1, static_cast<char>('A' + next(8)));
    return c + std::to_string(1 + next(30));
  };
  auto colour = [&] {
    static const char* const kColours[] = {"FF0000", "00FF00", "0000FF", "000000", "FFFFFF", "808080"};
    return std::string(kColours[next(6)]);
  };
  // One command of a kind's own, as a line.
  std::function<std::string(SweepKind)> own;
  own = [&](SweepKind k) -> std::string {
    switch (k) {
      case kSweepSheet:
        switch (next(24)) {
          case 0: case 1: return "cell " + cell();
          case 2: return "cell " + cell() + ":" + cell();
          case 3: case 4: return "enter " + std::string(next(2) ? "=SUM(A1:C3)*" : "") + std::to_string(next(1000));
          case 5: return "insert-rows " + std::to_string(1 + next(20)) + " " + std::to_string(1 + next(3));
          case 6: return "delete-rows " + std::to_string(1 + next(20)) + " " + std::to_string(1 + next(3));
          case 7: return std::string(next(2) ? "insert-cols " : "delete-cols ") + static_cast<char>('A' + next(6));
          case 8: return std::string("clear ") + (next(2) ? "all" : "contents");
          case 9: return std::string("format ") + pick({"align center", "font bold", "font 20", "fill FFFF00",
                                                       "number currency:2", "number date", "font FF0000"});
          case 10: return "merge";
          case 11: return "sort A1:D20 " + std::string(1, static_cast<char>('A' + next(4))) + (next(2) ? " asc" : " desc");
          case 12: return next(2) ? "filter on" : "filter off";
          case 13: return "sheet " + std::to_string(1 + next(3));
          case 14: return std::string("sheet-tab ") + pick({"add sweep", "rename renamed", "delete", "move 1"});
          case 15: return "insert-shape " + std::to_string(1 + next(40)) + " " + point() + " 80 60";
          case 16: return "select-object " + std::to_string(1 + next(3));
          case 17: return "move-object " + std::to_string(static_cast<int>(next(80)) - 40) + " " + std::to_string(static_cast<int>(next(80)) - 40);
          case 18: return "resize-object " + std::to_string(next(8)) + " 20 -10";
          case 19: return "rotate-object " + std::to_string(next(360));
          case 20: return next(2) ? "delete-object" : "freeze";
          case 21: return next(2) ? "wrap" : "autosum";
          case 22: return "comment " + cell() + " " + text();
          default: return "row-height " + std::to_string(1 + next(30)) + " " + std::to_string(next(1200));
        }
      case kSweepSlides:
        switch (next(12)) {
          case 0: return std::string("slideshow ") + pick({"start", "next", "prev", "end", "last", "first"});
          case 1: return std::string("slide ") + pick({"duplicate 1", "delete 2", "move 1 2", "hide 1 on", "background 1 FF0000"});
          case 2: return "animation list " + std::to_string(1 + next(3));
          case 3: return "slide note 1 " + text();
          default: return own(kSweepWord);
        }
      case kSweepPdf:
        switch (next(8)) {
          case 0: case 1:
            return std::string("annotate ") + pick({"highlight", "underline", "strikeout", "square", "circle", "line"}) + " " +
                   point() + " " + point();
          case 2: return "annotate note " + point() + " " + text();
          case 3: return "annotate move " + std::to_string(1 + next(3)) + " 10 10";
          case 4: return "annotate delete " + std::to_string(1 + next(3));
          case 5: return "select " + point() + " " + point();
          case 6: return next(2) ? "pdf-outline" : "outline-goto " + std::to_string(1 + next(5));
          default: return "save-pages " + saves + "/pages" + std::to_string(next(2)) + ".pdf 1-" + std::to_string(1 + next(3));
        }
      default:
        switch (next(30)) {
          case 0: case 1: return "table " + std::to_string(1 + next(4)) + " " + std::to_string(1 + next(4));
          case 2: return std::string("row ") + pick({"insert above", "insert below", "delete"});
          case 3: return std::string("column ") + pick({"insert left", "insert right", "delete"});
          case 4: return next(2) ? "merge" : "split 2 2";
          case 5: return "border " + std::to_string(next(256)) + " " + std::to_string(1 + next(4)) + " " + colour();
          case 6: return "cell-fill " + colour();
          case 7: return "table-style " + std::to_string(1 + next(36));
          case 8: return std::string(pick({"bold", "italic", "underline"})) + (next(3) == 0 ? " off" : "");
          case 9: return "font " + std::string(pick({"Arial", "Times", "NoSuchFace"})) + " " + std::to_string(1 + next(72));
          case 10: return std::string("align ") + pick({"left", "centre", "right", "justify"});
          case 11: return std::string("indent ") + (next(2) ? "more" : "less");
          case 12: return "line-space " + std::to_string(10 + next(590));
          case 13: return std::string(next(2) ? "bullets " : "numbering ") + (next(2) ? "on" : "off");
          case 14: return std::string("case ") + pick({"upper", "lower"});
          case 15: return std::string("draw-shape ") + pick({"rect", "ellipse", "line"}) + " " + point() + " " + point();
          case 16: return "draw-frame " + std::string(pick({"text", "shape", "arc", "freeform"})) + " " + point() + " " + point() + " " + point();
          case 17: return "select " + point();
          case 18: return std::string("handle ") + pick({"tl", "br", "r", "b", "rotate", "adjust1"}) + " " +
                          std::to_string(static_cast<int>(next(80)) - 40) + " " + std::to_string(static_cast<int>(next(80)) - 40);
          case 19: return "move-object " + std::to_string(static_cast<int>(next(80)) - 40) + " " + std::to_string(static_cast<int>(next(80)) - 40);
          case 20: return "copy-object 30 30";
          case 21: return std::string("shape-property ") + pick({"fill FF0000", "line none", "line-width 40", "dash 3", "shadow 5", "glow 00FF00"});
          case 22: return std::string("order ") + pick({"front", "back", "forward", "backward"});
          case 23: return next(2) ? "delete" : "deselect";
          case 24: return std::string("pen ") + pick({"pen", "highlighter", "eraser", "lasso", "off"});
          case 25: return "stroke " + point() + " " + point() + " " + point();
          case 26: return "memo add " + text();
          case 27: return "bookmark add b" + std::to_string(next(3));
          case 28: return "crop " + std::to_string(next(30)) + " 0 " + std::to_string(next(30)) + " 5";
          default: return "pen-gesture " + std::to_string(next(16)) + " " + point() + " " + point() + " " + x();
        }
    }
  };
  static const SweepKind kKinds[] = {kSweepWord, kSweepSheet, kSweepSlides, kSweepPdf};
  std::ostringstream out;
  for (int i = 0; i < count; ++i) {
    switch (next(24)) {
      case 0: case 1:
        out << "key " << pick(kKeys) << (next(3) == 0 ? " shift" : "") << (next(4) == 0 ? " ctrl" : "") << "\n";
        break;
      case 2: case 3: out << "type " << text() << "\n"; break;
      case 4: out << "insert " << text() << "\n"; break;
      case 5: out << "select-all\n"; break;
      case 6: out << "undo\n"; break;
      case 7: out << "redo\n"; break;
      case 8:
        if (next(2)) {
          out << "goto " << 1 + next(3) << "\n";
        } else {
          out << "flip " << (next(2) ? "next" : "prev") << "\n";
        }
        break;
      case 9: out << "zoom " << 25 + next(400) << "\n"; break;
      case 10: out << (next(2) ? "tap " : "double-tap ") << point() << "\n"; break;
      case 11: out << "drag " << point() << " " << point() << "\n"; break;
      case 12: out << (next(2) ? "scroll " : "fling ") << static_cast<int>(next(2000)) - 1000 << " " << static_cast<int>(next(2000)) - 1000 << "\n"; break;
      case 13: out << pick({"copy", "cut", "paste"}) << "\n"; break;
      case 14: out << (next(2) ? "find e" : "replace-all e E") << "\n"; break;
      case 15: {
        // Text and web archives are written; the other kinds have no writer.
        static const char* const kTargets[] = {".txt", ".mht", ".txt", ".mht", ".docx", ".rtf"};
        out << "save " << saves << "/saved" << next(3) << kTargets[next(6)] << "\n";
        break;
      }
      case 16: out << "export-pdf " << saves << "/export" << next(2) << ".pdf 1-" << 1 + next(2) << "\n"; break;
      case 17: out << "print " << saves << "/print 1 png\n"; break;
      case 18: out << "long-press " << point() << "\n"; break;
      case 19: out << "reflow " << (next(2) ? "on" : "off") << "\n"; break;
      case 20: out << "query " << pick({"page", "selection", "caret", "modified", "object", "cell"}) << "\n"; break;
      case 21: out << own(kKinds[next(4)]) << "\n"; break;
      default: out << own(kind) << "\n"; break;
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

// The files under `dir`, as paths relative to it.
void FilesBelow(const std::string& dir, const std::string& prefix, std::vector<std::string>* out) {
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      if (lstat((dir + "/" + name).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        FilesBelow(dir + "/" + name, prefix + name + "/", out);
      } else {
        out->push_back(prefix + name);
      }
    }
    closedir(d);
  }
}

// Runs `script` on the open document, action by action. A save or export
// that is not done must leave its target as it was (each target holds a
// known text before it); when the script has run, the saves' folder
// `saves` holds only the files it named and printed pages, no temporary
// beside them. The exit code is 4 when either does not hold, 0 otherwise.
int RunActions(KmvEngine& engine, KmvSession& session, const std::string& script,
               const std::string& saves) {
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
  std::vector<std::string> targets;
  int done = 0, notDone = 0;
  for (const KmvScriptStep& step : steps) {
    if (step.action == nullptr) continue;
    const std::string name = step.action->name;
    const bool writes = name == "save" || name == "export-pdf" || name == "save-pages";
    const std::string target = writes ? step.args[0].text : std::string();
    if (writes) {
      WriteFile(target, kBefore);
      targets.push_back(target);
    }
    const KmvActionResult r = KmvRunStep(context, step);
    if (r.status == KmvActionResult::kDone) {
      ++done;
    } else {
      ++notDone;
      std::fprintf(stderr, "actions: line %d %s: %s\n", step.line, step.source.c_str(),
                   r.message.c_str());
      if (writes && KrReadFile(target) != kBefore) {
        std::fprintf(stderr, "actions: the %s on line %d failed and changed %s\n", name.c_str(), step.line,
                     target.c_str());
        return 4;
      }
      if (r.status == KmvActionResult::kFailed) break;
    }
  }
  std::fprintf(stderr, "actions: %d done, %d not done\n", done, notDone);
  std::vector<std::string> left;
  FilesBelow(saves, "", &left);
  for (const std::string& f : left) {
    const bool named = std::find(targets.begin(), targets.end(), saves + "/" + f) != targets.end();
    if (named || f.rfind("print/printimg_", 0) == 0) continue;
    std::fprintf(stderr, "actions: %s was left in the saves' folder\n", f.c_str());
    return 4;
  }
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
          if (!actions.empty()) code = RunActions(engine, session, actions, scratch + "/saves");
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
  // A sequence of actions repaints its pages some thirty times, each at the
  // sanitizers' pace: it has longer than one open and show.
  const int limit = EnvInt("KR_FUZZ_FILE_SECONDS", !actions.empty() ? 90 : std::getenv("KR_FUZZ_MUTANTS") ? 60 : 30);
  int exitCode = 0;
  const std::string why = ReapChild(pid, limit, &exitCode);
  if (!why.empty()) {
    result.ok = false;
    result.why = why;
  } else if (exitCode != 0) {
    result.ok = false;
    result.why = "exit status " + std::to_string(exitCode);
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
  // The originals that hold no marker byte: they open clean.
  std::vector<CorpusFile> rtf;
  for (const CorpusFile& f : CorpusFiles()) {
    if (f.path.rfind("rtf/", 0) != 0 || f.hostile) continue;
    if (KrReadFile(KrCorpusDir() + "/" + f.path).find('\xFF') == std::string::npos) rtf.push_back(f);
  }
  ASSERT_GT(rtf.size(), 20u);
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

// Random action sequences on the corpus's documents of every kind as they
// are (pictures and hostile files left to the mutator): each document is
// opened from a copy, shown, edited and saved into a folder of its own (as
// text or web archive, and as kinds without a writer), exported and printed
// there, and its copy must come out as it went in; a save or export that
// fails leaves its target as it was, and nothing but the targets is left
// in the folder. Two sequences of 32 actions per file (KR_FUZZ_MUTANTS in
// the longer run) from seed KR_FUZZ_SEED, each shard stopping at
// KR_FUZZ_SHARD_SECONDS (60); a shard takes the kinds in turn, so a shard
// that reaches its bound has run some of each. A failing sequence is kept
// as the file and its .actions script beside a .seed note.
constexpr int kActionShards = 8;

class CorpusActions : public FuzzScratch, public ::testing::WithParamInterface<int> {};

TEST_P(CorpusActions, SequencesLeaveTheDocumentWholeAndFailedSavesChangeNothing) {
  const int shard = GetParam();
  // The documents of each kind, dealt out to the shards in turn, then taken
  // a kind at a time.
  std::vector<CorpusFile> byKind[4];
  int index = 0;
  for (const CorpusFile& f : CorpusFiles()) {
    if (f.hostile || IsPicture(f.path)) continue;
    if (index++ % kActionShards != shard) continue;
    const SweepKind kind = FolderKind(f.path);
    byKind[kind == kSweepWord ? 0 : kind == kSweepSheet ? 1 : kind == kSweepSlides ? 2 : 3].push_back(f);
  }
  std::vector<CorpusFile> files;
  for (size_t i = 0; files.size() < byKind[0].size() + byKind[1].size() + byKind[2].size() + byKind[3].size(); ++i) {
    for (const std::vector<CorpusFile>& k : byKind) {
      if (i < k.size()) files.push_back(k[i]);
    }
  }
  if (std::getenv("KR_FUZZ_ONLY") == nullptr) {
    ASSERT_GT(files.size(), 10u);
  }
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
      const std::string script = ActionScript(seed, "@SAVES@", 32, FolderKind(f.path));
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
  if (!files.empty()) {
    EXPECT_GT(checked, 0);
  }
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
