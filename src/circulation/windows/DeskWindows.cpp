/*
 * Routes the reader panel's other ways to a reader (the picker, the identity card, a typed
 * identity number and the card reader) to one `lookUp` callback, so every way ends in the same
 * reader lookup. The identity-card and typed-number ways turn an identity number into a reader
 * number through readerstore inside counterpanel::guarded. wireReaderWays connects each way to its
 * button or to Enter, with the window as the context object.
 */
#include "circulation/windows/DeskWindows.h"

#include <QLineEdit>
#include <QToolButton>

#include "circulation/storage/ReaderStore.h"
#include "circulation/windows/CounterPanel.h"
#include "circulation/windows/CounterPickers.h"
#include "core/App.h"
#include "core/Session.h"
#include "shell/Devices.h"
#include "shell/Messages.h"

namespace deskwindows {

void ready(QLineEdit* box) {
    box->setFocus();
    box->selectAll();
}

void readIdCardInto(QLineEdit* idBox, QWidget* parent, const std::function<void(const QString&)>& lookUp) {
    const auto card = counterpickers::readIdCard(parent);
    if (!card) return;
    idBox->setText(*card);
    // The box keeps the card's number even when no reader has it, so the librarian can see what
    // was read.
    counterpanel::guarded(parent, [&] {
        const QString n = readerstore::numberByIdCard(app::session().connection(), *card);
        if (!n.isEmpty()) lookUp(n);
    });
}

void lookUpTypedIdNumber(QLineEdit* idBox, QWidget* parent, const std::function<void(const QString&)>& lookUp) {
    counterpanel::guarded(parent, [&] {
        // Trimming means a typed "  1101 " is looked up as "1101"; an empty result means no reader
        // holds that identity number.
        const QString n = readerstore::numberByIdCard(app::session().connection(), idBox->text().trimmed());
        if (n.isEmpty()) {
            msg::warn(QStringLiteral("号码错误！"), parent);
            idBox->clear();
            return;
        }
        lookUp(n);
    });
}

std::optional<QString> readCardReader(QWidget* parent) {
    QByteArray text;
    // Any non-zero return from the device counts as a failure and shows the message.
    if (devices::cardReader()->Read(2, &text) != 0) {
        msg::error(QStringLiteral("初始化失败！"), parent);
        return std::nullopt;
    }
    // The buffer may hold a NUL and bytes after it, so only the text before the first NUL is kept:
    // "R001\0xx" gives "R001".
    const int end = text.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? text : text.left(end));
}

void wireReaderWays(QWidget* window, const counterpanel::ReaderPanel& panel, QToolButton* cardReader,
                    const std::function<void(const QString&)>& lookUp) {
    QLineEdit* number = panel.number;
    QLineEdit* idBox = panel.idNumber;
    // Each lambda holds its own copy of `lookUp`, because wireReaderWays returns long before any
    // click.
    QObject::connect(panel.pickerButton, &QToolButton::clicked, window, [number, lookUp] {
        if (const auto n = counterpickers::pickReader(number)) lookUp(*n);
    });
    QObject::connect(panel.cardButton, &QToolButton::clicked, window, [idBox, window, lookUp] { readIdCardInto(idBox, window, lookUp); });
    QObject::connect(idBox, &QLineEdit::returnPressed, window, [idBox, window, lookUp] { lookUpTypedIdNumber(idBox, window, lookUp); });
    QObject::connect(cardReader, &QToolButton::clicked, window, [window, lookUp] {
        if (const auto n = readCardReader(window)) lookUp(*n);
    });
}

}  // namespace deskwindows
