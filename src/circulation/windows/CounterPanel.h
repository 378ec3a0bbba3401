#pragma once
// The pieces every counter window is built from: the reader panel with its photo, the scan
// boxes, the picture buttons and function keys, and the texts the windows share.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QStyle>
#include <functional>

#include "circulation/rules/CounterRules.h"
#include "core/Db.h"
#include "shell/DlgKit.h"
#include "shell/Messages.h"

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace counterpanel {

// The reader's controls as the counter windows lay them out: the number box (Edit1, a scan
// box) with the picker's picture button, the read-only type (Edit4) and sex (Edit3), the
// identity number (Edit11) with "读身份证" (SpeedButton13), and the photo (Image1 on a panel
// captioned "读者照片").
struct ReaderPanel {
    QWidget* parent = nullptr;
    QLineEdit* number = nullptr;
    QToolButton* pickerButton = nullptr;
    QLineEdit* type = nullptr;
    QLineEdit* sex = nullptr;
    QLineEdit* idNumber = nullptr;
    QToolButton* cardButton = nullptr;
    QLabel* photo = nullptr;
    QGroupBox* photoPanel = nullptr;
    // A further read-only box of the panel.
    QLineEdit* add(const char* name) const;
};
ReaderPanel makeReaderPanel(QWidget* parent, const char* pickerName = "SpeedButton8");

// The "读者信息" box of a counter window: the number (captioned numberCaption, with its picker
// button) and the name, type and sex, the identity number with its card button, and the photo
// beside them. The window adds its further rows from row 3 on to the grid handed back.
QGroupBox* readerBox(const ReaderPanel& p, const QString& numberCaption, QWidget* name, QGridLayout** grid);
// The reader type's limits on rows 3 and 4 of the reader box's grid: 可借数量 (Edit5), 可借天数
// (Edit6), 已借数量 (Edit10, in red) and 允许续借 … 次 (Edit12, not for a kind without renewals),
// all read-only.
struct LimitRows {
    QLineEdit* itemLimit = nullptr;
    QLineEdit* loanDays = nullptr;
    QLineEdit* loansHeld = nullptr;
    QLineEdit* renewals = nullptr;
    void show(const counter::Limits& l, int openLoans) const;
    void clear() const;
};
LimitRows addLimitRows(const ReaderPanel& p, QGridLayout* grid, bool renewals = true);
// A captioned box on a grid row: the caption at column col, the box at col + 1.
void addRow(QGridLayout* grid, int row, int col, const QString& caption, QWidget* box);
// A box followed by its unit ("次", "天").
QHBoxLayout* withUnit(QLineEdit* box, const QString& unit);

// The list of a counter window (ListView1): whole rows selected, nothing edited in place,
// the given column captions and widths; stretchLast leaves the last column to fill the rest.
QTreeWidget* counterList(QWidget* parent, const QStringList& captions, const QList<int>& widths, int minimumWidth,
                         bool stretchLast = true);
// The status line: "操作员：" (Label11), the operator (Label12) and the clock (Label13).
QHBoxLayout* statusLine(QWidget* parent, QLabel** operatorName, QLabel** clock);
// What the status line's clock shows now: the date and the time of day.
QString clockText();
// A day box with its calendar, showing the day as the database stores it.
QDateEdit* dayBox(QWidget* parent, const char* name);

// A read-only box.
QLineEdit* readOnly(QWidget* parent, const char* name);
// The look of the boxes that take a scanner's input (reader and item numbers); they select
// their text whenever they get the focus (selectOnFocus).
void markScanBox(QLineEdit* box);
// A box that selects its whole text whenever it gets the focus, also when the focus comes back
// from a message box: the next scan replaces the text.
void selectOnFocus(QLineEdit* box);
// The photo panel: Image1 on a panel captioned "读者照片".
QGroupBox* photoPanel(QWidget* parent, QLabel** image);
// Shows a JPEG photo; bytes that are no picture leave the photo empty.
void showPhoto(QLabel* image, const QByteArray& bytes);

QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon);
QToolButton* textButton(QWidget* parent, const char* name, const QString& text);
QToolButton* commandButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon);
// A box with its picture button right beside it.
QHBoxLayout* withButton(QLineEdit* box, QToolButton* button);
// A counter window: its function keys act whenever a key press reaches the window, also
// while another window (a message box just closed) is still the active one.
class CounterDialog : public dlgkit::FormDialog {
    Q_OBJECT
public:
    using FormDialog::FormDialog;

protected:
    void onKey(int key, std::function<void()> f) { keys_.insert(key, std::move(f)); }
    void keyPressEvent(QKeyEvent* e) override;

private:
    QHash<int, std::function<void()>> keys_;
};

// Runs a handler's work; a database error ends it in the error dialog.
template <typename F>
void guarded(QWidget* window, F f) {
    try {
        f();
    } catch (const DbError& e) {
        dlgkit::showDbError(e, window);
    }
}

// What the counter says when a reader number was typed but not looked up, and when the
// reader's type has no item limit or no loan days.
QString notLookedUpMessage();
QString noItemLimitMessage();
QString noLoanDaysMessage();

}  // namespace counterpanel
