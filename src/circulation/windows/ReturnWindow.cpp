/*
 * Builds and runs the counter's return window for one item kind, shaped by the ReturnSetup it is
 * given. The constructor lays out the reader panel, the item entries, the loan list, the totals
 * and the command row, and maps each Field to a shown column through columns_, because the
 * location column may be absent. All return state sits in a counter::ReturnDesk that is made again
 * at each show. Each handler calls the desk (lookUp, scanNumber or scanIsbn, setTicked, tickAll,
 * commit, clear) and then redraws from it through showReader, showList and showTotals. The return
 * mode is read from the settings at each use, and it decides where focus goes.
 */
#include "circulation/windows/ReturnWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "circulation/windows/CounterPickers.h"
#include "circulation/windows/DeskWindows.h"
#include "circulation/windows/readerCzDlg.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Entries.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/TextFit.h"
#include "shell/Windows.h"

using counter::CommitStatus;
using counter::ReturnMode;
using counter::ReturnStatus;
using ui::named;

namespace {

// The list's fields in their order; a kind's list may lack the first.
enum Field {
    // The order must match the captions and widths lists in the constructor, which are indexed by
    // these values; columns_ is indexed by them too, and FieldCount bounds the loop that fills it.
    ColLocation, ColNumber, ColTitle, ColClass, ColPrice, ColPublisher, ColBorrowed, ColDue,
    ColDays, ColRent, ColOverdue, ColFine, ColId, FieldCount
};

// Shown when a scan reports ReturnStatus::NoReader.
const QString kNoReaderForScan = QStringLiteral("请先输入读者编号！");

}  // namespace

