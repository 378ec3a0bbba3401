/*
 * A lending counter dialog whose captions, search boxes, pickers and visible buttons all come from
 * a LendSetup. A counter::LendingDesk holds the reader, the listed items and the commit, while the
 * window passes input to the desk and shows what comes back. The usual order is to look a reader
 * up (by number, name, identity card, picker or card reader), scan items onto the list (lent at
 * once in one-key mode), lend with BitBtn1Click, then clear with BitBtn3Click. FormShow builds a
 * fresh desk each time the window is shown, and `filling_` marks the window's own writes to the
 * number box.
 */
#include "circulation/windows/LendWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "circulation/storage/CounterStore.h"
#include "circulation/windows/CounterPanel.h"
#include "circulation/windows/CounterPickers.h"
#include "circulation/windows/DeskWindows.h"
#include "circulation/windows/bookLendOkDlg.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Entries.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/TextFit.h"
#include "shell/Windows.h"

using counter::Availability;
using counter::ScanBy;
using counter::ScanStatus;
using ui::named;

namespace {

// Shown when Lend or Delete is asked for in one-key mode, where FormShow also hides both buttons
// and the keys still reach them.
const QString kOneKeyRefusal = QStringLiteral("当前借阅方式为一键借阅，不需要点此按钮！");
const QString kNoReader = QStringLiteral("请先输入读者编号！");

// The order matches the header list given to counterList; ColId gets width 1, narrow but still
// readable from a row.
enum Column { ColNumber, ColTitle, ColClass, ColPrice, ColPublisher, ColDue, ColId, ColSecret };

}  // namespace

