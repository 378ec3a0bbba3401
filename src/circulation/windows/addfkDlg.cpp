#include "circulation/windows/addfkDlg.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/storage/CounterStore.h"
#include "circulation/windows/CounterPanel.h"
#include "circulation/windows/CounterPickers.h"
#include "circulation/windows/DeskWindows.h"
#include "circulation/windows/readerCzDlg.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"

using ui::named;

TfrmAddFk::TfrmAddFk(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddFk"));
    setWindowTitle(QStringLiteral("丢失罚款"));

    counterpanel::ReaderPanel p = counterpanel::makeReaderPanel(this);
    readerNumber = p.number;
    readerName = p.add("Edit2");
    readerType = p.type;
    readerSex = p.sex;
    idNumber = p.idNumber;
    photo = p.photo;
    auto* lookUpButton = named<QToolButton>(this, "SpeedButton1", QStringLiteral("查询"));
    lookUpButton->hide();

    auto* readerBox = named<QGroupBox>(this, "GroupBox1");
    readerBox->setTitle(QStringLiteral("读者信息"));
    auto* rg = new QGridLayout;
    rg->addWidget(new QLabel(QStringLiteral("读者编号")), 0, 0);
    rg->addLayout(counterpanel::withButton(readerNumber, p.pickerButton), 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("读者姓名")), 1, 0);
    rg->addWidget(readerName, 1, 1);
    rg->addWidget(new QLabel(QStringLiteral("读者类型")), 2, 0);
    rg->addWidget(readerType, 2, 1);
    rg->addWidget(new QLabel(QStringLiteral("读者性别")), 3, 0);
    rg->addWidget(readerSex, 3, 1);
    rg->addWidget(new QLabel(QStringLiteral("身份证号")), 4, 0);
    auto* idLine = new QHBoxLayout;
    idLine->addWidget(idNumber, 1);
    idLine->addWidget(p.cardButton);
    rg->addLayout(idLine, 4, 1);
    auto* readerLine = new QHBoxLayout(readerBox);
    readerLine->addLayout(rg, 1);
    readerLine->addWidget(p.photoPanel);

    amount = named<QLineEdit>(this, "Edit5");
    title = named<QLineEdit>(this, "Edit6");
    date = named<QDateEdit>(this, "DateTimePicker1");
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    auto* deductButton = named<QPushButton>(this, "Button1", QStringLiteral("从押金里扣"));
    deductButton->setAutoDefault(false);
    auto* fineBox = named<QGroupBox>(this, "GroupBox2");
    fineBox->setTitle(QStringLiteral("罚款信息"));
    auto* fg = new QGridLayout(fineBox);
    fg->addWidget(new QLabel(QStringLiteral("罚款金额")), 0, 0);
    fg->addWidget(amount, 0, 1);
    fg->addWidget(deductButton, 0, 2);
    fg->addWidget(new QLabel(QStringLiteral("书籍名称")), 1, 0);
    fg->addWidget(title, 1, 1, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("罚款日期")), 2, 0);
    fg->addWidget(date, 2, 1);

    remark = named<QPlainTextEdit>(this, "Memo1");
    remark->setFixedHeight(60);
    auto* remarkBox = named<QGroupBox>(this, "GroupBox3");
    remarkBox->setTitle(QStringLiteral("备注信息"));
    (new QVBoxLayout(remarkBox))->addWidget(remark);

    okButton = named<QPushButton>(this, "BitBtn1", QStringLiteral("确定"));
    auto* closeButton = named<QPushButton>(this, "BitBtn4", QStringLiteral("关闭ESC"));
    for (QPushButton* b : {okButton, closeButton}) b->setAutoDefault(false);

    auto* main = new QVBoxLayout(this);
    main->addWidget(readerBox);
    main->addWidget(fineBox);
    main->addWidget(remarkBox);
    main->addLayout(dlgkit::buttonRow({okButton, closeButton}));

    connect(readerNumber, &QLineEdit::returnPressed, this, &TfrmAddFk::SpeedButton1Click);
    // The reader shown belongs to the number looked up: typing another takes it away.
    connect(readerNumber, &QLineEdit::textChanged, this, [this] {
        if (!filling_) clearReader();
    });
    connect(lookUpButton, &QToolButton::clicked, this, &TfrmAddFk::SpeedButton1Click);
    connect(p.pickerButton, &QToolButton::clicked, this, &TfrmAddFk::SpeedButton8Click);
    connect(p.cardButton, &QToolButton::clicked, this, &TfrmAddFk::SpeedButton13Click);
    connect(amount, &QLineEdit::returnPressed, this, [this] { okButton->setFocus(); });
    connect(deductButton, &QPushButton::clicked, this, &TfrmAddFk::Button1Click);
    connect(okButton, &QPushButton::clicked, this, &TfrmAddFk::BitBtn1Click);
    connect(closeButton, &QPushButton::clicked, this, &TfrmAddFk::BitBtn4Click);
}