ReturnWindow::ReturnWindow(const ReturnSetup& setup, QWidget* parent) : CounterDialog(parent), setup_(setup) {
    setObjectName(QString::fromLatin1(setup.objectName));
    setWindowTitle(setup.noun + QStringLiteral("归还"));
    // When stayOnTop is false, Qt::Widget is zero, so no extra flag is added.
    setWindowFlags(Qt::Dialog | (setup.stayOnTop ? Qt::WindowStaysOnTopHint : Qt::Widget) | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    resize(1000, 600);  // every column in view; at the corner of the main window it fits a 1024-wide screen

    // The desk is made here as well, so desk_ exists before the first FormShow; FormShow then
    // replaces it.
    makeDesk();

    // Reader panel
    reader_ = counterpanel::makeReaderPanel(this, setup.pickerName);
    const counterpanel::ReaderPanel& p = reader_;
    readerName_ = p.add("Edit2");
    loansHeld_ = p.add("Edit10");
    loansHeld_->setStyleSheet(QStringLiteral("color: red;"));
    // The hidden card button is still handed to wireReaderWays below.
    auto* cardButton = named<QToolButton>(this, setup.cardReaderName);  // the card reader: present, never shown
    cardButton->hide();

    QGridLayout* rg = nullptr;
    auto* readerBox = counterpanel::readerBox(p, setup.readerCaption, readerName_, &rg);
    counterpanel::addRow(rg, 3, 0, QStringLiteral("借阅数量"), loansHeld_);

    // Book entries
    bookNumber_ = named<QLineEdit>(this, "Edit7");
    counterpanel::markScanBox(bookNumber_);
    isbn_ = named<QLineEdit>(this, "Edit5");
    counterpanel::selectOnFocus(isbn_);
    // An empty itemBox falls back to the noun plus 信息, e.g. 书籍信息.
    auto* bookBox = new QGroupBox(setup.itemBox.isEmpty() ? setup.noun + QStringLiteral("信息") : setup.itemBox);
    auto* bl = new QHBoxLayout(bookBox);
    bl->addWidget(named<QLabel>(this, "Label7", setup.itemCaption));
    bl->addWidget(bookNumber_, 1);
    // Without the ISBN box, Edit5 still exists hidden, stays connected and is cleared by
    // BitBtn3Click; only the F4 key is left unbound.
    if (setup.isbnBox) {
        bl->addWidget(new QLabel(QStringLiteral("按ISBN号【F4】")));
        bl->addWidget(isbn_, 1);
    } else {
        isbn_->hide();
        bl->addStretch(1);
    }

    const QStringList captions = {QStringLiteral("存放位置"), setup.noun + QStringLiteral("编号"), setup.noun + QStringLiteral("名称"),
                                  setup.noun + QStringLiteral("类型"), setup.noun + QStringLiteral("价格"), QStringLiteral("出版社"),
                                  QStringLiteral("借阅日期"), QStringLiteral("应还日期"), QStringLiteral("借出天数"),
                                  QStringLiteral("租金金额"), QStringLiteral("超期天数"), QStringLiteral("罚款金额"),
                                  QStringLiteral("ID")};
    const QList<int> widths = {70, 80, 140, 70, 60, 100, 80, 80, 60, 60, 60, 60, 1};
    QStringList shownCaptions;
    QList<int> shownWidths;
    // Trace: with Location::None, columns_[ColLocation] is -1, ColNumber maps to column 0 and
    // ColId to 11. With Shown or Hidden every field f maps to column f, and Hidden only hides the
    // column afterwards.
    for (int f = 0; f < FieldCount; ++f) {
        if (f == ColLocation && setup.location == ReturnSetup::Location::None) {
            columns_ << -1;
            continue;
        }
        columns_ << int(shownCaptions.size());
        shownCaptions << captions[f];
        shownWidths << widths[f];
    }
    loans_ = counterpanel::counterList(this, shownCaptions, shownWidths, 1, false);
    // Outside Shown, tickColumn is the number column. A throwaway row with eight zeros and a check
    // box is measured, then deleted, and the wider of the laid-out and measured widths is kept.
    if (setup.location != ReturnSetup::Location::Shown) {
        // The tick box shares the number's cell: widen it so an eight-digit number is not cut.
        const int n = columns_.value(ColNumber);
        const int laidOut = loans_->columnWidth(n);
        auto* probe = new QTreeWidgetItem(loans_);
        probe->setText(n, QStringLiteral("00000000"));
        probe->setCheckState(n, Qt::Unchecked);
        loans_->resizeColumnToContents(n);
        delete probe;
        loans_->setColumnWidth(n, std::max(laidOut, loans_->columnWidth(n)));
    }
    // Only Hidden reaches this, so column(ColLocation) is a real column here and never -1.
    if (setup.location == ReturnSetup::Location::Hidden) loans_->setColumnHidden(column(ColLocation), true);
    // Rent, overdue days and fine are shown only for kinds with money; the totals row is hidden
    // for the same case below.
    for (int f : {ColRent, ColOverdue, ColFine}) loans_->setColumnHidden(column(f), !setup.money);

    // Totals and the deduction
    fineTotal_ = named<QLabel>(this, "Label6");
    rentTotal_ = named<QLabel>(this, "Label9");
    total_ = named<QLabel>(this, "Label15");
    for (QLabel* l : {fineTotal_, rentTotal_, total_}) l->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    auto* deductButton = named<QPushButton>(this, setup.deductName, QStringLiteral("从押金里扣"));
    deductButton->setAutoDefault(false);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("应收罚款：")));
    totals->addWidget(fineTotal_);
    totals->addSpacing(24);
    totals->addWidget(new QLabel(QStringLiteral("应收租金：")));
    totals->addWidget(rentTotal_);
    totals->addSpacing(24);
    totals->addWidget(new QLabel(QStringLiteral("合计：")));
    totals->addWidget(total_);
    totals->addStretch();
    totals->addWidget(deductButton);
    if (!setup.money) {
        // Only the widgets are hidden; the spacings and the stretch hold no widget and are
        // skipped.
        for (int i = 0; i < totals->count(); ++i)
            if (QWidget* w = totals->itemAt(i)->widget()) w->hide();
    }

    // Commands along the top, the status line at the bottom.
    returnButton_ = counterpanel::commandButton(this, "SpeedButton6", QStringLiteral("归还【F5】"), QStyle::SP_DialogApplyButton);
    tickButton_ = counterpanel::commandButton(this, setup.tickAllName, QStringLiteral("选中全部"), QStyle::SP_DialogYesButton);
    untickButton_ = counterpanel::commandButton(this, setup.untickAllName, QStringLiteral("取消选中"), QStyle::SP_DialogNoButton);
    auto* clearButton = counterpanel::commandButton(this, "SpeedButton10", QStringLiteral("清空【F7】"), QStyle::SP_DialogResetButton);
    auto* closeButton = counterpanel::commandButton(this, "SpeedButton11", setup.escCloses ? QStringLiteral("关闭ESC") : QStringLiteral("关闭"),
                                                    QStyle::SP_DialogCloseButton);
    auto* banner = named<QLabel>(this, "Label1", setup.banner);
    banner->setVisible(!setup.banner.isEmpty());
    banner->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    auto* top = new QHBoxLayout;
    for (QToolButton* b : {returnButton_, tickButton_, untickButton_, clearButton, closeButton}) top->addWidget(b);
    top->addStretch();
    top->addWidget(banner);

    auto* status = counterpanel::statusLine(this, &operatorName_, &clock_);
    status->addWidget(new QLabel(setup.escCloses ? QStringLiteral("F5：归还 F7：清空 ESC：关闭") : QStringLiteral("F5：归还 F7：清空")));

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(readerBox);
    main->addWidget(bookBox);
    main->addWidget(loans_, 1);
    main->addLayout(totals);
    main->addLayout(status);

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &ReturnWindow::tick);

    connect(reader_.number, &QLineEdit::returnPressed, this, &ReturnWindow::SpeedButton1Click);
    deskwindows::wireReaderWays(this, p, cardButton, [this](const QString& n) { lookUpNumber(n); });
    connect(bookNumber_, &QLineEdit::returnPressed, this, &ReturnWindow::Edit7Scan);
    connect(isbn_, &QLineEdit::returnPressed, this, &ReturnWindow::Edit5Scan);
    connect(loans_, &QTreeWidget::itemChanged, this, &ReturnWindow::itemTicked);
    connect(returnButton_, &QToolButton::clicked, this, &ReturnWindow::BitBtn1Click);
    connect(tickButton_, &QToolButton::clicked, this, &ReturnWindow::tickAll);
    connect(untickButton_, &QToolButton::clicked, this, &ReturnWindow::untickAll);
    connect(clearButton, &QToolButton::clicked, this, &ReturnWindow::BitBtn3Click);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    connect(deductButton, &QPushButton::clicked, this, &ReturnWindow::Button2Click);

    // When Esc must not close the window, it is bound to an empty action instead.
    if (!setup.escCloses) onKey(Qt::Key_Escape, [] {});
    // F1 exists only for kinds that name a lending entry.
    if (!setup.switchEntry.isEmpty()) onKey(Qt::Key_F1, [this] { switchToLending(); });
    onKey(setup.itemKey, [this] { deskwindows::ready(bookNumber_); });
    onKey(setup.readerKey, [this] { deskwindows::ready(reader_.number); });
    if (setup.isbnBox) onKey(Qt::Key_F4, [this] { deskwindows::ready(isbn_); });
    onKey(Qt::Key_F5, [this] { BitBtn1Click(); });
    onKey(Qt::Key_F7, [this] { BitBtn3Click(); });
}

