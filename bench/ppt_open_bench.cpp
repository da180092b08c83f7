// Opening a binary presentation of 100 slides, each with a title, a body
// text and a picture, from its streams in memory: the time to the first
// slide's page and to all slides' pages, with the heap in use and the peak
// resident size. Also RC4 CryptoAPI decryption in MB/s against libcrypto's
// own RC4 over the same buffer (the ratio is printed as a counter).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/document/KwpPage.h"
#include "ppt/PptLoadEntry.h"
#include "ppt/PresentationLoader.h"
#include "ppt/binary/PptImporter.h"
#include "storage/CipherDescriptor.h"
#include "storage/PptRc4CryptoApi.h"
#include "tests/KrCorpusFiles.h"
#include "tests/ppt/PptTestDeck.h"
#include "tools/inspect/KrInspectEngine.h"

namespace {

using namespace ppt_test;

// The deck's streams, built once.
const Deck& BenchDeck() {
  // Picture i and slide i belong together: the first loop fills the picture stream and its index,
  // the second builds slides that refer to that index.
  static const Deck deck = [] {
    Deck d;
    const std::string png = KrReadFile(KrCorpusDir() + "/images/basn2c08.png");
    std::vector<Bytes> entries;
    Bytes fbses;
    for (int i = 0; i < 100; ++i) {
      // The sixteen leading bytes hold i, so the records differ although they carry the same PNG.
      Bytes body(16, static_cast<uint8_t>(i));
      body.push_back(0xFF);
      body.insert(body.end(), png.begin(), png.end());
      // The offset has to be taken before the append; it is where this picture's record begins and
      // goes into its index entry.
      const uint32_t at = static_cast<uint32_t>(d.pictures.size());
      append(&d.pictures, rec(0xF01E, body, 0x6E0));
      Bytes f(20, 0);
      // The size counts the 8-byte record header as well as the body. The three words take bytes
      // 20 to 31 of the entry, and the resize pads it to 36.
      append(&f, words({static_cast<uint32_t>(body.size() + 8), 1, at}));
      f.resize(36, 0);
      append(&fbses, rec(kPptFbse, f, 6, 2));
    }
    // The 100 is the number of entries in the store and must follow the loop above.
    d.documentExtra.push_back(box(kPptDrawingGroup, {box(kPptDggContainer, {rec(kPptBStoreContainer, fbses, 100, 0xF)})}));
    for (int i = 0; i < 100; ++i) {
      // Eight lines closed by a carriage return and one without make nine paragraphs.
      std::u16string body;
      for (int line = 0; line < 8; ++line) body += u"A line of body text on the slide\r";
      body += u"The last line";
      Bytes size20 = words({0x20000});
      put16(&size20, 20);
      // Picture references count from 1, hence i + 1: the slide for i = 12 is titled "Slide title
      // 2" and shows entry 13. The style runs span body.size() + 1 characters, one more than the
      // text, for the closing paragraph mark it lacks.
      d.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0x7),
          drawing({box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(300, 300, 5400, 900),
                                         textBox(u"Slide title " + std::u16string(1, char16_t(u'0' + i % 10)), Bytes(), 0)}),
                   box(kPptSpContainer, {fsp(1, 1026, 0xA00), anchor16(1000, 300, 3000, 4000),
                                         textBox(body, styleRuns({{uint32_t(body.size() + 1), words({0})}},
                                                                 {{uint32_t(body.size() + 1), size20}}), 1)}),
                   box(kPptSpContainer, {fsp(75, 1027, 0xA00), anchor16(1000, 3200, 5400, 4000),
                                         fopt({{0x4104, static_cast<uint32_t>(i + 1)}})})})}));
    }
    d.build();
    return d;
  }();
  return deck;
}

// Members are built in order, so the engine is up before the constructor body asks for its
// context. The document comes after the environment is hooked in and goes before it is unhooked
// and deleted; the engine goes last.
struct Engine {
  KrInspectEngine engine;
  KwpEnvState* env = new KwpEnvState();
  KwpDoc* doc;
  Engine() {
    KrGetContext()->m_nCurScreenWidth = 800;
    KrGetContext()->m_nCurScreenHeight = 600;
    KrGetContext()->m_pEnvState = env;
    doc = new KwpDoc();
  }
  ~Engine() {
    delete doc;
    KrGetContext()->m_pEnvState = nullptr;
    delete env;
  }
};

