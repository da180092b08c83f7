/*
 * Guesses the character set of a byte buffer by letting a fixed set of recognisers score it and
 * ranking the scores. setText stores the text, detectAll prepares a working copy with byte counts,
 * runs the recognisers and sorts their matches, and detect picks one from that list. Results are
 * kept until the next setText. The two free functions at the end build a detector for a single
 * call and return just a code page, with 0 for no answer.
 */
#include "font/CharsetDetector.h"

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "font/CharsetRecogniser.h"
#include "font/CharsetRecognisers_p.h"
#include "font/DetectorInput.h"
#include "platform/BSettings.h"

// ---------------------------------------------------------------- DetectorInput

DetectorInput::DetectorInput() {
  working = static_cast<uint8_t*>(KrMalloc(kWorkingSize));
  byteCounts = static_cast<uint16_t*>(KrMalloc(256 * sizeof(uint16_t)));
}

DetectorInput::~DetectorInput() {
  KrFree(working);
  KrFree(byteCounts);
}

// Being noexcept, a null from the heap makes the new expression skip the constructor and yield
// null. The null checks after plain new in this file depend on that.
void* DetectorInput::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}

void DetectorInput::operator delete(void* p) { KrFree(p); }

// ---------------------------------------------------------------- CharsetMatch

void* CharsetMatch::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}

void CharsetMatch::operator delete(void* p) { KrFree(p); }

// Stores borrowed pointers to the detector's input and recogniser, so a match must not be used
// after its detector is deleted.
void CharsetMatch::set(const DetectorInput* input, const CharsetRecogniser* recogniser,
                       int32_t confidence) {
  m_pInput = input;
  m_pRecogniser = recogniser;
  m_nConfidence = confidence;
}

int32_t CharsetMatch::getCodePage() const {
  return m_pRecogniser != nullptr ? m_pRecogniser->codePage() : 0;
}

const char* CharsetMatch::name() const {
  return m_pRecogniser != nullptr ? m_pRecogniser->name() : nullptr;
}

int32_t CharsetMatch::languageCode() const {
  return m_pRecogniser != nullptr ? m_pRecogniser->languageCode() : 0;
}

// ---------------------------------------------------------------- CharsetDetector

void* CharsetDetector::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}

void CharsetDetector::operator delete(void* p) { KrFree(p); }

// Reports failure through status and leaves it untouched on success, so the caller must start it
// at 0. After a failure the object must still be deleted, which frees whatever was built.
CharsetDetector::CharsetDetector(int32_t& status) {
  m_pInput = new DetectorInput;
  if (m_pInput == nullptr || !m_pInput->ok()) {
    status = kStatusNoMemory;
    return;
  }
  const int32_t slots = kRecogniserCount * static_cast<int32_t>(sizeof(void*));
  m_pRecognisers = static_cast<CharsetRecogniser**>(KrCalloc(1, slots));
  m_pMatches = static_cast<CharsetMatch**>(KrCalloc(1, slots));
  if (m_pRecognisers == nullptr || m_pMatches == nullptr) {
    status = kStatusNoMemory;
    return;
  }
  // The count is kept even when it falls short: the destructor deletes that many recognisers, and
  // detectAll refuses to run on an incomplete set.
  m_nRecognisers = CharsetCreateRecognisers(m_pRecognisers);
  if (m_nRecognisers < kRecogniserCount) {
    status = kStatusNoMemory;
    return;
  }
  for (int32_t i = 0; i < kRecogniserCount; ++i) {
    m_pMatches[i] = new CharsetMatch;
    if (m_pMatches[i] == nullptr) {
      status = kStatusNoMemory;
      return;
    }
  }
}

CharsetDetector::~CharsetDetector() {
  if (m_pMatches != nullptr) {
    // Visits every slot, because construction may have stopped halfway; slots not yet filled are
    // null, which delete ignores.
    for (int32_t i = 0; i < kRecogniserCount; ++i) delete m_pMatches[i];
    KrFree(m_pMatches);
  }
  if (m_pRecognisers != nullptr) {
    for (int32_t i = 0; i < m_nRecognisers; ++i) delete m_pRecognisers[i];
    KrFree(m_pRecognisers);
  }
  delete m_pInput;
}

