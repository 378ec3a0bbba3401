#pragma once
// The counter's entries of the main window: lending, reservations, deposits.

namespace circulation {
void registerCounterEntries();
}
