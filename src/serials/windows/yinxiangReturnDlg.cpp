#include "serials/windows/yinxiangReturnDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "circulation/windows/CounterPickers.h"
#include "circulation/windows/DeskWindows.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

using counter::CommitStatus;
using counter::ReturnMode;
using counter::ReturnStatus;
using ui::named;

namespace {

enum Column { ColNumber, ColTitle, ColClass, ColPrice, ColPublisher, ColBorrowed, ColDue, ColDays, ColId };

}  // namespace

TfrmYinXiangReturn::TfrmYinXiangReturn(QWidget* parent) : CounterDialog(parent) {
    setObjectName(QStringLiteral("frmYinXiangReturn"));
    setWindowTitle(QStringLiteral("音像、资料、物品归还"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(900, 560);
    makeDesk();

    reader_ = counterpanel::makeReaderPanel(this, "SpeedButton5");
    readerName_ = reader_.add("Edit2");
    loansHeld_ = reader_.add("Edit10");
    loansHeld_->setStyleSheet(QStringLiteral("color: red;"));
    auto* cardButton = named<QToolButton>(this, "SpeedButton8");  // the card reader: present, never shown
    cardButton->hide();
    QGridLayout* rg = nullptr;
    auto* readerBox = counterpanel::readerBox(reader_, QStringLiteral("读者编号【F2】"), readerName_, &rg);
    counterpanel::addRow(rg, 3, 0, QStringLiteral("借阅数量"), loansHeld_);

    itemNumber_ = named<QLineEdit>(this, "Edit7");
    counterpanel::markScanBox(itemNumber_);
    auto* itemBox = new QGroupBox(QStringLiteral("音像资料物品信息"));
    auto* il = new QHBoxLayout(itemBox);
    il->addWidget(named<QLabel>(this, "Label7", QStringLiteral("资料编号【F3】")));
    il->addWidget(itemNumber_, 1);

    loans_ = counterpanel::counterList(this,
                                      {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("价格"),
                                       QStringLiteral("出版社"), QStringLiteral("借阅日期"), QStringLiteral("应还日期"),
                                       QStringLiteral("借出天数"), QStringLiteral("ID")},
                                      {120, 200, 100, 70, 150, 90, 90, 70, 1}, 1, false);

    auto* returnButton = counterpanel::commandButton(this, "SpeedButton6", QStringLiteral("归还【F5】"), QStyle::SP_DialogApplyButton);
    auto* tickButton = counterpanel::commandButton(this, "SpeedButton4", QStringLiteral("选中全部"), QStyle::SP_DialogYesButton);
    auto* untickButton = counterpanel::commandButton(this, "SpeedButton7", QStringLiteral("取消选中"), QStyle::SP_DialogNoButton);
    auto* clearButton = counterpanel::commandButton(this, "SpeedButton10", QStringLiteral("清空【F7】"), QStyle::SP_DialogResetButton);
    auto* closeButton = counterpanel::commandButton(this, "SpeedButton11", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    auto* top = new QHBoxLayout;
    for (QToolButton* b : {returnButton, tickButton, untickButton, clearButton, closeButton}) top->addWidget(b);
    top->addStretch();
    auto* status = counterpanel::statusLine(this, &operatorName_, &clock_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(readerBox);
    main->addWidget(itemBox);
    main->addWidget(loans_, 1);
    main->addLayout(status);

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { clock_->setText(counterpanel::clockText()); });

    connect(reader_.number, &QLineEdit::returnPressed, this, &TfrmYinXiangReturn::SpeedButton1Click);
    connect(reader_.pickerButton, &QToolButton::clicked, this, &TfrmYinXiangReturn::SpeedButton5Click);
    connect(reader_.cardButton, &QToolButton::clicked, this, &TfrmYinXiangReturn::SpeedButton13Click);
    connect(reader_.idNumber, &QLineEdit::returnPressed, this, &TfrmYinXiangReturn::Button1Click);
    connect(cardButton, &QToolButton::clicked, this, &TfrmYinXiangReturn::SpeedButton8Click);
    connect(itemNumber_, &QLineEdit::returnPressed, this, &TfrmYinXiangReturn::SpeedButton3Click);
    connect(loans_, &QTreeWidget::itemChanged, this, &TfrmYinXiangReturn::itemTicked);
    connect(returnButton, &QToolButton::clicked, this, &TfrmYinXiangReturn::SpeedButton6Click);
    connect(tickButton, &QToolButton::clicked, this, &TfrmYinXiangReturn::SpeedButton4Click);
    connect(untickButton, &QToolButton::clicked, this, &TfrmYinXiangReturn::SpeedButton7Click);
    connect(clearButton, &QToolButton::clicked, this, &TfrmYinXiangReturn::SpeedButton10Click);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);

    onKey(Qt::Key_Escape, [] {});  // Esc does not close the window
    onKey(Qt::Key_F2, [this] { deskwindows::ready(reader_.number); });
    onKey(Qt::Key_F3, [this] { deskwindows::ready(itemNumber_); });
    onKey(Qt::Key_F5, [this] { SpeedButton6Click(); });
    onKey(Qt::Key_F7, [this] { SpeedButton10Click(); });
}

TfrmYinXiangReturn::~TfrmYinXiangReturn() = default;

void TfrmYinXiangReturn::makeDesk() {
    desk_ = std::make_unique<counter::ReturnDesk>(app::session().connection(), counter::audioVisual());
    desk_->mode = [] { return ReturnMode(app::settings()->ReturnMode); };
    desk_->oneToOne = [] { return app::settings()->OneToOne; };
    desk_->operatorName = [] { return app::session().OperatorName; };
}

void TfrmYinXiangReturn::FormShow() {
    makeDesk();
    SpeedButton10Click();
    timer_->start();
}

// ---- The reader ----

void TfrmYinXiangReturn::SpeedButton1Click() {
    counterpanel::guarded(this, [this] {
        const counter::ReturnOutcome o = desk_->lookUp(reader_.number->text());
        if (o.status == ReturnStatus::Refused) {
            msg::warn(counter::message(o.refusal), this);
            if (o.refusal == counter::ReaderRefusal::EmptyNumber || o.refusal == counter::ReaderRefusal::NotFound)
                reader_.number->selectAll();
            reader_.number->setFocus();
            return;
        }
        showReader();
        showList();
        if (o.status == ReturnStatus::NoLoans) {
            msg::info(QStringLiteral("该读者还未借阅音像资料物品！"), this);
            reader_.number->selectAll();
            reader_.number->setFocus();
            return;
        }
        if (desk_->mode() == ReturnMode::ReaderThenScans) itemNumber_->setFocus();
    });
}

void TfrmYinXiangReturn::lookUpNumber(const QString& number) {
    reader_.number->setText(number);
    SpeedButton1Click();
}

void TfrmYinXiangReturn::showReader() {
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

void TfrmYinXiangReturn::SpeedButton5Click() {
    if (const auto n = counterpickers::pickReader(reader_.number)) lookUpNumber(*n);
}

void TfrmYinXiangReturn::SpeedButton13Click() {
    deskwindows::readIdCardInto(reader_.idNumber, this, [this](const QString& n) { lookUpNumber(n); });
}

void TfrmYinXiangReturn::Button1Click() {
    deskwindows::lookUpTypedIdNumber(reader_.idNumber, this, [this](const QString& n) { lookUpNumber(n); });
}

void TfrmYinXiangReturn::SpeedButton8Click() {
    if (const auto n = deskwindows::readCardReader(this)) lookUpNumber(*n);
}

// ---- The item ----

void TfrmYinXiangReturn::SpeedButton3Click() {
    counterpanel::guarded(this, [this] {
        const auto first = [](const QVector<counter::Item>&) { return 0; };
        const counter::ReturnOutcome o = desk_->scanNumber(reader_.number->text(), itemNumber_->text().trimmed(), first);
        auto selectBox = [](QLineEdit* b) {
            b->selectAll();
            b->setFocus();
        };
        switch (o.status) {
        case ReturnStatus::Done:
            showReader();
            showList();
            selectBox(itemNumber_);
            return;
        case ReturnStatus::NoLoans:
            showReader();
            showList();
            msg::info(QStringLiteral("该读者还未借阅音像资料物品！"), this);
            selectBox(reader_.number);
            return;
        case ReturnStatus::Refused:
            msg::warn(counter::message(o.refusal), this);
            reader_.number->setFocus();
            return;
        case ReturnStatus::NoReader:
            msg::warn(QStringLiteral("请先输入读者编号！"), this);
            reader_.number->setFocus();
            return;
        case ReturnStatus::NotLookedUp:
            msg::warn(counterpanel::notLookedUpMessage(), this);
            selectBox(reader_.number);
            return;
        case ReturnStatus::NotFound:
        case ReturnStatus::NotOnLoan:
        case ReturnStatus::ReturnGone:
            // After a reader, an item of no loan of theirs adds nothing and says nothing.
            if (desk_->mode() != ReturnMode::ReaderThenScans) msg::warn(QStringLiteral("还没有借出！"), this);
            selectBox(itemNumber_);
            return;
        case ReturnStatus::AlreadyListed:
            msg::warn(QStringLiteral("已经在归还列表中！"), this);
            selectBox(itemNumber_);
            return;
        case ReturnStatus::EmptyNumber:
        case ReturnStatus::NotChosen:
        case ReturnStatus::Ignored: return;
        }
    });
}

// ---- The list ----

void TfrmYinXiangReturn::showList() {
    filling_ = true;
    loans_->clear();
    for (const counter::ReturnLine& l : desk_->lines()) {
        const returnstore::Loan& loan = l.loan;
        auto* row = new QTreeWidgetItem(loans_);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, l.ticked ? Qt::Checked : Qt::Unchecked);
        row->setText(ColNumber, loan.item.number);
        row->setText(ColTitle, loan.item.title);
        row->setText(ColClass, loan.item.className);
        row->setText(ColPrice, loan.item.price ? loan.item.price->toString() : QString());
        row->setText(ColPublisher, loan.item.publisher);
        row->setText(ColBorrowed, loan.borrowed.toString());
        row->setText(ColDue, loan.due.toString());
        row->setText(ColDays, QString::number(l.charge.daysLent));
        row->setText(ColId, QString::number(loan.item.id));
    }
    filling_ = false;
}

void TfrmYinXiangReturn::itemTicked(QTreeWidgetItem* item, int column) {
    if (filling_ || column != 0) return;
    desk_->setTicked(loans_->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
}

void TfrmYinXiangReturn::SpeedButton4Click() {
    desk_->tickAll(true);
    showList();
}

void TfrmYinXiangReturn::SpeedButton7Click() {
    desk_->tickAll(false);
    showList();
}

// ---- Commands ----

void TfrmYinXiangReturn::SpeedButton6Click() {
    counterpanel::guarded(this, [this] {
        const counter::CommitOutcome o = desk_->commit(reader_.number->text());
        const QString item = QStringLiteral("资料【") + o.itemNumber + QStringLiteral("】");
        switch (o.status) {
        case CommitStatus::Returned:
            msg::info(QStringLiteral("归还成功！"), this);
            SpeedButton10Click();
            return;
        case CommitStatus::OneKeyMode: return;  // one-key returns are made by the scan
        case CommitStatus::NoReader:
            msg::warn(QStringLiteral("请先输入读者编号或资料编号！"), this);
            reader_.number->setFocus();
            return;
        case CommitStatus::EmptyList:
            msg::warn(QStringLiteral("该读者没有借阅音像资料物品！"), this);
            reader_.number->setFocus();
            return;
        case CommitStatus::NothingTicked: msg::warn(QStringLiteral("请选中要归还的！"), this); return;
        case CommitStatus::ListedTwice:
            msg::warn(item + QStringLiteral("在列表中出现了两次，没有归还任何资料！"), this);
            return;
        case CommitStatus::LoanGone:
            showList();
            msg::warn(item + QStringLiteral("的借阅记录已经不存在，可能已经归还！没有归还任何资料，请核对列表后再归还。"), this);
            return;
        case CommitStatus::ItemGone:
            msg::warn(item + QStringLiteral("的资料已经不存在，没有归还任何资料！"), this);
            return;
        }
    });
}

void TfrmYinXiangReturn::SpeedButton10Click() {
    reader_.photo->clear();
    clock_->setText(counterpanel::clockText());
    operatorName_->setText(app::session().OperatorName);
    desk_->clear();
    for (QLineEdit* e : {reader_.number, readerName_, reader_.sex, reader_.type, itemNumber_, loansHeld_, reader_.idNumber}) e->clear();
    showList();
    reader_.number->setFocus();
}
