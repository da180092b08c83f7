// KrFontRecord: the font record of the record documents' font tables, as the
// view binding and the text-object painter see it. The record documents
// already keep these entries as KrFontEntry (100-byte slots), so the name is
// that type; the binding only adds the default record and the field copy.
#pragma once

#include "kwp/records/KrFontEntry.h"

using KrFontRecord = KrFontEntry;

// The record the page renderers expect at the end of a font table: face
// U+BC14 U+D0D5 (the Korean serif family), size 200 (10 points), both
// colours -1 (none), everything else as a freshly constructed record.
KrFontRecord KrDefaultFontRecord();
// Copies every field of `source` into `target`; answers `target`.
KrFontRecord* KrFontRecordAssign(KrFontRecord* target, const KrFontRecord& source);
// Field-wise equality.
bool KrFontRecordEquals(const KrFontRecord& a, const KrFontRecord& b);
