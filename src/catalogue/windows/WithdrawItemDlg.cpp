/*
 * Builds and drives the withdrawal window for one Kind. The constructor lays out the number box,
 * one read-only box per column of the kind, and the date, reason and remark fields. FormShow binds
 * found_ to the session's connection and resets everything. A number confirmed with Enter, or
 * chosen through the picker, runs the kind's open on found_, fills the boxes and keeps the row's
 * ID in shownId_. 确定 hands that ID and a Note to itemwithdrawalstore::withdraw, then clears only
 * the item, so date, reason and remark stay for the next one.
 */
#include "catalogue/windows/WithdrawItemDlg.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/rules/BookState.h"
#include "catalogue/storage/ItemWithdrawalStore.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ScanBox.h"

WithdrawItemDlg::WithdrawItemDlg(Kind kind, QWidget* parent) : FormDialog(parent), kind_(std::move(kind)) {
    found_ = new DataSet(this);

    number_ = ui::named<QLineEdit>(nullptr, "Edit1");
    number_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFF00; color: #0000FF; font-weight: bold; }"));
    dlgkit::selectOnFocus(number_);
    connect(number_, &QLineEdit::returnPressed, this, &WithdrawItemDlg::SpeedButton2Click);
    auto* lookUp = ui::named<QToolButton>(this, "SpeedButton2");
    // The button stays hidden but connected; the look-up itself runs from Enter in the number box
    // or after a pick.
    lookUp->setVisible(false);
    connect(lookUp, &QToolButton::clicked, this, &WithdrawItemDlg::SpeedButton2Click);

    auto* item = new QGroupBox(kind_.group);
    auto* grid = new QGridLayout(item);
    grid->addWidget(new QLabel(kind_.numberCaption), 0, 0);
    grid->addWidget(number_, 0, 1);
    grid->addWidget(dlgkit::button("BitBtn5", QStringLiteral("查找(&E)"), this, &WithdrawItemDlg::BitBtn5Click), 0, 3);
    for (int i = 0; i < kind_.columns.size(); ++i) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 2));
        e->setReadOnly(true);
        fields_ << e;
        // The title takes a whole line; the others go two to a line.
        const int row = i == 0 ? 1 : 2 + (i - 1) / 2;
        // Worked layout: i = 1 and 2 go to row 2, columns 0 and 2; i = 3 gives row 2 + 2/2 = 3,
        // column (2 % 2) * 2 = 0; i = 4 gives row 3, column 2. The title (i = 0) sits on row 1 and
        // spans columns 1 to 3.
        const int col = i == 0 ? 0 : ((i - 1) % 2) * 2;
        grid->addWidget(new QLabel(kind_.captions.value(i)), row, col);
        grid->addWidget(e, row, col + 1, 1, i == 0 ? 3 : 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    withdrawDate_ = ui::named<QDateEdit>(nullptr, "DateTimePicker1");
    withdrawDate_->setCalendarPopup(true);
    withdrawDate_->setDisplayFormat(Day::textFormat());
    reason_ = ui::named<QLineEdit>(nullptr, "Edit11");
    remark_ = ui::named<QPlainTextEdit>(nullptr, "Memo1");
    remark_->setFixedHeight(64);
    auto* what = new QGroupBox(QStringLiteral("注销信息"));
    auto* form = new QGridLayout(what);
    form->addWidget(new QLabel(QStringLiteral("注销日期：")), 0, 0);
    form->addWidget(withdrawDate_, 0, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("注销原因：")), 1, 0);
    form->addWidget(reason_, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("备    注：")), 2, 0, Qt::AlignTop);
    form->addWidget(remark_, 2, 1);

    auto* ok = dlgkit::button("BitBtn1", QStringLiteral("确定"), this, &WithdrawItemDlg::BitBtn1Click);
    auto* close = dlgkit::button("BitBtn4", QStringLiteral("关闭ESC"), this, &QDialog::reject);
    auto* main = new QVBoxLayout(this);
    main->addWidget(item);
    main->addWidget(what);
    main->addLayout(dlgkit::buttonRow({ok, close}));
    resize(560, 0);
}

void WithdrawItemDlg::FormShow() {
    found_->setConnection(&app::session().connection());
    // clearItem also closes found_ and zeroes shownId_, so an item looked up during an earlier
    // showing cannot be withdrawn.
    clearItem();
    reason_->clear();
    remark_->clear();
    withdrawDate_->setDate(Day::today().date());
    number_->setFocus();
}

void WithdrawItemDlg::clearItem() {
    number_->clear();
    for (QLineEdit* e : fields_) e->clear();
    shownId_ = 0;
    found_->close();
}

void WithdrawItemDlg::focusNumber() {
    number_->selectAll();
    number_->setFocus();
}

void WithdrawItemDlg::SpeedButton2Click() {
    try {
        // When the kind's open throws, the boxes and shownId_ keep what they showed before.
        kind_.open(*found_, number_->text().trimmed());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (found_->isEmpty()) {
        msg::warn(kind_.notFound, this);
        clearItem();
        focusNumber();
        return;
    }
    for (int i = 0; i < fields_.size(); ++i) fields_[i]->setText(found_->text(kind_.columns[i]));
    shownId_ = found_->integer(QStringLiteral("ID"));
    // bookstate::isOut decides from the OneToOne setting, the 在馆状态 text, 馆内剩余 and the kind's total
    // column. Declining the question drops the item and returns to the number.
    const bool out = bookstate::isOut(app::settings()->OneToOne == 1, found_->text(QStringLiteral("在馆状态")),
                                      found_->value(QStringLiteral("馆内剩余")), found_->value(kind_.total));
    if (out && !msg::ask(kind_.lentQuestion, this)) {
        clearItem();
        focusNumber();
    }
}

void WithdrawItemDlg::BitBtn5Click() {
    // The picker opens just below the number box. An empty result means nothing was chosen, and
    // then no look-up runs.
    const QString number = kind_.pick(number_->mapToGlobal(QPoint(0, number_->height())));
    if (number.isEmpty()) return;
    number_->setText(number);
    SpeedButton2Click();
}

void WithdrawItemDlg::BitBtn1Click() {
    // Only the item whose data the window shows is withdrawn.
    const bool untitled = kind_.titleRequired && fields_.value(0) && fields_[0]->text().trimmed().isEmpty();
    if (number_->text().trimmed().isEmpty() || untitled || shownId_ == 0) {
        msg::warn(kind_.noneShown, this);
        number_->setFocus();
        return;
    }
    if (!(kind_.confirmWarns ? msg::askWarnNo(kind_.confirm, this) : msg::askNo(kind_.confirm, this))) return;
    const itemwithdrawalstore::Note note{Day(withdrawDate_->date()), reason_->text(), remark_->toPlainText(), app::session().OperatorName};
    int registered = 0;
    try {
        // On a DbError the item stays shown, so the withdrawal can be tried again without looking
        // it up.
        registered = itemwithdrawalstore::withdraw(app::session().connection(), *kind_.reg, shownId_, note);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (registered == 0) msg::warn(kind_.notFound, this);  // removed meanwhile, elsewhere
    else msg::info(kind_.done, this);
    clearItem();
    number_->setFocus();
}
