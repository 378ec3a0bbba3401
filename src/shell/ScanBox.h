#pragma once
// The boxes a number is typed or scanned into.

class QLineEdit;

namespace dlgkit {

// A scan box selects its whole text whenever it gets the focus, also when the focus comes back
// from a message box, so that the next scan replaces the text instead of being appended to it.
void selectOnFocus(QLineEdit* box);

}  // namespace dlgkit
