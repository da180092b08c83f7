#include "sheet/import/xlsxBook.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/text/KrUtf8.h"
#include "kwp/base/KwpPenStroke.h"
#include "officex/docx/DmlTheme.h"
#include "sheet/import/XlsxAlignmentHandler.h"
#include "sheet/import/XlsxDrawingReader.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/import/XlsxPivotCaches.h"
#include "sheet/import/XlsxSheetHandler.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/values/xlsNumberFormatTable.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/KrDecryptContext.h"

// The handler of the workbook, theme, styles and shared-strings parts. The
// binding's first word is the sub-state (the container being read), the
// second the part kind chosen by the root element.
//
// Cell alignment words of the model filled here: alignWord1 the text
// rotation, alignWord2 the indent, alignWord3 the reading order.
class XlsxWorkbookPartReader : public XmlHandler, public XlsxAlignmentOwner {
 public:
  enum PartKind : uintptr_t { kNone = 0, kWorkbook = 1, kStyles = 2, kStrings = 3, kSkipped = 99 };
  enum SubState : uintptr_t {
    kTop = 0,
    kFonts = 4,
    kBorders = 5,
    kFills = 6,
    kNumFmts = 7,
    kColors = 8,
    kCellStyleXfs = 9,
    kCellXfs = 10,
    kDxfs = 11,
    kInDxf = 12,
    kInFont = 40,
    kInBorder = 50,
    kInBorderSide = 51,
    kInFill = 60,
    kInGradient = 62,
    kInXf = 100,
    kInSi = 30,
    kInRunProperties = 31,
    kDefinedNames = 52,
    kDefinedName = 51,
  };

  explicit XlsxWorkbookPartReader(xlsxBook* book) : book_(book) {}
  ~XlsxWorkbookPartReader() override {
    for (xlsFont* f : fonts_) delete f;
    for (xlsCellFill* f : fills_) delete f;
    for (xlsCellBorder* b : borders_) delete b;
    delete runFont_;
  }

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;
  // Moves the file's fonts, fills and borders into the model tables.
  void mapStyleRecords();
  xlsCellFormat* alignmentTarget() override { return xf_; }
  // The alignment handler (made on first use) reads the element of `f`.
  XlsxAlignmentHandler* alignmentHandler(XmlCallbackFrame* f) { return XlsxAlignmentHandler::install(&alignment_, this, f); }

  bool sawTheme = false;
  std::vector<uint32_t> themeColours;

 private:
  void onWorkbookElement(XmlCallbackFrame* f, const char* local, const char* const* a);
  void onStylesElement(XmlCallbackFrame* f, const char* local, const char* const* a);
  void onStringsElement(XmlCallbackFrame* f, const char* local, const char* const* a);
  void onThemeElement(XmlCallbackFrame* f, const char* local, const char* const* a);
  void readFontElement(xlsFont* font, const char* local, const char* const* a);

  xlsxBook* book_;                   // borrowed: the workbook owns this reader
  std::vector<xlsFont*> fonts_;      // file order, owned until mapped
  std::vector<xlsCellFill*> fills_;  // file order, owned until mapped
  std::vector<xlsCellBorder*> borders_;
  std::vector<int32_t> fontMap_, fillMap_, borderMap_;
  bool mapped_ = false;
  // The font and fill the file's cell styles name (file indexes, -1 when a
  // style leaves one out), for cell formats that leave theirs out.
  struct StyleParts {
    int32_t fontId = -1;
    int32_t fillId = -1;
  };
  std::vector<StyleParts> cellStyles_;
  // Cell formats and shared-string items read so far, for the time slice.
  int64_t xfsRead_ = 0;
  int64_t itemsRead_ = 0;
  xlsCellFormat* xf_ = nullptr;        // the cell format being read (owned by the book)
  uint16_t* pendingColour_ = nullptr;  // the border side whose colour comes next
  // The records the font, fill and border states fill: the last of the
  // file's lists, or the parts of a differential format (borrowed).
  xlsFont* font_ = nullptr;
  xlsCellFill* fill_ = nullptr;
  xlsCellBorder* border_ = nullptr;
  bool firstStop_ = false;
  xlsFont* runFont_ = nullptr;  // the run properties being read, owned
  xlsDxf* dxf_ = nullptr;       // the differential format being read (the book's)
  XlsxSharedString* item_ = nullptr;
  int32_t themeColourSlot_ = -1;
  std::unique_ptr<XlsxAlignmentHandler> alignment_;
  xlsName* name_ = nullptr;  // the defined name being read (the book's)
};

namespace {
constexpr int32_t kMaxCellText = 32767;

// The index of the first record from `from` on equal to `record` (which is
// then deleted), else `add`'s index for it.
template <typename T, typename Get, typename Add>
int32_t CanonicalIndex(T* record, int32_t from, int32_t count, Get get, Add add) {
  for (int32_t i = from; i < count; ++i) {
    if (get(i) != nullptr && get(i)->compareTo(record) == 0) {
      delete record;
      return i;
    }
  }
  return add(record);
}
// Theme colour numbers as cells use them: the light and dark pairs come swapped.
const char* const kThemeSlots[12] = {"lt1",     "dk1",     "lt2",     "dk2",
                                     "accent1", "accent2", "accent3", "accent4",
                                     "accent5", "accent6", "hlink",   "folHlink"};
}  // namespace