LendWindow::LendWindow(const LendSetup& setup, QWidget* parent) : CounterDialog(parent), setup_(setup) {
    setObjectName(QString::fromLatin1(setup.objectName));
    setWindowTitle(setup.noun + QStringLiteral("借阅"));
    // Qt::Widget is zero, so without stayOnTop no hint is added.
    setWindowFlags(Qt::Dialog | (setup.stayOnTop ? Qt::WindowStaysOnTopHint : Qt::Widget) | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    resize(800, 560);

    // A desk is needed before FormShow, because the handlers wired below all use `desk_`.
    makeDesk();

    // Reader panel
    reader_ = counterpanel::makeReaderPanel(this);
    const counterpanel::ReaderPanel& p = reader_;
    readerName_ = named<QComboBox>(this, "ComboBox1");
    readerName_->setEditable(true);
    readerName_->setInsertPolicy(QComboBox::NoInsert);
    readerName_->setModel(new QStringListModel(readerName_));
    // Every reader's name is listed: the box must not measure them all for its width.
    readerName_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Ten characters keep the box usable under the minimum-contents size policy.
    readerName_->setMinimumContentsLength(10);
    auto* importButton = counterpanel::textButton(this, "SpeedButton14", QStringLiteral("导入预定"));
    importButton->setVisible(setup.reservations);
    auto* loansButton = counterpanel::textButton(this, "SpeedButton12", QStringLiteral("查看已借"));
    loansButton->setVisible(setup.loansButton);
    auto* cardButton = named<QToolButton>(this, "SpeedButton9");  // the card reader: present, never shown
    cardButton->hide();

    QGridLayout* rg = nullptr;
    auto* readerBox = counterpanel::readerBox(p, QStringLiteral("读者编号【F2】"), readerName_, &rg);
    limits_ = counterpanel::addLimitRows(p, rg, setup.renewalLimit);
    auto* readerButtons = new QHBoxLayout;
    readerButtons->addWidget(importButton);
    readerButtons->addWidget(loansButton);
    readerButtons->addStretch();
    // The import and loans buttons sit on row 5 of the reader grid, spanning four columns.
    rg->addLayout(readerButtons, 5, 0, 1, 4);

    // Item panel
    bookNumber_ = named<QLineEdit>(this, "Edit7");
    counterpanel::markScanBox(bookNumber_);
    // Without a pickItem the button only rescans the number box (SpeedButton5Click), hence the
    // plain arrow icon.
    auto* bookPicker = counterpanel::pictureButton(this, "SpeedButton5", setup.pickItem ? QStyle::SP_FileDialogContentsView : QStyle::SP_ArrowDown);
    auto* bookBox = new QGroupBox(setup.itemBox);
    auto* bl = new QHBoxLayout(bookBox);
    bl->addWidget(new QLabel(setup.numberCaption));
    bl->addLayout(counterpanel::withButton(bookNumber_, bookPicker), 1);
    for (const LendSearch& s : setup.searches) {
        auto* box = named<QLineEdit>(this, s.name);
        counterpanel::selectOnFocus(box);
        searchBoxes_ << box;
        bl->addWidget(new QLabel(s.caption));
        bl->addWidget(box, 1);
        // `s` is copied into the lambda, so each search box keeps its own ScanBy and messages
        // after the loop ends.
        connect(box, &QLineEdit::returnPressed, this, [this, box, s] { scan(box, s.by, s.empty, s.notFound); });
    }

    books_ = counterpanel::counterList(this,
                                      {setup.noun + QStringLiteral("编号"), setup.noun + QStringLiteral("名称"), setup.noun + QStringLiteral("类型"),
                                       setup.noun + QStringLiteral("价格"), QStringLiteral("出版社"), QStringLiteral("应还日期"),
                                       QStringLiteral("ID"), QStringLiteral("密级")},
                                      {130, 220, 100, 70, 150, 90, 1, 60}, 1);
    // The secret column shows only when the setup asks for it and the item kind has such a column.
    books_->setColumnHidden(ColSecret, !setup.secretColumn || setup.kind->secretColumn.isEmpty());

    // Commands: picture buttons along the top, the status line at the bottom.
    lendButton_ = counterpanel::commandButton(this, "SpeedButton6", QStringLiteral("借阅【F5】"), QStyle::SP_DialogApplyButton);
    deleteButton_ = counterpanel::commandButton(this, "SpeedButton7", QStringLiteral("删除【F6】"), QStyle::SP_TrashIcon);
    auto* clearButton = counterpanel::commandButton(this, "SpeedButton10", QStringLiteral("清空【F7】"), QStyle::SP_DialogResetButton);
    auto* closeButton = counterpanel::commandButton(this, "SpeedButton11", QStringLiteral("关闭ESC"), QStyle::SP_DialogCloseButton);
    auto* banner = named<QLabel>(this, "Label1", setup.banner);
    banner->setVisible(!setup.banner.isEmpty());
    banner->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    auto* top = new QHBoxLayout;
    for (QToolButton* b : {lendButton_, deleteButton_, clearButton, closeButton}) top->addWidget(b);
    top->addStretch();
    top->addWidget(banner);

    auto* status = counterpanel::statusLine(this, &operatorName_, &clock_);
    status->addWidget(new QLabel(QStringLiteral("F5：借阅 F7：清空 ESC：关闭")));

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(readerBox);
    main->addWidget(bookBox);
    main->addWidget(books_, 1);
    main->addLayout(status);

    // The clock updates once a second once FormShow starts the timer.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &LendWindow::tick);

    connect(reader_.number, &QLineEdit::returnPressed, this, &LendWindow::SpeedButton1Click);
    // The panel belongs to the reader looked up: typing another number takes it away.
    connect(reader_.number, &QLineEdit::textChanged, this, [this] {
        // showReader and BitBtn3Click set `filling_` around their own writes, so only typing by
        // the librarian clears a looked-up reader.
        if (!filling_ && desk_->hasReader()) clearReaderPanel();
    });
    connect(readerName_, &QComboBox::activated, this, [this] { ComboBox1Click(); });
    connect(readerName_->lineEdit(), &QLineEdit::returnPressed, this, &LendWindow::ComboBox1Click);
    // Every other way to a reader ends in lookUpNumber, which writes the number and runs the same
    // lookup as Enter.
    deskwindows::wireReaderWays(this, p, cardButton, [this](const QString& n) { lookUpNumber(n); });
    connect(importButton, &QToolButton::clicked, this, &LendWindow::SpeedButton14Click);
    connect(loansButton, &QToolButton::clicked, this, &LendWindow::SpeedButton12Click);
    connect(bookNumber_, &QLineEdit::returnPressed, this, &LendWindow::Edit7Scan);
    connect(bookPicker, &QToolButton::clicked, this, &LendWindow::SpeedButton5Click);
    connect(lendButton_, &QToolButton::clicked, this, &LendWindow::BitBtn1Click);
    connect(deleteButton_, &QToolButton::clicked, this, &LendWindow::BitBtn2Click);
    connect(clearButton, &QToolButton::clicked, this, &LendWindow::BitBtn3Click);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);

    // F1 is bound only when there is an entry to switch to.
    if (!setup.switchEntry.isEmpty()) onKey(Qt::Key_F1, [this] { switchToReturn(); });
    // F2 and F3 take the box ready for the next scan.
    onKey(Qt::Key_F2, [this] { deskwindows::ready(reader_.number); });
    onKey(Qt::Key_F3, [this] { deskwindows::ready(bookNumber_); });
    onKey(Qt::Key_F5, [this] { BitBtn1Click(); });
    onKey(Qt::Key_F6, [this] { BitBtn2Click(); });
    onKey(Qt::Key_F7, [this] { BitBtn3Click(); });
}

