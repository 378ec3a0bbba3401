#pragma once
// The book catalogue's entries of the main window and its windows created at start-up.

namespace catalogue {
void registerEntries();
}