ReturnWindow::~ReturnWindow() = default;

void ReturnWindow::makeDesk() {
    // Each call replaces the desk, so FormShow drops whatever the previous desk held.
    desk_ = std::make_unique<counter::ReturnDesk>(app::session().connection(), *setup_.kind);
    // A kind without one-key returns takes any mode but 1 as "reader first, then items".
    desk_->mode = [oneKey = setup_.oneKeyReturns] {
        const int m = app::settings()->ReturnMode;
        if (oneKey) return ReturnMode(m);
        return m == 1 ? ReturnMode::AllLoans : ReturnMode::ReaderThenScans;
    };
    desk_->oneToOne = [] { return app::settings()->OneToOne; };
    desk_->operatorName = [] { return app::session().OperatorName; };
}

// A field index beyond columns_ also yields -1, through value()'s default.
int ReturnWindow::column(int field) const { return columns_.value(field, -1); }

// The tick sits in the first column shown.
int ReturnWindow::tickColumn() const { return column(setup_.location == ReturnSetup::Location::Shown ? ColLocation : ColNumber); }

// This follows the settings at every call, but the title and the visibility of the command buttons
// are set only in FormShow.
ReturnMode ReturnWindow::mode() const { return desk_->mode(); }

void ReturnWindow::FormShow() {
    // Each show starts empty (BitBtn3Click), on the session's connection.
    makeDesk();
    const ReturnMode m = mode();
    setWindowTitle(setup_.caption(m));
    // In OneKey each scan returns at once, so 归还 and the two tick buttons are hidden.
    for (QToolButton* b : {returnButton_, tickButton_, untickButton_}) b->setVisible(m != ReturnMode::OneKey);
    // The reset runs after the new desk is made, because it clears that desk and focuses the entry
    // that the mode calls for.
    BitBtn3Click();
    timer_->start();
}

