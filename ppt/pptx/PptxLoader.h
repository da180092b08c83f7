// PptxLoader: the PPTX package reader. It opens the package, reads the
// presentation part (slide size, slide list, default text style) and turns
// one slide at a time, with its layout and master, into slide page records:
// placeholders take their place and text styles from the layout and the
// master, colours resolve through the master's theme and colour map.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ppt/model/SlidePageRecord.h"
#include "ppt/pptx/PptxXmlNode.h"

class DmlTheme;
class KwpPenStroke;
class OoxmlPackage;

class PptxLoader {
 public:
  PptxLoader();
  ~PptxLoader();
  PptxLoader(const PptxLoader&) = delete;
  PptxLoader& operator=(const PptxLoader&) = delete;

  // Status codes: 1 opened, -4 not a presentation package, -1 out of memory.
  int32_t open(const char* path);
  // Over a package already open (owned by the caller).
  int32_t openPackage(OoxmlPackage* package);
  int32_t slideCount() const { return static_cast<int32_t>(m_slideIds.size()); }
  int32_t slideWidth() const { return m_nSlideW; }
  int32_t slideHeight() const { return m_nSlideH; }
  // The number the first slide shows (firstSlideNum, 1 when absent).
  int32_t firstSlideNumber() const { return m_nFirstSlideNumber; }
  OoxmlPackage* package() const { return m_pPackage; }
  // The presentation carries write-protection data (modifyVerifier).
  bool modifyVerifier() const { return m_bModifyVerifier; }
  // Whether the slide show uses the slides' timings (presentation
  // properties; on unless they switch them off).
  bool useTimings() const { return m_bUseTimings; }
  // Pen drawings kept from one package at most.
  static constexpr size_t kMaxPenDrawings = 4096;
  // The pen drawings of the package (its pen-drawing part), in order.
  const std::vector<std::unique_ptr<KwpPenStroke>>& penDrawings() const { return m_penDrawings; }
  // The pen drawing a shape of that name shows ("PenDraw" and the id's
  // first run of digits), or null.
  const KwpPenStroke* penDrawingOf(const std::string& shapeName) const;

  // The page record of slide n (1-based; past the end reads slide 1), or
  // null when the slide part cannot be read. The layout and master records
  // the slide follows come out through the two keys (part names).
  std::unique_ptr<SlidePageRecord> loadSlide(int32_t n, std::string* layoutKey,
                                             std::string* masterKey);
  // The records of a layout or master named by its key (its non-placeholder
  // shapes and background), or null.
  std::unique_ptr<SlidePageRecord> loadLayout(const std::string& key);
  std::unique_ptr<SlidePageRecord> loadMaster(const std::string& key);

  // Turns and mirrors a group's members (page twips) about the group's
  // centre by the group's rotation (degrees, clockwise) and flips.
  static void turnMembers(QbGroup* group, const KrRect& rect, int32_t rotation, bool flipH,
                          bool flipV);

  // The EMU length as twips (× 1440 / 914400, half away from zero).
  static int32_t emuToTwips(int64_t emu);
  // The stored master-id word of a layout: id + number × 256 in 64 bits,
  // saturated to the 32-bit range.
  static int32_t masterIdWord(int64_t masterId, int64_t layoutNumber);

 public:
  struct Context;

