/*
 * Collects the settings for generating loan-and-return records: count, per-reader limit, loan
 * days, date range, weekend rule and optional reader and book filters. It passes them with a
 * random generator to loanrecordstore::generate. Each filter is held twice, as the text in a
 * read-only box and as the SqlCondition that goes into the settings, and setReaderFilter or
 * setBookFilter always sets both together. Reader filters come from a column and value pair or the
 * advanced query window, book filters from the class picker or the advanced query window, and
 * switching back to 全部 clears them.
 */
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

#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/booktypeslDlg.h"
#include "circulation/storage/LoanRecordStore.h"
#include "circulation/storage/ReaderTypeStore.h"
#include "core/App.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"

namespace {
// The session connection is fetched anew at each call.
const Connection& db() { return app::session().connection(); }
const QString kType = QStringLiteral("读者类型");
}  // namespace

TfrmCreateJh::TfrmCreateJh(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmCreateJh"));
    setWindowTitle(QStringLiteral("生成借还流通记录"));

    perReaderBox_ = ui::named<QSpinBox>(this, "Edit1");
    // Both spin boxes allow 0 to 9999, defaulting to 1 book per reader and 5 loan days.
    perReaderBox_->setRange(0, 9999);
    perReaderBox_->setValue(1);
    // The count is free text and is checked only when generation starts.
    countBox_ = ui::named<QLineEdit>(this, "Edit2");
    daysBox_ = ui::named<QSpinBox>(this, "Edit3");
    daysBox_->setRange(0, 9999);
    daysBox_->setValue(5);
    fromDate_ = ui::named<QDateEdit>(this, "DateTimePicker1");
    toDate_ = ui::named<QDateEdit>(this, "DateTimePicker2");
    for (QDateEdit* d : {fromDate_, toDate_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    noWeekends_ = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("周六日不借书"));
    noWeekends_->setChecked(true);
    auto* settingsBox = new QGroupBox(QStringLiteral("设置条件"));
    auto* settingsForm = new QFormLayout(settingsBox);
    settingsForm->addRow(QStringLiteral("每人最多借出数量"), perReaderBox_);
    settingsForm->addRow(QStringLiteral("要生成的借还数量"), countBox_);
    settingsForm->addRow(QStringLiteral("每人借出天数"), daysBox_);
    auto* range = new QHBoxLayout;
    range->addWidget(fromDate_);
    range->addWidget(new QLabel(QStringLiteral(" 到")));
    range->addWidget(toDate_);
    settingsForm->addRow(QStringLiteral("借书时间 从"), range);
    settingsForm->addRow(QString(), noWeekends_);

    allReaders_ = ui::named<QRadioButton>(this, "RadioButton1", QStringLiteral("全部读者"));
    someReaders_ = ui::named<QRadioButton>(this, "RadioButton2", QStringLiteral("筛选读者"));
    readerColumn_ = ui::named<QComboBox>(this, "ComboBox1");
    readerValue_ = ui::named<QComboBox>(this, "ComboBox2");
    readerFilterBox_ = ui::named<QLineEdit>(this, "Edit4");
    readerFilterBox_->setReadOnly(true);
    readerQueryButton_ = dlgkit::button("Button3", QStringLiteral("高级查询"), this, &TfrmCreateJh::Button3Click);
    // toggled fires when the button is checked or unchecked, so this single connection sees both
    // reader choices; the same holds for the book buttons below.
    connect(allReaders_, &QRadioButton::toggled, this, &TfrmCreateJh::readerModeChanged);
    connect(readerColumn_, &QComboBox::activated, this, &TfrmCreateJh::ComboBox1Change);
    connect(readerValue_, &QComboBox::activated, this, &TfrmCreateJh::ComboBox2Change);
    auto* readerBox = new QGroupBox(QStringLiteral("选择读者"));
    auto* readerLay = new QVBoxLayout(readerBox);
    auto* readerModes = new QHBoxLayout;
    readerModes->addWidget(allReaders_);
    readerModes->addWidget(someReaders_);
    readerModes->addStretch(1);
    auto* readerPick = new QHBoxLayout;
    readerPick->addWidget(readerColumn_);
    readerPick->addWidget(new QLabel(QStringLiteral("=")));
    readerPick->addWidget(readerValue_, 1);
    readerPick->addWidget(readerQueryButton_);
    readerLay->addLayout(readerModes);
    readerLay->addLayout(readerPick);
    readerLay->addWidget(readerFilterBox_);

    allBooks_ = ui::named<QRadioButton>(this, "RadioButton3", QStringLiteral("全部图书"));
    someBooks_ = ui::named<QRadioButton>(this, "RadioButton4", QStringLiteral("分类筛选"));
    classButton_ = dlgkit::button("Button4", QStringLiteral("选择图书分类"), this, &TfrmCreateJh::Button4Click);
    bookQueryButton_ = dlgkit::button("Button5", QStringLiteral("高级查询"), this, &TfrmCreateJh::Button5Click);
    bookFilterBox_ = ui::named<QLineEdit>(this, "Edit6");
    bookFilterBox_->setReadOnly(true);
    connect(allBooks_, &QRadioButton::toggled, this, &TfrmCreateJh::bookModeChanged);
    auto* bookBox = new QGroupBox(QStringLiteral("选择书籍"));
    auto* bookLay = new QVBoxLayout(bookBox);
    auto* bookModes = new QHBoxLayout;
    bookModes->addWidget(allBooks_);
    bookModes->addWidget(someBooks_);
    bookModes->addStretch(1);
    bookModes->addWidget(classButton_);
    bookModes->addWidget(bookQueryButton_);
    bookLay->addLayout(bookModes);
    bookLay->addWidget(bookFilterBox_);

    auto* main = new QVBoxLayout(this);
    main->addWidget(settingsBox);
    main->addWidget(readerBox);
    main->addWidget(bookBox);
    startButton_ = dlgkit::button("BitBtn1", QStringLiteral("开始生成"), this, &TfrmCreateJh::BitBtn1Click);
    main->addLayout(dlgkit::buttonRow({startButton_,
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject)}));
    resize(520, 480);
}

