// Find-all and replace-all in a large text, through the shipped library as
// a host drives it. Find-all of "the" (the engine's list of every hit,
// event 594) in texts of N/10 and N MB (10 MB by default) gives its time
// and throughput next to memmem counting the same pattern over the same
// text as UTF-16, with their ratio; replace-all (the search record with the
// replace-all mode) of H/10 and H hits (10,000 by default) gives its time
// next to a one-pass replace of the same hits over the UTF-16 units. Each
// job's cost at the larger size over the smaller shows whether it grows
// with its input alone (about 10). Find-all times are the best of --rounds
// runs; a replace-all runs once, on a freshly opened text.
//
//   bench_find_all [--lib LIB] [--megabytes N] [--hits N] [--rounds N]
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"
#include "viewer/host/KrHostScreen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The text of the documents: ordinary English lines.
std::string Line(int i) {
  return "Line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog while the other one sleeps.\n";
}

// Find-all of `pattern`: the hit count the engine reports, -1 without answer.
int32_t FindAll(KmvSession& session, const char* pattern) {
  uint8_t record[1036] = {};
  put16(record, 594);
  put16(record + 2, 1);
  std::memcpy(record + 12, pattern, std::strlen(pattern));
  int32_t count = -1;
  session.setMessageListener([&](const KrHostMessageView& m) {
    if (m.nEvent == 594 && m.nCode == 59 && m.pPayload != nullptr) {
      std::memcpy(&count, static_cast<const uint8_t*>(m.pPayload) + 1032, sizeof count);
    }
  });
  session.sendAndSettle(record);
  session.setMessageListener(nullptr);
  uint8_t end[1036] = {};
  put16(end, 594);
  put16(end + 2, 4);
  session.sendAndSettle(end);
  return count;
}

// Replace-all: the count the engine reports, -1 without answer.
int32_t ReplaceAll(KmvSession& session, const char* find, const char* replacement) {
  KrSearchEvent r{};
  r.type = kKrEvSearch;
  std::strncpy(r.pStrFind, find, sizeof r.pStrFind - 1);
  std::strncpy(r.pStrReplace, replacement, sizeof r.pStrReplace - 1);
  r.nArg6 = 2;
  int32_t count = -1;
  session.setMessageListener([&](const KrHostMessageView& m) {
    if (m.nEvent == kKrEvSearch && m.nCode == 13 && m.nValue == 49 && m.pPayload != nullptr) {
      std::memcpy(&count, static_cast<const uint8_t*>(m.pPayload) + 8, sizeof count);
    }
  });
  session.sendAndSettle(&r);
  session.setMessageListener(nullptr);
  return count;
}

bool Open(KmvSession& session, const std::string& root, const std::string& path, std::string& error) {
  return session.start(root, kWidth, kHeight, 0, error) && session.open(path, nullptr, error);
}

// The UTF-16 units of an ASCII text, one a byte.
std::vector<uint16_t> Units(const std::string& text) { return std::vector<uint16_t>(text.begin(), text.end()); }

// The next hit of `pattern` at a unit boundary from unit `from`, or npos.
size_t NextHit(const std::vector<uint16_t>& units, const std::vector<uint16_t>& pattern, size_t from) {
  const auto* hay = reinterpret_cast<const char*>(units.data());
  const size_t bytes = units.size() * 2, size = pattern.size() * 2;
  for (size_t at = from * 2; at + size <= bytes;) {
    const void* p = memmem(hay + at, bytes - at, pattern.data(), size);
    if (p == nullptr) break;
    const size_t off = static_cast<size_t>(static_cast<const char*>(p) - hay);
    if (off % 2 == 0) return off / 2;
    at = off + 1;
  }
  return std::string::npos;
}

int64_t MemmemCount(const std::vector<uint16_t>& units, const std::vector<uint16_t>& pattern) {
  int64_t count = 0;
  for (size_t at = NextHit(units, pattern, 0); at != std::string::npos; at = NextHit(units, pattern, at + pattern.size())) {
    ++count;
  }
  return count;
}

// The floor of a replace-all: one memmem pass over the units that copies
// each stretch between hits and the replacement into a new text.
int64_t MemmemReplace(const std::vector<uint16_t>& units, const std::vector<uint16_t>& find,
                      const std::vector<uint16_t>& replacement, std::vector<uint16_t>* out) {
  out->clear();
  out->reserve(units.size() + units.size() / 8);
  int64_t count = 0;
  size_t copied = 0;
  for (size_t at = NextHit(units, find, 0); at != std::string::npos; at = NextHit(units, find, copied)) {
    out->insert(out->end(), units.begin() + static_cast<std::ptrdiff_t>(copied),
                units.begin() + static_cast<std::ptrdiff_t>(at));
    out->insert(out->end(), replacement.begin(), replacement.end());
    copied = at + find.size();
    ++count;
  }
  out->insert(out->end(), units.begin() + static_cast<std::ptrdiff_t>(copied), units.end());
  return count;
}

struct FindFigures {
  double megabytes = 0;
  int32_t hits = -1;
  int64_t memmemHits = 0;
  double seconds = 0;
  double memmemSeconds = 0;
};