void ReturnWindow::tick() { clock_->setText(counterpanel::clockText()); }

// ---- The reader ----

void ReturnWindow::SpeedButton1Click() {
    counterpanel::guarded(this, [this] {
        const counter::ReturnOutcome o = desk_->lookUp(reader_.number->text());
        // On a refusal the panel keeps its old contents. Only an empty or unknown number is
        // selected for retyping; other refusals just move focus back to the number.
        if (o.status == ReturnStatus::Refused) {
            msg::warn(counter::message(o.refusal), this);
            if (o.refusal == counter::ReaderRefusal::EmptyNumber || o.refusal == counter::ReaderRefusal::NotFound)
                reader_.number->selectAll();
            reader_.number->setFocus();
            return;
        }
        showReader();
        showList();
        // With no open loans, the reader and an empty list are still drawn before the notice.
        if (o.status == ReturnStatus::NoLoans) {
            msg::info(setup_.noLoans, this);
            reader_.number->selectAll();
            reader_.number->setFocus();
            return;
        }
        // The number stays selected: the next reader's scan replaces it.
        reader_.number->selectAll();
        // In ReaderThenScans the item number box is next; in other modes focus stays on the reader
        // number.
        if (mode() == ReturnMode::ReaderThenScans) bookNumber_->setFocus();
    });
}

// This is the path that the picker and the card reader use, through wireReaderWays; it then
// behaves exactly like Enter in the number box.
void ReturnWindow::lookUpNumber(const QString& number) {
    reader_.number->setText(number);
    SpeedButton1Click();
}

void ReturnWindow::showReader() {
    // With no reader on the desk, the fields keep what they show.
    if (!desk_->hasReader()) return;
    const counter::Reader& r = desk_->reader();
    reader_.number->setText(r.number);
    readerName_->setText(r.name);
    reader_.sex->setText(r.sex);
    reader_.type->setText(r.type);
    reader_.idNumber->setText(r.idNumber);
    counterpanel::showPhoto(reader_.photo, r.photo);
    loansHeld_->setText(QString::number(desk_->openLoans()));
}

// ---- Scans ----

void ReturnWindow::Edit7Scan() { scan(bookNumber_, false); }
void ReturnWindow::Edit5Scan() { scan(isbn_, true); }

