#pragma once
// The readers' and counter's entries of the main window and their windows created at start-up.

namespace circulation {
void registerEntries();
}