LendWindow::~LendWindow() = default;

void LendWindow::makeDesk() {
    // The callbacks read settings and the session each time the desk calls them, so a changed
    // setting applies without building a new desk; chongfu is set only when the setup asks about
    // repeat loans.
    desk_ = std::make_unique<counter::LendingDesk>(app::session().connection(), *setup_.kind);
    desk_->oneKey = [this] { return oneKey(); };
    if (setup_.askRepeatLoan) desk_->chongfu = [] { return app::settings()->Chongfu; };
    desk_->oneToOne = [] { return app::settings()->OneToOne; };
    desk_->operatorName = [] { return app::session().OperatorName; };
}

// One-key lending needs both the setup to allow it and the OneLend setting to be 1.
bool LendWindow::oneKey() const { return setup_.oneKeyLending && app::settings()->OneLend == 1; }

void LendWindow::FormShow() {
    // Each show starts empty (BitBtn3Click), on the session's connection.
    makeDesk();
    // The caption depends on OneLend, which may have changed since the last show.
    setWindowTitle(setup_.caption(app::settings()->OneLend));
    lendButton_->setVisible(!oneKey());
    deleteButton_->setVisible(!oneKey());
    counterpanel::guarded(this, [this] {
        // The name list is reloaded on every show, so readers added meanwhile are offered.
        static_cast<QStringListModel*>(readerName_->model())->setStringList(counterstore::readerNames(app::session().connection()));
    });
    BitBtn3Click();
    timer_->start();
}

void LendWindow::tick() { clock_->setText(counterpanel::clockText()); }

// ---- The reader ----

void LendWindow::SpeedButton1Click() {
    counterpanel::guarded(this, [this] {
        const counter::ReaderRefusal r = desk_->lookUp(reader_.number->text());
        // Any refusal empties the reader panel, so it never shows a reader the desk no longer
        // holds.
        if (r != counter::ReaderRefusal::None) {
            clearReaderPanel();
            msg::warn(counter::message(r), this);
            // Only an empty or unknown number is selected for retyping; other refusals leave the
            // text as it is.
            if (r == counter::ReaderRefusal::EmptyNumber || r == counter::ReaderRefusal::NotFound) reader_.number->selectAll();
            reader_.number->setFocus();
            return;
        }
        showReader();
        bookNumber_->setFocus();
    });
}

void LendWindow::lookUpNumber(const QString& number) {
    reader_.number->setText(number);
    SpeedButton1Click();
}

void LendWindow::showReader() {
    const counter::Reader& r = desk_->reader();
    // Writing the desk's form of the number would otherwise fire textChanged and clear the reader
    // just shown.
    filling_ = true;
    reader_.number->setText(r.number);
    filling_ = false;
    readerName_->setEditText(r.name);
    reader_.sex->setText(r.sex);
    reader_.type->setText(r.type);
    reader_.idNumber->setText(r.idNumber);
    counterpanel::showPhoto(reader_.photo, r.photo);
    limits_.show(desk_->limits(), desk_->openLoans());
}

void LendWindow::clearReaderPanel() {
    desk_->clearReader();
    readerName_->setEditText(QString());
    for (QLineEdit* e : {reader_.sex, reader_.type, reader_.idNumber}) e->clear();
    limits_.clear();
    reader_.photo->clear();
}

void LendWindow::ComboBox1Click() {
    counterpanel::guarded(this, [this] {
        // A name that matches no reader does nothing and shows no message.
        if (const auto n = counterstore::readerNumberByName(app::session().connection(), readerName_->currentText())) lookUpNumber(*n);
    });
}

bool LendWindow::requireReader() {
    // Two states are told apart: no number typed, and a number typed but not looked up (or cleared
    // by typing after a lookup).
    if (reader_.number->text().trimmed().isEmpty()) {
        msg::warn(kNoReader, this);
        reader_.number->setFocus();
        return false;
    }
    if (!desk_->hasReader()) {
        msg::warn(counterpanel::notLookedUpMessage(), this);
        reader_.number->selectAll();
        reader_.number->setFocus();
        return false;
    }
    return true;
}