void ReturnWindow::scan(QLineEdit* box, bool byIsbn) {
    counterpanel::guarded(this, [this, box, byIsbn] {
        // This picks one of several items that share a number: the kind's chooseItem if it has
        // one, otherwise the book chooser, placed under the scanned box.
        const auto choose = [this, box](const QVector<counter::Item>& items) {
            return setup_.chooseItem ? setup_.chooseItem(items, box) : counterpickers::chooseBook(items, box);
        };
        const counter::ReturnOutcome o = byIsbn ? desk_->scanIsbn(reader_.number->text(), box->text(), choose)
                                                : desk_->scanNumber(reader_.number->text(), box->text(), choose);
        const ReturnMode m = mode();
        auto selectBox = [](QLineEdit* b) {
            b->selectAll();
            b->setFocus();
        };
        switch (o.status) {
        case ReturnStatus::Done:
            showReader();
            showList();
            // In OneKey the item box is emptied for the next scan; other modes select the text so
            // the next scan overwrites it.
            if (m == ReturnMode::OneKey) {
                bookNumber_->clear();
                bookNumber_->setFocus();
            } else {
                selectBox(box);
            }
            return;
        case ReturnStatus::NoLoans:  // the borrower's loans_ vanished between the two reads
            showReader();
            showList();
            msg::info(setup_.noLoans, this);
            selectBox(reader_.number);
            return;
        case ReturnStatus::Refused:
            msg::warn(counter::message(o.refusal), this);
            if (m == ReturnMode::OneKey) selectBox(bookNumber_);
            else reader_.number->setFocus();
            return;
        case ReturnStatus::NoReader:
            msg::warn(kNoReaderForScan, this);
            reader_.number->setFocus();
            return;
        case ReturnStatus::NotLookedUp:
            msg::warn(counterpanel::notLookedUpMessage(), this);
            selectBox(reader_.number);
            return;
        // An empty number resets the whole window, desk included.
        case ReturnStatus::EmptyNumber: BitBtn3Click(); return;
        case ReturnStatus::NotFound:
            msg::warn(setup_.notFound, this);
            selectBox(box);
            return;
        case ReturnStatus::NotChosen:
        // The desk has already settled these cases, so nothing is shown.
        case ReturnStatus::Ignored: return;
        case ReturnStatus::NotOnLoan:
            // OneKey uses a fixed book text; the other modes use the kind's notOnLoan text.
            if (m == ReturnMode::OneKey) {
                msg::warn(QStringLiteral("此书籍还没有借出！"), this);
                bookNumber_->clear();
                bookNumber_->setFocus();
            } else {
                msg::warn(setup_.notOnLoan, this);
                selectBox(bookNumber_);
            }
            return;
        case ReturnStatus::AlreadyListed:
            msg::warn(setup_.alreadyListed, this);
            selectBox(box);
            return;
        case ReturnStatus::ReturnGone:
            msg::warn(QStringLiteral("此书的借阅记录已经不存在，可能已经归还！"), this);
            bookNumber_->clear();
            bookNumber_->setFocus();
            return;
        }
    });
}

// ---- The list and its totals ----

void ReturnWindow::showList() {
    // setCheckState below emits itemChanged; the flag makes itemTicked ignore those emissions so
    // they do not write back into the desk.
    filling_ = true;
    loans_->clear();
    // Rows are added in the desk's line order, so a row's index is its line index. itemTicked
    // relies on this.
    for (const counter::ReturnLine& l : desk_->lines()) {
        const returnstore::Loan& loan = l.loan;
        auto* row = new QTreeWidgetItem(loans_);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(tickColumn(), l.ticked ? Qt::Checked : Qt::Unchecked);
        // Fields without a column in this kind's list (-1) are skipped.
        const auto set = [&](int field, const QString& text) {
            if (column(field) >= 0) row->setText(column(field), text);
        };
        set(ColLocation, loan.location);
        set(ColNumber, loan.item.number);
        set(ColTitle, loan.item.listedTitle());
        set(ColClass, loan.item.className);
        set(ColPrice, loan.item.price ? loan.item.price->toString() : QString());
        set(ColPublisher, loan.item.publisher);
        set(ColBorrowed, loan.borrowed.toString());
        set(ColDue, loan.due.toString());
        set(ColDays, QString::number(l.charge.daysLent));
        set(ColRent, l.charge.rent.toString());
        set(ColOverdue, l.charge.overdueText());
        set(ColFine, l.charge.fine.toString());
        set(ColId, QString::number(loan.item.id));
        // Only rows with nonzero overdue days get the red overdue cell.
        if (l.charge.overdueDays) row->setForeground(column(ColOverdue), QBrush(Qt::red));
    }
    textfit::widenToTexts(loans_, {column(ColPrice), column(ColRent), column(ColFine)});
    filling_ = false;
    // The view scrolls to the last row, so the latest scanned loan is in view.
    if (loans_->topLevelItemCount() > 0) loans_->scrollToItem(loans_->topLevelItem(loans_->topLevelItemCount() - 1));
    showTotals();
}

void ReturnWindow::showTotals() {
    fineTotal_->setText(desk_->fineTotal().toString());
    rentTotal_->setText(desk_->rentTotal().toString());
    total_->setText(desk_->total().toString());
}

