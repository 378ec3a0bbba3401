#pragma once
// The shared windows a counter window asks for a reader or a book: the reader picker, the
// identity-card read, the book picker and the result picker over several books. Each counter
// window calls these, so each picker is connected here once.

#include <QString>
#include <QVector>
#include <optional>

#include "circulation/rules/CounterRules.h"

class QLineEdit;
class QWidget;

namespace counterpickers {

// The reader picker, placed just below `box`: the chosen reader's number, or nothing.
std::optional<QString> pickReader(QLineEdit* box);
// The identity-card read: the card's identity number (trimmed), or nothing when no card was
// read (the read has shown its own message).
std::optional<QString> readIdCard(QWidget* parent);
// The book picker, placed just below `box`: the chosen book's number, or nothing.
std::optional<QString> pickBook(QWidget* box);
// The result picker over several books found by one scan, placed just below `box`: the index
// of the chosen one, or -1.
int chooseBook(const QVector<counter::Item>& items, QWidget* box);
// The result picker over the books whose ISBN holds `part`, placed just below `box`: it opens
// on the first of them and reads the rest in steps while the librarian looks (the footer counts
// them as they come). The chosen book's key, or nothing.
std::optional<qint64> chooseBookOfIsbnPart(const QString& part, QWidget* box);

}  // namespace counterpickers