void LendWindow::SpeedButton14Click() {
    if (!requireReader()) return;
    counterpanel::guarded(this, [this] {
        const counter::ImportOutcome o = desk_->importReservations();
        showList();
        if (o.noReservations) {
            msg::warn(QStringLiteral("该读者还没有网上预定记录！"), this);
            return;
        }
        if (o.noLoanDays) {
            msg::warn(counterpanel::noLoanDaysMessage(), this);
            return;
        }
        if (!o.refused.isEmpty())
            msg::warn(QStringLiteral("以下预定书籍没有借出：\n") + o.refused.join(QLatin1Char('\n')), this);
    });
}

void LendWindow::SpeedButton12Click() {
    // The loans view needs only a typed number, not a looked-up reader; it opens on the trimmed
    // text.
    if (reader_.number->text().trimmed().isEmpty()) {
        msg::warn(kNoReader, this);
        reader_.number->setFocus();
        return;
    }
    const QString reader = reader_.number->text().trimmed();
    windows::open<TfrmbookLendOk>({}, [&](TfrmbookLendOk* w) { w->showLoansOf(*setup_.kind, reader); });
}

// ---- Scans ----

void LendWindow::Edit7Scan() { scan(bookNumber_, ScanBy::Number, setup_.emptyNumber, setup_.numberNotFound); }

void LendWindow::SpeedButton5Click() {
    if (!setup_.pickItem) {
        Edit7Scan();
        return;
    }
    // A picker that returns nothing leaves the box unchanged and scans nothing.
    if (const auto n = setup_.pickItem(bookNumber_)) {
        bookNumber_->setText(*n);
        Edit7Scan();
    }
}

void LendWindow::scan(QLineEdit* box, ScanBy by, const QString& empty, const QString& notFound) {
    counterpanel::guarded(this, [&] {
        counter::DeskPrompts prompts;
        // The pickers are always placed below the number box, even when the scan came from a
        // search box.
        prompts.chooseItem = [this](const QVector<counter::Item>& items) { return setup_.chooseItem(items, bookNumber_); };
        // Without a choosePartItem in the setup the prompt stays unset and the desk is left to
        // handle that case.
        if (setup_.choosePartItem)
            prompts.choosePartItem = [this](const QString& part) { return setup_.choosePartItem(part, bookNumber_); };
        prompts.confirmRepeatLoan = [this] { return msg::ask(QStringLiteral("此书已经借阅过了，是否继续借阅？"), this); };
        // The desk decides the outcome; each case below only picks the message and where focus
        // goes.
        const counter::ScanOutcome o = desk_->scan(reader_.number->text(), box->text(), by, prompts);
        auto selectBox = [box] {
            box->selectAll();
            box->setFocus();
        };
        switch (o.status) {
        // A listed scan and a lent scan (one-key mode) both redraw the list and empty the box for
        // the next scan.
        case ScanStatus::Listed:
        case ScanStatus::Lent:
            showList();
            box->clear();
            box->setFocus();
            return;
        case ScanStatus::NoReader:
            msg::warn(kNoReader, this);
            reader_.number->setFocus();
            return;
        case ScanStatus::NotLookedUp:
            msg::warn(counterpanel::notLookedUpMessage(), this);
            reader_.number->selectAll();
            reader_.number->setFocus();
            return;
        case ScanStatus::NoItemLimit:
            msg::warn(counterpanel::noItemLimitMessage(), this);
            reader_.number->setFocus();
            return;
        case ScanStatus::LimitReached:
            msg::warn(QStringLiteral("借阅数量已经到达可借数量！"), this);
            box->clear();
            box->setFocus();
            // In one-key mode a reader at the limit is done, so the whole window is cleared for
            // the next reader.
            if (oneKey()) BitBtn3Click();
            return;
        case ScanStatus::EmptyNumber:
            // Example: Enter on an empty number box with no empty message, not in one-key mode,
            // and a search box configured moves focus to that search box.
            if (!empty.isEmpty()) {
                msg::warn(empty, this);
                box->setFocus();
            } else if (oneKey()) {
                BitBtn3Click();
            } else if (!searchBoxes_.isEmpty()) {
                searchBoxes_.first()->setFocus();
            }
            return;
        case ScanStatus::NotFound:
            msg::warn(notFound, this);
            selectBox();
            return;
        // The librarian closed the result picker without choosing, so nothing is said.
        case ScanStatus::NotChosen: return;
        case ScanStatus::AlreadyListed:
            msg::warn(setup_.kind->alreadyListed, this);
            selectBox();
            return;
        case ScanStatus::RepeatDeclined: selectBox(); return;
        case ScanStatus::NotAvailable:
            msg::warn(counter::message(*setup_.kind, o.availability, o.reservingReader), this);
            // Not on shelf selects the scanned text; no copy left goes back to the number box even
            // after a search-box scan; any other availability only shows the message.
            if (o.availability == Availability::NotOnShelf) selectBox();
            else if (o.availability == Availability::NoCopyLeft) bookNumber_->setFocus();
            return;
        case ScanStatus::NoLoanDays:
            msg::warn(counterpanel::noLoanDaysMessage(), this);
            selectBox();
            return;
        case ScanStatus::NotWritten:
            // A reader removed since the lookup gets the reader-not-found message instead of the
            // item refusal.
            msg::warn(o.write.readerGone ? counter::message(counter::ReaderRefusal::NotFound)
                                         : counter::message(*setup_.kind, o.write.refusal, o.write.reservingReader),
                      this);
            selectBox();
            return;
        }
    });
}