void ReturnWindow::itemTicked(QTreeWidgetItem* item, int column) {
    // Changes in other columns, and those made while filling, do not touch the desk.
    if (filling_ || column != tickColumn()) return;
    desk_->setTicked(loans_->indexOfTopLevelItem(item), item->checkState(column) == Qt::Checked);
    // Only the totals are redrawn; the row already shows its new tick.
    showTotals();
}

void ReturnWindow::tickAll() {
    // The whole list is rebuilt from the desk instead of setting each row's check box.
    desk_->tickAll(true);
    showList();
}

void ReturnWindow::untickAll() {
    desk_->tickAll(false);
    showList();
}

// ---- Commands ----

void ReturnWindow::BitBtn1Click() {
    counterpanel::guarded(this, [this] {
        const counter::CommitOutcome o = desk_->commit(reader_.number->text());
        // Trace: with itemWord empty and noun 书籍, a loan number 123 gives the prefix 书籍【123】 in
        // the refusals below.
        const QString word = setup_.itemWord.isEmpty() ? setup_.noun : setup_.itemWord;
        const QString item = word + QStringLiteral("【") + o.itemNumber + QStringLiteral("】");
        switch (o.status) {
        case CommitStatus::Returned:
            msg::info(setup_.noun + QStringLiteral("归还成功！"), this);
            // After a successful return, the window resets for the next reader.
            BitBtn3Click();
            return;
        case CommitStatus::OneKeyMode:
            msg::warn(QStringLiteral("当前还书方式为扫描图书条码后自动还书，不需要点此按钮！"), this);
            return;
        case CommitStatus::NoReader:
            msg::warn(setup_.noReaderOrItem, this);
            reader_.number->setFocus();
            return;
        case CommitStatus::EmptyList:
            msg::warn(setup_.emptyList, this);
            reader_.number->setFocus();
            return;
        case CommitStatus::NothingTicked: msg::warn(QStringLiteral("请选中要归还的") + setup_.noun + QStringLiteral("！"), this); return;
        case CommitStatus::ListedTwice:
            msg::warn(item + QStringLiteral("在列表中出现了两次，没有归还任何") + word + QStringLiteral("！"), this);
            return;
        case CommitStatus::LoanGone:
            // The list is redrawn from the desk before the warning, so the librarian can check it
            // as the message asks.
            showList();
            msg::warn(item + QStringLiteral("的借阅记录已经不存在，可能已经归还！没有归还任何") + word + QStringLiteral("，请核对列表后再归还。"), this);
            return;
        case CommitStatus::ItemGone:
            msg::warn(item + QStringLiteral("的资料已经不存在，没有归还任何") + word + QStringLiteral("！"), this);
            return;
        }
    });
}

void ReturnWindow::BitBtn3Click() {
    reader_.photo->clear();
    // The clock is set at once instead of waiting for the timer's next second.
    tick();
    operatorName_->setText(app::session().OperatorName);
    desk_->clear();
    for (QLineEdit* e : {reader_.number, readerName_, reader_.sex, reader_.type, isbn_, bookNumber_, loansHeld_, reader_.idNumber}) e->clear();
    // Redrawing the cleared desk empties the list and sets the totals from the cleared desk.
    showList();
    if (mode() == ReturnMode::OneKey) bookNumber_->setFocus();
    else reader_.number->setFocus();
}

void ReturnWindow::Button2Click() {
    // Nothing happens without lines, with a zero total or with no reader. Otherwise the reader's
    // number, the desk total and the remark noun plus 租金罚款 go to the deposit window.
    if (desk_->lines().isEmpty() || desk_->total().isZero() || !desk_->hasReader()) return;
    const QString reader = desk_->reader().number;
    const Money sum = desk_->total();
    const QString remark = setup_.noun + QStringLiteral("租金罚款");
    TfrmReaderCz::openDeduction(reader, sum, remark, this);
}

void ReturnWindow::switchToLending() {
    // The window closes first, then the entry opens; when entries::open returns false, only a
    // notice is shown.
    close();
    if (!entries::open(setup_.switchEntry)) msg::info(QStringLiteral("该功能尚未提供！"));
}
