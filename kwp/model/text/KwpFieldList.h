// KwpFieldList: the document's field objects, owned and kept sorted by id.
// Element 0 is always a placeholder base object with id 0, so real fields
// get ids from 1 (the smallest free id is handed out).
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "common/arrays/KrVector.h"
#include "kwp/base/KwpHeapNew.h"

class KwpDoc;
class KwpFieldBase;
class KwpLine;

// The importer's record of a link that a field takes its link value from.
struct KwpImportedField {
  int32_t nLinkValue;
  uint8_t bUsed;
};

class KwpFieldList : public KrVector {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpFieldList();
  ~KwpFieldList() override;

  // Destroys every object and starts again with the placeholder.
  void clear() override;
  int compareItems(void* a, void* b) override;

  // A new object of the kind: 43 KwpField, 58 KwpField58, else a base object.
  static KwpFieldBase* createByKind(int32_t kind);
  static KwpFieldBase* clone(const KwpFieldBase* object);

  KwpFieldBase* getAt(uint32_t index) const { return static_cast<KwpFieldBase*>(at(index)); }
  KwpFieldBase* findById(int32_t id) const;
  int32_t maxId() const;
  bool hasUnresolvedLink() const;
  // For 0 <= index <= count: grows by one and moves later objects up.
  bool insertAt(uint32_t index, KwpFieldBase* object);
  // Stores the object under the smallest free id and answers that id. When
  // the list cannot grow the object stays the caller's (outStored false).
  int32_t add(KwpFieldBase* object, bool* outStored = nullptr);
  // Names an unnamed object "FIELD", adds it and stores the id in it.
  int32_t addField(KwpFieldBase* object, bool* outStored = nullptr);
  int32_t addImportedField(KwpFieldBase* object, KwpImportedField* element,
                           bool* outStored = nullptr);
  // Refused (0) while the document's master page set is current; else adds
  // the object and writes its marker into the line. Answers the id.
  int32_t addFieldAt(KwpDoc* doc, KwpFieldBase* object, KwpLine* line, int32_t offset);

  // Filled by the importers; freed here.
  KrString** stringTable = nullptr;  // owned array of owned strings
  int32_t stringCount = 0;
  KrString* fieldString = nullptr;  // owned

 private:
  void destroyObjects();
  bool addPlaceholder();
};
