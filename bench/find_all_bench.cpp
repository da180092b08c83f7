// Find-all and replace-all in a large text, through the shipped library as
// a host drives it. Find-all of "the" in a 10 MB text (the engine's list of
// every hit, event 594) gives its throughput in MB/s next to memmem
// counting the same pattern over the same text as UTF-16, with their ratio;
// replace-all of 10,000 hits (the search record with the replace-all mode)
// gives milliseconds.
//
//   bench_find_all [--lib LIB] [--megabytes N] [--hits N]
#include <string.h>
#include <unistd.h>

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

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  int megabytes = 10;
  int hits = 10000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--megabytes")) megabytes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--hits")) hits = std::atoi(argv[i + 1]);
  }
  if (megabytes < 1) megabytes = 1;
  if (hits < 1) hits = 1;
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  std::string error;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  int status = 0;

  // Find-all over the large text, and memmem over its UTF-16 form.
  const std::string big = root + "/bench_findall_" + std::to_string(getpid()) + ".txt";
  std::string text;
  for (int i = 0; text.size() < static_cast<size_t>(megabytes) << 20; ++i) text += Line(i);
  std::ofstream(big, std::ios::binary) << text;
  std::vector<uint16_t> units(text.begin(), text.end());  // ASCII: one unit a byte
  const uint16_t pattern[] = {'t', 'h', 'e'};
  int64_t reference = 0;
  const auto memAt = Clock::now();
  const auto* hay = reinterpret_cast<const char*>(units.data());
  const size_t bytes = units.size() * 2;
  for (size_t at = 0; at + sizeof pattern <= bytes;) {
    const void* p = memmem(hay + at, bytes - at, pattern, sizeof pattern);
    if (p == nullptr) break;
    const size_t off = static_cast<size_t>(static_cast<const char*>(p) - hay);
    if (off % 2 == 0) ++reference;
    at = off + (off % 2 == 0 ? sizeof pattern : 1);
  }
  const double memSeconds = secondsSince(memAt);
  {
    KmvSession session(engine);
    if (Open(session, root, big, error)) {
      const auto findAt = Clock::now();
      const int32_t found = FindAll(session, "the");
      const double findSeconds = secondsSince(findAt);
      const double mb = static_cast<double>(text.size()) / (1 << 20);
      std::printf("| find-all | MB | hits | engine MB/s | memmem MB/s | ratio |\n|---|---|---|---|---|---|\n");
      std::printf("| \"the\" | %.1f | %d (memmem %lld) | %.1f | %.1f | %.1f |\n", mb, found,
                  static_cast<long long>(reference), findSeconds > 0 ? mb / findSeconds : 0,
                  memSeconds > 0 ? mb / memSeconds : 0, memSeconds > 0 ? findSeconds / memSeconds : 0);
      if (found < 0) status = 1;
    } else {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
    }
    session.finish();
  }
  std::remove(big.c_str());

  // Replace-all of exactly `hits` hits.
  const std::string small = root + "/bench_replaceall_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream file(small, std::ios::binary);
    for (int i = 0; i < hits; ++i) file << "Line " << i << " holds one qzx among ordinary words.\n";
  }
  {
    KmvSession session(engine);
    if (Open(session, root, small, error)) {
      const auto replaceAt = Clock::now();
      const int32_t replaced = ReplaceAll(session, "qzx", "abcd");
      const double seconds = secondsSince(replaceAt);
      std::printf("\n| replace-all | hits | replaced | ms |\n|---|---|---|---|\n");
      std::printf("| qzx -> abcd | %d | %d | %.1f |\n", hits, replaced, seconds * 1e3);
      if (replaced != hits) status = 1;
    } else {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
    }
    session.finish();
  }
  std::remove(small.c_str());
  return status;
}
