#include "circulation/windows/createJhDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <random>

#include "catalogue/storage/BookStore.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/booktypeslDlg.h"
#include "circulation/storage/LoanRecordStore.h"
#include "circulation/storage/ReaderTypeStore.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findtyDlg.h"

namespace {
const Connection& db() { return dm->ADOConnection1; }
const QString kType = QStringLiteral("读者类型");
}  // namespace

TfrmCreateJh::TfrmCreateJh(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmCreateJh"));
    setWindowTitle(QStringLiteral("生成借还流通记录"));

    Edit1 = ui::named<QSpinBox>(this, "Edit1");
    Edit1->setRange(0, 9999);
    Edit1->setValue(1);
    Edit2 = ui::named<QLineEdit>(this, "Edit2");
    Edit3 = ui::named<QSpinBox>(this, "Edit3");
    Edit3->setRange(0, 9999);
    Edit3->setValue(5);
    DateTimePicker1 = ui::named<QDateEdit>(this, "DateTimePicker1");
    DateTimePicker2 = ui::named<QDateEdit>(this, "DateTimePicker2");
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    CheckBox1 = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("周六日不借书"));
    CheckBox1->setChecked(true);
    auto* settingsBox = new QGroupBox(QStringLiteral("设置条件"));
    auto* settingsForm = new QFormLayout(settingsBox);
    settingsForm->addRow(QStringLiteral("每人最多借出数量"), Edit1);
    settingsForm->addRow(QStringLiteral("要生成的借还数量"), Edit2);
    settingsForm->addRow(QStringLiteral("每人借出天数"), Edit3);
    auto* range = new QHBoxLayout;
    range->addWidget(DateTimePicker1);
    range->addWidget(new QLabel(QStringLiteral(" 到")));
    range->addWidget(DateTimePicker2);
    settingsForm->addRow(QStringLiteral("借书时间 从"), range);
    settingsForm->addRow(QString(), CheckBox1);

    RadioButton1 = ui::named<QRadioButton>(this, "RadioButton1", QStringLiteral("全部读者"));
    RadioButton2 = ui::named<QRadioButton>(this, "RadioButton2", QStringLiteral("筛选读者"));
    ComboBox1 = ui::named<QComboBox>(this, "ComboBox1");
    ComboBox2 = ui::named<QComboBox>(this, "ComboBox2");
    Edit4 = ui::named<QLineEdit>(this, "Edit4");
    Edit4->setReadOnly(true);
    Button3 = dlgkit::button("Button3", QStringLiteral("高级查询"), this, &TfrmCreateJh::Button3Click);
    connect(RadioButton1, &QRadioButton::toggled, this, &TfrmCreateJh::readerModeChanged);
    connect(ComboBox1, &QComboBox::activated, this, &TfrmCreateJh::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TfrmCreateJh::ComboBox2Change);
    auto* readerBox = new QGroupBox(QStringLiteral("选择读者"));
    auto* readerLay = new QVBoxLayout(readerBox);
    auto* readerModes = new QHBoxLayout;
    readerModes->addWidget(RadioButton1);
    readerModes->addWidget(RadioButton2);
    readerModes->addStretch(1);
    auto* readerPick = new QHBoxLayout;
    readerPick->addWidget(ComboBox1);
    readerPick->addWidget(new QLabel(QStringLiteral("=")));
    readerPick->addWidget(ComboBox2, 1);
    readerPick->addWidget(Button3);
    readerLay->addLayout(readerModes);
    readerLay->addLayout(readerPick);
    readerLay->addWidget(Edit4);

    RadioButton3 = ui::named<QRadioButton>(this, "RadioButton3", QStringLiteral("全部图书"));
    RadioButton4 = ui::named<QRadioButton>(this, "RadioButton4", QStringLiteral("分类筛选"));
    Button4 = dlgkit::button("Button4", QStringLiteral("选择图书分类"), this, &TfrmCreateJh::Button4Click);
    Button5 = dlgkit::button("Button5", QStringLiteral("高级查询"), this, &TfrmCreateJh::Button5Click);
    Edit6 = ui::named<QLineEdit>(this, "Edit6");
    Edit6->setReadOnly(true);
    connect(RadioButton3, &QRadioButton::toggled, this, &TfrmCreateJh::bookModeChanged);
    auto* bookBox = new QGroupBox(QStringLiteral("选择书籍"));
    auto* bookLay = new QVBoxLayout(bookBox);
    auto* bookModes = new QHBoxLayout;
    bookModes->addWidget(RadioButton3);
    bookModes->addWidget(RadioButton4);
    bookModes->addStretch(1);
    bookModes->addWidget(Button4);
    bookModes->addWidget(Button5);
    bookLay->addLayout(bookModes);
    bookLay->addWidget(Edit6);

    auto* main = new QVBoxLayout(this);
    main->addWidget(settingsBox);
    main->addWidget(readerBox);
    main->addWidget(bookBox);
    BitBtn1 = dlgkit::button("BitBtn1", QStringLiteral("开始生成"), this, &TfrmCreateJh::BitBtn1Click);
    main->addLayout(dlgkit::buttonRow({BitBtn1,
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject)}));
    resize(520, 480);
}