// Find-all of "the" over a text of about `megabytes` MB: the best of
// `rounds` runs, engine and memmem alike.
bool MeasureFind(KmvEngine& engine, const std::string& root, double megabytes, int rounds, FindFigures* out,
                 std::string& error) {
  const std::string path = root + "/bench_findall_" + std::to_string(getpid()) + ".txt";
  std::string text;
  for (int i = 0; text.size() < static_cast<size_t>(megabytes * (1 << 20)); ++i) text += Line(i);
  std::ofstream(path, std::ios::binary) << text;
  const std::vector<uint16_t> units = Units(text);
  const std::vector<uint16_t> pattern = {'t', 'h', 'e'};
  out->megabytes = static_cast<double>(text.size()) / (1 << 20);
  out->memmemSeconds = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const auto at = Clock::now();
    out->memmemHits = MemmemCount(units, pattern);
    out->memmemSeconds = std::min(out->memmemSeconds, secondsSince(at));
  }
  bool ok = false;
  {
    KmvSession session(engine);
    if (Open(session, root, path, error)) {
      out->seconds = 1e30;
      ok = true;
      for (int r = 0; r < rounds && ok; ++r) {
        const auto at = Clock::now();
        out->hits = FindAll(session, "the");
        out->seconds = std::min(out->seconds, secondsSince(at));
        ok = out->hits >= 0;
      }
      if (!ok) error = "find-all gave no answer";
    }
    session.finish();
  }
  std::remove(path.c_str());
  return ok;
}

struct ReplaceFigures {
  int hits = 0;
  int32_t replaced = -1;
  double seconds = 0;
  double floorSeconds = 0;
};

// Replace-all of `hits` hits of "qzx" by "abcd", one a line.
bool MeasureReplace(KmvEngine& engine, const std::string& root, int hits, int rounds, ReplaceFigures* out,
                    std::string& error) {
  const std::string path = root + "/bench_replaceall_" + std::to_string(getpid()) + ".txt";
  std::string text;
  for (int i = 0; i < hits; ++i) text += "Line " + std::to_string(i) + " holds one qzx among ordinary words.\n";
  std::ofstream(path, std::ios::binary) << text;
  out->hits = hits;
  const std::vector<uint16_t> units = Units(text);
  std::vector<uint16_t> replaced;
  out->floorSeconds = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const auto at = Clock::now();
    MemmemReplace(units, {'q', 'z', 'x'}, {'a', 'b', 'c', 'd'}, &replaced);
    out->floorSeconds = std::min(out->floorSeconds, secondsSince(at));
  }
  bool ok = false;
  {
    KmvSession session(engine);
    if (Open(session, root, path, error)) {
      const auto at = Clock::now();
      out->replaced = ReplaceAll(session, "qzx", "abcd");
      out->seconds = secondsSince(at);
      ok = out->replaced == hits;
      if (!ok) error = "replace-all replaced " + std::to_string(out->replaced) + " hits";
    }
    session.finish();
  }
  std::remove(path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  double megabytes = 10;
  int hits = 10000;
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--megabytes")) megabytes = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--hits")) hits = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
  }
  if (megabytes < 1) megabytes = 1;
  if (hits < 10) hits = 10;
  if (rounds < 1) rounds = 1;
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  std::string error;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  int status = 0;

  std::printf("| find-all \"the\" | MB | hits (memmem) | engine ms | memmem ms | ratio | engine MB/s | memmem MB/s |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  FindFigures find[2];
  for (int s = 0; s < 2; ++s) {
    FindFigures& f = find[s];
    if (!MeasureFind(engine, root, s == 0 ? megabytes / 10 : megabytes, rounds, &f, error)) {
      std::fprintf(stderr, "find-all: %s\n", error.c_str());
      status = 1;
      continue;
    }
    std::printf("| %s | %.1f | %d (%lld) | %.1f | %.1f | %.2f | %.1f | %.1f |\n", s == 0 ? "small" : "large",
                f.megabytes, f.hits, static_cast<long long>(f.memmemHits), f.seconds * 1e3, f.memmemSeconds * 1e3,
                f.seconds / f.memmemSeconds, f.megabytes / f.seconds, f.megabytes / f.memmemSeconds);
    if (f.hits != f.memmemHits) status = 1;
  }
  if (find[0].seconds > 0 && find[1].seconds > 0) {
    std::printf("| large / small | | | %.1f | %.1f | | | |\n", find[1].seconds / find[0].seconds,
                find[1].memmemSeconds / find[0].memmemSeconds);
  }

  std::printf("\n| replace-all qzx -> abcd | hits | replaced | engine ms | one-pass replace ms | ratio |\n");
  std::printf("|---|---|---|---|---|---|\n");
  ReplaceFigures replace[2];
  for (int s = 0; s < 2; ++s) {
    ReplaceFigures& r = replace[s];
    if (!MeasureReplace(engine, root, s == 0 ? hits / 10 : hits, rounds, &r, error)) {
      std::fprintf(stderr, "replace-all: %s\n", error.c_str());
      status = 1;
      continue;
    }
    std::printf("| %s | %d | %d | %.1f | %.3f | %.0f |\n", s == 0 ? "small" : "large", r.hits, r.replaced,
                r.seconds * 1e3, r.floorSeconds * 1e3, r.seconds / r.floorSeconds);
  }
  if (replace[0].seconds > 0 && replace[1].seconds > 0) {
    std::printf("| large / small | | | %.1f | %.1f | |\n", replace[1].seconds / replace[0].seconds,
                replace[1].floorSeconds / replace[0].floorSeconds);
  }
  return status;
}
