/*
 * Builds the counter windows' shared widgets by object name through ui::named and lays them out.
 * makeReaderPanel creates the reader controls, readerBox places them on a grid and hands the grid
 * back, and addLimitRows fills rows 3 and 4 of that grid. Scan boxes select their text on focus
 * through an event filter. CounterDialog looks up each key press in its function-key table before
 * the dialog's own key handling.
 */
#include "circulation/windows/CounterPanel.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/NamedWidgets.h"

namespace counterpanel {

using ui::named;

QLineEdit* ReaderPanel::add(const char* name) const { return readOnly(parent, name); }

// The number box is marked as a scan box; pickerName lets a window give its picker button a name
// other than the default.
ReaderPanel makeReaderPanel(QWidget* parent, const char* pickerName) {
    ReaderPanel p;
    p.parent = parent;
    p.number = named<QLineEdit>(parent, "Edit1");
    markScanBox(p.number);
    p.pickerButton = pictureButton(parent, pickerName, QStyle::SP_FileDialogContentsView);
    p.pickerButton->setToolTip(QStringLiteral("选择读者"));
    p.type = readOnly(parent, "Edit4");
    p.sex = readOnly(parent, "Edit3");
    p.idNumber = named<QLineEdit>(parent, "Edit11");
    p.cardButton = textButton(parent, "SpeedButton13", QStringLiteral("读身份证"));
    p.photoPanel = photoPanel(parent, &p.photo);
    return p;
}

// Rows 0 to 2 hold the reader's fields in two caption-and-box pairs per row, columns 0-1 and 2-3.
// The grid takes the stretch beside the fixed photo panel and is handed back so the window can add
// rows from 3 on.
QGroupBox* readerBox(const ReaderPanel& p, const QString& numberCaption, QWidget* name, QGridLayout** grid) {
    auto* box = new QGroupBox(QStringLiteral("读者信息"));
    auto* rg = new QGridLayout;
    rg->addWidget(new QLabel(numberCaption), 0, 0);
    rg->addLayout(withButton(p.number, p.pickerButton), 0, 1);
    addRow(rg, 0, 2, QStringLiteral("读者姓名"), name);
    addRow(rg, 1, 0, QStringLiteral("读者类型"), p.type);
    addRow(rg, 1, 2, QStringLiteral("读者性别"), p.sex);
    addRow(rg, 2, 0, QStringLiteral("身份证号"), p.idNumber);
    rg->addWidget(p.cardButton, 2, 2);
    auto* line = new QHBoxLayout(box);
    line->addLayout(rg, 1);
    line->addWidget(p.photoPanel);
    *grid = rg;
    return box;
}

// Without renewals, r.renewals stays null, and show and clear skip it.
LimitRows addLimitRows(const ReaderPanel& p, QGridLayout* grid, bool renewals) {
    LimitRows r;
    r.itemLimit = p.add("Edit5");
    r.loanDays = p.add("Edit6");
    r.loansHeld = p.add("Edit10");
    r.loansHeld->setStyleSheet(QStringLiteral("color: red;"));
    addRow(grid, 3, 0, QStringLiteral("可借数量"), r.itemLimit);
    addRow(grid, 3, 2, QStringLiteral("可借天数"), r.loanDays);
    addRow(grid, 4, 0, QStringLiteral("已借数量"), r.loansHeld);
    if (!renewals) return r;
    r.renewals = p.add("Edit12");
    grid->addWidget(new QLabel(QStringLiteral("允许续借")), 4, 2);
    grid->addLayout(withUnit(r.renewals, QStringLiteral("次")), 4, 3);
    return r;
}

// Each limit is formatted by counter::Limits::text; the open loans are shown as a plain number.
void LimitRows::show(const counter::Limits& l, int openLoans) const {
    itemLimit->setText(counter::Limits::text(l.items));
    loanDays->setText(counter::Limits::text(l.days));
    loansHeld->setText(QString::number(openLoans));
    if (renewals) renewals->setText(counter::Limits::text(l.renewals));
}

void LimitRows::clear() const {
    // Null entries are skipped, which covers the renewals box of a kind without renewals.
    for (QLineEdit* e : {itemLimit, loanDays, loansHeld, renewals})
        if (e) e->clear();
}

// The box goes one column right of its caption, so each pair takes two columns.
void addRow(QGridLayout* grid, int row, int col, const QString& caption, QWidget* box) {
    grid->addWidget(new QLabel(caption), row, col);
    grid->addWidget(box, row, col + 1);
}

QHBoxLayout* withUnit(QLineEdit* box, const QString& unit) {
    auto* l = new QHBoxLayout;
    l->addWidget(box);
    l->addWidget(new QLabel(unit));
    return l;
}

QTreeWidget* counterList(QWidget* parent, const QStringList& captions, const QList<int>& widths, int minimumWidth,
                         bool stretchLast) {
    auto* list = named<QTreeWidget>(parent, "ListView1");
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(captions);
    list->header()->setMinimumSectionSize(minimumWidth);
    if (!stretchLast) list->header()->setStretchLastSection(false);
    // Widths set only the first widths.size() columns; the rest keep the header's default.
    for (int i = 0; i < widths.size(); ++i) list->header()->resizeSection(i, widths[i]);
    return list;
}

QHBoxLayout* statusLine(QWidget* parent, QLabel** operatorName, QLabel** clock) {
    *operatorName = named<QLabel>(parent, "Label12");
    *clock = named<QLabel>(parent, "Label13");
    // The operator label is created empty here, for the window to fill; the clock label is filled
    // from clockText.
    auto* status = new QHBoxLayout;
    status->addWidget(named<QLabel>(parent, "Label11", QStringLiteral("操作员：")));
    status->addWidget(*operatorName);
    status->addSpacing(24);
    status->addWidget(*clock);
    status->addStretch();
    return status;
}

QString clockText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QDateEdit* dayBox(QWidget* parent, const char* name) {
    auto* d = named<QDateEdit>(parent, name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QLineEdit* readOnly(QWidget* parent, const char* name) {
    auto* e = named<QLineEdit>(parent, name);
    e->setReadOnly(true);
    return e;
}

namespace {

// Selects the whole text of a box whenever it gets the focus, so that the next scan replaces
// what is there instead of being appended to it. A mouse click places the cursor after the
// focus came, so the selection then waits for the click to be over.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::FocusIn) return false;
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box) return false;
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, box, [box] {
                if (box->hasFocus()) box->selectAll();
            });
        else
            box->selectAll();
        // Returning false lets the box handle the focus event as usual.
        return false;
    }
};

}  // namespace