double PeakRssMiB() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Gives 0 when the context has no heap.
double HeapInUseMiB() {
  const KrHeap* h = KrGetContext()->m_pHeap;
  return h != nullptr ? h->inUse / 1048576.0 : 0.0;
}

// Loads the first pages slides in each pass. One document serves all passes and is cleared at the
// start of each.
void openDeck(benchmark::State& state, int32_t pages) {
  Engine e;
  const Deck& deck = BenchDeck();
  for (auto _ : state) {
    e.doc->clear(true);
    e.doc->newDocument(nullptr, kKwpDocPptx, 7);
    PptImporter importer;
    if (importer.openStreams(deck.stream, deck.user, deck.pictures) != 1) {
      state.SkipWithError("open failed");
      return;
    }
    for (int32_t n = 1; n <= pages; ++n) {
      int32_t master = -1;
      auto record = importer.loadSlide(n, &master);
      // Slide 1 goes into the page the new document already has; later slides, or a missing first
      // page, get a page of their own.
      KwpPage* page = n == 1 ? e.doc->m_pages.getAt(1) : nullptr;
      if (page == nullptr) {
        page = new KwpPage(&e.doc->m_pages);
        // Inserting at the count appends. A page that was refused is still owned here, so it is
        // deleted; the break then ends this pass early and the pages counter shows it.
        if (!e.doc->m_pages.insertAt(e.doc->m_pages.getCount(), page)) {
          delete page;
          break;
        }
      }
      PresentationLoader::buildPageFrom(e.doc, *record, page, &e.doc->m_floatFrames, &importer);
    }
  }
  // The last pass is not cleared, so the counters describe a document that is still loaded.
  state.counters["pages"] = e.doc->m_pages.getCount();
  state.counters["heap_in_use_MiB"] = HeapInUseMiB();
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_PptFirstSlide(benchmark::State& state) { openDeck(state, 1); }
BENCHMARK(BM_PptFirstSlide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PptAllSlides(benchmark::State& state) { openDeck(state, 100); }
BENCHMARK(BM_PptAllSlides)->Unit(benchmark::kMillisecond)->UseRealTime();

// RC4 CryptoAPI over 16 MiB in block-sized calls, against one libcrypto
// RC4 pass over the same buffer.
void BM_PptRc4Decrypt(benchmark::State& state) {
  Engine e;
  using Clock = std::chrono::steady_clock;
  // 16,777,216 bytes, or 256 blocks of 65,536. Both ciphers work in place, so the content changes
  // from pass to pass.
  std::vector<uint8_t> data(16u << 20, 0x5A);
  PptEncryptionInfo info;
  info.flags = 0x04;
  info.keySize = 128;
  PptRc4CryptoApiCipher cipher;
  cipher.setEncryptionInfo(info);
  const uint16_t password[] = {'b', 'e', 'n', 'c', 'h'};
  cipher.verifyPassword(password, 5);  // hashes the password; the verifier does not matter here
  CipherDescriptor* raw = CipherCreate(kCipherKindRc4, kCipherModeStream);
  const uint8_t key[16] = {1, 2, 3};
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    // The library's own time covers both halves of the pass, so each half is clocked by hand.
    auto t0 = Clock::now();
    for (uint32_t at = 0, block = 0; at < data.size(); at += 65536, ++block) {
      // The block number must be set before its bytes are decrypted. This side thus pays for 256
      // block changes per pass, against a single key setup on the other.
      cipher.setBlock(block);
      cipher.decrypt(data.data() + at, 65536);
    }
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
    t0 = Clock::now();
    CipherSetKey(raw, 0, key, 16);
    CipherCall(raw, data.data(), static_cast<int32_t>(data.size()), data.data(), static_cast<int32_t>(data.size()));
    theirs += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  CipherRelease(raw);
  const double mb = 16.0 * state.iterations();
  if (ours > 0) state.counters["ours_MBps"] = mb / ours;
  if (theirs > 0) state.counters["evp_rc4_MBps"] = mb / theirs;
  // A ratio of times: 0.3 s against 0.1 s gives 3, so above 1 means slower than the library.
  if (ours > 0) state.counters["x_evp"] = ours / theirs;
}
BENCHMARK(BM_PptRc4Decrypt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