int32_t XlsxWorkbookPartReader::CallbackStartElement(XmlCallbackFrame* f) {
  const char* local = XlsxLocalName(f->element->name);
  const char* const* a = f->element->attributes;
  switch (f->binding.user2) {
    case kNone:
      if (std::strcmp(local, "workbook") == 0) {
        f->binding.user2 = kWorkbook;
      } else if (std::strcmp(local, "styleSheet") == 0) {
        f->binding.user2 = kStyles;
        book_->completeDefaults();
      } else if (std::strcmp(local, "sst") == 0) {
        f->binding.user2 = kStrings;
        // The count only reserves what the part can hold: an item takes at
        // least 7 bytes ("<si/>" in a list); more items grow on demand.
        const int32_t n = XlsxReadInt(XlsxFindAttr(a, "uniqueCount"));
        if (n > 0) book_->strings_.reserve(static_cast<size_t>(std::min(n, 1 << 16)));
      } else if (std::strcmp(local, "theme") == 0) {
        f->binding.user2 = 4;
        sawTheme = true;
      } else {
        f->flags |= kXmlSkip;
      }
      f->binding.user1 = kTop;
      return 1;
    case kWorkbook:
      onWorkbookElement(f, local, a);
      return 1;
    case kStyles:
      onStylesElement(f, local, a);
      return 1;
    case kStrings:
      onStringsElement(f, local, a);
      return 1;
    case 4:
      onThemeElement(f, local, a);
      return 1;
    default:
      f->flags |= kXmlSkip;
      return 1;
  }
}

void XlsxWorkbookPartReader::onThemeElement(XmlCallbackFrame* f, const char* local,
                                            const char* const* a) {
  if (f->binding.user1 == 0 && std::strcmp(local, "clrScheme") == 0) {
    f->binding.user1 = 1;
    themeColours.assign(12, 0);
    return;
  }
  if (f->binding.user1 == 1) {
    for (int32_t i = 0; i < 12; ++i) {
      if (std::strcmp(local, kThemeSlots[i]) == 0) {
        f->binding.user1 = 2;
        themeColourSlot_ = i;
        return;
      }
    }
    f->flags |= kXmlSkip;
    return;
  }
  if (f->binding.user1 == 2 && themeColourSlot_ >= 0) {
    const char* value = nullptr;
    if (std::strcmp(local, "srgbClr") == 0) value = XlsxFindAttr(a, "val");
    if (std::strcmp(local, "sysClr") == 0) value = XlsxFindAttr(a, "lastClr");
    if (value != nullptr)
      themeColours[static_cast<size_t>(themeColourSlot_)] = XlsxParseHex(value) & 0xFFFFFF;
    f->flags |= kXmlSkip;
  }
}

