// OoxmlChartPart: the data object of a chart part of an OOXML package. The
// chart becomes a picture by being drawn through the spreadsheet engine;
// that drawing is the chart subsystem's renderer, installed with
// setRenderer. Without it a chart yields no picture.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "image/ObjDataBase.h"

class OoxmlPackage;

class OoxmlChartPart : public ObjDataBase {
 public:
  // Draws the chart of `part` into image (sized for the picture target's
  // rectangle, or the chart's box); true when something was drawn.
  using Renderer = bool (*)(OoxmlChartPart* part, KrPictureTarget* target, KrDib* image);
  static void setRenderer(Renderer renderer);

  OoxmlChartPart(OoxmlPackage* package, const char* sourcePartName, const char* relationshipId);
  // Removes the saved fallback file and frees its path.
  ~OoxmlChartPart() override;

  int32_t load(KrPictureTarget* target, KrDib* image, int32_t cache) override {
    return loadPicture(target, image, cache) ? 1 : 0;
  }
  uint8_t* data(int32_t* size) override { return getData(size, false); }
  int32_t objectKind() const override { return 0; }
  int32_t takeOwned() override;

  bool loadPicture(KrPictureTarget* target, KrDib* image, int32_t cache);
  bool renderChart(KrPictureTarget* target, KrDib* image);
  // Renders the chart at 100 percent: *value gets the packed DIB's size.
  // With toFile the picture is saved as "<temp>/<relationship id>_chart.jpeg"
  // (the engine's temporary folder; ids with "/" or "\\" are refused) and
  // that path is answered (engine heap; the object keeps a copy and removes
  // the file when it dies); otherwise null.
  uint8_t* getData(int32_t* value, bool toFile);

  int32_t m_box[4] = {0, 0, 0, 0};  // left, top, right, bottom in twips
  OoxmlPackage* m_pPackage = nullptr;  // borrowed
  int32_t m_nChartStyle = 0;
  KrString m_strSourcePartName;
  KrString m_strRelationshipId;
  char* m_pSavedPath = nullptr;  // owned (engine heap)
};
