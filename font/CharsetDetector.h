// CharsetDetector: guesses the code page of a block of bytes that declares
// none (the plain-text loader asks it when a file has no byte-order mark and
// is not valid UTF-8). A fixed list of recognisers each score one encoding,
// and the single-byte ones also one language, from 0 to 100; the highest
// score wins, the host locale breaking an exact tie.
//
// Use: construct, setText, detect, CharsetMatch::getCodePage on the result,
// destroy. The detector and everything it owns live on the engine heap.
// CharsetDetectCodePage runs that sequence in one call.
#pragma once

#include <cstddef>
#include <cstdint>

class CharsetMatch;
class CharsetRecogniser;
struct DetectorInput;

class CharsetDetector {
 public:
  static constexpr int32_t kRecogniserCount = 41;
  static constexpr int32_t kStatusNoMemory = 7;
  static constexpr int32_t kStatusNoText = 2;

  // On an allocation failure status becomes 7; the detector may then only be
  // destroyed.
  explicit CharsetDetector(int32_t& status);
  ~CharsetDetector();
  CharsetDetector(const CharsetDetector&) = delete;
  CharsetDetector& operator=(const CharsetDetector&) = delete;

  // Engine heap; a refused allocation answers null (no exception).
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p);

  // The bytes stay the caller's and must live until detection is over; a
  // length of -1 means up to the first zero byte. At most 8,192 bytes are
  // copied for the single-byte and escape-sequence scorers.
  void setText(const uint8_t* bytes, int32_t length);

  // The match array, best first, with the number of used matches in count;
  // null (status 2) when no text was set. Runs once per setText.
  CharsetMatch* const* detectAll(int32_t& count, int32_t& status);
  // The winning match (borrowed), or null when nothing scored.
  const CharsetMatch* detect(int32_t& status);

  // Construction leaves this false; when set, markup between '<' and '>'
  // is left out of the single-byte statistics.
  void setStripMarkup(bool on) { m_bStripMarkup = on ? 1 : 0; }

 private:
  void prepareInput();

  DetectorInput* m_pInput = nullptr;             // owned
  CharsetMatch** m_pMatches = nullptr;           // owned, each owned
  CharsetRecogniser** m_pRecognisers = nullptr;  // owned, each owned
  int32_t m_nRecognisers = 0;
  int32_t m_nMatches = 0;
  uint8_t m_bStripMarkup = 0;
  uint8_t m_bFreshText = 0;
};

// What a detection found: the recogniser that scored and its confidence.
class CharsetMatch {
 public:
  CharsetMatch() = default;
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p);

  void set(const DetectorInput* input, const CharsetRecogniser* recogniser, int32_t confidence);
  void clear() { set(nullptr, nullptr, 0); }

  int32_t getCodePage() const;
  // Null/0 for a cleared match.
  const char* name() const;
  int32_t languageCode() const;
  int32_t confidence() const { return m_nConfidence; }
  const CharsetRecogniser* recogniser() const { return m_pRecogniser; }

 private:
  const CharsetRecogniser* m_pRecogniser = nullptr;  // borrowed from the detector
  const DetectorInput* m_pInput = nullptr;           // borrowed
  int32_t m_nConfidence = 0;
};

// Construct, setText, detect, getCodePage, destroy: the code page of the
// bytes, or 0 when the detector cannot be built or nothing matched. Its
// signature is the plain-text loader's detector hook.
int32_t CharsetDetectCodePage(const uint8_t* bytes, int32_t length);

// Texts shorter than this are detected by the short-text rule only.
constexpr int32_t kCharsetShortText = 50;
constexpr int32_t kCharsetShortTextMin = 4;
constexpr int32_t kCharsetShortFloor = 30;
constexpr int32_t kCharsetShortLead = 2;
// The short-text rule: a text under kCharsetShortText bytes carries too few
// trigrams and characters for the scores to be compared as a long text's
// are, so its code page is taken only when its bytes decide it: the best
// score is at least kCharsetShortFloor and leads the next one (another
// charset) by kCharsetShortLead times. Else 0, as for no match.
int32_t CharsetDetectShortCodePage(const uint8_t* bytes, int32_t length);
