// KrExportAdapter: the output adapter whose operations call the PDF export
// forwarders (which do nothing while no export target exists).
#pragma once

#include "graphics/export/KrOutputAdapter.h"

// Supplies the forwarding operations KrOutputAdapter leaves pure and adds no state. The base
// decides when they run: its listener callbacks mostly use the single-attribute setters, while
// syncFont sends a new context's name through selectFontName and then its whole state through
// setFontAttributes.
class KrExportAdapter : public KrOutputAdapter {
 public:
  explicit KrExportAdapter(KrFontContext* font) : KrOutputAdapter(font) {}
  ~KrExportAdapter() override;

  void setFontName(const uint16_t* name, int32_t length) override;
  void setTextColor(uint32_t colour) override;
  void setTextColor2(uint32_t colour) override;
  void setFontSize(int32_t size) override;
  void setTextAngle(int32_t degrees) override;
  void setFontAttr(int32_t attribute) override;
  void setItalic(int32_t flag) override;
  void setBold(int32_t flag) override;
  void selectFontName(const uint16_t* name, int32_t length, int32_t flag) override;
  void setFontAttributes(const KrPdfFontState& state) override;
  // Called by the base's drawRun, which ignores this answer and returns its own measured width.
  int32_t drawTextRun(const uint16_t* text, int32_t count, const KrPoint& position, int32_t width,
                      float scale) override;
  int32_t drawText(const uint16_t* text, int32_t count, const KrPoint& position,
                   int32_t extra) override;
};
