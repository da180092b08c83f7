/*
 * Finds, for each record offered, an equal one already cached, and decides when the cache is
 * searched, emptied or paused. An offer runs from the manager to the policy, which builds a key
 * and asks the cell cache; that picks the cache for the key's kind and searches its two banks by
 * hash, then by value. A miss may then be stored along the same path. State changes travel through
 * the controller, and the timer reacts by changing the state again from inside that call. Keys
 * borrow their records, so a record has to leave the cache before it is freed.
 */
#include "sheet/book/xlsCacheManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/BTime.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

constexpr int32_t kKindBlank = 3, kKindNumber = 4, kKindText = 5;
constexpr int32_t kKeyBlank = 6, kKeyNumber = 7, kKeyText = 8;

bool equalTexts(const xlsTextBuffer* a, const xlsTextBuffer* b) {
  // Two missing texts agree, but a missing text and a present empty one do not.
  if (a == nullptr || b == nullptr) return a == b;
  if (a->getLength() != b->getLength()) return false;
  for (int32_t i = 0; i < a->getLength(); ++i)
    if (a->charAt(i) != b->charAt(i)) return false;
  return true;
}

bool equalValues(const xlsCellRecord* a, const xlsCellRecord* b) {
  if (a->getType() != b->getType()) return false;
  if (a->getType() == xlsValue::kText) return equalTexts(a->getText(), b->getText());
  // Bit-equal numbers only: 0 and -0 show differently under some formats.
  const double x = a->getNumber(), y = b->getNumber();
  // A NaN is unequal even to itself, so such a number finds no match here.
  return x == y && (x != 0 || std::signbit(x) == std::signbit(y));
}

// Runs are three words each; two cells agree when they have the same number
// of runs and each pair agrees in its first two words. A cell with runs is
// never equal to one without.
bool equalRuns(const xlsCellRecord* a, const xlsCellRecord* b) {
  const std::vector<uint32_t>* ra = a->runs();
  const std::vector<uint32_t>* rb = b->runs();
  // A null list and an empty list both count as having no runs.
  const bool hasA = ra != nullptr && !ra->empty(), hasB = rb != nullptr && !rb->empty();
  if (hasA != hasB) return false;
  if (!hasA) return true;
  if (ra->size() != rb->size()) return false;
  // The test on i + 1 keeps a short tail from being read past the end: with 4 words the loop
  // handles i = 0 and stops at i = 3.
  for (size_t i = 0; i + 1 < ra->size(); i += 3)
    if ((*ra)[i] != (*rb)[i] || (*ra)[i + 1] != (*rb)[i + 1]) return false;
  return true;
}

}  // namespace

// ---- keys ----

xlsCacheKey::xlsCacheKey(xlsCellRecord* cell, int32_t kind) : cell_(cell), kind_(kind) {
  // The shift keeps the format index clear of the low byte, where the kind goes: format 2 with
  // kind 7 enters the seed as 0x207.
  uint64_t h = 1469598103934665603ull ^ (static_cast<uint64_t>(cell->getFormatIndex()) << 8) ^
               static_cast<uint64_t>(kind);
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  if (kind == kKeyNumber) {
    const double v = cell->getNumber();
    uint64_t bits = 0;
    // The bits are hashed rather than the value, so 0 and -0 enter differently, in line with
    // equalValues, which holds them unequal.
    std::memcpy(&bits, &v, sizeof bits);
    mix(bits);
  } else if (kind == kKeyText) {
    if (const xlsTextBuffer* t = cell->getText()) {
      for (int32_t i = 0; i < t->getLength(); ++i) mix(t->charAt(i));
    }
    // Runs take part through their first two words, as equality compares them.
    if (const std::vector<uint32_t>* runs = cell->runs()) {
      for (size_t i = 0; i + 1 < runs->size(); i += 3) mix((uint64_t{(*runs)[i]} << 32) | (*runs)[i + 1]);
      mix(runs->size());
    }
  }
  hash_ = h;
}

