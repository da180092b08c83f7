// The action sweep: every action of the host's script table (SweepLines.cpp
// gives each one or a few lines) run alone on every file the corpus
// manifests list, hostile ones included, through the shipped library.
//
// Each file is opened once in a child process of its own (a picture as the
// one picture of a small generated DOCX). Its lines then run in processes
// forked from that child, so that each starts from the document as it
// opened. A forked process goes on to the next line after a line that only
// reads (queries) or that the engine did not do, since neither may change
// the document; after any other line it closes the document and stops the
// engine, and the next line gets a process of its own. A line fails the
// test, naming the file and the action, when
//
//   - its process crashes or the sanitizers report (the build stops on the
//     first report), or it does not end within KR_SWEEP_LINE_SECONDS (30);
//     a line that fails so after others in its process runs once more
//     alone, and the report says whether it fails alone too;
//   - the document's file changed;
//   - a file was left in the line's output folder that the line does not
//     name (a temporary beside a target), a save or export that was not
//     done left a file at its target or changed the one there, or one that
//     was done left no file;
//   - the engine left a file in its temporary folder after it stopped, or
//     in TMPDIR;
//   - the host took a step of it as bad usage (a line the sweep got wrong).
//
// In CI each action runs one line on each file: its first line written for
// the document's kind, else its first line; KR_SWEEP_ALL=1 (tools/fuzz.sh
// --sweep) runs every line written for the kind. Where an action does not
// apply, the host prints the answer and the line goes on.
//
// A child that runs another thread than the engine's idle worker once its
// document is open cannot fork safely: its lines then run in the child
// itself, and a new child opens the document again for the lines after
// each one that changed it.
//
// The files are dealt out to KR_SWEEP_SHARDS shards, which CTest runs side
// by side; KR_FUZZ_ONLY=TEXT keeps the files whose corpus path holds TEXT,
// KR_SWEEP_ONLY=ACTION the lines of one action (or the line whose script
// it is), KR_FUZZ_VERBOSE=1 prints every line's answer. Each shard prints
// its files, lines, processes, faults and time; KR_SWEEP_STATS=FILE
// appends a line per line run (file, kind, action, milliseconds, answer).
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/fuzz/FuzzCorpus.h"
#include "tests/fuzz/FuzzTestSupport.h"
#include "tests/fuzz/SweepLines.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvPng.h"
#include "tools/kmvhost/KmvScript.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultShards = 24;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 480;

int Shards() { return EnvInt("KR_SWEEP_SHARDS", kDefaultShards); }
int LineSeconds() { return EnvInt("KR_SWEEP_LINE_SECONDS", 30); }

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Every file under `dir` (paths relative to it), folders left out.
void ListFiles(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ListFiles(path, prefix + name + "/", out);
    } else {
      out.push_back(prefix + name);
    }
  }
  closedir(d);
}

std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> files;
  ListFiles(dir, "", files);
  std::sort(files.begin(), files.end());
  return files;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// An empty folder at `dir` (its parent exists), without a shell: the
// processes that call this are large, and each line makes one.
void MakeFolder(const std::string& dir) {
  nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  mkdir(dir.c_str(), 0755);
}

struct StatFingerprint {
  off_t size = -1;
  time_t mtime = 0;
  long mtimeNs = 0;
  ino_t ino = 0;
  bool operator==(const StatFingerprint& o) const {
    return size == o.size && mtime == o.mtime && mtimeNs == o.mtimeNs && ino == o.ino;
  }
};

StatFingerprint Fingerprint(const std::string& path) {
  StatFingerprint fp;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    fp.size = st.st_size;
    fp.mtime = st.st_mtim.tv_sec;
    fp.mtimeNs = st.st_mtim.tv_nsec;
    fp.ino = st.st_ino;
  }
  return fp;
}

// A folder's files and bytes, to put it back as it was after a forked
// process changed it (the engine's temporary folder is on the disk both
// processes share).
class FolderSnapshot {
 public:
  void take(const std::string& dir) {
    m_dir = dir;
    m_files.clear();
    for (const std::string& f : FilesUnder(dir)) {
      m_files[f] = {KrReadFile(dir + "/" + f), Fingerprint(dir + "/" + f)};
    }
  }
  void restore() const {
    for (const std::string& f : FilesUnder(m_dir)) {
      if (m_files.count(f) == 0) std::remove((m_dir + "/" + f).c_str());
    }
    for (const auto& [name, kept] : m_files) {
      const std::string path = m_dir + "/" + name;
      if (!(Fingerprint(path) == kept.second)) WriteFile(path, kept.first);
    }
  }
  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& entry : m_files) n.insert(entry.first);
    return n;
  }

 private:
  std::string m_dir;
  std::map<std::string, std::pair<std::string, StatFingerprint>> m_files;
};