void TfrmCreateJh::FormShow() {
    const Day today = Day::today();
    // The date range defaults to 1 January of the current year through today.
    fromDate_->setDate(QDate(today.date().year(), 1, 1));
    toDate_->setDate(today.date());
    readerColumn_->clear();
    // The column list offers the reader type and the branch-group label from the settings, with
    // neither preselected.
    readerColumn_->addItems({kType, app::settings()->BranchGroupLabel});
    readerColumn_->setCurrentIndex(-1);
    readerValue_->clear();
    setReaderFilter({}, {});
    setBookFilter({}, {});
    allReaders_->setChecked(true);
    allBooks_->setChecked(true);
    // These are called directly because setChecked emits no toggled signal on a button that is
    // already checked, so the enabled states are set either way.
    readerModeChanged();
    bookModeChanged();
}

void TfrmCreateJh::setReaderFilter(const QString& shown, const query::SqlCondition& c) {
    readerFilterBox_->setText(shown);
    readerFilter_ = c;
}

void TfrmCreateJh::setBookFilter(const QString& shown, const query::SqlCondition& c) {
    bookFilterBox_->setText(shown);
    bookFilter_ = c;
}

void TfrmCreateJh::readerModeChanged() {
    const bool filtering = someReaders_->isChecked();
    // Leaving filter mode drops any filter chosen earlier, so 全部读者 never carries an old condition
    // into the settings.
    if (!filtering) setReaderFilter({}, {});
    for (QWidget* w : std::initializer_list<QWidget*>{readerColumn_, readerValue_, readerQueryButton_}) w->setEnabled(filtering);
}

void TfrmCreateJh::bookModeChanged() {
    const bool filtering = someBooks_->isChecked();
    if (!filtering) setBookFilter({}, {});
    classButton_->setEnabled(filtering);
    bookQueryButton_->setEnabled(filtering);
}

