// The spreadsheet model's result codes (a circular reference found by a
// recalculation, code 10; sheets released under memory pressure, codes 6-9
// with the sheet index; the autofilter's codes 0-3) reach the host through
// the sheet-result poster.
#pragma once

// Makes every formula manager created afterwards post its result codes to
// the host; called once at engine start-up.
void SheetInstallResultNotice();