void TfrmAddFk::FormShow() { Ok = false; }

void TfrmAddFk::clearReader() {
    for (QLineEdit* e : {readerName, readerSex, readerType, idNumber}) e->clear();
    photo->clear();
}

void TfrmAddFk::resetEntry() {
    writeOff_.reset();
    filling_ = true;
    readerNumber->clear();
    filling_ = false;
    clearReader();
    for (QLineEdit* e : {title}) e->clear();
    remark->clear();
    amount->setText(QStringLiteral("0"));
    date->setDate(QDate::currentDate());
}

void TfrmAddFk::prepareWriteOff(const lostfine::LostLoan& loan) {
    resetEntry();
    writeOff_ = loan;
    filling_ = true;
    readerNumber->setText(loan.reader);
    filling_ = false;
    readerName->setText(loan.name);
    readerSex->setText(loan.sex);
    readerType->setText(loan.type);
    idNumber->setText(loan.idNumber);
    amount->setText(loan.price ? loan.price->toString() : QStringLiteral("0"));
    title->setText(loan.title);
    remark->setPlainText(loan.bookNumber);
}

void TfrmAddFk::SpeedButton1Click() {
    const QString number = readerNumber->text().trimmed();
    if (number.isEmpty()) {
        msg::warn(counter::message(counter::ReaderRefusal::EmptyNumber), this);
        deskwindows::ready(readerNumber);
        return;
    }
    counterpanel::guarded(this, [&] {
        const auto r = counterstore::reader(dm->ADOConnection1, number);
        if (!r) {
            clearReader();
            msg::warn(counter::message(counter::ReaderRefusal::NotFound), this);
            deskwindows::ready(readerNumber);
            return;
        }
        // Any reader can be fined, whatever the state of the card.
        readerName->setText(r->name);
        idNumber->setText(r->idNumber);
        readerSex->setText(r->sex);
        readerType->setText(r->type);
        counterpanel::showPhoto(photo, r->photo);
        amount->setFocus();
        amount->selectAll();
    });
}

void TfrmAddFk::lookUpNumber(const QString& number) {
    readerNumber->setText(number);
    SpeedButton1Click();
}

void TfrmAddFk::SpeedButton8Click() {
    if (const auto n = counterpickers::pickReader(readerNumber)) lookUpNumber(*n);
}

void TfrmAddFk::SpeedButton13Click() {
    deskwindows::readIdCardInto(idNumber, this, [this](const QString& n) { lookUpNumber(n); });
}

std::optional<Money> TfrmAddFk::checked() {
    Money sum;
    const lostfine::Check c = lostfine::check(readerNumber->text(), readerName->text(), amount->text(), &sum);
    if (c == lostfine::Check::Ok) return sum;
    msg::warn(lostfine::message(c), this);
    if (c == lostfine::Check::NoReader) readerNumber->setFocus();
    else amount->setFocus();
    return std::nullopt;
}

returnstore::FineRow TfrmAddFk::fine(Money sum) const {
    returnstore::FineRow f;
    f.reader = readerNumber->text();
    f.name = readerName->text();
    f.sex = readerSex->text();
    f.type = readerType->text();
    f.amount = sum;
    f.title = title->text();
    f.date = date->date();
    f.remark = remark->toPlainText();
    return f;
}

void TfrmAddFk::BitBtn1Click() {
    const auto sum = checked();
    if (!sum) return;
    counterpanel::guarded(this, [&] {
        if (writeOff_) {
            const lostfine::WriteOff w = lostfine::writeOff(dm->ADOConnection1, fine(*sum), *writeOff_);
            if (w != lostfine::WriteOff::Done) {
                msg::warn(lostfine::message(w), this);
                reject();
                return;
            }
        } else {
            lostfine::save(dm->ADOConnection1, fine(*sum));
        }
        msg::warn(QStringLiteral("操作成功！"), this);
        Ok = true;
        accept();
    });
}

void TfrmAddFk::Button1Click() {
    const auto sum = checked();
    if (!sum) return;
    const QString reader = readerNumber->text().trimmed();
    const QString reason = QStringLiteral("丢失罚款,书名:") + title->text();
    windows::open<TfrmReaderCz>({}, [&](TfrmReaderCz* w) { w->prepareDeduction(reader, *sum, reason); });
}

void TfrmAddFk::BitBtn4Click() {
    Ok = false;
    reject();
}

bool writeOffLostLoan(const lostfine::LostLoan& loan, QWidget* caller) {
    if (!msg::ask(lostfine::writeOffQuestion(loan), caller)) return false;
    TfrmAddFk* w = windows::open<TfrmAddFk>({}, [&](TfrmAddFk* d) { d->prepareWriteOff(loan); });
    if (!w->Ok) return false;
    msg::info(QStringLiteral("操作成功！"), caller);
    return true;
}