void XlsxWorkbookPartReader::onWorkbookElement(XmlCallbackFrame* f, const char* local,
                                               const char* const* a) {
  if (std::strcmp(local, "sheets") == 0) return;
  if (std::strcmp(local, "sheet") == 0) {
    if (book_->sheetCounter_ >= xlsxBook::kMaxSheets) {
      book_->tooManySheets_ = true;
      f->flags |= kXmlSkip;
      return;
    }
    // Appended in place: numbering the whole list at each sheet is quadratic.
    while (book_->sheetCounter_ >= book_->getCount()) {
      const int32_t n = book_->getCount();
      book_->setCount(n + 1);
      book_->setAt(n, book_->createSheet(n));
    }
    xlsxSheet* sheet = book_->getXlsxSheet(book_->sheetCounter_);
    sheet->setName(Utf8ToKrString(XlsxFindAttr(a, "name")));
    sheet->setSheetIndex(book_->sheetCounter_);
    const char* id = XlsxFindAttr(a, "id");
    sheet->relationshipId = id == nullptr ? "" : id;
    const char* state = XlsxFindAttr(a, "state");
    sheet->hidden = state == nullptr                        ? 0
                    : std::strcmp(state, "hidden") == 0     ? 1
                    : std::strcmp(state, "veryHidden") == 0 ? 2
                                                            : 0;
    sheet->loaded = 0;
    ++book_->sheetCounter_;
    f->flags |= kXmlSkip;
    return;
  }
  if (std::strcmp(local, "definedNames") == 0) {
    f->binding.user1 = kDefinedNames;
    f->flags |= kXmlAlwaysEnd;
    return;
  }
  if (std::strcmp(local, "definedName") == 0 && f->binding.user1 == kDefinedNames) {
    // The name's formula is its text; it is compiled once every name is in,
    // before any sheet's formulas are read.
    name_ = nullptr;
    if (book_->getNameCount() < xlsxBook::kMaxNames) {
      const char* text = XlsxFindAttr(a, "name");
      std::string value = text != nullptr ? text : "";
      if (value.compare(0, 6, "_xlnm.") == 0) value.erase(0, 6);
      auto* name = new xlsName(book_);
      name->setName(Utf8ToKrString(value.c_str(), static_cast<int32_t>(value.size())));
      const char* scope = XlsxFindAttr(a, "localSheetId");
      const int32_t sheet = scope != nullptr ? XlsxReadInt(scope) : -1;
      name->setScope(sheet >= 0 && sheet < book_->getCount() ? sheet + 1 : 0);
      book_->addName(name);
      name_ = name;
    }
    f->binding.user1 = kDefinedName;
    f->flags |= kXmlAlwaysEnd;
    return;
  }
  if (std::strcmp(local, "pivotCaches") == 0 || std::strcmp(local, "externalReferences") == 0) return;
  if (std::strcmp(local, "externalReference") == 0) {
    const char* id = XlsxFindAttr(a, "id");
    if (book_->externalBooks_.size() < XlsxExternalBook::kMaxSheets) {
      book_->externalBooks_.emplace_back();
      book_->externalBooks_.back().relationshipId = id != nullptr ? id : "";
    }
    f->flags |= kXmlSkip;
    return;
  }
  if (std::strcmp(local, "pivotCache") == 0) {
    const char* id = XlsxFindAttr(a, "id");
    const char* cacheId = XlsxFindAttr(a, "cacheId");
    const int32_t position = book_->pivotCaches().count();
    if (id != nullptr && cacheId != nullptr) {
      if (XlsxPivotCache* cache = book_->pivotCaches().append()) cache->setRef(XlsxReadInt(cacheId), id, position);
    }
    f->flags |= kXmlSkip;
    return;
  }
  if (std::strcmp(local, "fileSharing") == 0) {
    // The attributes count by being there, whatever they say.
    if (XlsxFindAttr(a, "reservationPassword") != nullptr) book_->fileFlags |= xlsBook::kFileWriteProtected;
    if (XlsxFindAttr(a, "readOnlyRecommended") != nullptr) book_->fileFlags |= xlsBook::kFileReadOnlyRecommended;
  }
  if (std::strcmp(local, "workbookPr") == 0) {
    // A deviation kept on purpose: xsd:boolean, so "true" counts like "1".
    if (XlsxReadBool(XlsxFindAttr(a, "date1904"))) {
      book_->date1904 = 1;
      book_->getNumFormatContext()->date1904 = true;
    }
  }
  if (std::strcmp(local, "calcPr") == 0) {
    // Automatic unless the workbook says manual.
    const char* mode = XlsxFindAttr(a, "calcMode");
    book_->automaticCalculation = mode != nullptr && std::strcmp(mode, "manual") == 0 ? 0 : 1;
  }
  f->flags |= kXmlSkip;
}

void XlsxWorkbookPartReader::readFontElement(xlsFont* font, const char* local,
                                             const char* const* a) {
  XlsxReadFontElement(book_, font, local, a);
}

void XlsxReadFontElement(xlsBook* book, xlsFont* font, const char* local, const char* const* a) {
  if (book == nullptr || font == nullptr || local == nullptr) return;
  const char* val = XlsxFindAttr(a, "val");
  const bool on = (a == nullptr || a[0] == nullptr) || val == nullptr || XlsxReadBool(val);
  if (std::strcmp(local, "sz") == 0) {
    double points = 0;
    XlsxReadDouble(val, &points);
    if (points < 0 || points > 409) points = 11;
    font->height = static_cast<int32_t>(points) * (font->script != 0 ? 10 : 20);
  } else if (std::strcmp(local, "name") == 0 || std::strcmp(local, "rFont") == 0) {
    font->faceName = Utf8ToKrString(val);
  } else if (std::strcmp(local, "color") == 0) {
    font->colourIndex = static_cast<uint16_t>(XlsxReadColorAttr(book->getPalette(), a));
  } else if (std::strcmp(local, "b") == 0) {
    if (on) font->bold = 1;
  } else if (std::strcmp(local, "i") == 0) {
    if (on) font->italic = 1;
  } else if (std::strcmp(local, "strike") == 0) {
    if (on) font->strikeout = 1;
  } else if (std::strcmp(local, "u") == 0) {
    if (val == nullptr || std::strcmp(val, "single") == 0)
      font->underline = 1;
    else if (std::strcmp(val, "double") == 0)
      font->underline = 2;
    else if (std::strcmp(val, "singleAccounting") == 0)
      font->underline = 3;
    else if (std::strcmp(val, "doubleAccounting") == 0)
      font->underline = 4;
  } else if (std::strcmp(local, "vertAlign") == 0 && val != nullptr) {
    if (std::strcmp(val, "superscript") == 0) font->script = 1;
    if (std::strcmp(val, "subscript") == 0) font->script = 2;
    if (font->script != 0 && font->height != 0) font->height /= 2;
  }
}