 private:
  struct MasterInfo {
    std::string relId;  // of the presentation part's relationship
    std::string part;
    std::unique_ptr<PptxXmlNode> tree;
    std::unique_ptr<DmlTheme> theme;
    std::unique_ptr<PptxXmlNode> themeTree;  // the theme part, for its effect styles
    std::string themePart;                   // its name (read with the tree)
    bool themeTreeRead = false;
    int64_t id = 0;  // the presentation part's sldMasterId id
  };
  struct PartRel {
    std::string id;
    std::string type;    // local type name ("image", "slideLayout", ...)
    std::string target;  // part name, resolved
  };
  struct LayoutInfo {
    std::string part;
    std::string masterPart;
    std::unique_ptr<PptxXmlNode> tree;
  };
  bool readPresentation();
  // The presentation properties part (useTimings) and the pen-drawing part.
  void readPresProps();
  void readPenDrawings();
  // A part's own relationships (internal targets), read once.
  const std::vector<PartRel>& relationshipsOf(const std::string& part);
  // The first target of a local relationship type, empty when none.
  std::string relatedPart(const std::string& part, const char* localType);
  // The part a relationship of a part points at, empty when none.
  std::string targetOf(const std::string& part, const char* rid);
  // The target of a part's relationship: a part of the package, or as
  // written when the relationship points outside it (external set); false
  // when the part has no such relationship.
  bool linkOf(const std::string& part, const char* rid, std::string* target, bool* external);
  // The slide link of an hlinkClick in the part (its relationship's target
  // and its action), or null.
  std::shared_ptr<const SlideLink> clickAction(const PptxXmlNode* click, const std::string& part);
  // A picture's media link (audio, QuickTime or video file) into the shape.
  void readMedia(const PptxXmlNode* nv, const Context& cx, QbShape* shape);
  // The image part a blip embeds, empty when none.
  std::string imageOf(const std::string& part, const PptxXmlNode* blip);
  MasterInfo* masterByPart(const std::string& part);
  // The 1-based number of a layout in its master's layout list, 0 if absent.
  int32_t layoutNumber(MasterInfo* master, const std::string& layoutPart);
  LayoutInfo* layoutOfSlide(const std::string& slideRel, const std::string& slidePart);
  void convertTree(const PptxXmlNode* spTree, Context& cx, SlidePageRecord* page);
  void convertChildren(const PptxXmlNode* tree, Context& cx, std::vector<std::unique_ptr<QbShape>>* out,
                       int32_t depth);
  std::unique_ptr<QbShape> convertShape(const PptxXmlNode* sp, Context& cx);
  // A diagram drawing's turned shape whose text has a box of its own
  // (txXfrm): that text as a box of its own, turned by the shape's turn and
  // the box's (it was turned with the shape only), taken out of the shape;
  // null otherwise.
  std::unique_ptr<QbShape> turnedTextBox(const PptxXmlNode* sp, const Context& cx, QbShape* shape);
  // A diagram frame's saved drawing as a group, or null when it has none.
  std::unique_ptr<QbGroup> convertDiagram(const PptxXmlNode* frame, Context& cx, int32_t depth);
  // A diagram without a saved drawing laid out from its four parts into a
  // shape tree of the saved drawing's form; null when its layout is not
  // one the diagram engine lays out or a part is missing.
  std::unique_ptr<PptxXmlNode> layOutDiagram(const PptxXmlNode* relIds, const std::string& dataPart,
                                             const PptxXmlNode* frameExt, const Context& cx);
  void readBackground(const PptxXmlNode* cSld, Context& cx, QbFill* out);
  // The fill and line of a shape-tree item (its shape properties, else its
  // style's references) into the shape; false when it gives neither.
  bool convertFormat(const PptxXmlNode* item, Context& cx, QbShape* shape);
  // One fill element (solid, gradient, picture, pattern, none) into the
  // fill, a theme style's placeholder colour standing for styleColour;
  // false when the element is no fill.
  bool applyFill(const PptxXmlNode* fill, const Context& cx, uint32_t styleColour, QbFill* out);
  // A picture fill (blipFill) into the fill: its image, whether it tiles and
  // its opacity; false without an image.
  bool readPictureFill(const PptxXmlNode* blipFill, const Context& cx, QbFill* out);
  // A line element into the line (width, colour, dash, ends).
  void applyLine(const PptxXmlNode* ln, const Context& cx, uint32_t styleColour, QbLine* out);
  // A text body whose own body properties name a text warp preset makes its
  // shape WordArt, with its first text run's fill and line.
  void convertWordArt(const PptxXmlNode* txBody, const Context& cx, QbShape* shape);
  // A pattern fill (pattFill, may be null) into the fill; false without one.
  bool readPattern(const PptxXmlNode* patt, const Context& cx, QbFill* out, uint32_t styleColour = kQbNoColour);
  // A custom geometry's paths (numbers and the paths' own names l, t, r,
  // b, w, h, hc, vc, wd2, hd2) into the shape's custom outline, in the
  // first path's space; a path the reader cannot evaluate leaves the
  // shape its preset. The shape's extent (EMU) stands in for a path
  // without a size.
  void readCustomGeometry(const PptxXmlNode* cust, int64_t w, int64_t h, QbShape* shape);
  // The effects of an effect list (glow, shadows, reflection, soft edge)
  // into the shape: effect records, and a shadow as the drawing records
  // give one (a picture's outer shadow is opaque unless its colour says).
  // A theme's effect style (themeStyle) gives only its outer shadow's
  // effect record, its placeholder colour the style reference's.
  // The effects that apply of a holder (shape or table properties, a
  // theme's effect style): its effect list when that has entries, else its
  // effect graph; null when it has neither.
  static const PptxXmlNode* effectListOf(const PptxXmlNode* holder);
  // A shape's 3-D descriptions (sp3d, scene3d; either may be null) into its
  // body and view records.
  void read3D(const PptxXmlNode* sp3d, const PptxXmlNode* scene3d, const Context& cx, QbShape* shape);
  void readEffects(const PptxXmlNode* list, const Context& cx, bool picture, QbShape* shape, bool themeStyle,
                   uint32_t styleColour);
  // What a table style gives a cell's text (-1, no colour, empty: nothing).
  struct TextOverride {
    int32_t bold = -1;
    int32_t italic = -1;
    uint32_t colour = kQbNoColour;
    std::string font;
  };
  // Converts a text body's paragraphs into the shape: the level styles in
  // force lowest first (the shape's own list style last), the colour of the
  // shape's font reference, and a table cell's style (or null). The
  // master placeholder's list style, when one of the styles, gives its
  // levels' properties but no line spacing.
  void convertText(const PptxXmlNode* txBody, const std::vector<const PptxXmlNode*>& styles, Context& cx,
                   uint32_t fontRefColour, const TextOverride* cell, QbShape* shape,
                   const std::string& fontRefFace = std::string(), const PptxXmlNode* masterList = nullptr);
  // A graphic frame's table (a:tbl) into the frame's shape record: its
  // cells with their text, fills and borders from the cells' own
  // properties over the table style's. False when there is no table.
  // The frame's offset (x, y) is in EMU of the frame's coordinate space.
  bool convertTable(const PptxXmlNode* tbl, Context& cx, int64_t x, int64_t y, QbShape* frame);
  // The picture an embedded object's frame shows (the picture saved with
  // it, else its shape in the slide's legacy drawing) into the frame's
  // record, which becomes a picture; false when there is none.
  bool convertObjectPreview(const PptxXmlNode* data, const PptxXmlNode* ole, Context& cx, QbShape* frame);
  // The pictures of a slide's legacy drawing that no object frame shows.
  void addLegacyPictures(Context& cx, SlidePageRecord* page);
  // The image part of a legacy drawing shape's image data, empty when none.
  std::string vmlImageOf(const std::string& vmlPart, const PptxXmlNode* shape);
  // The body text of a slide's notes page into its record.
  void readNotes(const std::string& slidePart, MasterInfo* master, SlidePageRecord* record);
  // The review comments of a slide (its comments part) into its record.
  void readComments(const std::string& slidePart, SlidePageRecord* record);
  // The slide's transition and animations (p:transition, p:timing).
  void readSlideShow(const PptxXmlNode* root, MasterInfo* master, SlidePageRecord* record);
  // The table styles of the package (the tableStyles part), read once.
  const PptxXmlNode* tableStyle(const char* styleId);
  // The record of a page part: size, master-shape switch, background, shapes.
  void fillRecord(SlidePageRecord* record, const std::string& part, const PptxXmlNode* root,
                  const LayoutInfo* layout, MasterInfo* master);

