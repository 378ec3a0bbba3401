#pragma once
// The result picker over the records of a remote look-up: one item per record (pickerRow),
// shown only with more than one; one record is chosen without showing it.

#include "exchange/rules/LookupRecord.h"

namespace lookupwindows {

// The index of the chosen record, or -1 (no records, the picker cancelled).
int chooseRecord(const lookup::Records& records);

}  // namespace lookupwindows
