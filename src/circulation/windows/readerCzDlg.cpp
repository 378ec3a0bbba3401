/*
 * Builds the dialog for topping up or deducting a reader's deposit. A reader is found by number
 * through lookUp, reached by Enter, the picker or an ID-card reading; it fills the read-only
 * fields and keeps the record in reader_. Editing the number afterwards drops that record through
 * clearReader, unless filling_ marks the change as one made by the code itself. BitBtn1Click
 * checks the reader and the amount, signs the amount by the chosen radio button, records a
 * movement through the deposit store, then clears the form and accepts. openDeduction lets other
 * windows open the dialog pre-filled for a deduction when the operator has the 读者续费 right.
 */
#include "circulation/windows/readerCzDlg.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/storage/CounterStore.h"
#include "circulation/storage/DepositStore.h"
#include "circulation/windows/CounterPanel.h"
#include "circulation/windows/CounterPickers.h"
#include "circulation/windows/DeskWindows.h"
#include "core/App.h"
#include "core/Day.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

using ui::named;

TfrmReaderCz::TfrmReaderCz(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmReaderCz"));
    setWindowTitle(QStringLiteral("读者充扣押金"));

    readerNumber = named<QLineEdit>(this, "Edit1");
    counterpanel::markScanBox(readerNumber);
    lookUpButton = named<QToolButton>(this, "SpeedButton1", QStringLiteral("查询"));
    // Hidden; Enter in the number box and the picker reach the same lookup.
    lookUpButton->hide();
    auto* picker = counterpanel::pictureButton(this, "SpeedButton5", QStyle::SP_FileDialogContentsView);
    idNumber = named<QLineEdit>(this, "Edit11");
    auto* card = counterpanel::textButton(this, "SpeedButton13", QStringLiteral("读身份证"));
    readerName = counterpanel::readOnly(this, "Edit2");
    readerType = counterpanel::readOnly(this, "Edit3");
    deposit = counterpanel::readOnly(this, "Edit5");
    QWidget* photoPanel = counterpanel::photoPanel(this, &photo);
    topUp = named<QRadioButton>(this, "RadioButton1", QStringLiteral("充押金"));
    deduct = named<QRadioButton>(this, "RadioButton2", QStringLiteral("扣押金"));
    topUp->setChecked(true);
    amount = named<QLineEdit>(this, "Edit4");
    date = named<QDateEdit>(this, "DateTimePicker2");
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    operatorName = counterpanel::readOnly(this, "Edit6");
    remark = named<QPlainTextEdit>(this, "memo1");
    remark->setFixedHeight(60);
    auto* save = named<QPushButton>(this, "BitBtn1", QStringLiteral("确定(&E)"));
    auto* close = named<QPushButton>(this, "BitBtn2", QStringLiteral("关闭(&C)"));
    // Not auto-default, so Enter in the number box runs only the lookup and does not press 确定 or
    // 关闭.
    for (QPushButton* b : {save, close}) b->setAutoDefault(false);

    auto* g = new QGridLayout;
    int row = 0;
    // Adds one label and one layout as a grid row, then advances row.
    auto line = [&](const QString& label, QLayout* l) {
        g->addWidget(new QLabel(label), row, 0);
        g->addLayout(l, row++, 1);
    };
    auto single = [](QWidget* w) {
        auto* l = new QHBoxLayout;
        l->addWidget(w);
        return l;
    };
    line(QStringLiteral("读者编号："), counterpanel::withButton(readerNumber, picker));
    auto* idLine = new QHBoxLayout;
    idLine->addWidget(idNumber, 1);
    idLine->addWidget(card);
    line(QStringLiteral("身份证号:"), idLine);
    line(QStringLiteral("读者姓名："), single(readerName));
    line(QStringLiteral("读者类型："), single(readerType));
    line(QStringLiteral("读者押金："), single(deposit));
    auto* kind = new QHBoxLayout;
    kind->addWidget(topUp);
    kind->addWidget(deduct);
    kind->addStretch();
    // The empty label keeps the radio buttons in the field column.
    line(QString(), kind);
    line(QStringLiteral("充扣金额："), single(amount));
    line(QStringLiteral("充扣日期："), single(date));
    line(QStringLiteral("操 作 员："), single(operatorName));
    line(QStringLiteral("备    注："), single(remark));
    auto* top = new QHBoxLayout;
    top->addLayout(g, 1);
    top->addWidget(photoPanel, 0, Qt::AlignTop);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(dlgkit::buttonRow({save, close}));

    connect(readerNumber, &QLineEdit::returnPressed, this, &TfrmReaderCz::SpeedButton1Click);
    // Any change to the number after a lookup drops the found reader, so 确定 cannot act on a reader
    // whose number no longer matches the box.
    connect(readerNumber, &QLineEdit::textChanged, this, [this] {
        if (!filling_ && reader_) clearReader();
    });
    connect(lookUpButton, &QToolButton::clicked, this, &TfrmReaderCz::SpeedButton1Click);
    connect(picker, &QToolButton::clicked, this, &TfrmReaderCz::SpeedButton5Click);
    connect(card, &QToolButton::clicked, this, &TfrmReaderCz::SpeedButton13Click);
    connect(save, &QPushButton::clicked, this, &TfrmReaderCz::BitBtn1Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReaderCz::FormShow() {
    operatorName->setText(app::session().OperatorName);
    date->setDate(Day::today().date());
}

void TfrmReaderCz::SpeedButton1Click() { lookUp(readerNumber->text().trimmed()); }

void TfrmReaderCz::lookUp(const QString& number) {
    std::optional<counter::Reader> r;
    try {
        // An empty number skips the query and ends in the not-found path below.
        if (!number.isEmpty()) r = counterstore::reader(app::session().connection(), number);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (!r) {
        clearReader();
        msg::warn(QStringLiteral("没有找到该读者，请重新输入读者编号！"), this);
        readerNumber->selectAll();
        readerNumber->setFocus();
        return;
    }
    reader_ = r;
    // reader_ is already set, so without filling_ the textChanged handler would clear it again
    // when the box receives the stored number.
    filling_ = true;
    readerNumber->setText(r->number);
    filling_ = false;
    readerName->setText(r->name);
    readerType->setText(r->type);
    deposit->setText(r->deposit.toString());
    idNumber->setText(r->idNumber);
    counterpanel::showPhoto(photo, r->photo);
}

void TfrmReaderCz::clearReader() {
    reader_.reset();
    for (QLineEdit* e : {readerName, readerType, idNumber}) e->clear();
    // The deposit box shows the text of a default Money rather than going blank.
    deposit->setText(Money().toString());
    photo->clear();
}

void TfrmReaderCz::SpeedButton5Click() {
    // A cancelled pick returns no value and leaves the box and the current reader unchanged.
    if (const auto n = counterpickers::pickReader(readerNumber)) {
        readerNumber->setText(*n);
        SpeedButton1Click();
    }
}

void TfrmReaderCz::SpeedButton13Click() {
    deskwindows::readIdCardInto(idNumber, this, [this](const QString& n) {
        readerNumber->setText(n);
        SpeedButton1Click();
    });
}

// Fills in the number, looks it up, then switches to deduction with the sum and reason; when the
// lookup fails, its warning is shown but the amount and remark are still set.
void TfrmReaderCz::prepareDeduction(const QString& reader, Money sum, const QString& reason) {
    readerNumber->setText(reader);
    SpeedButton1Click();
    deduct->setChecked(true);
    amount->setText(sum.toString());
    remark->setPlainText(reason);
}

void TfrmReaderCz::openDeduction(const QString& reader, Money sum, const QString& reason, QWidget* caller) {
    // Checked before any window opens, so the warning is shown over the caller.
    if (!app::session().OperatorRights.has(QStringLiteral("读者续费"))) {
        msg::warn(QStringLiteral("从押金里扣需要【读者续费】权限！"), caller);
        return;
    }
    windows::open<TfrmReaderCz>({}, [&](TfrmReaderCz* w) { w->prepareDeduction(reader, sum, reason); });
}

void TfrmReaderCz::BitBtn1Click() {
    // Besides reader_, the number, name and type boxes must all hold text.
    if (!reader_ || readerNumber->text().trimmed().isEmpty() || readerName->text().isEmpty() ||
        readerType->text().isEmpty()) {
        msg::warn(QStringLiteral("请先输入读者编号！"), this);
        readerNumber->setFocus();
        return;
    }
    const QString typed = amount->text().trimmed();
    if (typed.isEmpty() || typed == QStringLiteral("0")) {
        msg::warn(QStringLiteral("请输入充扣金额！"), this);
        amount->setFocus();
        return;
    }
    // An amount is a number of yuan with at most two decimals, without a sign: the kind of
    // movement gives the sign.
    const auto m = Money::parse(typed);
    // A leading sign is refused even when parse accepts it: typing -5 with 扣押金 checked would
    // otherwise record +5 after the negation below.
    if (!m || typed.startsWith(QLatin1Char('-')) || typed.startsWith(QLatin1Char('+'))) {
        msg::warn(QStringLiteral("金额输入错误！"), this);
        amount->setFocus();
        return;
    }
    const bool deduction = deduct->isChecked();
    if (!msg::ask(deduction ? QStringLiteral("是否确定扣押金？") : QStringLiteral("是否确定充押金？"), this)) return;
    depositstore::Movement mv;
    mv.reader = reader_->number;
    mv.name = readerName->text();
    mv.type = readerType->text();
    // A deduction stores the negated amount: 12.50 typed with 扣押金 checked is recorded as -12.50.
    mv.amount = deduction ? -*m : *m;
    mv.date = date->date();
    mv.operatorName = operatorName->text();
    mv.remark = remark->toPlainText();
    try {
        // A false result is treated like a failed lookup: the reader is cleared and the number
        // must be entered again.
        if (!depositstore::record(app::session().connection(), mv)) {
            clearReader();
            msg::warn(QStringLiteral("没有找到该读者，请重新输入读者编号！"), this);
            readerNumber->setFocus();
            return;
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    msg::info(QStringLiteral("操作成功！"), this);
    // filling_ suppresses the handler while the number is cleared, so clearReader runs once,
    // directly, on the next line.
    filling_ = true;
    readerNumber->clear();
    filling_ = false;
    clearReader();
    amount->clear();
    remark->clear();
    operatorName->setText(app::session().OperatorName);
    // Each recorded movement closes the dialog as accepted.
    accept();
}
