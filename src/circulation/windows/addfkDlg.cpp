/*
 * Records a lost-book fine for one reader: the constructor lays out the reader, fine and remark
 * groups and wires their buttons, the look-ups fill the reader fields from the counter store, and
 * 确定 either saves a plain fine or, when a lost loan was handed in through prepareWriteOff, runs
 * that loan's write-off. The flag filling_ lets the code set 读者编号 without the textChanged handler
 * wiping the reader fields. The public Ok flag is reset on each show and set only after a
 * successful save, so writeOffLostLoan can read it once the dialog closes.
 */
#include "circulation/windows/addfkDlg.h"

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
#include "core/App.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

using ui::named;

TfrmAddFk::TfrmAddFk(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddFk"));
    setWindowTitle(QStringLiteral("丢失罚款"));

    reader_ = counterpanel::makeReaderPanel(this);
    const counterpanel::ReaderPanel& p = reader_;
    readerName_ = p.add("Edit2");
    auto* lookUpButton = named<QToolButton>(this, "SpeedButton1", QStringLiteral("查询"));
    // Kept hidden but still connected; the look-up is reached by Enter in 读者编号 or through the
    // picker and the card button.
    lookUpButton->hide();

    auto* readerBox = named<QGroupBox>(this, "GroupBox1");
    readerBox->setTitle(QStringLiteral("读者信息"));
    auto* rg = new QGridLayout;
    rg->addWidget(new QLabel(QStringLiteral("读者编号")), 0, 0);
    rg->addLayout(counterpanel::withButton(reader_.number, p.pickerButton), 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("读者姓名")), 1, 0);
    rg->addWidget(readerName_, 1, 1);
    rg->addWidget(new QLabel(QStringLiteral("读者类型")), 2, 0);
    rg->addWidget(reader_.type, 2, 1);
    rg->addWidget(new QLabel(QStringLiteral("读者性别")), 3, 0);
    rg->addWidget(reader_.sex, 3, 1);
    rg->addWidget(new QLabel(QStringLiteral("身份证号")), 4, 0);
    auto* idLine = new QHBoxLayout;
    idLine->addWidget(reader_.idNumber, 1);
    idLine->addWidget(p.cardButton);
    rg->addLayout(idLine, 4, 1);
    auto* readerLine = new QHBoxLayout(readerBox);
    readerLine->addLayout(rg, 1);
    readerLine->addWidget(p.photoPanel);

    amount_ = named<QLineEdit>(this, "Edit5");
    title_ = named<QLineEdit>(this, "Edit6");
    date_ = counterpanel::dayBox(this, "DateTimePicker1");
    auto* deductButton = named<QPushButton>(this, "Button1", QStringLiteral("从押金里扣"));
    // Without auto-default, Enter in a line edit does not press this button and trigger a
    // deduction; Enter in 罚款金额 moves focus to 确定 instead.
    deductButton->setAutoDefault(false);
    auto* fineBox = named<QGroupBox>(this, "GroupBox2");
    fineBox->setTitle(QStringLiteral("罚款信息"));
    auto* fg = new QGridLayout(fineBox);
    fg->addWidget(new QLabel(QStringLiteral("罚款金额")), 0, 0);
    fg->addWidget(amount_, 0, 1);
    fg->addWidget(deductButton, 0, 2);
    fg->addWidget(new QLabel(QStringLiteral("书籍名称")), 1, 0);
    fg->addWidget(title_, 1, 1, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("罚款日期")), 2, 0);
    fg->addWidget(date_, 2, 1);

    remark_ = named<QPlainTextEdit>(this, "Memo1");
    remark_->setFixedHeight(60);
    auto* remarkBox = named<QGroupBox>(this, "GroupBox3");
    remarkBox->setTitle(QStringLiteral("备注信息"));
    (new QVBoxLayout(remarkBox))->addWidget(remark_);

    okButton_ = named<QPushButton>(this, "BitBtn1", QStringLiteral("确定"));
    auto* closeButton = named<QPushButton>(this, "BitBtn4", QStringLiteral("关闭ESC"));
    for (QPushButton* b : {okButton_, closeButton}) b->setAutoDefault(false);

    auto* main = new QVBoxLayout(this);
    main->addWidget(readerBox);
    main->addWidget(fineBox);
    main->addWidget(remarkBox);
    main->addLayout(dlgkit::buttonRow({okButton_, closeButton}));

    connect(reader_.number, &QLineEdit::returnPressed, this, &TfrmAddFk::SpeedButton1Click);
    // The reader shown belongs to the number looked up: typing another takes it away.
    connect(reader_.number, &QLineEdit::textChanged, this, [this] {
        // Setting the number from code keeps filling_ true around the change, so only typing or
        // pasting clears the reader shown.
        if (!filling_) clearReader();
    });
    connect(lookUpButton, &QToolButton::clicked, this, &TfrmAddFk::SpeedButton1Click);
    connect(p.pickerButton, &QToolButton::clicked, this, &TfrmAddFk::SpeedButton8Click);
    connect(p.cardButton, &QToolButton::clicked, this, &TfrmAddFk::SpeedButton13Click);
    connect(amount_, &QLineEdit::returnPressed, this, [this] { okButton_->setFocus(); });
    connect(deductButton, &QPushButton::clicked, this, &TfrmAddFk::Button1Click);
    connect(okButton_, &QPushButton::clicked, this, &TfrmAddFk::BitBtn1Click);
    connect(closeButton, &QPushButton::clicked, this, &TfrmAddFk::BitBtn4Click);
}

