#include "sheet/import/XlsxPivotCaches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sheet/import/XlsxReadHelpers.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/XmlReader.h"

namespace {

// Where an element lies (the binding's first word for its children).
enum Place : uintptr_t { kTop = 0, kSource = 1, kFields = 3, kField = 4, kItems = 5, kRecords = 10, kRecord = 11 };

std::string Text(const char* v) { return v != nullptr ? v : ""; }

// A decimal number's integer part, held to 32 bits.
int32_t IntegerPart(const char* v) {
  double d = 0;
  if (!XlsxReadDouble(v, &d) || !std::isfinite(d)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
}

uint8_t Small(const char* v) { return static_cast<uint8_t>(std::clamp(XlsxReadInt(v), 0, 255)); }

class CacheReader : public XmlHandler {
 public:
  explicit CacheReader(XlsxPivotCache* cache) : cache_(cache) {}
  int32_t CallbackStartElement(XmlCallbackFrame* f) override {
    const char* local = XlsxLocalName(f->element->name);
    const char* const* a = f->element->attributes;
    const uintptr_t place = f->binding.user1;
    if (place == kItems || place == kRecord) {
      value(place == kRecord, local, a);
      f->flags |= kXmlSkip;
      return 1;
    }
    if (std::strcmp(local, "pivotCacheDefinition") == 0) {
      cache_->refreshedBy = Text(XlsxFindAttr(a, "refreshedBy"));
      XlsxReadDouble(XlsxFindAttr(a, "refreshedDate"), &cache_->refreshedDate);
      cache_->createdVersion = Small(XlsxFindAttr(a, "createdVersion"));
      cache_->refreshedVersion = Small(XlsxFindAttr(a, "refreshedVersion"));
      cache_->minRefreshableVersion = Small(XlsxFindAttr(a, "minRefreshableVersion"));
      cache_->upgradeOnRefresh = XlsxReadInt(XlsxFindAttr(a, "upgradeOnRefresh")) == 1 ? 1 : 0;
      return 1;
    }
    if (std::strcmp(local, "cacheSource") == 0) {
      static const char* const kTypes[] = {"worksheet", "scenario", "external", "consolidation"};
      const char* type = XlsxFindAttr(a, "type");
      for (int16_t i = 0; type != nullptr && i < 4; ++i)
        if (std::strcmp(type, kTypes[i]) == 0) cache_->sourceType = static_cast<int16_t>(i + 1);
      f->binding.user1 = kSource;
      return 1;
    }
    if (std::strcmp(local, "worksheetSource") == 0 && place == kSource) {
      if (const char* ref = XlsxFindAttr(a, "ref")) {
        const char* colon = std::strchr(ref, ':');
        const std::string first(ref, colon != nullptr ? static_cast<size_t>(colon - ref) : std::strlen(ref));
        const std::string last = colon != nullptr ? std::string(colon + 1) : first;
        const int32_t r1 = ParseRowNumber(first.c_str()) - 1, c1 = ParseColumnLetters(first.c_str());
        const int32_t r2 = ParseRowNumber(last.c_str()) - 1, c2 = ParseColumnLetters(last.c_str());
        if (r1 >= 0 && c1 >= 0 && r2 >= r1 && c2 >= c1 && r2 <= xlsLastRow() && c2 <= xlsLastColumn())
          cache_->sourceRange = xlsRange(r1, c1, r2, c2);
      }
      cache_->sourceSheet = Text(XlsxFindAttr(a, "sheet"));
      f->flags |= kXmlSkip;
      return 1;
    }
    if (std::strcmp(local, "cacheFields") == 0) {
      f->binding.user1 = kFields;
      return 1;
    }
    if (std::strcmp(local, "cacheField") == 0 && place == kFields) {
      if (cache_->fields.size() >= XlsxPivotCache::kMaxFields) {
        cache_->truncated = true;
        f->flags |= kXmlSkip;
        return 1;
      }
      cache_->fields.emplace_back();
      cache_->fields.back().name = Text(XlsxFindAttr(a, "name"));
      cache_->fields.back().numFmtId = XlsxReadInt(XlsxFindAttr(a, "numFmtId"));
      f->binding.user1 = kField;
      return 1;
    }
    if (std::strcmp(local, "sharedItems") == 0 && place == kField) {
      XlsxPivotCache::Field& field = cache_->fields.back();
      field.minValue = IntegerPart(XlsxFindAttr(a, "minValue"));
      field.maxValue = IntegerPart(XlsxFindAttr(a, "maxValue"));
      f->binding.user1 = kItems;
      return 1;
    }
    if (std::strcmp(local, "pivotCacheRecords") == 0) {
      cache_->hasRecords = true;
      f->binding.user1 = kRecords;
      return 1;
    }
    if (std::strcmp(local, "r") == 0 && place == kRecords) {
      cache_->beginRecord();
      f->binding.user1 = kRecord;
      return 1;
    }
    f->flags |= kXmlSkip;
    return 1;
  }

 private:
  // A shared item or a record's value: s, n, b, d and e by their "v", x by
  // its "v" (an index), m missing.
  void value(bool record, const char* local, const char* const* a) {
    if (std::strcmp(local, "m") == 0) {
      cache_->addNumber(record, 0, XlsxPivotItem::kMissing);
      return;
    }
    const char* v = XlsxFindAttr(a, "v");
    if (v == nullptr) return;
    if (std::strcmp(local, "x") == 0) {
      if (record) cache_->addNumber(true, XlsxReadInt(v), XlsxPivotItem::kIndex);
    } else if (std::strcmp(local, "n") == 0) {
      double d = 0;
      if (XlsxReadDouble(v, &d) && std::isfinite(d))
        cache_->addNumber(record, d);
      else
        cache_->addNumber(record, 0, XlsxPivotItem::kMissing);
    } else if (std::strcmp(local, "b") == 0) {
      cache_->addNumber(record, XlsxReadBool(v) ? 1 : 0);
    } else if (std::strcmp(local, "s") == 0 || std::strcmp(local, "d") == 0 || std::strcmp(local, "e") == 0) {
      cache_->addText(record, v);
    }
  }

  XlsxPivotCache* cache_;
};

const std::string& Empty() {
  static const std::string empty;
  return empty;
}

}  // namespace

bool XlsxPivotCache::full() const {
  return values.size() + recordStarts.size() >= kMaxValues || textBytes_ >= kMaxTextBytes;
}

void XlsxPivotCache::beginRecord() {
  if (full()) {
    truncated = true;
    return;
  }
  recordStarts.push_back(static_cast<uint32_t>(values.size()));
}

void XlsxPivotCache::addNumber(bool toRecord, double n, XlsxPivotItem::Kind kind) {
  if (full() || (toRecord && recordStarts.empty()) || (!toRecord && fields.empty())) {
    truncated = truncated || full();
    return;
  }
  XlsxPivotItem item;
  item.kind = kind;
  item.number = kind == XlsxPivotItem::kMissing ? 0 : n;
  (toRecord ? values : fields.back().sharedItems).push_back(item);
}

void XlsxPivotCache::addText(bool toRecord, const char* text) {
  if (full() || (toRecord && recordStarts.empty()) || (!toRecord && fields.empty())) {
    truncated = truncated || full();
    return;
  }
  XlsxPivotItem item;
  item.kind = XlsxPivotItem::kText;
  item.text = static_cast<uint32_t>(texts.size());
  texts.emplace_back(text);
  textBytes_ += texts.back().size() + 1;
  (toRecord ? values : fields.back().sharedItems).push_back(item);
}

const std::string& XlsxPivotCache::textOf(const XlsxPivotItem& item) const {
  return item.kind == XlsxPivotItem::kText && item.text < texts.size() ? texts[item.text] : Empty();
}

XlsxPivotItem XlsxPivotCache::rawValue(int64_t record, int32_t field) const {
  if (record < 0 || record >= recordCount() || field < 0) return XlsxPivotItem();
  const size_t start = recordStarts[static_cast<size_t>(record)];
  const size_t end = record + 1 < recordCount() ? recordStarts[static_cast<size_t>(record + 1)] : values.size();
  const size_t at = start + static_cast<size_t>(field);
  return at < end ? values[at] : XlsxPivotItem();
}

XlsxPivotItem XlsxPivotCache::valueAt(int64_t record, int32_t field) const {
  const XlsxPivotItem raw = rawValue(record, field);
  if (raw.kind != XlsxPivotItem::kIndex) return raw;
  if (static_cast<size_t>(field) >= fields.size()) return XlsxPivotItem();
  const auto& shared = fields[static_cast<size_t>(field)].sharedItems;
  const double i = raw.number;
  if (i < 0 || i >= static_cast<double>(shared.size())) return XlsxPivotItem();
  return shared[static_cast<size_t>(i)];
}

bool XlsxPivotCache::read(OoxmlPackage& package) {
  if (relationshipId.empty()) return false;
  CacheReader reader(this);
  const XmlHandlerBinding binding = {&reader, 0, 0};
  if (!package.readPivotCacheDefinition(binding, relationshipId.c_str())) return false;
  package.readPivotCacheRecords(binding, relationshipId.c_str());
  return true;
}

XlsxPivotCache* XlsxPivotCacheList::append() {
  if (caches_.size() >= kMaxCaches) return nullptr;
  caches_.push_back(std::make_unique<XlsxPivotCache>());
  return caches_.back().get();
}

XlsxPivotCache* XlsxPivotCacheList::byId(int32_t cacheId) const {
  for (const auto& c : caches_)
    if (c->cacheId == cacheId) return c.get();
  return nullptr;
}
