// Opening a generated HWP 5.0 document of about 200 pages (four compressed
// sections of Korean and Latin text) through the word-processor open switch: the
// time to the first page (the open, which stops a few pages past it), the
// whole load, the peak memory, and the inflate rate of the sections through
// the reader's bounded inflate against zlib's own inflate on the same bytes;
// and the rate of opening the sealed view-text sections of the corpus's
// distribution document (decrypting and inflating) against libcrypto's AES
// and zlib called directly on the same bytes.
// The measurer is the fixed-cell stand-in, so layout figures do not depend
// on fonts.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/HwpBenchOpen.h"
#include "bench/KrBenchEngine.h"
#include "common/context/KrHeap.h"
#include "hwp/Hwp50Distribution.h"
#include "hwp/Hwp50Inflate.h"
#include "hwp/HwpImporter.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "tests/KrCorpusFiles.h"
#include "tests/hwp/Hwp50Fixture.h"

namespace {

using namespace hwpfix;

constexpr int kSections = 4;
constexpr int kParagraphsPerSection = 1700;  // about 50 pages a section

double PeakMiB() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

struct Sample {
  std::string path;
  std::vector<std::string> sections;    // plain
  std::vector<std::string> compressed;  // raw deflate, as stored
};

const Sample& sample() {
  static Sample s = [] {
    Sample out;
    DocInfo info;
    info.sections = kSections;
    // Paragraphs of words picked by a fixed pseudo-random sequence, so the
    // sections compress as text does, not as one repeated line.
    static const char16_t* const kWords[] = {
        u"한글",  u"문서의", u"본문입니다", u"가나다라", u"마바사",  u"아자차카", u"타파하", u"the",
        u"quick", u"brown",  u"fox",        u"jumps",    u"over",    u"lazy",     u"dog",    u"표",
        u"그림",  u"머리말", u"꼬리말",     u"쪽",       u"section", u"table",    u"2024"};
    uint32_t seed = 12345;
    auto paragraphText = [&seed]() {
      std::u16string t;
      const int words = 8 + static_cast<int>(seed % 12);
      for (int w = 0; w < words; ++w) {
        seed = seed * 1103515245u + 12345u;
        if (!t.empty()) t.push_back(u' ');
        t += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
      }
      return t;
    };
    for (int k = 0; k < kSections; ++k) {
      std::string section = Paragraph(0, Control(2, Id('s', 'e', 'c', 'd')) + paragraphText(),
                                      {{0, 0}}, 0, 0, SectionDef(1, 59528, 84188, 7200));
      for (int i = 1; i < kParagraphsPerSection; ++i) section += Paragraph(0, paragraphText());
      out.sections.push_back(section);
      out.compressed.push_back(Deflate(section));
    }
    out.path = "/tmp/hwp5-open-bench-" + std::to_string(getpid()) + ".hwp";
    const std::string bytes = Document(info.bytes(), out.sections, 1);
    FILE* f = std::fopen(out.path.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return out;
  }();
  return s;
}

void BM_Hwp5Open(benchmark::State& state) {
  const bool whole = state.range(0) != 0;
  const Sample& s = sample();
  KrBenchHeap heap(int64_t{512} << 20);
  HwpBenchOpen engine;
  int32_t pages = 0;
  double heapMiB = 0;
  for (auto _ : state) {
    KwpDoc* doc = new KwpDoc();
    KwpLayoutDocState::reset(doc);
    KwpLayoutEnv::resetCurrent();
    if (doc->openFile(nullptr, s.path.c_str(), 7, 1) != 1) {
      state.SkipWithError("the document did not open");
      delete doc;
      break;
    }
    for (int i = 0; whole && i < 1000 && !doc->isLoaded(); ++i) {
      doc->continueLoading(doc->getPageCount() + 1);
    }
    state.PauseTiming();
    pages = doc->getPageCount();
    heapMiB = KrGetContext()->m_pHeap->inUse / 1048576.0;
    KwpLayoutDocState::forget(doc);
    delete doc;
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
  state.counters["doc_MiB"] = heapMiB;
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_Hwp5Open)
    ->ArgName("whole")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Argument 0: the reader's inflate; 1: zlib's inflate into a buffer of the
// known size.
void BM_Hwp5Inflate(benchmark::State& state) {
  const bool plainZlib = state.range(0) != 0;
  const Sample& s = sample();
  KrBenchHeap heap(int64_t{512} << 20);
  int64_t bytes = 0;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    for (size_t k = 0; k < s.compressed.size(); ++k) {
      const std::string& in = s.compressed[k];
      if (plainZlib) {
        out.resize(s.sections[k].size());
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
      } else {
        uint8_t* block = nullptr;
        uint32_t size = 0;
        Hwp50InflateRaw(reinterpret_cast<const uint8_t*>(in.data()),
                        static_cast<uint32_t>(in.size()), &block, &size);
        benchmark::DoNotOptimize(block);
        KrFree(block);
      }
      bytes += static_cast<int64_t>(s.sections[k].size());
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Hwp5Inflate)->ArgName("zlib")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sealed view-text sections of the corpus's distribution document
// (empty without the corpus).
const std::vector<std::string>& sealedSections() {
  static std::vector<std::string> sections = [] {
    std::vector<std::string> out;
    const std::string bytes = KrReadFile(KrCorpusDir() + "/hwp/tika-testHWP-v5-dist.hwp");
    if (bytes.empty()) return out;
    KrStorage storage;
    storage.attach(reinterpret_cast<const uint8_t*>(bytes.data()),
                   static_cast<uint32_t>(bytes.size()));
    if (storage.openSubStorage("ViewText") != 1) return out;
    for (int i = 0; i < 64; ++i) {
      KrStream* stream = storage.findSubStream(("Section" + std::to_string(i)).c_str());
      if (stream == nullptr) break;
      std::string data(stream->size(), '\0');
      if (stream->seek(0) != 1 ||
          stream->read(reinterpret_cast<uint8_t*>(&data[0]), stream->size()) != stream->size()) {
        break;
      }
      out.push_back(data);
    }
    return out;
  }();
  return sections;
}

// Argument 0: the reader's view-text opening; 1: libcrypto's AES-128 ECB
// and zlib's inflate called directly (the key taken from the record first).
void BM_Hwp5Distribution(benchmark::State& state) {
  const bool direct = state.range(0) != 0;
  KrBenchHeap heap(int64_t{512} << 20);
  const std::vector<std::string>& sealed = sealedSections();
  if (sealed.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  int64_t bytes = 0;
  std::vector<uint8_t> plain, out;
  for (auto _ : state) {
    for (const std::string& in : sealed) {
      const auto* data = reinterpret_cast<const uint8_t*>(in.data());
      if (direct) {
        uint8_t key[16];
        Hwp50DistributionKey(data + 4, key);
        const size_t length = (in.size() - 260) / 16 * 16;
        plain.resize(length);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_DecryptUpdate(ctx, plain.data(), &n, data + 260, static_cast<int>(length));
        EVP_CIPHER_CTX_free(ctx);
        out.resize(length * 16);
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = plain.data();
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
      } else {
        uint8_t* block = nullptr;
        uint32_t size = 0;
        Hwp50DecryptViewText(data, static_cast<uint32_t>(in.size()), true, &block, &size);
        benchmark::DoNotOptimize(block);
        KrFree(block);
      }
      bytes += static_cast<int64_t>(in.size());
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Hwp5Distribution)->ArgName("direct")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(sample().path.c_str());
  return 0;
}
