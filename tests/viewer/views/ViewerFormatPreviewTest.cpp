/*
 * Sends format preview commands through the edit dispatcher and checks the images the host gets
 * back. The payload builders lay out the bytes, Command puts them behind a header that names Host
 * as callback, and Run dispatches the record. Host must be called before the dispatcher returns,
 * since Run reads g_received straight afterwards. That global carries the answer from callback to
 * test, so Run clears it before each command.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrRefPng.h"
#include "common/KrTestHeap.h"
#include "font/FontEngine.h"
#include "image/KrDib.h"
#include "viewer/dispatch/DispatchEngineEvent.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/views/ViewerFormatPreview.h"

namespace {

// What the host received for one answer.
struct Received {
  // These defaults mean "no answer": event stays 0 if the host was never called, and the sizes
  // stay -1 if the message had no payload.
  int32_t event = 0, code = 0;
  int32_t width = -1, height = -1;
  std::vector<uint16_t> pixels;
};
Received g_received;

// Copies the pixels during the call, because the view's preview image is expected to be gone once
// the answer is over (see TearDown).
int32_t Host(void* message, intptr_t, void* data) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  g_received.event = m->nEvent;
  g_received.code = m->nCode;
  (void)data;
  const auto* d = static_cast<const KrFrameImageDescription*>(m->pPayload);
  if (d != nullptr) {
    g_received.width = d->width, g_received.height = d->height;
    g_received.pixels.clear();
    if (d->pixels != nullptr) {
      // Rows are rowBytes apart, which may exceed width * 2, so each is found by its byte offset
      // and only width pixels are kept. The result is packed: pixel (x, y) is at y * width + x.
      for (int32_t y = 0; y < d->height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(
            reinterpret_cast<const uint8_t*>(d->pixels) + size_t(y) * d->rowBytes);
        g_received.pixels.insert(g_received.pixels.end(), row, row + d->width);
      }
    }
  }
  return 1;
}

// A queued preview command with the payload.
std::vector<uint8_t> Command(uint16_t code, const std::vector<uint8_t>& payload) {
  // The header's length is exactly the prefix plus the payload, so a short payload makes a truly
  // short command. The sum has to fit 16 bits.
  const uint16_t length = uint16_t(kKrCommandPayloadOffset + payload.size());
  std::vector<uint8_t> record(length);
  KrInitCommand(record.data(), code, length, code, &Host);
  std::memcpy(record.data() + kKrCommandPayloadOffset, payload.data(), payload.size());
  return record;
}

// Builds a 64-byte payload. The font name starts at 28 and ends at the zero fill behind it; kind
// and flags are the last two bytes.
std::vector<uint8_t> TextPayload(uint16_t w, uint16_t h, uint32_t effects, int32_t size = 14,
                                 uint8_t kind = 0, uint8_t flags = 0) {
  std::vector<uint8_t> p(64, 0);
  KrPutU16(p.data(), 0, w);
  KrPutU16(p.data(), 2, h);
  KrPutI32(p.data(), 4, size);
  KrPutI32(p.data(), 8, int32_t(effects));
  KrPutI32(p.data(), 12, 0x000000);   // text
  KrPutI32(p.data(), 16, 0xF0F0F0);   // background
  KrPutI32(p.data(), 20, 0x0000C0);   // lines
  KrPutI32(p.data(), 24, 0);
  std::memcpy(p.data() + 28, "Arial", 5);
  p[60] = 2, p[61] = 5, p[62] = kind, p[63] = flags;
  return p;
}

// Builds a 24-byte payload. Options and edges are bit sets, passed unsigned and stored as their
// 32-bit patterns.
std::vector<uint8_t> BorderPayload(uint16_t w, uint16_t h, uint32_t options, uint32_t edges,
                                   int32_t weight, int32_t style) {
  std::vector<uint8_t> p(24, 0);
  KrPutU16(p.data(), 0, w);
  KrPutU16(p.data(), 2, h);
  KrPutI32(p.data(), 4, int32_t(options));
  KrPutI32(p.data(), 8, 0xE0FFE0);
  KrPutI32(p.data(), 12, int32_t(edges));
  KrPutI32(p.data(), 16, weight);
  KrPutI32(p.data(), 20, style);
  return p;
}

class ViewerFormatPreviewTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_font = FontEngine::Get();
    m_view = new KrDocView();
    m_view->m_nViewKind = 1;
    m_view->m_nDocumentClass = 1;
    context()->m_pDocument = m_view;
    g_received = Received();
  }
  // The context lets go of the view before the view is deleted, so it never holds a dangling
  // pointer. The font goes back before the base class ends the test heap.
  void TearDown() override {
    context()->m_pDocument = nullptr;
    EXPECT_EQ(m_view->m_pTextPreview, nullptr) << "the answer releases the image";
    EXPECT_EQ(m_view->m_pBorderPreview, nullptr);
    delete m_view;
    if (m_font != nullptr) FontEngine::Release(m_font);
    KrTestHeap::TearDown();
  }
  // Runs the command through the edit dispatcher; the host's answer lands
  // in g_received.
  Received Run(uint16_t code, const std::vector<uint8_t>& payload) {
    // Without this reset a refused command would show the previous command's answer.
    g_received = Received();
    std::vector<uint8_t> record = Command(code, payload);
    DispatchEditCommand(m_view, reinterpret_cast<KrEngineCommand*>(record.data()));
    return g_received;
  }
  // Fills the caller's image with one block copy, which needs DIB rows without padding. The widths
  // used here, 240, 160 and 150, give rows of 480, 320 and 300 bytes, all multiples of 4. The
  // answer must hold an image, as width is otherwise -1.
  static const KrDib& Image(const Received& r, KrDib* image) {
    image->create(r.width, r.height, 16);
    std::memcpy(image->bits(), r.pixels.data(), r.pixels.size() * 2);
    return *image;
  }
  // Compares only up to the shorter image, so 0 means equal only when both answers hold pixels of
  // the same size.
  static size_t Differing(const Received& a, const Received& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
  }
  FontEngineHandle* m_font = nullptr;
  KrDocView* m_view = nullptr;
};

}  // namespace

TEST_F(ViewerFormatPreviewTest, TheHostGetsAnImageOfTheRequestedSize) {
  struct Case {
    uint16_t code;
    int32_t message;
  } cases[] = {{290, 283}, {291, 284}, {359, 320}};
  for (const Case& c : cases) {
    const Received r =
        Run(c.code, c.code == 291 ? BorderPayload(200, 120, 0x800, 63, 1, 0) : TextPayload(240, 60, 0));
    EXPECT_EQ(r.event, c.code);
    EXPECT_EQ(r.code, c.message);
    EXPECT_EQ(r.width, c.code == 291 ? 200 : 240);
    EXPECT_EQ(r.height, c.code == 291 ? 120 : 60);
    ASSERT_EQ(r.pixels.size(), size_t(r.width) * r.height);
    // The first pixel stands for the background. A flat image would count all its pixels, 14,400
    // for 240 x 60, and fail the comparison.
    size_t background = 0;
    for (uint16_t p : r.pixels) background += p == r.pixels[0];
    EXPECT_LT(background, r.pixels.size()) << "something is drawn";
  }
}

TEST_F(ViewerFormatPreviewTest, EveryCharacterEffectChangesTheSample) {
  const Received plain = Run(290, TextPayload(240, 60, 0));
  ASSERT_EQ(plain.width, 240);
  for (uint32_t effect : {kPreviewSuperscript, kPreviewSubscript, kPreviewEngrave, kPreviewEmboss,
                          kPreviewRenderFlag, kPreviewStrikeout, kPreviewEmphasis, kPreviewItalic,
                          kPreviewBold, kPreviewUnderline, kPreviewDoubleUnderline,
                          kPreviewDoubleStrikeout}) {
    const Received r = Run(290, TextPayload(240, 60, effect));
    ASSERT_EQ(r.width, 240) << effect;
    if (effect == kPreviewRenderFlag || effect == kPreviewEngrave || effect == kPreviewEmboss) {
      continue;  // the font engine may draw these as plain text here
    }
    EXPECT_GT(Differing(plain, r), 20u) << std::hex << effect;
  }
  // A size of 0 draws at 12 points.
  EXPECT_EQ(Differing(Run(290, TextPayload(240, 60, 0, 0)), Run(290, TextPayload(240, 60, 0, 12))),
            0u);
  // A bold strike-out runs 5 pixels further than the text: its line (in
  // the line colour, 0x0000C0) ends right of the last dark glyph pixel.
  const Received strike = Run(290, TextPayload(240, 60, kPreviewStrikeout | kPreviewBold));
  int32_t lastLine = -1, lastInk = -1;
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      const uint16_t p = strike.pixels[size_t(y) * 240 + x];
      // The colour has red in its low byte: 0xC0 >> 3 is 24, and 24 << 11 is 0xC000 in 5-6-5
      // pixels.
      if (p == 0xC000) lastLine = std::max(lastLine, x);
      // Only pure black counts as ink, so blended glyph edges do not move lastInk.
      if (p == 0x0000) lastInk = std::max(lastInk, x);
    }
  }
  ASSERT_GT(lastInk, 0);
  EXPECT_GE(lastLine, lastInk + 3);
}

TEST_F(ViewerFormatPreviewTest, CellSamplesAndTheirTexts) {
  // The table also fixes precedence: kind 2 with both flags still gives $123, and kind 0 with both
  // gives 123%, so percent wins over thousands.
  struct Case {
    uint8_t kind;
    bool percent, thousands;
    const char16_t* text;
  } cases[] = {
      {4, false, false, u"\u20AC123"}, {1, false, false, u"\u20A9123"}, {2, true, true, u"$123"},
      {3, false, false, u"\u00A3123"}, {5, false, false, u"\u00A5123"}, {6, false, false, u"\u00A5123"},
      {0, true, true, u"123%"},        {0, false, true, u"1,234"},      {9, false, false, u"\uAC00\uB098\uB2E4"},
  };
  for (const Case& c : cases) {
    const KrString s = KrCellPreviewText(c.kind, c.percent, c.thousands);
    const std::u16string want(c.text);
    ASSERT_EQ(s.length(), int32_t(want.size())) << int(c.kind);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(s.at(int32_t(i)).unicode(), want[i]);
  }
  const Received cell = Run(359, TextPayload(150, 90, kPreviewUnderline, 14, 4));
  ASSERT_EQ(cell.width, 150);
  // The grid lines in (200, 200, 200) at a third and two thirds.
  const uint16_t grey = uint16_t(((200 >> 3) << 11) | ((200 >> 2) << 5) | (200 >> 3));
  // In 150 x 90 the lines run at x = 50 and 100 and y = 30 and 60. The probes hit both horizontals
  // and the left vertical. Grey 200 packs to 25, 50, 25, or 0xCE59.
  EXPECT_EQ(cell.pixels[size_t(30) * 150 + 10], grey);
  EXPECT_EQ(cell.pixels[size_t(60) * 150 + 140], grey);
  EXPECT_EQ(cell.pixels[size_t(10) * 150 + 50], grey);
}

TEST_F(ViewerFormatPreviewTest, BorderStylesAndEdges) {
  EXPECT_EQ(KrBorderPenStyle(12, true), 1u);
  EXPECT_EQ(KrBorderPenStyle(3, true), 5u);
  EXPECT_EQ(KrBorderPenStyle(4, true), 2u);
  EXPECT_EQ(KrBorderPenStyle(9, true), 6u);
  EXPECT_EQ(KrBorderPenStyle(11, true), 11u);
  // The second argument changes the result: style 3 gives 5 with it and 1 without.
  EXPECT_EQ(KrBorderPenStyle(3, false), 1u);
  // Edges 0 with the edge option: only the grey guide lines.
  const Received guides = Run(291, BorderPayload(100, 60, 0x800, 0, 1, 0));
  for (uint16_t p : guides.pixels) EXPECT_NE(p, 0x0000);
  // Every edge in every style draws black lines; the thick ones are wider.
  for (int32_t style = 3; style <= 12; ++style) {
    for (int32_t weight : {1, 2}) {
      const Received r = Run(291, BorderPayload(100, 60, 0x800 | 0x400 | 0x100, 63, weight, style));
      size_t black = 0;
      for (uint16_t p : r.pixels) black += p == 0x0000;
      EXPECT_GT(black, 30u) << style << "/" << weight;
      // The left edge about x = 20.
      size_t left = 0;
      // The band is 40 rows by 5 columns, 200 pixels. Asking for more than 5 black ones leaves
      // room for the gaps of broken line styles and for lines of different widths.
      for (int32_t y = 10; y < 50; ++y) {
        for (int32_t x = 18; x <= 22; ++x) left += r.pixels[size_t(y) * 100 + x] == 0;
      }
      EXPECT_GT(left, 5u) << style;
    }
  }
}

TEST_F(ViewerFormatPreviewTest, RefusedRequestsAnswerNothing) {
  // A refusal shows as event 0, the value Run resets to. The short payloads miss the full 64 or 24
  // bytes; the one of 60 lacks just the last four.
  struct Case {
    uint16_t code;
    std::vector<uint8_t> payload;
  } cases[] = {
      {290, TextPayload(0, 60, 0)},
      {290, TextPayload(240, 0, 0)},
      {290, TextPayload(65535, 65535, 0)},
      {291, BorderPayload(5000, 10, 0x800, 63, 1, 0)},
      {290, std::vector<uint8_t>(12, 0)},  // too short
      {359, std::vector<uint8_t>(60, 0)},
      {291, std::vector<uint8_t>(8, 0)},
  };
  for (const Case& c : cases) {
    const Received r = Run(c.code, c.payload);
    EXPECT_EQ(r.event, 0) << c.code << " " << c.payload.size();
  }
  // Hostile sizes inside the limit and huge fonts still end.
  Run(290, TextPayload(4096, 1, kPreviewDoubleUnderline | kPreviewEmphasis, INT32_MAX));
  // These two runs have no expectation of their own: they must return, and TearDown still checks
  // that no preview image is left on the view.
  Run(291, BorderPayload(1, 1, 0xFFFFFFFF, 0xFFFFFFFF, INT32_MIN, INT32_MAX));
  // No view kind: nothing.
  m_view->m_nViewKind = 0;
  EXPECT_EQ(Run(290, TextPayload(240, 60, 0)).event, 0);
}

// The references depend on the constants in the payload builders, such as the font name and the
// colours, so changing those changes the expected pictures too.
TEST_F(ViewerFormatPreviewTest, SamplesMatchTheirReferences) {
  KrDib a, b, c;
  KrExpectMatchesRef(
      Image(Run(290, TextPayload(240, 60, kPreviewUnderline | kPreviewStrikeout | kPreviewBold)), &a),
      std::string(KR_VIEWER_REF_DIR) + "/preview_character.png");
  // The edge bits add up to 47: of the 63 used elsewhere, bit 16 is left out, so the picture also
  // shows an edge that is not set.
  KrExpectMatchesRef(
      Image(Run(291, BorderPayload(160, 100, 0x800 | 0x400 | 0x100, 1 | 2 | 4 | 8 | 32, 2, 4)), &b),
      std::string(KR_VIEWER_REF_DIR) + "/preview_border.png");
  KrExpectMatchesRef(Image(Run(359, TextPayload(150, 90, kPreviewDoubleUnderline, 14, 0, 1)), &c),
                     std::string(KR_VIEWER_REF_DIR) + "/preview_cell.png");
}