// Ok is reset on every show, so a save from an earlier opening of the same window never reaches a
// later caller.
void TfrmAddFk::FormShow() { Ok = false; }

void TfrmAddFk::clearReader() {
    // The photo is a label with a pixmap, not a line edit, so it is cleared on its own.
    for (QLineEdit* e : {readerName_, reader_.sex, reader_.type, reader_.idNumber}) e->clear();
    reader_.photo->clear();
}

// writeOff_ is dropped first so an empty opening never ends a loan left from an earlier prefill;
// the number is cleared under the guard, so the reader fields are cleared explicitly after it.
void TfrmAddFk::resetEntry() {
    writeOff_.reset();
    filling_ = true;
    reader_.number->clear();
    filling_ = false;
    clearReader();
    title_->clear();
    remark_->clear();
    amount_->setText(QStringLiteral("0"));
    date_->setDate(Day::today().date());
}

// Starts from resetEntry, so the photo stays empty. A loan without a price gives 罚款金额 "0", and the
// loan's book number goes into 备注信息.
void TfrmAddFk::prepareWriteOff(const lostfine::LostLoan& loan) {
    resetEntry();
    writeOff_ = loan;
    filling_ = true;
    reader_.number->setText(loan.reader);
    filling_ = false;
    readerName_->setText(loan.name);
    reader_.sex->setText(loan.sex);
    reader_.type->setText(loan.type);
    reader_.idNumber->setText(loan.idNumber);
    amount_->setText(loan.price ? loan.price->toString() : QStringLiteral("0"));
    title_->setText(loan.title);
    remark_->setPlainText(loan.bookNumber);
}

void TfrmAddFk::SpeedButton1Click() {
    const QString number = reader_.number->text().trimmed();
    if (number.isEmpty()) {
        msg::warn(counter::message(counter::ReaderRefusal::EmptyNumber), this);
        deskwindows::ready(reader_.number);
        return;
    }
    // A number that is not found clears the old reader's fields, so a following 确定 cannot file the
    // fine under the previous reader's name.
    counterpanel::guarded(this, [&] {
        const auto r = counterstore::reader(app::session().connection(), number);
        if (!r) {
            clearReader();
            msg::warn(counter::message(counter::ReaderRefusal::NotFound), this);
            deskwindows::ready(reader_.number);
            return;
        }
        // Any reader can be fined, whatever the state of the card.
        readerName_->setText(r->name);
        reader_.idNumber->setText(r->idNumber);
        reader_.sex->setText(r->sex);
        reader_.type->setText(r->type);
        counterpanel::showPhoto(reader_.photo, r->photo);
        // Focus moves to 罚款金额 with its text selected, so typing replaces the "0".
        amount_->setFocus();
        amount_->selectAll();
    });
}

