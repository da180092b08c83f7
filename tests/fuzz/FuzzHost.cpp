#include "tests/fuzz/FuzzHost.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "interface/KrGUIEventRecords.h"
#include "viewer/host/KrHostScreen.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the watchdog reports when a call hangs: the case and its lines.
struct Watch {
  std::mutex lock;
  bool inCall = false;
  Clock::time_point since;
  std::string label;
  std::vector<std::string> lines;
  std::string logPath;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

void Report(const Watch& w, const std::string& why) {
  std::fprintf(stderr, "fuzz case %s: %s\nlines sent:\n", w.label.c_str(), why.c_str());
  for (const std::string& line : w.lines) std::fprintf(stderr, "  %s\n", line.c_str());
  std::fflush(stderr);
}

void StartWatchdog() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::thread([] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Watch& w = TheWatch();
        std::lock_guard<std::mutex> hold(w.lock);
        if (w.inCall && Clock::now() - w.since > std::chrono::seconds(FuzzCallLimitSeconds())) {
          Report(w, "an engine call did not return within " +
                        std::to_string(FuzzCallLimitSeconds()) + " s");
          std::abort();
        }
      }
    }).detach();
  });
}

// Runs `call` as one watched engine call.
template <class F>
auto Watched(F&& call) -> decltype(call()) {
  {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> hold(w.lock);
    w.inCall = true;
    w.since = Clock::now();
  }
  struct Done {
    ~Done() {
      std::lock_guard<std::mutex> hold(TheWatch().lock);
      TheWatch().inCall = false;
    }
  } done;
  return call();
}

void Log(const std::string& line) {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> hold(w.lock);
  w.lines.push_back(line);
  if (FILE* f = std::fopen(w.logPath.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void Put32(std::vector<uint8_t>& record, size_t off, uint32_t v) {
  for (int i = 0; i < 4 && off + i < record.size(); ++i) record[off + i] = uint8_t(v >> (8 * i));
}

// Layouts the generator fills: type, size, and byte ranges kept as text
// (paths stay empty, search words stay short).
struct Layout {
  uint16_t type;
  uint32_t size;
  uint32_t textFrom = 0, textTo = 0;     // a NUL-terminated word (search)
  uint32_t zeroFrom = 0, zeroTo = 0;     // paths left empty
  uint32_t zeroFrom2 = 0, zeroTo2 = 0;
};

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = [] {
    std::vector<Layout> v;
    for (uint16_t t = 5; t <= 11; ++t) v.push_back({t, sizeof(KrMovePageEvent)});
    for (uint16_t t = 12; t <= 20; ++t) v.push_back({t, sizeof(KrZoomEvent)});
    v.push_back({29, sizeof(KrZoomEvent)});
    for (uint16_t t = 21; t <= 28; ++t) v.push_back({t, sizeof(KrScrollEvent)});
    for (uint16_t t = 30; t <= 32; ++t) v.push_back({t, sizeof(KrValueEvent)});
    v.push_back({kKrEvPrint, sizeof(KrPrintEvent), 0, 0, offsetof(KrPrintEvent, szFilePath),
                 offsetof(KrPrintEvent, nPrintOption), offsetof(KrPrintEvent, szPageBoundary),
                 offsetof(KrPrintEvent, nWidth)});
    v.push_back({kKrEvPageMap, sizeof(KrPageMapEvent)});
    v.push_back({kKrEvPageMapOther, sizeof(KrPageMapEvent)});
    v.push_back({kKrEvChangeScreen, sizeof(KrChangeScreenEvent)});
    v.push_back({kKrEvSearch, sizeof(KrSearchEvent), offsetof(KrSearchEvent, pStrFind),
                 offsetof(KrSearchEvent, nArg2), offsetof(KrSearchEvent, pStrReplace),
                 sizeof(KrSearchEvent)});
    for (uint16_t t : {kKrEvSuspend, kKrEvResume, kKrEvCancel, kKrEvReDraw, kKrEvSearchStop}) {
      v.push_back({t, sizeof(KrValueEvent)});
    }
    v.push_back({kKrEvFlick, sizeof(KrFlickEvent)});
    v.push_back({kKrEvScrollAndFitToWidth, sizeof(KrScrollFitEvent)});
    // Editing: keys and caret moves (the caret's keys weighed in twice),
    // select all, undo and redo, caret show and marks, and inserted strings.
    for (int twice = 0; twice < 2; ++twice) {
      for (uint16_t t = 272; t <= 283; ++t) v.push_back({t, 16});
    }
    for (uint16_t t : {263, 264, 288, 301, 529, 530}) v.push_back({t, 8});
    v.push_back({514, 32});
    for (uint16_t t = 515; t <= 519; ++t) v.push_back({t, 4});
    v.push_back({538, 528, 2, 516});
    return v;
  }();
  return layouts;
}

struct Rng {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  uint32_t below(uint32_t n) { return next() % n; }
};

int32_t RandomWord(Rng& rng) {
  static const int32_t kEdges[] = {INT_MIN, INT_MAX, INT_MIN + 1, -1, 100000000, 65535, 32768,
                                   -32768, 1 << 30};
  const uint32_t k = rng.below(100);
  if (k < 40) return 0;
  if (k < 65) return static_cast<int32_t>(rng.below(21));
  if (k < 75) return static_cast<int32_t>(rng.below(11)) - 5;
  if (k < 85) return kEdges[rng.below(sizeof kEdges / sizeof kEdges[0])];
  return static_cast<int32_t>((rng.next() << 8) ^ rng.next());
}

bool InRange(uint32_t off, uint32_t from, uint32_t to) { return off + 4 > from && off < to; }

std::string RecordLine(Rng& rng, const Layout& l) {
  std::vector<uint8_t> bytes(l.size, 0);
  for (uint32_t off = 4; off + 4 <= l.size; off += 4) {
    if (InRange(off, l.textFrom, l.textTo) || InRange(off, l.zeroFrom, l.zeroTo) ||
        InRange(off, l.zeroFrom2, l.zeroTo2)) {
      continue;
    }
    Put32(bytes, off, static_cast<uint32_t>(RandomWord(rng)));
  }
  if (l.textTo > l.textFrom) {
    static const char* const kWords[] = {"", "", "engine", "e", "page", "zz", "the"};
    const char* w = kWords[rng.below(sizeof kWords / sizeof kWords[0])];
    std::memcpy(bytes.data() + l.textFrom, w, std::strlen(w));
  }
  // The word at byte 2 first (a search word starts there), then the aligned
  // words; a replay writes them in this order and gets the same bytes.
  std::ostringstream line;
  line << "rec " << l.type << ' ' << l.size;
  auto word = [&](uint32_t off) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(bytes[off + i]) << (8 * i);
    if (v) line << ' ' << off << '=' << static_cast<int32_t>(v);
  };
  if (l.size >= 6 && (bytes[2] || bytes[3])) word(2);
  for (uint32_t off = 4; off + 4 <= l.size; off += 4) word(off);
  return line.str();
}

}  // namespace