void XlsxWorkbookPartReader::onStylesElement(XmlCallbackFrame* f, const char* local,
                                             const char* const* a) {
  xlsPalette* palette = book_->getPalette();
  switch (f->binding.user1) {
    case kTop:
      if (std::strcmp(local, "fonts") == 0)
        f->binding.user1 = kFonts;
      else if (std::strcmp(local, "borders") == 0)
        f->binding.user1 = kBorders;
      else if (std::strcmp(local, "fills") == 0)
        f->binding.user1 = kFills;
      else if (std::strcmp(local, "numFmts") == 0)
        f->binding.user1 = kNumFmts;
      else if (std::strcmp(local, "colors") == 0)
        f->binding.user1 = kColors;
      else if (std::strcmp(local, "cellStyleXfs") == 0)
        f->binding.user1 = kCellStyleXfs;
      else if (std::strcmp(local, "cellXfs") == 0)
        f->binding.user1 = kCellXfs;
      else if (std::strcmp(local, "dxfs") == 0) {
        // The list exists once the file announces entries (or has them).
        if (XlsxReadInt(XlsxFindAttr(a, "count")) > 0) book_->createDxfList();
        f->binding.user1 = kDxfs;
      } else {
        // The table styles are the built-in ones; only the pivot tables'
        // default is kept.
        if (std::strcmp(local, "tableStyles") == 0) {
          if (const char* name = XlsxFindAttr(a, "defaultPivotStyle"))
            book_->defaultPivotStyle = std::string(name).substr(0, 255);
        }
        f->flags |= kXmlSkip;  // cell styles, table styles, extensions
      }
      return;
    case kDxfs: {
      if (std::strcmp(local, "dxf") != 0) break;
      xlsDxf* dxf = book_->createDxfList()->add();
      if (dxf == nullptr) break;
      dxf_ = dxf;
      f->binding.user1 = kInDxf;
      return;
    }
    case kInDxf:
      if (dxf_ == nullptr) break;
      if (std::strcmp(local, "font") == 0) {
        font_ = dxf_->takeFont();
        f->binding.user1 = kInFont;
        return;
      }
      if (std::strcmp(local, "fill") == 0) {
        fill_ = dxf_->takeFill();
        f->binding.user1 = kInFill;
        return;
      }
      if (std::strcmp(local, "border") == 0) {
        border_ = dxf_->takeBorder();
        if (XlsxReadBool(XlsxFindAttr(a, "diagonalDown"))) border_->diagKind |= 1;
        if (XlsxReadBool(XlsxFindAttr(a, "diagonalUp"))) border_->diagKind |= 2;
        f->binding.user1 = kInBorder;
        return;
      }
      break;  // number formats, alignment and protection of a differential format
    case kFonts:
      if (std::strcmp(local, "font") != 0) break;
      fonts_.push_back(new xlsFont());
      fonts_.back()->height = 220;
      font_ = fonts_.back();
      f->binding.user1 = kInFont;
      return;
    case kInFont:
      readFontElement(font_, local, a);
      f->flags |= kXmlSkip;
      return;
    case kBorders:
      if (std::strcmp(local, "border") != 0) break;
      borders_.push_back(new xlsCellBorder());
      border_ = borders_.back();
      if (XlsxReadBool(XlsxFindAttr(a, "diagonalDown"))) border_->diagKind |= 1;
      if (XlsxReadBool(XlsxFindAttr(a, "diagonalUp"))) border_->diagKind |= 2;
      f->binding.user1 = kInBorder;
      return;
    case kInBorder: {
      static const char* const kSides[4] = {"left", "top", "right", "bottom"};
      xlsCellBorder* b = border_;
      pendingColour_ = nullptr;
      for (int32_t i = 0; i < 4; ++i) {
        if (std::strcmp(local, kSides[i]) == 0 || (i == 0 && std::strcmp(local, "start") == 0) ||
            (i == 2 && std::strcmp(local, "end") == 0)) {
          b->styles[i] = XlsxBorderStyleFromName(XlsxFindAttr(a, "style"));
          pendingColour_ = &b->colours[i];
        }
      }
      if (std::strcmp(local, "diagonal") == 0) {
        b->diagStyle = XlsxBorderStyleFromName(XlsxFindAttr(a, "style"));
        pendingColour_ = &b->diagColour;
      }
      if (pendingColour_ == nullptr) f->flags |= kXmlSkip;
      f->binding.user1 = kInBorderSide;
      return;
    }
    case kInBorderSide:
      if (std::strcmp(local, "color") == 0 && pendingColour_ != nullptr) {
        *pendingColour_ = static_cast<uint16_t>(XlsxReadColorAttr(palette, a));
        pendingColour_ = nullptr;
      }
      f->flags |= kXmlSkip;
      return;
    case kFills:
      if (std::strcmp(local, "fill") != 0) break;
      fills_.push_back(new xlsCellFill(0, 1, 0));
      fill_ = fills_.back();
      f->binding.user1 = kInFill;
      return;
    case kInFill: {
      xlsCellFill* fill = fill_;
      if (std::strcmp(local, "patternFill") == 0) {
        static const char* const kPatterns[] = {
            "none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
            "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
            "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
            "lightGrid",      "lightTrellis",    "gray125",       "gray0625"};
        const char* type = XlsxFindAttr(a, "patternType");
        fill->pattern = 0;
        for (int32_t i = 0; type != nullptr && i < 19; ++i) {
          if (std::strcmp(type, kPatterns[i]) == 0) fill->pattern = i;
        }
        if (fill->pattern == 1) fill->foreColour = 0, fill->backColour = 1;
        return;
      }
      if (std::strcmp(local, "fgColor") == 0 || std::strcmp(local, "bgColor") == 0) {
        const bool fore = std::strcmp(local, "fgColor") == 0;
        const int32_t c = XlsxReadColorAttr(palette, a);
        // A solid fill's cell colour is its foreground colour.
        if ((fill->pattern == 1) == fore)
          fill->foreColour = c;
        else
          fill->backColour = c;
        f->flags |= kXmlSkip;
        return;
      }
      if (std::strcmp(local, "gradientFill") == 0) {
        const char* degree = XlsxFindAttr(a, "degree");
        const char* type = XlsxFindAttr(a, "type");
        int32_t kind = 62;
        if (type != nullptr && std::strcmp(type, "path") == 0) {
          kind = 74;
        } else if (degree != nullptr) {
          const int32_t d = XlsxReadInt(degree);
          if (d == 90 || d == 270) kind = 63;
          if (d == 45 || d == 135 || d == 225 || d == 315) kind = 64;
        }
        fill->pattern = kind;
        firstStop_ = true;
        f->binding.user1 = kInGradient;
        return;
      }
      f->flags |= kXmlSkip;
      return;
    }
    case kInGradient:
      if (std::strcmp(local, "color") == 0) {
        const int32_t c = XlsxReadColorAttr(palette, a);
        if (firstStop_)
          fill_->foreColour = c, firstStop_ = false;
        else
          fill_->backColour = c;
      }
      return;
    case kNumFmts: {
      if (std::strcmp(local, "numFmt") != 0) break;
      const int32_t id = XlsxReadInt(XlsxFindAttr(a, "numFmtId"));
      const char* code = XlsxFindAttr(a, "formatCode");
      // Ids are 16-bit in a cell format; a negative or larger id is dropped.
      if (id < 0 || id > 0xFFFF || code == nullptr) break;
      // An empty code would compile to a section that shows nothing at all;
      // producers that write one mean General.
      if (*code == '\0') code = "General";
      xlsNumFormat* format = new xlsNumFormat(0, id);
      format->groupedOverride = xlsNumberFormatTable::isGroupedNumberId(id) ? 1 : 0;
      format->accountingOverride = xlsNumberFormatTable::isAccountingId(id) ? 1 : 0;
      const KrString text = Utf8ToKrString(code);
      if (!format->parse(book_->getNumFormatContext(), text, nullptr, 0x300))
        format->setUnparsed(text);
      book_->setNumberFormatAt(id, format);
      break;
    }
    case kColors:
      if (std::strcmp(local, "indexedColors") == 0) {
        themeColourSlot_ = 0;
        return;
      }
      if (std::strcmp(local, "rgbColor") == 0 && themeColourSlot_ >= 0 && themeColourSlot_ < 64) {
        palette->setColor(themeColourSlot_++, XlsxParseHex(XlsxFindAttr(a, "rgb")) & 0xFFFFFF);
      }
      break;
    case kCellStyleXfs: {
      if (std::strcmp(local, "xf") != 0) break;
      // Only the font and fill are kept; the style's other parts are not read.
      StyleParts style;
      if (const char* v = XlsxFindAttr(a, "fontId")) style.fontId = XlsxReadInt(v);
      if (const char* v = XlsxFindAttr(a, "fillId")) style.fillId = XlsxReadInt(v);
      if (cellStyles_.size() < static_cast<size_t>(xlsxBook::kMaxCellFormats)) cellStyles_.push_back(style);
      break;
    }
    case kCellXfs: {
      if (std::strcmp(local, "xf") != 0) break;
      if (!mapped_) mapStyleRecords();
      if (++xfsRead_ % 100 == 0) KrContainerTimeCheck();
      auto pick = [](const std::vector<int32_t>& map, int32_t i, int32_t fallback) {
        return (i >= 0 && i < static_cast<int32_t>(map.size())) ? map[static_cast<size_t>(i)]
                                                                : fallback;
      };
      // A part the cell format leaves out comes from the cell style it names.
      const int32_t styleId = XlsxReadInt(XlsxFindAttr(a, "xfId"));
      const StyleParts style = styleId >= 0 && static_cast<size_t>(styleId) < cellStyles_.size()
                                   ? cellStyles_[static_cast<size_t>(styleId)]
                                   : StyleParts();
      const char* fontId = XlsxFindAttr(a, "fontId");
      const char* fillId = XlsxFindAttr(a, "fillId");
      xlsCellFormat* xf = new xlsCellFormat();
      xf->vAlign = 2;  // bottom unless an alignment element says otherwise
      xf->formatIndex = static_cast<uint16_t>(XlsxReadInt(XlsxFindAttr(a, "numFmtId")));
      xf->fontIndex = static_cast<uint16_t>(
          pick(fontMap_, fontId != nullptr ? XlsxReadInt(fontId) : style.fontId, 0));
      xf->fillIndex = pick(fillMap_, fillId != nullptr ? XlsxReadInt(fillId) : style.fillId, 0);
      xf->borderIndex = pick(borderMap_, XlsxReadInt(XlsxFindAttr(a, "borderId")), 0);
      xf->prefix = XlsxReadBool(XlsxFindAttr(a, "quotePrefix")) ? 1 : 0;
      xf->locked = 1;
      xf_ = xf;
      f->binding.user1 = kInXf;
      f->flags |= kXmlAlwaysEnd;
      return;
    }
    case kInXf:
      if (xf_ != nullptr && (std::strcmp(local, "alignment") == 0 || std::strcmp(local, "protection") == 0)) {
        alignmentHandler(f);
        return;
      }
      f->flags |= kXmlSkip;
      return;
    default:
      break;
  }
  f->flags |= kXmlSkip;
}