void TfrmCreateJh::ComboBox1Change() {
    // A new column makes the earlier value and its filter meaningless, so both are cleared first.
    setReaderFilter({}, {});
    readerValue_->clear();
    try {
        // The reader-type column lists type names and any other column lists departments. On a
        // DbError the value list stays empty after the message.
        readerValue_->addItems(readerColumn_->currentText() == kType ? readertypestore::names(db(), true) : readertypestore::departmentsByName(db()));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    // No value is preselected, so a filter is set only once the user picks one.
    readerValue_->setCurrentIndex(-1);
}

void TfrmCreateJh::ComboBox2Change() {
    // The class or department column shows under its label and is the column 单位部门.
    const auto f = loanrecordstore::readerGroupFilter(readerColumn_->currentText() == kType, readerColumn_->currentText(),
                                                      readerValue_->currentText());
    setReaderFilter(f.shown, f.condition);
}

void TfrmCreateJh::Button3Click() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("读者资料"); });
    // The filter is kept only when the query window reports Ok; cancelling leaves the previous
    // filter in place.
    if (f->Ok) setReaderFilter(f->builder().text(), f->Condition);
}

void TfrmCreateJh::Button4Click() {
    auto* picker = windows::instance<Tfrmbooktypesl>();
    // The class picker is a shared instance shown modally. A cancel or an empty code leaves the
    // book filter unchanged.
    windows::execModal(picker);
    const QString code = picker->selectedCode();
    if (!picker->Ok || code.isEmpty()) return;
    // The condition is built for the connection's SQL dialect.
    const auto f = loanrecordstore::classFilter(db().dialect(), code);
    setBookFilter(f.shown, f.condition);
}

void TfrmCreateJh::Button5Click() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("书籍资料"); });
    if (f->Ok) setBookFilter(f->builder().text(), f->Condition);
}

void TfrmCreateJh::BitBtn1Click() {
    const QString countText = countBox_->text().trimmed();
    if (countText.isEmpty()) {
        msg::warn(QStringLiteral("请输入生成数量！"), this);
        countBox_->setFocus();
        return;
    }
    bool ok = false;
    const int count = countText.toInt(&ok);
    // For example, " 12a" fails toInt even after trimming, and "0" or "-3" parse but are refused
    // as counts.
    if (!ok || count <= 0) {
        msg::warn(QStringLiteral("生成数量输入错误！"), this);
        countBox_->setFocus();
        return;
    }
    // Filter mode with no filter chosen is refused, so a run never covers all readers while 筛选读者
    // is checked.
    if (someReaders_->isChecked() && readerFilter_.isEmpty()) {
        msg::warn(QStringLiteral("请筛选读者！"), this);
        return;
    }
    if (someBooks_->isChecked() && bookFilter_.isEmpty()) {
        msg::warn(QStringLiteral("请筛选图书！"), this);
        return;
    }
    if (!msg::ask(QStringLiteral("是否确定生成记录？"), this)) return;

    loanrecordstore::Settings s;
    s.maxPerReader = perReaderBox_->value();
    s.count = count;
    s.days = daysBox_->value();
    s.from = Day(fromDate_->date());
    s.to = Day(toDate_->date());
    s.noWeekends = noWeekends_->isChecked();
    s.readers = readerFilter_;
    s.books = bookFilter_;
    s.operatorName = app::session().OperatorName;
    // A set seed_ makes the run repeatable; otherwise the generator is seeded from random_device.
    std::mt19937 rng(seed_ ? *seed_ : std::random_device{}());
    loanrecordstore::Outcome out;
    {
        TfrmDaoChu progress;
        progress.start(QStringLiteral("系统正在生成记录......"), count);
        try {
            out = loanrecordstore::generate(db(), s, rng, [&progress, count](int i) {
                // Painting every step would cost more than the rows themselves.
                if (i % 100 != 0 && i != count) return;
                // With a count of 250, for example, the bar is painted at 100, 200 and 250.
                progress.setPosition(i);
                progress.setText(QStringLiteral("系统正在生成记录... ") + QString::number(i));
            });
        } catch (const DbError& e) {
            progress.hide();
            // Only a generic warning is shown, not the database's own message.
            msg::warn(QStringLiteral("出现错误！"), this);
            return;
        }
    }
    // Any outcome other than Done is reported with its own text from loanrecordstore::message.
    if (out.kind != loanrecordstore::Outcome::Kind::Done) {
        msg::warn(loanrecordstore::message(out.kind), this);
        return;
    }
    msg::warn(QStringLiteral("生成记录成功！"), this);
}