int FuzzCallLimitSeconds() {
  const char* v = std::getenv("KR_FUZZ_CALL_SECONDS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 60;
}

int FuzzCaseCount(int ciDefault) {
  const char* v = std::getenv("KR_FUZZ_CASES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : ciDefault;
}

uint32_t FuzzFirstSeed() {
  const char* v = std::getenv("KR_FUZZ_SEED");
  return v && *v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 10)) : 1u;
}

FuzzHost::FuzzHost(KmvEngine& engine, std::string folder)
    : m_engine(engine), m_folder(std::move(folder)) {
  StartWatchdog();
}

bool FuzzHost::writeProse(const std::string& path, long bytes, uint32_t seed) {
  static const char* const kWords[] = {"engine", "page", "layout", "text", "line", "frame",
                                       "of", "the", "and", "a", "wraps", "flows"};
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  Rng rng{seed};
  long written = 0;
  std::string line;
  while (written < bytes) {
    line.clear();
    const uint32_t words = 1 + rng.below(18);
    for (uint32_t w = 0; w < words; ++w) {
      if (w) line += ' ';
      line += kWords[rng.below(sizeof kWords / sizeof kWords[0])];
    }
    line += '\n';
    written += static_cast<long>(std::fwrite(line.data(), 1, line.size(), f));
  }
  return std::fclose(f) == 0;
}

std::vector<std::string> FuzzHost::eventCase(uint32_t seed, int events) {
  Rng rng{seed * 2654435761u + 17u};
  std::vector<std::string> lines;
  lines.push_back("open " + std::to_string(200 + rng.below(20000)) + ' ' + std::to_string(seed));
  lines.push_back("step " + std::to_string(1 + rng.below(6)));
  const std::vector<Layout>& layouts = Layouts();
  for (int i = 0; i < events; ++i) {
    if (rng.below(100) < 35) {
      lines.push_back("step " + std::to_string(1 + rng.below(3)));
    } else {
      lines.push_back(RecordLine(rng, layouts[rng.below(static_cast<uint32_t>(layouts.size()))]));
    }
  }
  return lines;
}

std::vector<std::string> FuzzHost::readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    lines.push_back(line.substr(start));
  }
  return lines;
}