void XlsxWorkbookPartReader::mapStyleRecords() {
  mapped_ = true;
  // The file's first font is the workbook's normal font.
  if (!fonts_.empty() && book_->getFontAt(0) != nullptr) {
    book_->getFontAt(0)->copyFrom(fonts_[0], nullptr);
    book_->normalFontRead_ = true;
    book_->columnUnits_ = XlsColumnUnits(book_, true);
  }
  for (xlsFont* font : fonts_) fontMap_.push_back(book_->findOrAddFont(font, true));
  fonts_.clear();
  for (xlsCellFill* fill : fills_) {
    fillMap_.push_back(CanonicalIndex(
        fill, 0, book_->getFillCount(), [this](int32_t i) { return book_->getFillAt(i); },
        [this](xlsCellFill* r) { return book_->addFillObject(r); }));
  }
  fills_.clear();
  for (xlsCellBorder* border : borders_) {
    borderMap_.push_back(CanonicalIndex(
        border, 0, book_->getBorderCount(), [this](int32_t i) { return book_->getBorderAt(i); },
        [this](xlsCellBorder* r) { return book_->addBorderObject(r); }));
  }
  borders_.clear();
}

void XlsxWorkbookPartReader::onStringsElement(XmlCallbackFrame* f, const char* local,
                                              const char* const* a) {
  switch (f->binding.user1) {
    case kTop:
      if (std::strcmp(local, "si") != 0) break;
      if (++itemsRead_ % 100 == 0) KrContainerTimeCheck();
      book_->strings_.emplace_back();
      item_ = &book_->strings_.back();
      f->binding.user1 = kInSi;
      return;
    case kInSi:
      if (std::strcmp(local, "t") == 0) {
        f->flags |= kXmlAlwaysEnd;
      } else if (std::strcmp(local, "rPh") == 0) {
        f->flags |= kXmlSkip;  // phonetic text never joins the item's text
      } else if (std::strcmp(local, "rPr") == 0) {
        delete runFont_;
        runFont_ = new xlsFont();
        runFont_->height = 220;
        f->binding.user1 = kInRunProperties;
        f->flags |= kXmlAlwaysEnd;
      }
      return;
    case kInRunProperties:
      if (runFont_ != nullptr) readFontElement(runFont_, local, a);
      f->flags |= kXmlSkip;
      return;
    default:
      break;
  }
  f->flags |= kXmlSkip;
}

