#include "pdf/font/PdfInflateReader.h"

#include <zlib.h>

#include <cstring>

#include "pdf/base/PdfFoundation.h"

PdfInflateReader::PdfInflateReader(const KrArray& compressed) : m_input(compressed) {
  m_window.resize(kWindow);
  m_stream = static_cast<z_stream*>(PdfMem::alloc(sizeof(z_stream)));
  if (m_stream == nullptr || m_window.data() == nullptr) {
    PdfSetError(-1);
    m_end = true;
    return;
  }
  std::memset(m_stream, 0, sizeof(z_stream));
  m_ready = inflateInit(m_stream) == Z_OK;
  if (!m_ready) m_end = true;
}

PdfInflateReader::~PdfInflateReader() {
  if (m_ready) inflateEnd(m_stream);
  PdfMem::free(m_stream);
}

int32_t PdfInflateReader::readInput() {
  uint32_t size = m_input.size();
  if (m_inputPos >= size) return -1;
  uint32_t n = size - m_inputPos;
  if (n > uint32_t(kWindow)) n = kWindow;
  std::memcpy(m_window.data(), m_input.data() + m_inputPos, n);
  m_inputPos += n;
  return int32_t(n);
}

// Refills the window once the inflater has taken all of it; false when no
// input byte is left.
bool PdfInflateReader::fillInput() {
  if (m_stream->avail_in > 0) return true;
  m_lastRefill = readInput();
  m_windowFill = m_lastRefill > 0 ? m_lastRefill : 0;
  m_windowUsed = 0;
  m_stream->next_in = m_window.data();
  m_stream->avail_in = uInt(m_windowFill);
  return m_lastRefill > 0;
}

int32_t PdfInflateReader::inflateStep(uint8_t* out, int32_t n) {
  m_stream->next_out = out;
  m_stream->avail_out = uInt(n);
  uInt before = m_stream->avail_in;
  int rc = inflate(m_stream, Z_SYNC_FLUSH);
  m_windowUsed += int32_t(before - m_stream->avail_in);
  int32_t produced = n - int32_t(m_stream->avail_out);
  switch (rc) {
    case Z_OK:
    case Z_NEED_DICT:
    case Z_BUF_ERROR:  // no progress without more input
      return produced;
    case Z_STREAM_END:
      m_end = true;
      return produced;
    case Z_STREAM_ERROR:
      return 0;
    default:
      return -1;
  }
}

// The end comes with the stream's own end, damaged data, or input that runs
// out before it: output the inflater still holds after the last window was
// loaded is given out to small requests too.
int32_t PdfInflateReader::read(uint8_t* buffer, int32_t offset, int32_t n) {
  if (!m_ready || m_end || buffer == nullptr || n <= 0) return -1;
  for (;;) {
    bool input = fillInput();
    uInt before = m_stream->avail_in;
    int32_t got = inflateStep(buffer + offset, n);
    if (got > 0) return got;
    // Nothing produced and nothing taken (a stream error): no later call
    // could do better.
    bool stuck = m_stream->avail_in == before && before > 0;
    if (got < 0 || m_end || stuck || (!input && m_stream->avail_in == 0)) {
      m_end = true;
      return -1;
    }
  }
}

int32_t PdfInflateReader::getChar() {
  uint8_t c = 0;
  return read(&c, 0, 1) == 1 ? c : -1;
}