namespace {

// Checks every host message: message 8 must carry the screen notice.
std::string CheckMessage(const KrHostMessageView& m) {
  if (m.nCode != kKrScreenNoticeCode || m.pPayload == nullptr) return {};
  KrScreenNotice notice;
  std::memcpy(&notice, m.pPayload, sizeof notice);
  if (notice.pPixels != nullptr &&
      (notice.nWidth <= 0 || notice.nHeight <= 0 || notice.nWidth > 16384 ||
       notice.nHeight > 16384)) {
    return "event " + std::to_string(m.nEvent) +
           ": message 8 carries no screen notice (pixels set, size " +
           std::to_string(notice.nWidth) + " x " + std::to_string(notice.nHeight) + ")";
  }
  if (notice.nBusy != 0 && notice.nBusy != 1) {
    return "event " + std::to_string(m.nEvent) + ": message 8 busy word " +
           std::to_string(notice.nBusy);
  }
  return {};
}

class CaseScope {
 public:
  CaseScope(const std::string& label, const std::string& folder) {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> hold(w.lock);
    w.label = label;
    w.lines.clear();
    w.logPath = folder + "/../kr-fuzz-current.seq";
    if (FILE* f = std::fopen(w.logPath.c_str(), "w")) {
      std::fprintf(f, "# %s\n", label.c_str());
      std::fclose(f);
    }
  }
};

}  // namespace

FuzzOutcome FuzzHost::run(const std::string& label, const std::vector<std::string>& lines) {
  CaseScope scope(label, m_folder);
  FuzzOutcome outcome;
  auto fail = [&](const std::string& why) {
    if (!outcome.ok) return;
    outcome.ok = false;
    outcome.why = why;
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> hold(w.lock);
    Report(w, why);
  };
  KmvSession session(m_engine);
  session.setMessageListener([&](const KrHostMessageView& m) {
    const std::string why = CheckMessage(m);
    if (!why.empty()) fail(why);
  });
  std::string error;
  if (!Watched([&] { return session.start(m_folder, 320, 480, 0, error); })) {
    fail("start: " + error);
    return outcome;
  }
  bool opened = false;
  for (const std::string& line : lines) {
    Log(line);
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "open") {
      long bytes = 0;
      uint32_t seed = 0;
      in >> bytes >> seed;
      const std::string path = m_folder + "/case.txt";
      if (!writeProse(path, bytes, seed)) {
        fail("cannot write " + path);
        break;
      }
      KrOpenEvent record;
      std::memset(&record, 0, sizeof record);
      record.type = kKrEvOpen;
      std::memcpy(record.szPath, path.c_str(), std::min(path.size(), sizeof record.szPath - 1));
      record.nBackColor = 0xFFFFFF;
      Watched([&] { return session.sendRecord(&record); });
      opened = true;
    } else if (verb == "step") {
      int n = 0;
      in >> n;
      for (int i = 0; i < n; ++i) Watched([&] { return session.step(); });
    } else if (verb == "rec") {
      uint32_t type = 0, size = 0;
      in >> type >> size;
      // Room past the named size: a short size in a hand-written replay
      // must not make the engine read beyond the buffer.
      std::vector<uint8_t> record(std::max<size_t>(size, 4096), 0);
      record[0] = uint8_t(type);
      record[1] = uint8_t(type >> 8);
      std::string word;
      while (in >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        const size_t off = std::strtoul(word.substr(0, eq).c_str(), nullptr, 10);
        const auto v = static_cast<uint32_t>(std::strtol(word.substr(eq + 1).c_str(), nullptr, 10));
        if (off >= 2 && off + 4 <= size) Put32(record, off, v);
      }
      Watched([&] { return session.sendRecord(record.data()); });
    } else {
      fail("unknown line: " + line);
      break;
    }
  }
  // The engine must still answer: a few steps, then close and finish.
  for (int i = 0; i < 3; ++i) Watched([&] { return session.step(); });
  if (opened) {
    KrValueEvent close{};
    close.type = kKrEvClose;
    Watched([&] { return session.sendRecord(&close); });
  }
  Watched([&] {
    session.finish();
    return 0;
  });
  return outcome;
}

FuzzOutcome FuzzHost::openText(const std::string& label, const std::string& path) {
  CaseScope scope(label, m_folder);
  FuzzOutcome outcome;
  KmvSession session(m_engine);
  session.setMessageListener([&](const KrHostMessageView& m) {
    const std::string why = CheckMessage(m);
    if (!why.empty() && outcome.ok) outcome = FuzzOutcome{false, why};
  });
  std::string error;
  Log("open-text " + path);
  if (!Watched([&] { return session.start(m_folder, 320, 480, 0, error); })) {
    return FuzzOutcome{false, "start: " + error};
  }
  // A file may fail to open as text; that is an answer, not a fault. What
  // opens must show its first and last pages.
  if (Watched([&] { return session.open(path, nullptr, error); })) {
    KmvScreen screen;
    const int pages = session.pageCount();
    for (int page : {1, pages}) {
      if (page < 1) continue;
      if (!Watched([&] { return session.showPage(page, screen, error); })) {
        outcome = FuzzOutcome{false, error};
        break;
      }
    }
  }
  Watched([&] {
    session.finish();
    return 0;
  });
  if (!outcome.ok) {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> hold(w.lock);
    Report(w, outcome.why);
  }
  return outcome;
}
