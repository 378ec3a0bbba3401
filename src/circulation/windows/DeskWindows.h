#pragma once
// The reader's ways in that the return, renewal and fine windows share: the identity card,
// the identity number typed, the hidden card reader, and the function keys that ready a box.

#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;
class QWidget;

namespace counterpanel {
struct ReaderPanel;
}

namespace deskwindows {

// Focuses the box with its text selected, ready for the next scan.
void ready(QLineEdit* box);
// "读身份证": the card's number goes into `idBox`; a reader with that number is handed to
// `lookUp` (none found: nothing more).
void readIdCardInto(QLineEdit* idBox, QWidget* parent, const std::function<void(const QString&)>& lookUp);
// Enter in 身份证号: the reader with the typed number (trimmed) is handed to `lookUp`; none
// found says "号码错误！" and empties the box.
void lookUpTypedIdNumber(QLineEdit* idBox, QWidget* parent, const std::function<void(const QString&)>& lookUp);
// The card reader/writer: the text read from the card, or nothing after "初始化失败！".
std::optional<QString> readCardReader(QWidget* parent);
// The reader panel's ways to a reader besides its number box, each handing the number found
// to `lookUp`: the picker's button, "读身份证", Enter in 身份证号 and the hidden card reader.
void wireReaderWays(QWidget* window, const counterpanel::ReaderPanel& panel, QToolButton* cardReader,
                    const std::function<void(const QString&)>& lookUp);

}  // namespace deskwindows