void LendWindow::showList() {
    // The list is rebuilt from the desk each time, so row i is the desk's listed item i, which
    // BitBtn2Click and refusedLine rely on.
    books_->clear();
    for (const counter::ListedItem& l : desk_->listed()) {
        auto* row = new QTreeWidgetItem(books_);
        row->setText(ColNumber, l.item.number);
        row->setText(ColTitle, l.item.listedTitle());
        row->setText(ColClass, l.item.className);
        row->setText(ColPrice, l.item.price ? l.item.price->toString() : QString());
        row->setText(ColPublisher, l.item.publisher);
        row->setText(ColDue, l.due.toString());
        row->setText(ColId, QString::number(l.item.id));
        row->setText(ColSecret, l.item.secret);
    }
    textfit::widenToTexts(books_, {ColPrice});
    // Scrolling to the last row keeps the newest scan in view.
    if (books_->topLevelItemCount() > 0) books_->scrollToItem(books_->topLevelItem(books_->topLevelItemCount() - 1));
}

// ---- Commands ----

void LendWindow::BitBtn1Click() {
    if (oneKey()) {
        msg::warn(kOneKeyRefusal, this);
        reader_.number->setFocus();
        return;
    }
    if (!requireReader()) return;
    if (desk_->listed().isEmpty()) {
        // Without a setup message, the fallback is built from the noun, e.g. noun "图书" gives
        // "请输入图书信息！".
        msg::warn(setup_.emptyList.isEmpty() ? QStringLiteral("请输入") + setup_.noun + QStringLiteral("信息！") : setup_.emptyList, this);
        bookNumber_->setFocus();
        return;
    }
    counterpanel::guarded(this, [this] {
        const counter::LendResult r = desk_->commit();
        if (!r.lent) {
            // The refused item's row is made current so the librarian sees which one failed.
            if (r.refusedLine >= 0) books_->setCurrentItem(books_->topLevelItem(r.refusedLine));
            msg::warn(r.readerGone ? counter::message(counter::ReaderRefusal::NotFound)
                                   : counter::message(*setup_.kind, r.refusal, r.reservingReader),
                      this);
            return;
        }
        msg::info(setup_.noun + QStringLiteral("借阅成功！"), this);
        // After a successful lend the window clears for the next reader.
        BitBtn3Click();
    });
}

void LendWindow::BitBtn2Click() {
    if (oneKey()) {
        msg::warn(kOneKeyRefusal, this);
        reader_.number->setFocus();
        return;
    }
    QTreeWidgetItem* current = books_->currentItem();
    // Only a current row that is also selected is removed.
    if (!current || !current->isSelected()) return;
    desk_->removeListed(books_->indexOfTopLevelItem(current));
    showList();
}

void LendWindow::BitBtn3Click() {
    reader_.photo->clear();
    tick();
    operatorName_->setText(app::session().OperatorName);
    desk_->clear();
    filling_ = true;
    // `filling_` stops clearing the number box from running clearReaderPanel on a desk that has
    // just been cleared.
    for (QLineEdit* e : {reader_.number, reader_.sex, reader_.type, bookNumber_, reader_.idNumber}) e->clear();
    for (QLineEdit* e : searchBoxes_) e->clear();
    limits_.clear();
    filling_ = false;
    books_->clear();
    readerName_->setEditText(QString());
    reader_.number->setFocus();
}

void LendWindow::switchToReturn() {
    // The window closes before the other entry opens; an entry that cannot be opened shows
    // "该功能尚未提供！".
    close();
    if (!entries::open(setup_.switchEntry)) msg::info(QStringLiteral("该功能尚未提供！"));
}