std::set<int> OpenDescriptors() {
  std::set<int> fds;
  for (const std::string& name : FilesUnder("/proc/self/fd")) fds.insert(std::atoi(name.c_str()));
  return fds;
}

// The files this process was started with (CTest's log among them): they
// belong to whoever started it, who may write them while a line runs.
const std::set<int> kInheritedDescriptors = OpenDescriptors();

// The file offsets of the regular files the document's open left open: a
// forked process shares them with its parent, so the parent puts them back
// after each one. Inherited files are left alone: putting CTest's log back
// to where it stood wrote the next test's output over the entries of the
// tests that ended in between.
class FileOffsets {
 public:
  void take() {
    m_offsets.clear();
    for (const int fd : OpenDescriptors()) {
      if (kInheritedDescriptors.count(fd) != 0) continue;
      struct stat st;
      if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
      const off_t at = lseek(fd, 0, SEEK_CUR);
      if (at >= 0) m_offsets.emplace_back(fd, at);
    }
  }
  void restore() const {
    for (const auto& [fd, at] : m_offsets) lseek(fd, at, SEEK_SET);
  }

 private:
  std::vector<std::pair<int, off_t>> m_offsets;
};

int ThreadCount() {
  const std::string status = KrReadFile("/proc/self/status");
  const size_t at = status.find("Threads:");
  return at == std::string::npos ? 1 : std::atoi(status.c_str() + at + 8);
}