// The filter is the box's child, so it goes when the box is deleted.
void selectOnFocus(QLineEdit* box) { box->installEventFilter(new SelectOnFocus(box)); }

void markScanBox(QLineEdit* box) {
    // Background 13040635 and a bold blue font: the boxes a scanner types into.
    box->setStyleSheet(QStringLiteral("QLineEdit { background: #fbfbc6; color: #0000ff; font-weight: bold; }"));
    selectOnFocus(box);
}

QGroupBox* photoPanel(QWidget* parent, QLabel** image) {
    auto* panel = named<QGroupBox>(parent, "Panel1");
    panel->setTitle(QStringLiteral("读者照片"));
    auto* l = new QVBoxLayout(panel);
    *image = named<QLabel>(panel, "Image1");
    (*image)->setFixedSize(110, 140);
    (*image)->setScaledContents(true);
    (*image)->setFrameShape(QFrame::StyledPanel);
    l->addWidget(*image);
    return panel;
}

void showPhoto(QLabel* image, const QByteArray& bytes) {
    QPixmap p;
    // Only JPEG is tried; empty or unreadable bytes clear the label, so the last reader's photo
    // does not remain.
    if (!bytes.isEmpty() && p.loadFromData(bytes, "JPEG")) image->setPixmap(p);
    else image->clear();
}

QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* b = named<QToolButton>(parent, name);
    b->setIcon(QApplication::style()->standardIcon(icon));
    // Taking no focus keeps the cursor in the scan box when the button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* textButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = named<QToolButton>(parent, name, text);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* commandButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon) {
    auto* b = pictureButton(parent, name, icon);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

QHBoxLayout* withButton(QLineEdit* box, QToolButton* button) {
    auto* l = new QHBoxLayout;
    l->setSpacing(2);
    l->addWidget(box, 1);
    l->addWidget(button);
    return l;
}

void CounterDialog::keyPressEvent(QKeyEvent* e) {
    const auto it = keys_.constFind(e->key());
    // Registered keys act only without modifiers; any other key press goes to the dialog's own
    // handling.
    if (it != keys_.constEnd() && e->modifiers() == Qt::NoModifier) {
        it.value()();
        return;
    }
    FormDialog::keyPressEvent(e);
}

QString notLookedUpMessage() { return QStringLiteral("请在读者编号中按回车键查找读者！"); }
QString noItemLimitMessage() { return QStringLiteral("该读者类型没有设置可借数量，不能借阅！"); }
QString noLoanDaysMessage() { return QStringLiteral("该读者类型没有设置可借天数，不能借阅！"); }

}  // namespace counterpanel