// Zero means the record cannot be cached. The policy and `make` both stop on it, so no real key
// kind may use that number.
int32_t xlsCacheKey::kindOf(const xlsCellRecord* cell) {
  if (cell == nullptr) return 0;
  switch (cell->getType()) {
    case xlsValue::kEmpty:
      return kKeyBlank;
    case xlsValue::kNumber:
      return kKeyNumber;
    case xlsValue::kText:
      return kKeyText;
    default:
      return 0;
  }
}

// The caller owns the key that comes back.
xlsCacheKey* xlsCacheKey::make(xlsCellRecord* cell) {
  const int32_t kind = kindOf(cell);
  return kind != 0 ? new xlsCacheKey(cell, kind) : nullptr;
}

// ---- kind caches ----

bool xlsKindCache::equals(const xlsCacheKey* entry, const xlsCacheKey* key) const {
  const xlsCellRecord* a = entry->getCell();
  const xlsCellRecord* b = key->getCell();
  if (a == nullptr || b == nullptr) return false;
  // The cache's own kind gives the value type expected. A key holds only the record's address and
  // a hash, so the type is read from the live records, not from the keys.
  const int16_t type = kind_ == kKindBlank ? xlsValue::kEmpty
                       : kind_ == kKindNumber ? xlsValue::kNumber
                                              : xlsValue::kText;
  if (a->getType() != type || b->getType() != type) return false;
  if (!equalValues(a, b)) return false;
  if (type == xlsValue::kText && !equalRuns(a, b)) return false;
  return a->getFormatIndex() == b->getFormatIndex();
}

// A hash match alone is not enough, since different values can collide; `equals` settles it on the
// records themselves.
int32_t xlsKindCache::find(const Bank& bank, const xlsCacheKey* key) const {
  const uint64_t h = key->hash();
  const size_t n = bank.hashes.size();
  for (size_t i = 0; i < n; ++i)
    if (bank.hashes[i] == h && equals(bank.keys[i], key)) return static_cast<int32_t>(i);
  return -1;
}

int32_t xlsKindCache::lookup(const xlsCacheKey* key, xlsCellRecord** out) {
  const Bank& first = current_ == kBankA ? bankA_ : bankB_;
  const Bank& second = current_ == kBankA ? bankB_ : bankA_;
  int32_t i = find(first, key);
  if (i >= 0) {
    *out = first.keys[static_cast<size_t>(i)]->getCell();
    return 1;
  }
  i = find(second, key);
  if (i >= 0) {
    *out = second.keys[static_cast<size_t>(i)]->getCell();
    // The bank that matched becomes current, so the next search starts there and the next key goes
    // there if it has room. On a miss `*out` is left as it was.
    current_ = current_ == kBankA ? kBankB : kBankA;
    return 1;
  }
  return 2;
}

// Needs a cache that is not full. When the current bank is full the key goes to the other one
// without a size check: with 50 keys in A and 30 in B, it becomes the 31st in B, and B becomes
// current.
void xlsKindCache::add(xlsCacheKey* key) {
  key->getCell()->setKeyed(true);
  if (current_ == kBankA) {
    if (static_cast<int32_t>(bankA_.keys.size()) < kCapacity) {
      bankA_.push(key);
      return;
    }
    current_ = kBankB;
    bankB_.push(key);
    return;
  }
  if (static_cast<int32_t>(bankB_.keys.size()) < kCapacity) {
    bankB_.push(key);
    return;
  }
  bankA_.push(key);
  current_ = kBankA;
}

bool xlsKindCache::isFull() const {
  return static_cast<int32_t>(bankA_.keys.size()) >= kCapacity &&
         static_cast<int32_t>(bankB_.keys.size()) >= kCapacity;
}

// Writes to each record before deleting its key, so every record still keyed must be alive, also
// when the destructor calls this. The current bank is not reset.
void xlsKindCache::clear() {
  for (Bank* bank : {&bankA_, &bankB_}) {
    for (xlsCacheKey* k : bank->keys) {
      k->getCell()->setKeyed(false);
      delete k;
    }
    bank->keys.clear();
    bank->hashes.clear();
    bank->cells.clear();
  }
  misses_ = 0;
}