// Whether this process may fork: it runs no thread but its own and,
// perhaps, the engine's worker, which idles between file jobs and which a
// forked process forgets (a job's thread that has ended may take a moment
// to go).
bool ForkableProcess() {
  // A thread that is still ending is waited for (its record would be left
  // to a process without it); one that stays is the worker.
  for (int wait = 0; wait < 200 && ThreadCount() > 1; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ThreadCount() <= 2;
}

// Takes up, in a forked process, the stacks the C library kept from the
// parent's ended threads. Their handles may still sit in the engine's
// thread records (a record's thread is detached when the record goes);
// without this a thread the line starts could get one of those stacks,
// and with it the old handle, and be detached by a record of the parent's.
// The threads wait on a pipe nobody writes until the process ends.
void ClaimStaleThreadStacks() {
  static int blocker[2] = {-1, -1};
  if (pipe(blocker) != 0) return;
  // A child has run a thread or two before it forks (the open's jobs).
  for (int i = 0; i < 4; ++i) {
    std::thread([] {
      char c;
      while (read(blocker[0], &c, 1) < 0) {
      }
    }).detach();
  }
}

// What a log says of a fault: the sanitizer's report (its first line and
// the stacks after it) when it spoke, else the end of the log.
std::string LogDigest(const std::string& log) {
  for (const char* mark : {"ERROR: AddressSanitizer", "runtime error", "ERROR: LeakSanitizer"}) {
    const size_t at = log.find(mark);
    if (at == std::string::npos) continue;
    const size_t from = log.rfind('\n', at) + 1;
    return log.substr(from, 6000);
  }
  return log.size() > 4000 ? log.substr(log.size() - 4000) : log;
}

// What one file's run works with.
struct SweepFile {
  CorpusFile corpus;
  std::string document;  // the copy the engine opens
  std::string picture;   // @PIC@
  std::string scratch;   // the child's folder
  std::string results;   // a line a line run: "INDEX\tKIND\tMS\tANSWER\tFAULT"
  std::string progress;  // the line a chain is on
  unsigned picturePass = 0;  // a picture's: kSweepPicture or kSweepPictureBook
};

// Names a line's output may take besides those its script names: the
// files the host's folder actions write (`thumbnails ... DIR` writes one
// strip_NNN.png a page, `chart-styles W H DIR` one style_NN.png a preview).
bool DocumentedOutput(const std::string& name) {
  const std::string base = name.substr(name.find_last_of('/') + 1);
  static const char* const kPrefixes[] = {"page-",        "printimg_",       "thumb_img",
                                          "frame-",       "header_rows.png", "header_cols.png",
                                          "contents.png", "slide-",          "strip_",
                                          "style_"};
  for (const char* p : kPrefixes) {
    if (base.rfind(p, 0) == 0 && base.find(".tmp") == std::string::npos) return true;
  }
  return false;
}

// The script of `line` for a document of `kind`, its words filled in; the
// names of its targets (relative to @OUT@) in `named`, the kept ones in `kept`.
std::string Prepare(const SweepLine& line, SweepKind kind, const SweepFile& f,
                    const std::string& out, std::set<std::string>& named,
                    std::set<std::string>& kept) {
  std::string script = line.script;
  const char* object = kind == kSweepSheet ? "select-object 1"
                       : (kind & kSweepPages) != 0 ? "draw-shape rect 60 120 200 220"
                                                   : "echo no object";
  Replace(script, "@OBJECT@", object);
  for (size_t at = script.find("@OLD:"); at != std::string::npos; at = script.find("@OLD:")) {
    const size_t end = script.find('@', at + 5);
    const std::string name = script.substr(at + 5, end - at - 5);
    kept.insert(name);
    script.replace(at, end + 1 - at, "@OUT@/" + name);
  }
  for (size_t at = script.find("@OUT@/"); at != std::string::npos; at = script.find("@OUT@/", at + 1)) {
    size_t end = at + 6;
    while (end < script.size() && script[end] != ' ' && script[end] != '\n') ++end;
    named.insert(script.substr(at + 6, end - at - 6));
  }
  Replace(script, "@OUT@", out);
  Replace(script, "@PIC@", f.picture);
  Replace(script, "@DOC@", f.document);
  return script;
}

const char kKeptBytes[] = "the target before the line\n";

// Whether the action writes its target's file (and must leave none when not done).
bool WritesTarget(const std::string& action) {
  return action == "save" || action == "export-pdf" || action == "save-pages";
}

// The actions that only read: a line of these alone leaves the document as
// it was, whatever they answer.
bool OnlyReads(const std::vector<KmvScriptStep>& steps) {
  static const std::set<std::string> kReaders = {"query",   "summary",   "print-count", "sheet-info",
                                                 "clipboard", "echo",    "wait",        "pdf-outline",
                                                 "pdf-text-rect",
                                                 "extract-text"};
  for (const KmvScriptStep& step : steps) {
    if (step.action != nullptr && kReaders.count(step.action->name) == 0) return false;
  }
  return true;
}

// The files the engine keeps in the host's folder across documents: its
// info file of document places and the bookclips.
bool EngineKeeps(const std::string& name) { return name == "keloinfo.dat" || name == "kmvbookclip.dat"; }

// What a line came to.
struct LineOutcome {
  std::string answer = "not reached";  // the swept action's: "done", "not done: ...", "failed: ..."
  std::string fault;                   // empty when none
  bool keepsState = false;             // the document is as it opened: the chain may go on
  double ms = 0;
};

// The checks after a line: the document, the output folder.
std::string CheckAfter(const SweepLine& line, const std::string& answer, const std::string& out,
                       const std::set<std::string>& named, const std::set<std::string>& kept,
                       const SweepFile& f, const StatFingerprint& docBefore) {
  std::string fault;
  auto add = [&](const std::string& why) { fault += (fault.empty() ? "" : "; ") + why; };
  if (!(Fingerprint(f.document) == docBefore)) add("the document's file changed");
  const bool done = answer == "done";
  const bool writer = WritesTarget(line.action);
  for (const std::string& name : FilesUnder(out)) {
    const bool target = named.count(name) != 0;
    if (!target && !DocumentedOutput(name)) {
      add("left " + name + " in the output folder");
    } else if (target && writer && !done && kept.count(name) == 0) {
      add("not done, but wrote " + name);
    }
  }
  for (const std::string& k : kept) {
    if (!done && writer && KrReadFile(out + "/" + k) != kKeptBytes) add("not done, but changed " + k);
  }
  if (done && writer) {
    // A plain-text save of an empty document writes an empty file.
    for (const std::string& n : named) {
      const StatFingerprint fp = Fingerprint(out + "/" + n);
      if (fp.size < 0) add("done, but wrote no " + n);
      if (fp.size == 0 && Extension(n) != ".txt") add("done, but " + n + " is empty");
    }
  }
  return fault;
}

// Runs line `index` on the open document in this process, with its checks.
LineOutcome RunLine(KmvEngine& engine, KmvSession& session, const SweepFile& f, size_t index,
                    SweepKind kind) {
  const SweepLine& line = SweepLines()[index];
  const Clock::time_point start = Clock::now();
  const std::string out = f.scratch + "/out-" + std::to_string(index);
  MakeFolder(out);
  std::set<std::string> named, kept;
  const std::string script = Prepare(line, kind, f, out, named, kept);
  for (const std::string& k : kept) WriteFile(out + "/" + k, kKeptBytes);
  const StatFingerprint docBefore = Fingerprint(f.document);
  LineOutcome o;
  std::vector<KmvScriptStep> steps;
  std::istringstream in(script);
  std::string error;
  if (!KmvParseScript(in, "sweep", KmvScriptActions(), steps, error)) {
    o.fault = "the line does not parse: " + error;
    return o;
  }
  KmvPageSettings pages;
  pages.workers = 0;
  bool changed = false;
  {
    KmvScriptContext context(engine, session, pages, stdout);
    for (const KmvScriptStep& step : steps) {
      if (step.action == nullptr) continue;
      const KmvActionResult r = KmvRunStep(context, step);
      std::fflush(stdout);
      const std::string said = r.status == KmvActionResult::kDone      ? "done"
                               : r.status == KmvActionResult::kNotDone ? "not done: " + r.message
                                                                       : "failed: " + r.message;
      std::fprintf(stderr, "sweep: line %zu: %s: %s\n", index, step.source.c_str(), said.c_str());
      if (std::strcmp(step.action->name, line.action) == 0) o.answer = said;
      if (r.status != KmvActionResult::kNotDone) changed = true;
      if (r.status == KmvActionResult::kFailed) {
        // A failed open ends a host's script with the open's status; any
        // other failure is bad usage.
        if (std::strcmp(step.action->name, "open") != 0 || r.exitStatus == 2) {
          o.fault = "the host took \"" + step.source + "\" as bad usage: " + r.message;
        }
        break;
      }
    }
  }
  o.keepsState = !changed || OnlyReads(steps);
  const std::string check = CheckAfter(line, o.answer, out, named, kept, f, docBefore);
  if (!check.empty()) o.fault += (o.fault.empty() ? "" : "; ") + check;
  o.ms = Seconds(start) * 1000.0;
  return o;
}

void Record(const SweepFile& f, size_t index, SweepKind kind, const LineOutcome& o) {
  auto flat = [](std::string s) {
    std::replace(s.begin(), s.end(), '\t', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
  };
  if (FILE* r = std::fopen(f.results.c_str(), "a")) {
    std::fprintf(r, "%zu\t%u\t%.1f\t%s\t%s\n", index, static_cast<unsigned>(kind), o.ms,
                 flat(o.answer.substr(0, 200)).c_str(), flat(o.fault).c_str());
    std::fclose(r);
  }
}

// Runs lines[from..] on the open document as one chain: each line, then the
// next while the document stays as it opened (`alone`: only the first).
// Then closes the document, stops the engine and checks what it left in
// its folder (`opened`: what was there once the document had opened) and
// in TMPDIR. The index in `lines` after the last line run; each line is
// recorded, and the line being run is in the progress file.
size_t RunChain(KmvEngine& engine, KmvSession& session, const SweepFile& f, SweepKind kind,
                const std::vector<size_t>& lines, size_t from, bool alone,
                const std::set<std::string>& opened) {
  size_t k = from;
  for (; k < lines.size(); ++k) {
    WriteFile(f.progress, std::to_string(k));
    LineOutcome o = RunLine(engine, session, f, lines[k], kind);
    const bool last = alone || !o.keepsState || !o.fault.empty() || k + 1 == lines.size();
    if (last) {
      // The document closed and the engine stopped: what it left behind.
      const std::string temp = session.tempFolder();
      session.finish();
      for (const std::string& name : FilesUnder(temp)) {
        if (opened.count(name) == 0 && !EngineKeeps(name)) {
          o.fault += (o.fault.empty() ? "" : "; ") + ("the engine left " + name + " in its temporary folder");
        }
      }
      for (const std::string& name : FilesUnder(f.scratch + "/tmp")) {
        o.fault += (o.fault.empty() ? "" : "; ") + ("the engine left " + name + " in TMPDIR");
      }
      if (!o.fault.empty()) o.fault += "\n" + LogDigest(KrReadFile(f.scratch + "/chain.log"));
      Record(f, lines[k], kind, o);
      return k + 1;
    }
    if (!o.fault.empty()) o.fault += "\n" + LogDigest(KrReadFile(f.scratch + "/chain.log"));
    Record(f, lines[k], kind, o);
  }
  return k;
}

// The lines of the sweep that run on a document of `kind`. In CI one line
// an action: its first line written for the kind, else its first line. With
// KR_SWEEP_ALL=1 (the longer run) every line written for the kind, and an
// action's first line on every kind. For a picture (`picture` one of its
// two bits) the lines that name it. KR_SWEEP_ONLY keeps one action's lines,
// or the one line of that script.
std::vector<size_t> LinesFor(SweepKind kind, unsigned picture) {
  const std::vector<SweepLine>& lines = SweepLines();
  const char* only = std::getenv("KR_SWEEP_ONLY");
  const char* all = std::getenv("KR_SWEEP_ALL");
  const bool every = all != nullptr && std::strcmp(all, "0") != 0 && *all;
  std::vector<size_t> picked;
  std::map<std::string, size_t> firstOf, forKind;
  std::vector<std::string> order;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (only != nullptr && *only && std::strcmp(only, lines[i].action) != 0 &&
        std::strcmp(only, lines[i].script) != 0) {
      continue;
    }
    const bool first = firstOf.emplace(lines[i].action, i).second;
    if (first) order.push_back(lines[i].action);
    if (picture != 0) {
      if ((lines[i].kinds & picture) != 0) picked.push_back(i);
      continue;
    }
    const bool written = (lines[i].kinds & kind) != 0;
    if (every) {
      if (first || written) picked.push_back(i);
    } else if (written) {
      forKind.emplace(lines[i].action, i);
    }
  }
  if (picture == 0 && !every) {
    for (const std::string& action : order) {
      const auto own = forKind.find(action);
      picked.push_back(own != forKind.end() ? own->second : firstOf[action]);
    }
  }
  return picked;
}

// Starts the engine and opens the document in this process; the kind of
// what opened.
SweepKind OpenHere(KmvEngine& engine, KmvSession& session, const SweepFile& f) {
  std::string error;
  if (!session.start(f.scratch + "/engine", kScreenWidth, kScreenHeight, 0, error)) {
    std::fprintf(stderr, "start: %s\n", error.c_str());
    std::fflush(nullptr);
    _exit(5);
  }
  KmvPageSettings pages;
  pages.workers = 0;
  KmvScriptContext context(engine, session, pages, stdout);
  if (!f.corpus.password.empty()) context.setPassword(f.corpus.password);
  const KmvActionResult r = context.open(f.document);
  std::fprintf(stderr, "open: %s\n", r.status == KmvActionResult::kDone ? "done" : r.message.c_str());
  const int type = engine.KrGetDocType != nullptr ? engine.KrGetDocType() : 0;
  const SweepKind kind = SweepKindOf(type, session.isOpen() && r.status == KmvActionResult::kDone);
  // An open that failed may leave its job waiting (for another password):
  // the document is closed so that no job thread is left to the processes
  // forked from here, which would wait for it for ever.
  if (kind == kSweepNone) {
    session.settle();
    session.close();
    session.settle();
  }
  return kind;
}

void LogTo(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    ::close(fd);
  }
}