int32_t XlsxWorkbookPartReader::CallbackEndElement(XmlCallbackFrame* f) {
  const char* local = XlsxLocalName(f->element->name);
  if (f->binding.user2 == kWorkbook) {
    if (f->binding.user1 == kDefinedName && std::strcmp(local, "definedName") == 0) {
      if (name_ != nullptr) name_->setPendingText(std::string(f->element->text, static_cast<size_t>(f->element->textLength)));
      name_ = nullptr;
    } else if (f->binding.user1 == kDefinedNames && std::strcmp(local, "definedNames") == 0) {
      // Names that may reach other workbooks wait for the books' names.
      if (book_->externalBooks_.empty()) book_->compileNames();
    }
    return 1;
  }
  if (f->binding.user2 == kStrings && item_ != nullptr) {
    // A long item hands the engine over between its runs as well.
    if (std::strcmp(local, "t") == 0 || std::strcmp(local, "rPr") == 0) KrContainerTimeCheck();
    if (std::strcmp(local, "t") == 0) {
      KrString text = Utf8ToKrString(f->element->text, f->element->textLength);
      // No-break spaces arrive as ordinary spaces.
      std::u16string units(reinterpret_cast<const char16_t*>(text.unicode()),
                           static_cast<size_t>(text.length()));
      for (char16_t& u : units) {
        if (u == 0x00A0) u = 0x20;
      }
      // A cell holds at most 32,767 characters; an item is cut there.
      const size_t room =
          static_cast<size_t>(kMaxCellText - std::min(item_->text.length(), kMaxCellText));
      if (units.size() > room) units.resize(room);
      item_->text += KrString(reinterpret_cast<const KrChar*>(units.data()),
                              static_cast<uint32_t>(units.size()));
    } else if (std::strcmp(local, "rPr") == 0 && runFont_ != nullptr) {
      // Without a styles part the workbook has no fonts yet: its defaults
      // come first, so that a run's font never becomes the normal font 0.
      if (book_->getFontCount() == 0) book_->completeDefaults();
      int32_t index = 0;
      if (book_->getFontCount() < 32767)
        index = book_->findOrAddFont(runFont_, true);
      else
        delete runFont_;
      runFont_ = nullptr;
      item_->runs.push_back(static_cast<uint32_t>(index));
      item_->runs.push_back(static_cast<uint32_t>(item_->text.length()));
      item_->runs.push_back(0);
    }
  } else if (f->binding.user2 == kStyles && f->binding.user1 == kInXf && xf_ != nullptr &&
             std::strcmp(local, "xf") == 0) {
    xlsCellFormat* xf = xf_;
    xf_ = nullptr;
    // Equal formats share one record; the defaults 0-20 are left out of the
    // search, since cells point at them by number.
    const int32_t found = CanonicalIndex(
        xf, 21, book_->getCellFormatCount(),
        [this](int32_t i) { return book_->getCellFormatAt(i); },
        [this](xlsCellFormat* r) {
          if (book_->getCellFormatCount() < xlsxBook::kMaxCellFormats)
            return book_->addCellFormat(r);
          delete r;
          return static_cast<int32_t>(xlsCellRecord::kDefaultFormat);
        });
    // The file's first cell format is the format of cells without one.
    if (book_->cellFormatMap_.empty()) {
      for (int32_t slot : {0, 15})
        book_->getCellFormatAt(slot)->copyFrom(book_->getCellFormatAt(found), nullptr);
    }
    book_->cellFormatMap_.push_back(found);
  }
  return 1;
}