  OoxmlPackage* m_pPackage = nullptr;  // owned when m_bOwnsPackage
  bool m_bOwnsPackage = false;
  std::string m_presentationPart;
  std::vector<std::string> m_slideIds;  // relationship ids in show order
  int32_t m_nSlideW = 14400;
  int32_t m_nSlideH = 10800;
  std::unique_ptr<PptxXmlNode> m_presentation;
  std::vector<std::unique_ptr<MasterInfo>> m_masters;
  // A master's theme seen through a page's colour-map override, by the
  // master part and the mapping.
  std::map<std::string, std::unique_ptr<DmlTheme>> m_mappedThemes;
  const DmlTheme* mappedTheme(MasterInfo* master, const PptxXmlNode* mapping);
  std::vector<std::unique_ptr<LayoutInfo>> m_layouts;
  int32_t m_nCurrentSlide = 0;
  int32_t m_nFirstSlideNumber = 1;
  std::map<std::string, std::vector<PartRel>> m_rels;
  // Per part: the relationships that point outside the package (id, target).
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_externalRels;
  std::unique_ptr<PptxXmlNode> m_tableStyles;
  std::string m_notesMasterPart;
  std::unique_ptr<PptxXmlNode> m_notesMaster;
  bool m_bTableStylesRead = false;
  bool m_bModifyVerifier = false;
  bool m_bUseTimings = true;
  std::vector<std::unique_ptr<KwpPenStroke>> m_penDrawings;
};

// The text of automatic number n in a numbering scheme named as DrawingML
// names them ("arabicPeriod", "romanUcParenBoth", ...).
std::u16string SlideAutoNumberText(const std::string& scheme, int32_t n);