std::vector<std::string> Columns(const std::string& row) {
  std::vector<std::string> cols;
  std::istringstream cells(row);
  for (std::string cell; std::getline(cells, cell, '\t');) cols.push_back(cell);
  return cols;
}

// Whether line `index` has a record in the results.
bool Recorded(const SweepFile& f, size_t index) {
  std::istringstream in(KrReadFile(f.results));
  for (std::string row; std::getline(in, row);) {
    if (row.rfind(std::to_string(index) + "\t", 0) == 0) return true;
  }
  return false;
}

// The child of one file (its document open in it): its lines from `from`
// (an index into the kind's lines), each chain in a forked process. When
// it cannot fork safely it runs one chain itself and exits 6, the index to
// go on from in the progress file's ".next".
[[noreturn]] void SweepFileChild(const SweepFile& f, size_t from) {
  LogTo(f.scratch + "/child.log");
  setenv("TMPDIR", (f.scratch + "/tmp").c_str(), 1);
  MakeFolder(f.scratch + "/tmp");
  MakeFolder(f.scratch + "/engine");
  KmvEngine& engine = FuzzEngine();
  KmvSession session(engine);
  const SweepKind kind = OpenHere(engine, session, f);
  WriteFile(f.progress + ".kind", std::to_string(static_cast<unsigned>(kind)));
  const std::vector<size_t> lines = LinesFor(kind, f.picturePass);
  const std::vector<std::string> openedList = FilesUnder(session.tempFolder());
  const std::set<std::string> opened(openedList.begin(), openedList.end());
  if (!ForkableProcess()) {
    WriteFile(f.progress + ".inline", "1");
    LogTo(f.scratch + "/chain.log");
    const size_t next = RunChain(engine, session, f, kind, lines, from, false, opened);
    WriteFile(f.progress + ".next", std::to_string(next));
    std::fflush(nullptr);
    _exit(6);
  }
  FolderSnapshot temp;
  temp.take(session.tempFolder());
  FileOffsets offsets;
  offsets.take();
  const std::string original = KrReadFile(f.document);
  StatFingerprint docPrint = Fingerprint(f.document);
  // The document goes back as it was after a process changed it (the
  // stat tells: reading it back after every process costs more than the
  // lines of a small file).
  auto putBack = [&] {
    if (Fingerprint(f.document) == docPrint) return;
    WriteFile(f.document, original);
    docPrint = Fingerprint(f.document);
  };
  // A process of its own for the chain from line `at` (`alone`: that line
  // only), its output in `log`: the child's pid to the parent.
  auto forkChain = [&](const char* log, size_t at, bool alone) {
    const pid_t pid = fork();
    if (pid == 0) {
      ClaimStaleThreadStacks();
      LogTo(f.scratch + log);
      RunChain(engine, session, f, kind, lines, at, alone, opened);
      std::fflush(nullptr);
      _exit(0);
    }
    return pid;
  };
  int chains = 0;
  for (size_t next = from; next < lines.size();) {
    std::remove(f.progress.c_str());
    std::fflush(nullptr);
    const pid_t pid = forkChain("/chain.log", next, false);
    ++chains;
    int exitCode = 0;
    const std::string why = pid < 0 ? "fork failed" : ReapChild(pid, LineSeconds(), &exitCode, f.progress);
    const std::string at = KrReadFile(f.progress);
    const size_t reached = at.empty() ? next : static_cast<size_t>(std::stoul(at));
    if (!why.empty() || exitCode != 0) {
      // The line the process was on: its fault, and whether it fails alone.
      LineOutcome o;
      o.answer = "no answer";
      o.fault = (why.empty() ? "exit status " + std::to_string(exitCode) : why);
      const std::string log = KrReadFile(f.scratch + "/chain.log");
      if (reached > next) {
        temp.restore();
        offsets.restore();
        putBack();
        const pid_t again = forkChain("/alone.log", reached, true);
        int code = 0;
        const std::string aloneWhy = again < 0 ? "fork failed" : ReapChild(again, LineSeconds(), &code);
        o.fault += aloneWhy.empty() && code == 0
                       ? " after the lines before it in one process (alone it ends cleanly)"
                       : "; alone too";
        // The alone run's own record is replaced by this one.
        std::string kept;
        std::istringstream in(KrReadFile(f.results));
        for (std::string row; std::getline(in, row);) {
          if (row.rfind(std::to_string(lines[reached]) + "\t", 0) != 0) kept += row + "\n";
        }
        WriteFile(f.results, kept);
      }
      if (!Recorded(f, lines[reached])) {
        o.fault += "\n" + LogDigest(log);
        Record(f, lines[reached], kind, o);
      }
    }
    next = reached + 1;
    temp.restore();
    offsets.restore();
    putBack();
  }
  WriteFile(f.progress + ".chains", std::to_string(chains));
  session.finish();
  std::fflush(nullptr);
  _exit(0);
}