xlsxBook::xlsxBook(void* owner) : xlsBook(owner, false, true) {
  // Theme colours follow the 66 defaults; the palette always has 82 entries.
  xlsPalette* palette = getPalette();
  while (palette->getCount() < kXlsxThemeBase) palette->append(0);
}

void xlsxBook::compileNames() {
  xlsSheetCellSource source(this, -1);
  for (int32_t i = 0; i < getNameCount(); ++i) {
    auto* name = static_cast<xlsName*>(getNameAt(i));
    if (name != nullptr && name->getFormula() == nullptr) name->compilePending(&source);
  }
}

xlsxBook::~xlsxBook() {
  delete reader_;
  delete theme_;
}

const DmlTheme* xlsxBook::drawingTheme() {
  if (!themeRead_) {
    themeRead_ = true;
    auto* theme = new DmlTheme();
    XmlHandlerBinding binding = {theme, 0, 0};
    bool ok = false;
    try {
      ok = package_.readTheme(binding);
    } catch (...) {
      ok = false;
    }
    if (ok) {
      theme_ = theme;
    } else {
      delete theme;
    }
  }
  return theme_;
}

namespace {
std::string Utf8Of(const KrString& s) {
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.unicode()), static_cast<size_t>(s.length()));
  while (!out.empty() && out[0] == '/') out.erase(0, 1);
  return out;
}
}  // namespace

std::string xlsxBook::workbookPartName() {
  OoxmlRelationships* rels = package_.relationships();
  if (rels == nullptr) return std::string();
  for (int32_t i = 0; i < rels->count(); ++i) {
    OoxmlRelationship* r = rels->at(i);
    if (r != nullptr && OoxmlPackage::isRelationshipType(r->getType(), "officeDocument")) {
      return Utf8Of(r->target().cleanPath(true));
    }
  }
  return std::string();
}

std::string xlsxBook::sheetPartName(const xlsxSheet* sheet) {
  if (sheet == nullptr || sheet->relationshipId.empty()) return std::string();
  const std::string workbook = workbookPartName();
  if (workbook.empty()) return std::string();
  KrString path;
  package_.getTargetPathById(&path, workbook.c_str(), sheet->relationshipId.c_str());
  return Utf8Of(path);
}

xlsSheet* xlsxBook::createSheet(int32_t index) { return new xlsxSheet(this, index); }

int32_t xlsxBook::mapCellFormatIndex(int32_t fileIndex) const {
  if (fileIndex < 0 || fileIndex >= static_cast<int32_t>(cellFormatMap_.size())) return 15;
  return cellFormatMap_[static_cast<size_t>(fileIndex)];
}

int32_t xlsxBook::ReadWorkbook() {
  shPivotTableEventProcessor::resetOnImport();
  delete reader_;
  reader_ = new XlsxWorkbookPartReader(this);
  XmlHandlerBinding binding = {reader_, 0, 0};
  loading = 1;
  // A workbook computes automatically unless its calculation settings say
  // manual.
  automaticCalculation = 1;
  // The workbook part, then its theme (optional: without one, theme colours
  // read as black).
  package_.readWorkbookAndTheme(binding);
  if (getCount() == 0 || tooManySheets_) {
    loading = 0;
    return 0;
  }
  xlsPalette* palette = getPalette();
  if (reader_->sawTheme && reader_->themeColours.size() == 12) {
    for (int32_t i = 0; i < 12; ++i) {
      if (kXlsxThemeBase + i < palette->getCount())
        palette->setColor(kXlsxThemeBase + i, reader_->themeColours[i]);
      else
        palette->append(reader_->themeColours[static_cast<size_t>(i)]);
    }
    palette->setThemed(true);
  }
  while (palette->getCount() < kXlsxThemePadded) palette->append(0);
  package_.readStylesAndSharedStrings(binding);
  // The external workbooks' names and cached values, for the formulas of
  // the sheets.
  for (XlsxExternalBook& link : externalBooks_) link.read(package_, this);
  if (!externalBooks_.empty()) {
    for (int32_t i = 0; i < getNameCount(); ++i) {
      auto* name = static_cast<xlsName*>(getNameAt(i));
      if (name != nullptr && name->getFormula() == nullptr && !name->getPendingText().empty())
        name->setPendingText(XlsxNameExternalBooks(name->getPendingText(), externalBooks_));
    }
    compileNames();
  }
  // The pivot caches: a cache whose parts do not read stays empty.
  for (int32_t i = 0; i < pivotCaches().count(); ++i) pivotCaches().getAt(i)->read(package_);
  readPenDrawings();
  completeDefaults();
  rebuildVisibleList(false);
  loading = 0;
  return 1;
}