// setText fires textChanged with filling_ false, which clears the reader fields before the look-up
// fills them again.
void TfrmAddFk::lookUpNumber(const QString& number) {
    reader_.number->setText(number);
    SpeedButton1Click();
}

void TfrmAddFk::SpeedButton8Click() {
    // A cancelled picker returns nothing and leaves the form untouched.
    if (const auto n = counterpickers::pickReader(reader_.number)) lookUpNumber(*n);
}

void TfrmAddFk::SpeedButton13Click() {
    deskwindows::readIdCardInto(reader_.idNumber, this, [this](const QString& n) { lookUpNumber(n); });
}

// lostfine::check judges the number, the name and the amount text and writes the parsed amount
// into sum; a NoReader refusal sends focus to 读者编号, every other refusal to 罚款金额.
std::optional<Money> TfrmAddFk::checked() {
    Money sum;
    const lostfine::Check c = lostfine::check(reader_.number->text(), readerName_->text(), amount_->text(), &sum);
    if (c == lostfine::Check::Ok) return sum;
    msg::warn(lostfine::message(c), this);
    if (c == lostfine::Check::NoReader) reader_.number->setFocus();
    else amount_->setFocus();
    return std::nullopt;
}

// The row takes the number text untrimmed, the reader fields as shown, the amount checked by
// checked() and the chosen day; the 身份证号 is not part of it.
returnstore::FineRow TfrmAddFk::fine(Money sum) const {
    returnstore::FineRow f;
    f.reader = reader_.number->text();
    f.name = readerName_->text();
    f.sex = reader_.sex->text();
    f.type = reader_.type->text();
    f.amount = sum;
    f.title = title_->text();
    f.date = Day(date_->date());
    f.remark = remark_->toPlainText();
    return f;
}

// On a write-off, a refusal warns and closes the window with Ok still false, so writeOffLostLoan
// reports nothing. A plain fine is simply saved. Either success sets Ok and accepts.
void TfrmAddFk::BitBtn1Click() {
    const auto sum = checked();
    if (!sum) return;
    counterpanel::guarded(this, [&] {
        if (writeOff_) {
            const lostfine::WriteOff w = lostfine::writeOff(app::session().connection(), fine(*sum), *writeOff_);
            if (w != lostfine::WriteOff::Done) {
                msg::warn(lostfine::message(w), this);
                reject();
                return;
            }
        } else {
            lostfine::save(app::session().connection(), fine(*sum));
        }
        msg::warn(QStringLiteral("操作成功！"), this);
        Ok = true;
        accept();
    });
}

// Saves nothing: it passes the checked amount to the deposit window with a reason built from the
// title, e.g. title "数学" gives "丢失罚款,书名:数学".
void TfrmAddFk::Button1Click() {
    const auto sum = checked();
    if (!sum) return;
    const QString reader = reader_.number->text().trimmed();
    const QString reason = QStringLiteral("丢失罚款,书名:") + title_->text();
    TfrmReaderCz::openDeduction(reader, *sum, reason, this);
}

// Ok is cleared again so that closing never counts as a save.
void TfrmAddFk::BitBtn4Click() {
    Ok = false;
    reject();
}

bool writeOffLostLoan(const lostfine::LostLoan& loan, QWidget* caller) {
    // The loan query and the overdue list reach this with their own rights: the write-off
    // needs the fine's.
    if (!app::session().OperatorRights.has(QStringLiteral("丢失罚款"))) {
        msg::warn(QStringLiteral("丢失处理需要【丢失罚款】权限！"), caller);
        return false;
    }
    if (!msg::ask(lostfine::writeOffQuestion(loan), caller)) return false;
    // Prepares the dialog through the callback before it opens, then reads Ok once open returns.
    TfrmAddFk* w = windows::open<TfrmAddFk>({}, [&](TfrmAddFk* d) { d->prepareWriteOff(loan); });
    if (!w->Ok) return false;
    msg::info(QStringLiteral("操作成功！"), caller);
    return true;
}