struct ShardSummary {
  int files = 0;
  int runs = 0;
  int chains = 0;  // processes the lines ran in
  int faults = 0;
  int reopened = 0;  // files that could not fork and opened again for their chains
  double seconds = 0;
};

// Runs the children of one document and collects the results; every fault
// goes to `onFault`.
void SweepDocument(const SweepFile& f, ShardSummary& summary,
                   const std::function<void(const std::string&)>& onFault) {
  const std::string& path = f.corpus.path;
  const std::string docBytes = KrReadFile(f.document);
  std::remove(f.results.c_str());
  for (size_t from = 0;;) {
    for (const char* extra : {".next", ".chains", ".kind", ".inline", ""}) {
      std::remove((f.progress + extra).c_str());
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) SweepFileChild(f, from);
    int exitCode = 0;
    // Each line has its bound in the child; the open, or a child stuck
    // between lines, has this one.
    const std::string why = pid < 0 ? "fork failed" : ReapChild(pid, 60 + 2 * LineSeconds(), &exitCode, f.progress);
    if (!why.empty() || (exitCode != 0 && exitCode != 6)) {
      const std::string at = KrReadFile(f.progress);
      const std::string kind = KrReadFile(f.progress + ".kind");
      if (!KrReadFile(f.progress + ".inline").empty() && !at.empty() && !kind.empty()) {
        // A child that ran its lines itself failed on the line it was on;
        // a new one goes on after it.
        const std::vector<size_t> lines =
            LinesFor(static_cast<SweepKind>(std::stoul(kind)), f.picturePass);
        const size_t k = static_cast<size_t>(std::stoul(at));
        if (k < lines.size()) {
          LineOutcome o;
          o.answer = "no answer";
          o.fault = (why.empty() ? "exit status " + std::to_string(exitCode) : why) + "\n" +
                    LogDigest(KrReadFile(f.scratch + "/chain.log"));
          Record(f, lines[k], static_cast<SweepKind>(std::stoul(kind)), o);
          ++summary.reopened;
          from = k + 1;
          WriteFile(f.document, docBytes);
          continue;
        }
      }
      ++summary.faults;
      onFault(path + ": the file's process " + (why.empty() ? "exit status " + std::to_string(exitCode) : why) +
              " (at the open, or between lines)\n" + LogDigest(KrReadFile(f.scratch + "/child.log")));
      break;
    }
    const std::string chains = KrReadFile(f.progress + ".chains");
    summary.chains += chains.empty() ? 1 : std::atoi(chains.c_str());
    if (exitCode == 0) break;
    ++summary.reopened;
    const std::string next = KrReadFile(f.progress + ".next");
    from = next.empty() ? from + 1 : static_cast<size_t>(std::stoul(next));
    WriteFile(f.document, docBytes);
  }
  const char* stats = std::getenv("KR_SWEEP_STATS");
  std::istringstream in(KrReadFile(f.results));
  for (std::string row; std::getline(in, row);) {
    const std::vector<std::string> cols = Columns(row);
    if (cols.size() < 4) continue;
    const SweepLine& line = SweepLines()[std::stoul(cols[0])];
    const bool fault = cols.size() > 4 && !cols[4].empty();
    ++summary.runs;
    if (stats != nullptr && *stats) {
      if (FILE* s = std::fopen(stats, "a")) {
        std::fprintf(s, "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", path.c_str(), cols[1].c_str(), line.action,
                     cols[2].c_str(), cols[3].c_str(), fault ? "FAULT" : "", cols[0].c_str());
        std::fclose(s);
      }
    }
    if (std::getenv("KR_FUZZ_VERBOSE") != nullptr) {
      std::printf("%s: %s: %s\n", path.c_str(), line.script, cols[3].c_str());
    }
    if (fault) {
      ++summary.faults;
      std::string script = line.script;
      Replace(script, "\n", " | ");
      const std::string on = f.picturePass == kSweepPictureBook ? " (as the picture of a workbook)" : "";
      onFault(path + on + ": action " + line.action + " (" + script + "): " + cols[4]);
    }
  }
}

