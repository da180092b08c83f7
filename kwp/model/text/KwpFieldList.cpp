/*
 * Hands out field ids and places a new field at the slot of the same number, so an id freed in the
 * middle is used again. New fields go through add, which finds the gap and lets insertAt shift the
 * later objects up; addField, addImportedField and addFieldAt put the default name, the link value
 * and the marker in the line around that step. Slot 0 belongs to a placeholder that the
 * constructor and clear put in before any field arrives.
 */
#include "kwp/model/text/KwpFieldList.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpField58.h"
#include "kwp/model/text/KwpFieldBase.h"

KwpFieldList::KwpFieldList() { addPlaceholder(); }

KwpFieldList::~KwpFieldList() {
  destroyObjects();
  // The base version is named because the override would put a new placeholder into a list that is
  // being torn down.
  KrVector::clear();
  if (stringTable != nullptr) {
    for (int32_t i = 0; i < stringCount; ++i) delete stringTable[i];
    KrFree(stringTable);
  }
  delete fieldString;
}

void KwpFieldList::destroyObjects() {
  for (uint32_t i = 0; i < size(); ++i) delete static_cast<KwpFieldBase*>(takeAt(i));
  resize(0);
}

bool KwpFieldList::addPlaceholder() {
  KwpFieldBase* placeholder = new KwpFieldBase();
  // When the insert fails the list has not taken the object, so it must be deleted here.
  if (!insertAt(0, placeholder)) {
    delete placeholder;
    return false;
  }
  return true;
}

void KwpFieldList::clear() {
  destroyObjects();
  addPlaceholder();
}

int KwpFieldList::compareItems(void* a, void* b) {
  int32_t ia = static_cast<KwpFieldBase*>(a)->fieldId;
  int32_t ib = static_cast<KwpFieldBase*>(b)->fieldId;
  // Comparing instead of subtracting keeps the result right for ids far apart, where a difference
  // could overflow.
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

KwpFieldBase* KwpFieldList::createByKind(int32_t kind) {
  if (kind == KwpField::kKind) return new KwpField();
  if (kind == KwpField58::kKind) return new KwpField58();
  return new KwpFieldBase();
}

KwpFieldBase* KwpFieldList::clone(const KwpFieldBase* object) {
  if (object == nullptr) return nullptr;
  // The new object has the class that belongs to the source's kind, which is what makes the casts
  // below valid. Other kinds get a base object and the base fields.
  KwpFieldBase* copy = createByKind(object->fieldKind);
  if (object->fieldKind == KwpField::kKind) {
    static_cast<KwpField*>(copy)->copy(*static_cast<const KwpField*>(object));
  } else if (object->fieldKind == KwpField58::kKind) {
    static_cast<KwpField58*>(copy)->copy(*static_cast<const KwpField58*>(object));
  } else {
    copy->copyBase(*object);
  }
  return copy;
}

KwpFieldBase* KwpFieldList::findById(int32_t id) const {
  for (uint32_t i = 0; i < size(); ++i) {
    KwpFieldBase* f = getAt(i);
    if (f != nullptr && f->fieldId == id) return f;
  }
  return nullptr;
}

int32_t KwpFieldList::maxId() const {
  int32_t best = 0;
  for (uint32_t i = 0; i < size(); ++i) {
    KwpFieldBase* f = getAt(i);
    if (f != nullptr && f->fieldId > best) best = f->fieldId;
  }
  return best;
}

bool KwpFieldList::hasUnresolvedLink() const {
  for (uint32_t i = 0; i < size(); ++i) {
    KwpFieldBase* f = getAt(i);
    if (f != nullptr && f->fieldKind == KwpField::kKind &&
        static_cast<KwpField*>(f)->linkKind == KwpField::kUnresolved) {
      return true;
    }
  }
  return false;
}

bool KwpFieldList::insertAt(uint32_t index, KwpFieldBase* object) {
  uint32_t n = size();
  if (object == nullptr || index > n || !resize(n + 1)) return false;
  // Runs from the top down so that no object is overwritten before it has moved. With 3 objects
  // and index 1, slot 2 goes to 3, slot 1 goes to 2, and slot 1 is free for the new one.
  for (uint32_t i = n; i > index; --i) setAt(i, takeAt(i - 1));
  setAt(index, object);
  return true;
}

int32_t KwpFieldList::add(KwpFieldBase* object, bool* outStored) {
  // The first slot k whose object's id exceeds k is a gap in the ids.
  uint32_t k = 0;
  while (k < size()) {
    KwpFieldBase* f = getAt(k);
    // Ids 0, 1, 2, 4 stop the search at slot 3, because 4 is above 3, and the new object gets id
    // 3. Without a gap k ends at size() and the object is appended.
    if (f != nullptr && f->fieldId > static_cast<int32_t>(k)) break;
    ++k;
  }
  bool stored = insertAt(k, object);
  if (stored) object->fieldId = static_cast<int32_t>(k);
  if (outStored != nullptr) *outStored = stored;
  return static_cast<int32_t>(k);
}

int32_t KwpFieldList::addField(KwpFieldBase* object, bool* outStored) {
  if (object == nullptr) {
    if (outStored != nullptr) *outStored = false;
    return 0;
  }
  if (object->fieldName.isEmpty()) object->fieldName = "FIELD";
  int32_t id = add(object, outStored);
  object->fieldId = id;
  return id;
}

int32_t KwpFieldList::addImportedField(KwpFieldBase* object, KwpImportedField* element,
                                       bool* outStored) {
  int32_t id = addField(object, outStored);
  if (object != nullptr && element != nullptr) {
    if (object->fieldKind == KwpField::kKind) {
      static_cast<KwpField*>(object)->linkWord = element->nLinkValue;
    }
    // The record counts as used for an object of any kind, though its link value goes to KwpField
    // objects alone.
    element->bUsed = 1;
  }
  return id;
}

int32_t KwpFieldList::addFieldAt(KwpDoc* doc, KwpFieldBase* object, KwpLine* line, int32_t offset) {
  if (doc == nullptr || object == nullptr || (doc->m_flags[0] & 0x02) != 0) return 0;
  // The flag is needed because add answers a slot number even when the insert failed; the id alone
  // does not show that the object was stored.
  bool stored = false;
  int32_t id = addField(object, &stored);
  if (!stored) return 0;
  object->insertIntoLine(line, offset);
  return id;
}
