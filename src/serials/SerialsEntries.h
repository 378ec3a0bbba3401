#pragma once
// The periodical and audio-visual entries of the main window.

namespace serials {
void registerEntries();
}