// The keyed flag turns away records that hold no key without a scan. The search goes by address,
// so it works whatever the record's value is by now.
bool xlsKindCache::remove(const xlsCellRecord* cell) {
  if (cell == nullptr || !cell->isKeyed()) return false;
  for (Bank* bank : {&bankA_, &bankB_}) {
    const auto it = std::find(bank->cells.begin(), bank->cells.end(), cell);
    if (it == bank->cells.end()) continue;
    const auto i = it - bank->cells.begin();
    bank->keys[static_cast<size_t>(i)]->getCell()->setKeyed(false);
    delete bank->keys[static_cast<size_t>(i)];
    // The three arrays run in parallel, so the same position has to go from each, or later hashes
    // would point at the wrong keys.
    bank->keys.erase(bank->keys.begin() + i);
    bank->hashes.erase(bank->hashes.begin() + i);
    bank->cells.erase(it);
    return true;
  }
  return false;
}

// ---- state and controller ----

bool xlsCacheState::isClass(const char* name) const {
  return name != nullptr && std::strcmp(name, "xlsCacheState") == 0;
}

// The state is stored before the controller is told, because a receiver may call back in here. For
// kFull the timer does so, and the state is already kWaiting when the outer call returns.
void xlsCacheState::setState(int32_t s) {
  state_ = s;
  if (owner_ != nullptr && owner_->getController() != nullptr) owner_->getController()->notify(s);
}

xlsCacheController::xlsCacheController(xlsCacheManager* owner) : owner_(owner) {
  // The pointers are copied once, so the policy, cell cache and timer must exist by now. The timer
  // comes last: it moves the state on after the policy has suspended sharing.
  receivers_.push_back(owner->getPolicy());
  receivers_.push_back(owner->getCellCache());
  receivers_.push_back(owner->getTimer());
}

bool xlsCacheController::isClass(const char* name) const {
  return name != nullptr && std::strcmp(name, "xlsCacheController") == 0;
}

void xlsCacheController::notify(int32_t state) {
  int32_t event = 0;
  if (state == xlsCacheState::kFull) event = kCacheEventFull;
  else if (state == xlsCacheState::kReleased) event = kCacheEventReleased;
  // Only kFull and kReleased have events, which also ends the nesting: the timer's change to
  // kWaiting stops here.
  if (event == 0) return;
  // A receiver may change the state again (the timer does): the list itself
  // never changes.
  for (xlsCacheReceiver* r : receivers_)
    if (r != nullptr) r->onEvent(event);
}

// ---- receivers ----

void xlsCacheTimer::onEvent(int32_t event) {
  if (event != kCacheEventFull) return;
  // The tick is taken before the state becomes kWaiting, as `lookup` measures the pause from it
  // once that state is set.
  startTick = BGetTickCount();
  if (owner_->getState() != nullptr) owner_->getState()->setState(xlsCacheState::kWaiting);
}

void xlsSharePolicy::onEvent(int32_t event) {
  if (event == kCacheEventFull) suspended_ = 1;
  else if (event == kCacheEventReleased) suspended_ = 0;
}

int32_t xlsSharePolicy::share(xlsCellRecord* cell, xlsCellRecord** out, bool noAddRef) {
  // Cleared first, so every result but kFound leaves the caller with null.
  if (out != nullptr) *out = nullptr;
  if (cell == nullptr || cell->getSheet() != owner_->getSheet()) return xlsCacheManager::kRefused;
  // A formula record carries more than its value: never shared.
  if (cell->isFormula()) return xlsCacheManager::kNotShared;
  const int32_t kind = xlsCacheKey::kindOf(cell);
  if (kind == 0) return xlsCacheManager::kNotShared;
  // The probe lives on the stack; only a key that is kept is allocated.
  const xlsCacheKey probe(cell, kind);
  xlsCellRecord* found = nullptr;
  // The search runs during a pause too: earlier records can still be found, and this call is what
  // notices that the pause is over. The added reference belongs to the position that takes the
  // found record.
  if (owner_->getCellCache()->lookup(&probe, &found) == 1 && found != cell) {
    if (!noAddRef) found->addRef();
    if (out != nullptr) *out = found;
    return xlsCacheManager::kFound;
  }
  // Offered again (already cached) counts as not shared: its count stays.
  if (suspended_ != 0 || found == cell) return xlsCacheManager::kNotShared;
  cell->markShared();
  // The stored key is a plain copy of the probe, so the hash is not worked out again.
  owner_->getCellCache()->addCopy(probe);
  return xlsCacheManager::kAdded;
}