// The corpus workbook a picture goes into for the lines that insert it.
std::string PictureBook() { return KrCorpusDir() + "/xlsx/SampleSS.xlsx"; }

// Sweeps one corpus file in `scratch`: a document as it is; a picture in
// its generated document, then into a workbook.
void SweepOne(const CorpusFile& c, const std::string& scratch, ShardSummary& summary,
              const std::function<void(const std::string&)>& onFault) {
  SweepFile f;
  f.corpus = c;
  f.scratch = scratch;
  f.results = scratch + "/results";
  f.progress = scratch + "/progress";
  MakeFolder(scratch + "/doc");
  const std::string bytes = KrReadFile(KrCorpusDir() + "/" + c.path);
  const std::string name = c.path.substr(c.path.find_last_of('/') + 1);
  if (IsPicture(c.path)) {
    f.picture = scratch + "/doc/" + name;
    WriteFile(f.picture, bytes);
    f.document = scratch + "/doc/" + name + ".docx";
    WriteFile(f.document, PictureDocument(c.path, bytes));
    f.picturePass = kSweepPicture;
    SweepDocument(f, summary, onFault);
    const std::string book = KrReadFile(PictureBook());
    if (!book.empty()) {
      f.document = scratch + "/doc/book.xlsx";
      WriteFile(f.document, book);
      f.picturePass = kSweepPictureBook;
      SweepDocument(f, summary, onFault);
    }
  } else {
    f.document = scratch + "/doc/" + name;
    f.picture = scratch + "/picture.png";
    WriteFile(f.document, bytes);
    SweepDocument(f, summary, onFault);
  }
  if (KrReadFile(KrCorpusDir() + "/" + c.path) != bytes) {
    ++summary.faults;
    onFault(c.path + ": the corpus file changed");
  }
  ++summary.files;
}

