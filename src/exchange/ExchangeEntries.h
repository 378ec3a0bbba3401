#pragma once
// The exchange subsystem's entries of the main window (MARC, Excel) and its look-ups.

namespace exchange {
void registerEntries();
}
