/*
 * A renewal counter window: a reader panel, a checkable list of the reader's open loans and
 * command buttons, over a counter::RenewalDesk that holds the reader looked up, the loan lines and
 * their ticks. The window only mirrors the desk. A lookup fills the panel and the list from it, a
 * tick in the list is written back by row index, and the tick-all commands change the desk and
 * then redraw. The setup supplies object names, caption, noun and messages, so one class serves
 * more than one kind of item.
 */
#include "circulation/windows/RenewalWindow.h"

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
#include "core/App.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/TextFit.h"

using counter::RenewalStatus;
using ui::named;

namespace {

// Indexes follow the order of the header titles given to counterList; ColumnCount is one past the
// last.
enum Column { ColNumber, ColTitle, ColClass, ColPrice, ColPublisher, ColDue, ColId, ColBorrowed, ColAllowed, ColMade, ColumnCount };

}  // namespace

RenewalWindow::RenewalWindow(const RenewalSetup& setup, QWidget* parent) : CounterDialog(parent), setup_(setup) {
    setObjectName(QString::fromLatin1(setup.objectName));
    setWindowTitle(setup.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(820, 560);  // at the corner of the main window it fits a 1024-wide screen

    // A desk exists from construction on; FormShow replaces it on each show.
    desk_ = std::make_unique<counter::RenewalDesk>(app::session().connection(), *setup_.kind);

    reader_ = counterpanel::makeReaderPanel(this, setup.pickerName);
    const counterpanel::ReaderPanel& p = reader_;
    readerName_ = p.add("Edit2");
    // The hidden card button is still passed to wireReaderWays.
    auto* cardButton = named<QToolButton>(this, setup.cardReaderName);  // the card reader: present, never shown
    cardButton->hide();

    QGridLayout* rg = nullptr;
    auto* readerBox = counterpanel::readerBox(p, QStringLiteral("读者编号【F2】"), readerName_, &rg);
    limits_ = counterpanel::addLimitRows(p, rg);
    renewalDays_ = p.add("Edit7");
    rg->addWidget(new QLabel(QStringLiteral("允许续借")), 5, 2);
    rg->addLayout(counterpanel::withUnit(renewalDays_, QStringLiteral("天")), 5, 3);

    loans_ = counterpanel::counterList(this,
                                      {setup.noun + QStringLiteral("编号"), setup.noun + QStringLiteral("名称"), setup.noun + QStringLiteral("类型"),
                                       setup.noun + QStringLiteral("价格"), QStringLiteral("出版社"), QStringLiteral("应还日期"),
                                       QStringLiteral("ID"), QStringLiteral("借阅日期"), QStringLiteral("允许续借"),
                                       QStringLiteral("已经续借")},
                                      {90, 160, 80, 60, 120, 80, 0, 80, 60, 60}, 0);
    // The ID column holds loan.item.id; it is given width 0 and hidden.
    loans_->setColumnHidden(ColId, true);

    // Each command is a captioned button and a picture button.
    struct Command {
        const char* button;
        const char* picture;
        QString text;
        QStyle::StandardPixmap icon;
        void (RenewalWindow::*slot)();
    };
    // Each command gets a picture button in the top row and a captioned button in the bottom row.
    // Both are wired to the same slot, and the F-keys below call the same slots. The tick command
    // names come from the setup.
    const Command commands[] = {
        {"BitBtn1", "SpeedButton6", QStringLiteral("续借【F5】"), QStyle::SP_DialogApplyButton, &RenewalWindow::BitBtn1Click},
        {setup.tickAllNames[0], setup.tickAllNames[1], QStringLiteral("选中全部"), QStyle::SP_DialogYesButton, &RenewalWindow::tickAll},
        {setup.untickAllNames[0], setup.untickAllNames[1], QStringLiteral("取消选中"), QStyle::SP_DialogNoButton, &RenewalWindow::untickAll},
        {"BitBtn3", "SpeedButton10", QStringLiteral("清空【F7】"), QStyle::SP_DialogResetButton, &RenewalWindow::BitBtn3Click},
    };
    auto* top = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (const Command& c : commands) {
        auto* picture = counterpanel::commandButton(this, c.picture, c.text, c.icon);
        connect(picture, &QToolButton::clicked, this, c.slot);
        top->addWidget(picture);
        auto* button = named<QPushButton>(this, c.button, c.text);
        // Neither auto-default nor focusable, so Enter in the number box runs the lookup and does
        // not press a button.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, c.slot);
        bottom->addWidget(button);
    }
    auto* closePicture = counterpanel::commandButton(this, "SpeedButton11", QStringLiteral("关闭ESC"), QStyle::SP_DialogCloseButton);
    connect(closePicture, &QToolButton::clicked, this, &QDialog::reject);
    top->addWidget(closePicture);
    top->addStretch();
    auto* closeButton = named<QPushButton>(this, setup.closeName, QStringLiteral("关闭ESC"));
    closeButton->setAutoDefault(false);
    closeButton->setFocusPolicy(Qt::NoFocus);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(closeButton);

    auto* status = counterpanel::statusLine(this, &operatorName_, &clock_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(readerBox);
    main->addWidget(loans_, 1);
    main->addLayout(bottom);
    main->addLayout(status);

    // Refreshes the status clock once a second; FormShow starts it.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &RenewalWindow::tick);

    // Enter in the number box looks the reader up.
    connect(reader_.number, &QLineEdit::returnPressed, this, &RenewalWindow::SpeedButton1Click);
    deskwindows::wireReaderWays(this, p, cardButton, [this](const QString& n) { lookUpNumber(n); });
    // itemChanged also fires for setText and setCheckState while the list is being filled;
    // itemTicked filters those out.
    connect(loans_, &QTreeWidget::itemChanged, this, &RenewalWindow::itemTicked);

    onKey(Qt::Key_F2, [this] { deskwindows::ready(reader_.number); });
    onKey(Qt::Key_F5, [this] { BitBtn1Click(); });
    onKey(Qt::Key_F7, [this] { BitBtn3Click(); });
}

RenewalWindow::~RenewalWindow() = default;

void RenewalWindow::FormShow() {
    // Each show starts empty (BitBtn3Click), on the session's connection.
    desk_ = std::make_unique<counter::RenewalDesk>(app::session().connection(), *setup_.kind);
    BitBtn3Click();
    // The clock starts only after BitBtn3Click has already shown the time once.
    timer_->start();
}

void RenewalWindow::tick() { clock_->setText(counterpanel::clockText()); }

void RenewalWindow::SpeedButton1Click() {
    counterpanel::guarded(this, [this] {
        const counter::ReaderRefusal r = desk_->lookUp(reader_.number->text());
        if (r != counter::ReaderRefusal::None) {
            msg::warn(counter::message(r), this);
            // Only for an empty or unknown number is the text selected, so the next input replaces
            // it. Every refusal returns focus to the box.
            if (r == counter::ReaderRefusal::EmptyNumber || r == counter::ReaderRefusal::NotFound) reader_.number->selectAll();
            reader_.number->setFocus();
            return;
        }
        const counter::Reader& rd = desk_->reader();
        const counter::Limits& l = desk_->limits();
        // The box shows the number as the desk holds it.
        reader_.number->setText(rd.number);
        readerName_->setText(rd.name);
        reader_.sex->setText(rd.sex);
        reader_.type->setText(rd.type);
        reader_.idNumber->setText(rd.idNumber);
        counterpanel::showPhoto(reader_.photo, rd.photo);
        // The limits are shown against the count of open loans.
        limits_.show(l, desk_->openLoans());
        renewalDays_->setText(counter::Limits::text(l.renewalDays));
        showList();
        // The number stays selected: the next reader's scan replaces it.
        reader_.number->selectAll();
    });
}

void RenewalWindow::lookUpNumber(const QString& number) {
    reader_.number->setText(number);
    SpeedButton1Click();
}

void RenewalWindow::showList() {
    // While filling_ is set, the itemChanged signals raised by clear and by each row's setup are
    // not written to the desk as ticks.
    filling_ = true;
    loans_->clear();
    for (const counter::RenewalLine& l : desk_->lines()) {
        const returnstore::Loan& loan = l.loan;
        // Rows are appended in the order of desk_->lines(), so a row's index is its line's index;
        // itemTicked depends on this.
        auto* row = new QTreeWidgetItem(loans_);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, l.ticked ? Qt::Checked : Qt::Unchecked);
        row->setText(ColNumber, loan.item.number);
        row->setText(ColTitle, loan.item.listedTitle());
        row->setText(ColClass, loan.item.className);
        // The price cell is empty when the item has no price.
        row->setText(ColPrice, loan.item.price ? loan.item.price->toString() : QString());
        row->setText(ColPublisher, loan.item.publisher);
        row->setText(ColDue, loan.due.toString());
        row->setText(ColId, QString::number(loan.item.id));
        row->setText(ColBorrowed, loan.borrowed.toString());
        row->setText(ColAllowed, QString::number(loan.renewalsAllowed));
        row->setText(ColMade, QString::number(loan.renewalsMade));
        // A line that cannot be renewed shows its 已经续借 count in red.
        if (!l.renewable()) row->setForeground(ColMade, QBrush(Qt::red));
    }
    textfit::widenToTexts(loans_, {ColPrice});
    filling_ = false;
}

void RenewalWindow::itemTicked(QTreeWidgetItem* item, int column) {
    // Only changes to column 0, the check box, are passed to the desk, and none while the list is
    // being filled.
    if (filling_ || column != 0) return;
    desk_->setTicked(loans_->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
}

void RenewalWindow::tickAll() {
    desk_->tickAll(true);
    showList();
}

void RenewalWindow::untickAll() {
    desk_->tickAll(false);
    showList();
}

void RenewalWindow::BitBtn1Click() {
    counterpanel::guarded(this, [this] {
        // Renews with the number currently in the box; the desk reports the result as one status.
        const counter::RenewalOutcome o = desk_->renew(reader_.number->text());
        switch (o.status) {
        case RenewalStatus::Renewed:
            msg::info(setup_.noun + QStringLiteral("续借成功！"), this);
            // A successful renewal clears the whole window for the next reader.
            BitBtn3Click();
            return;
        case RenewalStatus::NoReader:
            msg::warn(QStringLiteral("请先输入读者编号！"), this);
            reader_.number->setFocus();
            return;
        case RenewalStatus::NotLookedUp:
            msg::warn(counterpanel::notLookedUpMessage(), this);
            deskwindows::ready(reader_.number);
            return;
        case RenewalStatus::EmptyList:
            msg::warn(setup_.noLoans, this);
            reader_.number->setFocus();
            return;
        case RenewalStatus::NothingToRenew:
            // The list is redrawn from the desk before the warning.
            showList();
            msg::warn(QStringLiteral("请选中要续借的") + setup_.noun + QStringLiteral("！达到续借次数的") + setup_.noun +
                          QStringLiteral("将不能续借！"),
                      this);
            return;
        case RenewalStatus::NoRenewalDays:
            showList();
            msg::warn(QStringLiteral("该读者类型没有设置续借天数，不能续借！"), this);
            return;
        case RenewalStatus::Gone:
            // o.itemNumber names the item whose loan was no longer open.
            msg::warn(setup_.noun + QStringLiteral("【") + o.itemNumber + QStringLiteral("】的借阅记录已经归还或续借，没有续借任何") +
                          setup_.noun + QStringLiteral("！请重新查找读者。"),
                      this);
            return;
        }
    });
}

void RenewalWindow::BitBtn3Click() {
    // Resets the photo, the clock, the operator's name, the desk, every text field and the limits,
    // then draws the empty list and focuses the number box.
    reader_.photo->clear();
    tick();
    operatorName_->setText(app::session().OperatorName);
    desk_->clear();
    for (QLineEdit* e : {reader_.number, readerName_, reader_.sex, reader_.type, renewalDays_, reader_.idNumber}) e->clear();
    limits_.clear();
    showList();
    reader_.number->setFocus();
}
