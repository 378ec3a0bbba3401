#include "serials/windows/yinxiangLendDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "circulation/storage/CounterStore.h"
#include "circulation/windows/CounterPickers.h"
#include "circulation/windows/DeskWindows.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

using counter::ScanStatus;
using ui::named;

namespace {

const QString kNoReader = QStringLiteral("请先输入读者编号！");
enum Column { ColNumber, ColTitle, ColClass, ColPrice, ColPublisher, ColDue, ColId };

const counter::ItemKind& kind() { return counter::audioVisual(); }

}  // namespace

TfrmYinXiangLend::TfrmYinXiangLend(QWidget* parent) : CounterDialog(parent) {
    setObjectName(QStringLiteral("frmYinXiangLend"));
    setWindowTitle(QStringLiteral("音像、资料、物品借阅"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(794, 500);
    makeDesk();

    reader_ = counterpanel::makeReaderPanel(this);
    readerName_ = named<QComboBox>(this, "ComboBox1");
    readerName_->setEditable(true);
    readerName_->setInsertPolicy(QComboBox::NoInsert);
    readerName_->setModel(new QStringListModel(readerName_));
    readerName_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    readerName_->setMinimumContentsLength(10);
    auto* cardButton = named<QToolButton>(this, "SpeedButton9");  // the card reader: present, never shown
    cardButton->hide();
    QGridLayout* rg = nullptr;
    auto* readerBox = counterpanel::readerBox(reader_, QStringLiteral("读者编号【F2】"), readerName_, &rg);
    limits_ = counterpanel::addLimitRows(reader_, rg, false);

    itemNumber_ = named<QLineEdit>(this, "Edit7");
    counterpanel::markScanBox(itemNumber_);
    auto* addButton = counterpanel::pictureButton(this, "SpeedButton5", QStyle::SP_ArrowDown);
    auto* itemBox = new QGroupBox(QStringLiteral("音像资料物品信息"));
    auto* il = new QHBoxLayout(itemBox);
    il->addWidget(new QLabel(QStringLiteral("编号【F3】")));
    il->addLayout(counterpanel::withButton(itemNumber_, addButton), 1);

    items_ = counterpanel::counterList(this,
                                      {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("价格"),
                                       QStringLiteral("出版社"), QStringLiteral("应还日期"), QStringLiteral("ID")},
                                      {150, 250, 150, 100, 200, 100, 1}, 1);

    auto* lendButton = counterpanel::commandButton(this, "SpeedButton6", QStringLiteral("借阅【F5】"), QStyle::SP_DialogApplyButton);
    auto* deleteButton = counterpanel::commandButton(this, "SpeedButton7", QStringLiteral("删除【F6】"), QStyle::SP_TrashIcon);
    auto* clearButton = counterpanel::commandButton(this, "SpeedButton10", QStringLiteral("清空【F7】"), QStyle::SP_DialogResetButton);
    auto* closeButton = counterpanel::commandButton(this, "SpeedButton11", QStringLiteral("关闭ESC"), QStyle::SP_DialogCloseButton);
    auto* top = new QHBoxLayout;
    for (QToolButton* b : {lendButton, deleteButton, clearButton, closeButton}) top->addWidget(b);
    top->addStretch();
    auto* status = counterpanel::statusLine(this, &operatorName_, &clock_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(readerBox);
    main->addWidget(itemBox);
    main->addWidget(items_, 1);
    main->addLayout(status);

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { clock_->setText(counterpanel::clockText()); });

    connect(reader_.number, &QLineEdit::returnPressed, this, &TfrmYinXiangLend::SpeedButton1Click);
    // The panel belongs to the reader looked up: typing another number takes it away.
    connect(reader_.number, &QLineEdit::textChanged, this, [this] {
        if (!filling_ && desk_->hasReader()) clearReaderPanel();
    });
    connect(readerName_, &QComboBox::activated, this, [this] { ComboBox1Click(); });
    connect(reader_.pickerButton, &QToolButton::clicked, this, &TfrmYinXiangLend::SpeedButton8Click);
    connect(reader_.cardButton, &QToolButton::clicked, this, &TfrmYinXiangLend::SpeedButton13Click);
    connect(reader_.idNumber, &QLineEdit::returnPressed, this, &TfrmYinXiangLend::Button1Click);
    connect(cardButton, &QToolButton::clicked, this, &TfrmYinXiangLend::SpeedButton9Click);
    connect(itemNumber_, &QLineEdit::returnPressed, this, &TfrmYinXiangLend::SpeedButton2Click);
    connect(addButton, &QToolButton::clicked, this, &TfrmYinXiangLend::SpeedButton2Click);
    connect(lendButton, &QToolButton::clicked, this, &TfrmYinXiangLend::BitBtn1Click);
    connect(deleteButton, &QToolButton::clicked, this, &TfrmYinXiangLend::BitBtn2Click);
    connect(clearButton, &QToolButton::clicked, this, &TfrmYinXiangLend::BitBtn3Click);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);

    onKey(Qt::Key_F2, [this] { deskwindows::ready(reader_.number); });
    onKey(Qt::Key_F3, [this] { deskwindows::ready(itemNumber_); });
    onKey(Qt::Key_F5, [this] { BitBtn1Click(); });
    onKey(Qt::Key_F6, [this] { BitBtn2Click(); });
    onKey(Qt::Key_F7, [this] { BitBtn3Click(); });
}

TfrmYinXiangLend::~TfrmYinXiangLend() = default;

void TfrmYinXiangLend::makeDesk() {
    // List lending: the items listed are lent together on 借阅.
    desk_ = std::make_unique<counter::LendingDesk>(app::session().connection(), kind());
    desk_->oneKey = [] { return false; };
    desk_->oneToOne = [] { return app::settings()->OneToOne; };
    desk_->operatorName = [] { return app::session().OperatorName; };
}

void TfrmYinXiangLend::FormShow() {
    makeDesk();
    counterpanel::guarded(this, [this] {
        static_cast<QStringListModel*>(readerName_->model())->setStringList(counterstore::readerNames(app::session().connection()));
    });
    BitBtn3Click();
    timer_->start();
}

// ---- The reader ----

void TfrmYinXiangLend::SpeedButton1Click() {
    counterpanel::guarded(this, [this] {
        const counter::ReaderRefusal r = desk_->lookUp(reader_.number->text());
        if (r != counter::ReaderRefusal::None) {
            clearReaderPanel();
            msg::warn(counter::message(r), this);
            if (r == counter::ReaderRefusal::EmptyNumber || r == counter::ReaderRefusal::NotFound) reader_.number->selectAll();
            reader_.number->setFocus();
            return;
        }
        showReader();
        itemNumber_->setFocus();
    });
}

void TfrmYinXiangLend::lookUpNumber(const QString& number) {
    reader_.number->setText(number);
    SpeedButton1Click();
}

void TfrmYinXiangLend::showReader() {
    const counter::Reader& r = desk_->reader();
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

void TfrmYinXiangLend::clearReaderPanel() {
    desk_->clearReader();
    readerName_->setEditText(QString());
    for (QLineEdit* e : {reader_.sex, reader_.type, reader_.idNumber}) e->clear();
    limits_.clear();
    reader_.photo->clear();
}

void TfrmYinXiangLend::ComboBox1Click() {
    counterpanel::guarded(this, [this] {
        if (const auto n = counterstore::readerNumberByName(app::session().connection(), readerName_->currentText())) lookUpNumber(*n);
    });
}

void TfrmYinXiangLend::SpeedButton8Click() {
    if (const auto n = counterpickers::pickReader(reader_.number)) lookUpNumber(*n);
}

void TfrmYinXiangLend::SpeedButton13Click() {
    deskwindows::readIdCardInto(reader_.idNumber, this, [this](const QString& n) { lookUpNumber(n); });
}

void TfrmYinXiangLend::Button1Click() {
    deskwindows::lookUpTypedIdNumber(reader_.idNumber, this, [this](const QString& n) { lookUpNumber(n); });
}

void TfrmYinXiangLend::SpeedButton9Click() {
    if (const auto n = deskwindows::readCardReader(this)) lookUpNumber(*n);
}

// ---- The items ----

void TfrmYinXiangLend::SpeedButton2Click() {
    counterpanel::guarded(this, [this] {
        counter::DeskPrompts prompts;
        prompts.chooseItem = [](const QVector<counter::Item>&) { return 0; };  // numbers are searched exactly
        prompts.confirmRepeatLoan = [] { return true; };
        const counter::ScanOutcome o = desk_->scan(reader_.number->text(), itemNumber_->text(), counter::ScanBy::Number, prompts);
        auto selectBox = [this] {
            itemNumber_->selectAll();
            itemNumber_->setFocus();
        };
        switch (o.status) {
        case ScanStatus::Listed:
        case ScanStatus::Lent:
            showList();
            itemNumber_->clear();
            itemNumber_->setFocus();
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
        case ScanStatus::LimitReached:
            msg::warn(QStringLiteral("借阅数量已经到达可借数量！"), this);
            itemNumber_->clear();
            itemNumber_->setFocus();
            return;
        case ScanStatus::EmptyNumber:
            msg::warn(QStringLiteral("请输入编号！"), this);
            itemNumber_->setFocus();
            return;
        case ScanStatus::NotFound:
            msg::warn(QStringLiteral("没有找到该编号！"), this);
            selectBox();
            return;
        case ScanStatus::AlreadyListed:
            msg::warn(kind().alreadyListed, this);
            selectBox();
            return;
        case ScanStatus::NotAvailable:
            msg::warn(counter::message(kind(), o.availability, o.reservingReader), this);
            selectBox();
            return;
        case ScanStatus::NotChosen:
        case ScanStatus::RepeatDeclined:
        case ScanStatus::NoLoanDays:
        case ScanStatus::NotWritten: selectBox(); return;
        }
    });
}

void TfrmYinXiangLend::showList() {
    items_->clear();
    for (const counter::ListedItem& l : desk_->listed()) {
        auto* row = new QTreeWidgetItem(items_);
        row->setText(ColNumber, l.item.number);
        row->setText(ColTitle, l.item.title);
        row->setText(ColClass, l.item.className);
        row->setText(ColPrice, l.item.price ? l.item.price->toString() : QString());
        row->setText(ColPublisher, l.item.publisher);
        row->setText(ColDue, l.due.toString());
        row->setText(ColId, QString::number(l.item.id));
    }
}

// ---- Commands ----

void TfrmYinXiangLend::BitBtn1Click() {
    if (reader_.number->text().trimmed().isEmpty()) {
        msg::warn(kNoReader, this);
        reader_.number->setFocus();
        return;
    }
    if (!desk_->hasReader()) {
        msg::warn(counterpanel::notLookedUpMessage(), this);
        reader_.number->selectAll();
        reader_.number->setFocus();
        return;
    }
    if (desk_->listed().isEmpty()) {
        msg::warn(QStringLiteral("请输入音像资料物品信息！"), this);
        itemNumber_->setFocus();
        return;
    }
    counterpanel::guarded(this, [this] {
        // All the listed items or none, for the reader looked up.
        const counter::LendResult r = desk_->commit();
        if (!r.lent) {
            if (r.refusedLine >= 0) items_->setCurrentItem(items_->topLevelItem(r.refusedLine));
            msg::warn(r.readerGone ? counter::message(counter::ReaderRefusal::NotFound)
                                   : counter::message(kind(), r.refusal, r.reservingReader),
                      this);
            return;
        }
        msg::info(QStringLiteral("借阅成功！"), this);
        BitBtn3Click();
    });
}

void TfrmYinXiangLend::BitBtn2Click() {
    QTreeWidgetItem* current = items_->currentItem();
    if (!current || !current->isSelected()) return;
    desk_->removeListed(items_->indexOfTopLevelItem(current));
    showList();
}

void TfrmYinXiangLend::BitBtn3Click() {
    reader_.photo->clear();
    clock_->setText(counterpanel::clockText());
    operatorName_->setText(app::session().OperatorName);
    desk_->clear();
    filling_ = true;
    for (QLineEdit* e : {reader_.number, reader_.sex, reader_.type, itemNumber_, reader_.idNumber}) e->clear();
    limits_.clear();
    filling_ = false;
    items_->clear();
    readerName_->setEditText(QString());
    reader_.number->setFocus();
}