xlsCellCache::xlsCellCache(xlsCacheManager* owner) : owner_(owner) {
  kindCaches_.push_back(new xlsKindCache(kKindBlank));
  kindCaches_.push_back(new xlsKindCache(kKindNumber));
  kindCaches_.push_back(new xlsKindCache(kKindText));
}

xlsCellCache::~xlsCellCache() {
  for (xlsKindCache* k : kindCaches_) delete k;
}

void xlsCellCache::onEvent(int32_t event) {
  // A full event changes nothing here: the keys stay searchable until the release.
  if (event != kCacheEventReleased) return;
  for (xlsKindCache* k : kindCaches_) k->clear();
  fullFlags_ = 0;
}

xlsKindCache* xlsCellCache::findKindCache(int32_t n) const {
  for (xlsKindCache* k : kindCaches_)
    if (k->isKind(n)) return k;
  return nullptr;
}

xlsKindCache* xlsCellCache::cacheOfKey(const xlsCacheKey* key) const {
  if (key == nullptr) return nullptr;
  // Key kinds and cache kinds are numbered apart: 6, 7 and 8 lead to the caches 3, 4 and 5.
  if (key->isKind(kKeyBlank)) return findKindCache(kKindBlank);
  if (key->isKind(kKeyNumber)) return findKindCache(kKindNumber);
  if (key->isKind(kKeyText)) return findKindCache(kKindText);
  return nullptr;
}

xlsKindCache* xlsCellCache::roomFor(const xlsCacheKey* key) {
  xlsKindCache* k = cacheOfKey(key);
  if (k == nullptr || !k->isFull()) return k;
  // Bits gather until the next release event. With blank and number already noted (3), a text key
  // that finds no room makes 7 and starts the pause; that key is not stored.
  fullFlags_ |= k->isKind(kKindBlank) ? 1u : k->isKind(kKindNumber) ? 2u : 4u;
  if (fullFlags_ == 7u && owner_->getState() != nullptr) owner_->getState()->setState(xlsCacheState::kFull);
  return nullptr;
}

void xlsCellCache::add(xlsCacheKey* key) {
  if (xlsKindCache* k = roomFor(key)) {
    k->add(key);
    return;
  }
  delete key;
}

void xlsCellCache::addCopy(const xlsCacheKey& key) {
  if (xlsKindCache* k = roomFor(&key)) k->add(new xlsCacheKey(key));
}

int32_t xlsCellCache::lookup(const xlsCacheKey* key, xlsCellRecord** out) {
  xlsCacheState* state = owner_->getState();
  xlsCacheTimer* timer = owner_->getTimer();
  // Checked before the search, so an expired pause empties the caches first and this lookup then
  // misses. The limit is strict: at 500 ms it still waits, at 501 it releases.
  if (state != nullptr && timer != nullptr && state->isWaiting() &&
      BGetElapsedTime(timer->startTick) > static_cast<uint32_t>(timer->holdTime))
    state->setState(xlsCacheState::kReleased);
  xlsKindCache* k = cacheOfKey(key);
  if (k == nullptr) return 2;
  const int32_t result = k->lookup(key, out);
  // Misses count only while both banks are full, and a hit does not reset them. The 50th miss
  // empties this kind alone, leaving room for the very cell that missed.
  if (result == 2 && k->isFull()) {
    k->countMiss();
    if (k->needsReset()) k->clear();
  }
  return result;
}

bool xlsCellCache::remove(const xlsCellRecord* cell) {
  // A record's key is of its value's kind (a record written in place leaves
  // the cache first), so that kind is asked first; then the others in order.
  xlsKindCache* own = nullptr;
  switch (xlsCacheKey::kindOf(cell)) {
    case kKeyBlank:
      own = findKindCache(kKindBlank);
      break;
    case kKeyNumber:
      own = findKindCache(kKindNumber);
      break;
    case kKeyText:
      own = findKindCache(kKindText);
      break;
    default:
      break;
  }
  if (own != nullptr && own->remove(cell)) return true;
  for (xlsKindCache* k : kindCaches_)
    if (k != own && k->remove(cell)) return true;
  return false;
}