// The sweep's own picture for @PIC@: 16 x 16 pixels of colour.
bool WritePicture(const std::string& path) {
  std::vector<uint8_t> pixels(16 * 16 * 2);
  for (size_t i = 0; i < pixels.size(); i += 2) {
    pixels[i] = static_cast<uint8_t>(i * 7);
    pixels[i + 1] = static_cast<uint8_t>(0xF8 ^ i);
  }
  std::string error;
  return KmvWritePng(path, pixels.data(), 16, 16, 32, error);
}

class ActionSweep : public FuzzScratch, public ::testing::WithParamInterface<int> {};

TEST_P(ActionSweep, EveryLineOnEveryFileEndsCleanlyAndLeavesNothingBehind) {
  const int shard = GetParam();
  if (shard >= Shards()) GTEST_SKIP() << "KR_SWEEP_SHARDS is " << Shards();
  const std::vector<CorpusFile> all = CorpusFiles();
  if (std::getenv("KR_FUZZ_ONLY") == nullptr) {
    ASSERT_GT(all.size(), 100u);
  }
  ASSERT_TRUE(WritePicture(m_dir + "/picture.png"));
  ShardSummary summary;
  const Clock::time_point start = Clock::now();
  for (size_t i = static_cast<size_t>(shard); i < all.size(); i += static_cast<size_t>(Shards())) {
    SweepOne(all[i], m_dir, summary, [](const std::string& fault) { ADD_FAILURE() << fault; });
  }
  summary.seconds = Seconds(start);
  std::printf("action sweep shard %d: %d files, %d lines run in %d processes, %d faults, "
              "%d files opened again, %.1f s\n",
              shard, summary.files, summary.runs, summary.chains, summary.faults, summary.reopened,
              summary.seconds);
  RecordProperty("runs", summary.runs);
}