int32_t xlsxBook::ReadXlsxPage(int32_t sheetIndex) {
  if (sheetIndex < 0 || sheetIndex >= getCount()) return 0;
  xlsxSheet* sheet = getXlsxSheet(sheetIndex);
  if (sheet == nullptr) return 0;
  if (sheet->loaded != 0) return 1;
  XlsxSheetHandler handler(this, sheet);
  XmlHandlerBinding binding = {&handler, 0, 0};
  bool chart = false;
  bool ok = false;
  // The sheet's formula cells keep the values the file stored.
  xlsBookLoading reading(this);
  try {
    ok = package_.readSheet(binding, sheet->relationshipId.c_str(), &chart);
  } catch (...) {
    ok = false;
  }
  handler.finish();
  reading.end();
  if (!ok || handler.overBudget()) {
    // A part that failed half-way leaves the sheet empty and unloaded.
    sheet->reset(false);
    sheet->loaded = 0;
    return 0;
  }
  sheet->chartSheet = chart ? 1 : 0;
  sheet->loaded = 1;
  // A package opened from its decrypted copy came encrypted.
  if (const KrDecryptContext* context = KrGetDecryptContext(1)) {
    if (context->packagePath() != nullptr) fileFlags |= kFileEncrypted;
  }
  return 1;
}

XlsxPivotCacheList& xlsxBook::pivotCaches() {
  if (pivotCaches_ == nullptr) pivotCaches_ = std::make_unique<XlsxPivotCacheList>();
  return *pivotCaches_;
}

xlsxSheet::xlsxSheet(xlsBook* book, int32_t index) : xlsSheet(book, index, false, true) {}

xlsxSheet::~xlsxSheet() = default;

const KwpPenStroke* xlsxSheet::penStroke(int32_t id) const {
  for (const auto& s : penStrokes) {
    if (s->strokeId == id) return s.get();
  }
  return nullptr;
}

namespace {

// An integer of the pen-drawing part: what stands before the first digit
// is passed over, a minus sign there negates; saturates at 32 bits.
int32_t PenNumber(const char* text) {
  if (text == nullptr) return 0;
  bool negative = false;
  const char* p = text;
  for (; *p != 0 && (*p < '0' || *p > '9'); ++p) {
    if (*p == '-') negative = true;
  }
  int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = std::min<int64_t>(n * 10 + (*p - '0'), int64_t{INT32_MAX} + 1);
  if (negative) n = -n;
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(n, INT32_MAX)));
}

// Hands a stroke element's descendants to its holder, element by element.
void FeedPenStroke(const XlsxXmlNode& node, KwpPenStroke* stroke, int32_t depth) {
  if (depth > 64) return;
  for (const auto& c : node.children) {
    const std::vector<const char*> attributes = c->attributeArray();
    stroke->onElement(c->name.c_str(), const_cast<const char**>(attributes.data()));
    FeedPenStroke(*c, stroke, depth + 1);
  }
}

}  // namespace

void xlsxBook::readPenDrawings() {
  const char* type = OoxmlPackage::penDrawingType();
  if (type == nullptr || *type == 0) return;
  XlsxTreeBuilder builder;
  XmlHandlerBinding binding = {&builder, 0, 0};
  try {
    if (!package_.readPenDrawing(binding)) return;
  } catch (...) {
    return;
  }
  std::unique_ptr<XlsxXmlNode> root = builder.take();
  if (root == nullptr) return;
  size_t kept = 0;
  // The root may be a stroke itself; the walk is bounded by the tree's own
  // depth bound.
  std::vector<const XlsxXmlNode*> pending{root.get()};
  while (!pending.empty() && kept < kMaxPenStrokes) {
    const XlsxXmlNode* n = pending.back();
    pending.pop_back();
    if (n->name != "PenDraw") {
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) pending.push_back(it->get());
      continue;
    }
    const int32_t page = PenNumber(n->attr("PageNumber"));
    if (page < 1 || page > getCount()) continue;
    xlsxSheet* sheet = getXlsxSheet(page - 1);
    if (sheet == nullptr) continue;
    auto stroke = std::make_unique<KwpPenStroke>(PenNumber(n->attr("id")));
    FeedPenStroke(*n, stroke.get(), 0);
    sheet->penStrokes.push_back(std::move(stroke));
    ++kept;
  }
}