// Keeps the pointer without copying, so the bytes must stay valid until detectAll has run. A
// length of -1 means a null-terminated string, other negative lengths count as empty, and null
// bytes become empty text. Marking the text fresh discards the cached result.
void CharsetDetector::setText(const uint8_t* bytes, int32_t length) {
  if (m_pInput == nullptr) return;
  if (bytes == nullptr) length = 0;
  if (length == -1)
    length = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(bytes)));
  if (length < 0) length = 0;
  m_pInput->raw = bytes;
  m_pInput->rawLength = length;
  m_pInput->workingLength = 0;
  m_pInput->hasC1 = 0;
  m_bFreshText = 1;
}

// Fills the working buffer with at most kWorkingSize bytes, then derives the byte counts and the
// C1 flag from that buffer, not from the raw text.
void CharsetDetector::prepareInput() {
  DetectorInput& in = *m_pInput;
  const int32_t cap = DetectorInput::kWorkingSize;
  bool stripped = false;
  if (m_bStripMarkup) {
    int32_t out = 0;
    int32_t opens = 0;
    int32_t bad = 0;
    bool inMarkup = false;
    for (int32_t i = 0; i < in.rawLength && out < cap; ++i) {
      uint8_t b = in.raw[i];
      if (b == '<') {
        // A second '<' before any '>' counts as bad, a sign that the text may not be real markup.
        if (inMarkup) ++bad;
        inMarkup = true;
        ++opens;
      }
      if (!inMarkup) in.working[out++] = b;
      if (b == '>') inMarkup = false;
    }
    in.workingLength = out;
    // Stripping holds only with at least 5 tags and at most one bad opening per 5: 12 openings
    // allow 2 bad ones (12 / 5 = 2), not 3. It is also rejected when under 100 bytes remain from
    // more than 600. Otherwise the raw text overwrites the stripped copy below.
    stripped = opens >= 5 && opens / 5 >= bad && !(out < 100 && in.rawLength > 600);
  }
  if (!stripped) {
    int32_t n = in.rawLength < cap ? in.rawLength : cap;
    if (n > 0) std::memcpy(in.working, in.raw, static_cast<size_t>(n));
    in.workingLength = n;
  }
  std::memset(in.byteCounts, 0, 256 * sizeof(uint16_t));
  for (int32_t i = 0; i < in.workingLength; ++i) {
    uint16_t& c = in.byteCounts[in.working[i]];
    if (c != 0xFFFF) ++c;  // 8,192 bytes cannot overflow, but keep it saturating
  }
  in.hasC1 = 0;
  // ISO 8859 sets have control codes at 0x80 to 0x9F, where Windows code pages place printable
  // characters, so one such byte is a useful hint.
  for (int32_t v = 0x80; v <= 0x9F; ++v) {
    if (in.byteCounts[v] != 0) {
      in.hasC1 = 1;
      break;
    }
  }
}