void TfrmCreateJh::FormShow() {
    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(QDate(today.year(), 1, 1));
    DateTimePicker2->setDate(today);
    ComboBox1->clear();
    ComboBox1->addItems({kType, app::settings()->BranchGroupLabel});
    ComboBox1->setCurrentIndex(-1);
    ComboBox2->clear();
    setReaderFilter({}, {});
    setBookFilter({}, {});
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    readerModeChanged();
    bookModeChanged();
}

void TfrmCreateJh::setReaderFilter(const QString& shown, const query::SqlCondition& c) {
    Edit4->setText(shown);
    readerFilter_ = c;
}

void TfrmCreateJh::setBookFilter(const QString& shown, const query::SqlCondition& c) {
    Edit6->setText(shown);
    bookFilter_ = c;
}

void TfrmCreateJh::readerModeChanged() {
    const bool filtering = RadioButton2->isChecked();
    if (!filtering) setReaderFilter({}, {});
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, ComboBox2, Button3}) w->setEnabled(filtering);
}

void TfrmCreateJh::bookModeChanged() {
    const bool filtering = RadioButton4->isChecked();
    if (!filtering) setBookFilter({}, {});
    Button4->setEnabled(filtering);
    Button5->setEnabled(filtering);
}

void TfrmCreateJh::ComboBox1Change() {
    setReaderFilter({}, {});
    ComboBox2->clear();
    try {
        ComboBox2->addItems(ComboBox1->currentText() == kType ? readertypestore::names(db(), true) : readertypestore::departmentsByName(db()));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    ComboBox2->setCurrentIndex(-1);
}

void TfrmCreateJh::ComboBox2Change() {
    const QString value = ComboBox2->currentText();
    // The class or department column shows under its label and is the column 单位部门.
    const QString column = ComboBox1->currentText() == kType ? kType : QStringLiteral("单位部门");
    setReaderFilter(ComboBox1->currentText() + QStringLiteral("='") + value + QLatin1Char('\''),
                    {QLatin1Char('[') + column + QStringLiteral("]=?"), {value}});
}

void TfrmCreateJh::Button3Click() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("读者资料"); });
    if (f->Ok) setReaderFilter(f->builder().text(), f->Condition);
}

void TfrmCreateJh::Button4Click() {
    auto* picker = windows::instance<Tfrmbooktypesl>();
    windows::execModal(picker);
    const QString code = picker->selectedCode();
    if (!picker->Ok || code.isEmpty()) return;
    setBookFilter(QStringLiteral(" left([中图分类],%1)='%2'").arg(code.size()).arg(code),
                  bookstore::classPrefix(db().dialect(), code));
}

void TfrmCreateJh::Button5Click() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("书籍资料"); });
    if (f->Ok) setBookFilter(f->builder().text(), f->Condition);
}

void TfrmCreateJh::BitBtn1Click() {
    const QString countText = Edit2->text().trimmed();
    if (countText.isEmpty()) {
        msg::warn(QStringLiteral("请输入生成数量！"), this);
        Edit2->setFocus();
        return;
    }
    bool ok = false;
    const int count = countText.toInt(&ok);
    if (!ok || count <= 0) {
        msg::warn(QStringLiteral("生成数量输入错误！"), this);
        Edit2->setFocus();
        return;
    }
    if (RadioButton2->isChecked() && readerFilter_.isEmpty()) {
        msg::warn(QStringLiteral("请筛选读者！"), this);
        return;
    }
    if (RadioButton4->isChecked() && bookFilter_.isEmpty()) {
        msg::warn(QStringLiteral("请筛选图书！"), this);
        return;
    }
    if (!msg::ask(QStringLiteral("是否确定生成记录？"), this)) return;

    loanrecordstore::Settings s;
    s.maxPerReader = Edit1->value();
    s.count = count;
    s.days = Edit3->value();
    s.from = DateTimePicker1->date();
    s.to = DateTimePicker2->date();
    s.noWeekends = CheckBox1->isChecked();
    s.readers = readerFilter_;
    s.books = bookFilter_;
    s.operatorName = app::session().OperatorName;
    std::mt19937 rng(seed_ ? *seed_ : std::random_device{}());
    loanrecordstore::Outcome out;
    {
        TfrmDaoChu progress;
        progress.start(QStringLiteral("系统正在生成记录......"), count);
        try {
            out = loanrecordstore::generate(db(), s, rng, [&progress, count](int i) {
                // Painting every step would cost more than the rows themselves.
                if (i % 100 != 0 && i != count) return;
                progress.setPosition(i);
                progress.setText(QStringLiteral("系统正在生成记录... ") + QString::number(i));
            });
        } catch (const DbError& e) {
            progress.hide();
            msg::warn(QStringLiteral("出现错误！"), this);
            return;
        }
    }
    if (out.kind != loanrecordstore::Outcome::Kind::Done) {
        msg::warn(loanrecordstore::message(out.kind), this);
        return;
    }
    msg::warn(QStringLiteral("生成记录成功！"), this);
}
