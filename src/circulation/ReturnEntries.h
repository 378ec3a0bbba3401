#pragma once
// The main window's entries of returns, renewals and lost-book fines.

namespace circulation {
void registerReturnEntries();
}