// ---- manager ----

xlsCacheManager::xlsCacheManager(xlsSheet* sheet) : sheet_(sheet) {
  timer_ = new xlsCacheTimer(this);
  policy_ = new xlsSharePolicy(this);
  cellCache_ = new xlsCellCache(this);
  state_ = new xlsCacheState(this);
  // Built after the other parts, whose pointers it reads from the manager. The first state is set
  // afterwards and sends no event.
  controller_ = new xlsCacheController(this);
  state_->setState(xlsCacheState::kSharing);
}

xlsCacheManager::~xlsCacheManager() {
  delete timer_;
  timer_ = nullptr;
  delete policy_;
  policy_ = nullptr;
  // Deleting the cell cache clears the keyed flag of the records it still holds, so they must be
  // alive here. The pointer is then nulled, which `forget` tests.
  delete cellCache_;
  cellCache_ = nullptr;
  delete state_;
  state_ = nullptr;
  delete controller_;
  controller_ = nullptr;
}

void xlsCacheManager::onElement(const char* name, const char* text) {
  if (name == nullptr || text == nullptr || std::strcmp(name, "Dimension") != 0) return;
  // "A1:D20"; a single cell ("A1") counts as one cell.
  const char* colon = std::strchr(text, ':');
  const char* second = colon != nullptr ? colon + 1 : text;
  const int64_t c1 = ParseColumnLetters(text), c2 = ParseColumnLetters(second);
  const int64_t r1 = ParseRowNumber(text), r2 = ParseRowNumber(second);
  // Both ends count: A1:D20 gives 4 * 20 = 80. The product is formed in 64 bits and clamped
  // afterwards; D1:A1 gives -2 and is stored as 0.
  const int64_t n = (c2 - c1 + 1) * (r2 - r1 + 1);
  timer_->cellCount = static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX));
}

int32_t xlsCacheManager::share(xlsCellRecord* cell, xlsCellRecord** out, bool noAddRef) {
  return policy_->share(cell, out, noAddRef);
}

// Starts the pause at once, whatever the banks hold.
void xlsCacheManager::markFull() { state_->setState(xlsCacheState::kFull); }

void xlsCacheManager::unshareRange(const xlsRange& range) {
  if (sheet_ == nullptr) return;
  // Only stored rows and cells can hold a record: whole columns or rows
  // cost no more than the cells there are.
  const int32_t lastRow = std::min(range.row2, sheet_->getCount() - 1);
  for (int32_t row = std::max(range.row1, 0); row <= lastRow; ++row) {
    xlsRow* r = sheet_->getRow(row);
    if (r == nullptr) continue;
    // Rows differ in length, so the column bound is taken anew for each; an empty row gives -1 and
    // the loop does not run.
    const int32_t lastCol = std::min(range.col2, r->getCount() - 1);
    for (int32_t col = std::max(range.col1, 0); col <= lastCol; ++col) {
      xlsCellRecord* cell = r->cellAt(col);
      if (cell != nullptr && cell->isShared()) unshareCell(cell, row, col);
    }
  }
}

xlsCellRecord* xlsCacheManager::unshareCell(xlsCellRecord* cell, int32_t row, int32_t col) {
  if (cell == nullptr || sheet_ == nullptr) return nullptr;
  xlsRow* r = sheet_->getRow(row);
  if (r == nullptr || col < 0 || col >= r->getCount()) return nullptr;
  // The order matters: the record is cloned and replaced in the grid before it is released, since
  // the release may free it. The copy stands at one position only, so it must not carry the shared
  // bit.
  auto* copy = static_cast<xlsCellRecord*>(cell->clone(nullptr));
  copy->setAttributes(copy->getAttributes() & ~xlsCellRecord::kShared);
  sheet_->setCellAt(row, col, copy);
  cell->release();
  return copy;
}

void xlsCacheManager::forget(const xlsCellRecord* cell) {
  if (cellCache_ != nullptr) cellCache_->remove(cell);
}