INSTANTIATE_TEST_SUITE_P(Shards, ActionSweep, ::testing::Range(0, kDefaultShards));

// Every action of the table has a line, every line parses, and every query
// the host knows is asked.
TEST(ActionSweepLines, EveryActionHasALineAndEveryLineParses) {
  std::set<std::string> swept;
  for (const SweepLine& line : SweepLines()) {
    swept.insert(line.action);
    SweepFile f;
    f.document = "/sweep/document.docx";
    f.picture = "/sweep/picture.png";
    for (SweepKind kind : {kSweepWord, kSweepSheet, kSweepSlides, kSweepPdf, kSweepNone}) {
      std::set<std::string> named, kept;
      const std::string script = Prepare(line, kind, f, "/sweep/out", named, kept);
      std::vector<KmvScriptStep> steps;
      std::istringstream in(script);
      std::string error;
      ASSERT_TRUE(KmvParseScript(in, "sweep", KmvScriptActions(), steps, error)) << line.script << ": " << error;
      bool has = false;
      for (const KmvScriptStep& step : steps) {
        has = has || (step.action != nullptr && std::strcmp(step.action->name, line.action) == 0);
      }
      EXPECT_TRUE(has) << line.script;
      EXPECT_EQ(script.find('@'), std::string::npos) << script;
    }
  }
  for (const KmvScriptAction& action : KmvScriptActions()) {
    EXPECT_EQ(swept.count(action.name), 1u) << "the sweep has no line for " << action.name;
  }
  const KmvScriptAction* query = KmvFindScriptAction("query");
  ASSERT_NE(query, nullptr);
  std::istringstream names(query->args[0].choices);
  for (std::string name; std::getline(names, name, '|');) {
    bool asked = false;
    for (const SweepLine& line : SweepLines()) {
      const std::string script = line.script;
      const std::string last = script.substr(script.find_last_of('\n') + 1);
      if (last == "query " + name || last.rfind("query " + name + " ", 0) == 0) asked = true;
    }
    EXPECT_TRUE(asked) << "the sweep asks no query " << name;
  }
}

}  // namespace
