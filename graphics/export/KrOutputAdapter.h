// KrOutputAdapter: the bridge that hands a painter's text runs and font
// settings to the PDF export target instead of rasterising them. It follows
// one font context at a time: it is that context's listener (the context's
// back-pointer to its adapter), so every attribute the context changes
// reaches the target at once; runs are placed by the context's metrics.
//
// The forwarding operations (slots 2 to 13) are pure here;
// KrExportAdapter fills them with calls of the export forwarders.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/records/PdfExportTarget.h"
#include "font/KrFontContext.h"
#include "font/KrFontListener.h"

class KrOutputAdapter : public KrFontListener {
 public:
  // Links the adapter to `font` (may be null).
  explicit KrOutputAdapter(KrFontContext* font);
  ~KrOutputAdapter() override;
  KrOutputAdapter(const KrOutputAdapter&) = delete;
  KrOutputAdapter& operator=(const KrOutputAdapter&) = delete;

  virtual void setFontName(const uint16_t* name, int32_t length) = 0;                   // 2
  virtual void setTextColor(uint32_t colour) = 0;                                       // 3
  virtual void setTextColor2(uint32_t colour) = 0;                                      // 4
  virtual void setFontSize(int32_t size) = 0;                                           // 5
  virtual void setTextAngle(int32_t degrees) = 0;                                       // 6
  virtual void setFontAttr(int32_t attribute) = 0;                                      // 7
  virtual void setItalic(int32_t flag) = 0;                                             // 8
  virtual void setBold(int32_t flag) = 0;                                               // 9
  virtual void selectFontName(const uint16_t* name, int32_t length, int32_t flag) = 0;  // 10
  virtual void setFontAttributes(const KrPdfFontState& state) = 0;                      // 11
  virtual int32_t drawTextRun(const uint16_t* text, int32_t count, const KrPoint& position,
                              int32_t width, float scale) = 0;  // 12
  virtual int32_t drawText(const uint16_t* text, int32_t count, const KrPoint& position,
                           int32_t extra) = 0;  // 13

  // Keeps the target's font in step with `font` (the painter's font
  // context after every selection): a new context is linked and its whole
  // state handed over; the current one hands over what changed since the
  // last hand-over. Null does nothing.
  void syncFont(KrFontContext* font);
  // Forgets `font` when it is the current context (the painter selected
  // another one): the context's back-pointer is cleared.
  void unlinkFont(KrFontContext* font);
  // Draws `count` units of `text` at `position` (the top of the text cell;
  // moved to where the run was placed), turned by `extraAngle` degrees
  // beside the font's own escapement about `origin`. Answers the run's
  // advance width through the font context (0 without one).
  int32_t drawRun(const uint16_t* text, KrPoint* position, const KrPoint& origin, int32_t count,
                  int32_t extraAngle, int32_t flag);
  // Turns `point` about `origin` by `degrees` (single-precision pi; the
  // results truncated toward zero).
  static void rotatePoint(const KrPoint& origin, KrPoint* point, int32_t degrees);

  // The advance width drawRun gives the run upright (0 without a context).
  int32_t advanceOf(const uint16_t* text, int32_t count) {
    return m_pFont != nullptr && text != nullptr && count > 0 ? runWidth(m_pFont, text, count) : 0;
  }
  KrFontContext* font() const { return m_pFont; }
  // The current context's line height and ascent (0 without one), read
  // when asked: every cell of a sheet selects its font, and few runs need
  // them.
  int32_t lineHeight() const;
  int32_t ascent() const;

  // The context's changes, as its listener.
  void faceChanged(const uint16_t* name, int32_t length) override;
  void textColorChanged(uint32_t packed, uint8_t g, uint8_t b) override;
  void secondColorChanged(uint32_t packed, uint8_t g, uint8_t b) override;
  void sizeChanged(int32_t deviceSize) override;
  void rotationChanged(int32_t angle) override;
  void boldChanged(int32_t flag) override;
  void italicChanged(int32_t flag) override;
  // A context that ends while linked is forgotten, as a painter forgets it.
  void contextEnded(KrFontContext* font) override { unlinkFont(font); }

 private:
  KrPdfFontState stateOf(KrFontContext* font) const;
  void handOver(KrFontContext* font, bool face);
  // The advance width of a run through the context, its Latin-1 characters
  // from the widths kept for the context's look.
  int32_t runWidth(KrFontContext* font, const uint16_t* text, int32_t count);

  KrFontContext* m_pFont = nullptr;  // borrowed
  // What was last handed to the target: the context's own change flags are
  // the font engine's (its push clears them), so the adapter keeps its own.
  KrPdfFontState m_sent{};
  bool m_bSent = false;
  // The Latin-1 widths of one look (-1: not measured yet): a page of cells
  // draws thousands of runs in a few looks, and the font engine measures
  // each character anew.
  KrFontMeasureKey m_look{};
  bool m_bLook = false;
  int32_t m_widths[256];
};