CharsetMatch* const* CharsetDetector::detectAll(int32_t& count, int32_t& status) {
  count = 0;
  if (m_pInput == nullptr || m_pMatches == nullptr || m_nRecognisers < kRecogniserCount) {
    status = kStatusNoMemory;
    return nullptr;
  }
  // Null text given to setText passes while it is fresh and is scored as empty.
  if (m_pInput->raw == nullptr && !m_bFreshText) {
    status = kStatusNoText;
    return nullptr;
  }
  // Without new text the earlier ranking is returned and no recogniser runs again.
  if (!m_bFreshText) {
    count = m_nMatches;
    return m_pMatches;
  }
  prepareInput();
  int32_t used = 0;
  for (int32_t i = 0; i < m_nRecognisers; ++i) {
    int32_t confidence = m_pRecognisers[i]->match(m_pInput);
    // Only positive scores take a slot, so the matches in use are packed at the front and used
    // never exceeds i.
    if (confidence > 0) m_pMatches[used++]->set(m_pInput, m_pRecognisers[i], confidence);
  }
  for (int32_t i = used; i < kRecogniserCount; ++i) m_pMatches[i]->clear();

  // Bubble sort by descending confidence; equal ones keep the list order.
  for (int32_t pass = 0; pass + 1 < used; ++pass) {
    bool swapped = false;
    for (int32_t i = 0; i + 1 < used - pass; ++i) {
      if (m_pMatches[i]->confidence() < m_pMatches[i + 1]->confidence()) {
        CharsetMatch* t = m_pMatches[i];
        m_pMatches[i] = m_pMatches[i + 1];
        m_pMatches[i + 1] = t;
        swapped = true;
      }
    }
    if (!swapped) break;
  }

  // One match per charset name: the higher-ranked one stays, the others move
  // to the end of the array.
  for (int32_t i = 0; i < used; ++i) {
    const char* name = m_pMatches[i]->name();
    for (int32_t j = i + 1; j < used;) {
      if (std::strcmp(m_pMatches[j]->name(), name) == 0) {
        CharsetMatch* removed = m_pMatches[j];
        // Rotating the pointer to the end, not dropping it, keeps all kRecogniserCount objects in
        // the array for the next run and the destructor. j stays put because the next match has
        // moved into its place. For A 80, B 60, A 40 the result is A 80, B 60 with used at 2.
        for (int32_t k = j; k + 1 < kRecogniserCount; ++k) m_pMatches[k] = m_pMatches[k + 1];
        m_pMatches[kRecogniserCount - 1] = removed;
        removed->clear();
        --used;
      } else {
        ++j;
      }
    }
  }
  m_nMatches = used;
  m_bFreshText = 0;
  count = used;
  return m_pMatches;
}

const CharsetMatch* CharsetDetector::detect(int32_t& status) {
  int32_t count = 0;
  CharsetMatch* const* matches = detectAll(count, status);
  // No match is not an error: status then keeps its value and only the null result tells.
  if (matches == nullptr || count <= 0) return nullptr;
  uint32_t best = static_cast<uint32_t>(matches[0]->confidence());
  uint32_t second = count > 1 ? static_cast<uint32_t>(matches[1]->confidence()) : 0;
  if (best == 0 || second / best * 100 <= 90) return matches[0];
  int32_t locale = static_cast<int32_t>(BGetLocale());
  if (matches[0]->languageCode() == locale) return matches[0];
  if (matches[1]->languageCode() == locale) return matches[1];
  return matches[0];
}

int32_t CharsetDetectCodePage(const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return 0;
  int32_t status = 0;
  CharsetDetector* detector = new CharsetDetector(status);
  if (detector == nullptr) return 0;
  int32_t codePage = 0;
  if (status == 0) {
    detector->setText(bytes, length);
    const CharsetMatch* match = detector->detect(status);
    // The code page is copied out here because the match dies with the detector.
    if (match != nullptr) codePage = match->getCodePage();
  }
  delete detector;
  return codePage;
}

// A stricter variant for short text: it ignores the locale and answers only when the best match is
// both strong enough and clearly ahead of the runner-up.
int32_t CharsetDetectShortCodePage(const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length < kCharsetShortTextMin) return 0;
  int32_t status = 0;
  CharsetDetector* detector = new CharsetDetector(status);
  if (detector == nullptr) return 0;
  int32_t codePage = 0;
  if (status == 0) {
    detector->setText(bytes, length);
    int32_t count = 0;
    CharsetMatch* const* matches = detector->detectAll(count, status);
    if (matches != nullptr && count > 0) {
      const int32_t best = matches[0]->confidence();
      // With a single match the runner-up counts as 0, so the floor alone decides.
      const int32_t second = count > 1 ? matches[1]->confidence() : 0;
      if (best >= kCharsetShortFloor && best >= kCharsetShortLead * second) {
        codePage = matches[0]->getCodePage();
      }
    }
  }
  delete detector;
  return codePage;
}
