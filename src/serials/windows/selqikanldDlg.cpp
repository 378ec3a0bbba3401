#include "serials/windows/selqikanldDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/windows/SelBookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "core/rules/QueryCondition.h"
#include "serials/storage/PeriodicalStore.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmSelQikanLd::TfrmSelQikanLd(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmSelQikanLd"));
    setWindowTitle(QStringLiteral("选择期刊"));
    resize(683, 285);

    issues_ = new DataSet(this);
    issues_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(issues_);
    grid_->setColumns(periodicalstore::pickerColumns());
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setMoneyFormat(QStringLiteral("期刊价格"), QStringLiteral("￥"));
    grid_->setFooterCount(QStringLiteral("期刊编号"));
    grid_->setFooterSum(QStringLiteral("期刊价格"), 2, QStringLiteral("￥"));
    for (const QString& f : {QStringLiteral("馆藏总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")}) grid_->setFooterSum(f);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton1Click(); });
    grid_->installEventFilter(this);

    columnList_ = ui::named<QComboBox>(nullptr, "ComboBox1");
    columnList_->addItems(periodicalstore::pickerSearchColumns());
    operatorList_ = ui::named<QComboBox>(nullptr, "ComboBox2");
    operatorList_->addItems({QStringLiteral("="), QStringLiteral("<>"), query::likeOperator()});
    value_ = ui::named<QLineEdit>(nullptr, "Edit1");
    connect(value_, &QLineEdit::returnPressed, this, &TfrmSelQikanLd::SpeedButton3Click);

    auto* search = bookpicker::pictureButton("SpeedButton3", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, this);
    connect(search, &QToolButton::clicked, this, &TfrmSelQikanLd::SpeedButton3Click);
    auto* choose = bookpicker::pictureButton("SpeedButton1", QStringLiteral("选中"), QStyle::SP_DialogApplyButton, this);
    connect(choose, &QToolButton::clicked, this, &TfrmSelQikanLd::SpeedButton1Click);
    auto* cancel = bookpicker::pictureButton("SpeedButton2", QStringLiteral("取消"), QStyle::SP_DialogCancelButton, this);
    connect(cancel, &QToolButton::clicked, this, &TfrmSelQikanLd::SpeedButton2Click);

    auto* panel = ui::named<QFrame>(nullptr, "Panel1");
    auto* bar = new QHBoxLayout(panel);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(new QLabel(QStringLiteral("查询：")));
    bar->addWidget(columnList_);
    bar->addWidget(operatorList_);
    bar->addWidget(value_, 1);
    bar->addWidget(search);
    bar->addWidget(choose);
    bar->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addWidget(panel);
    main->addWidget(grid_, 1);
}

void TfrmSelQikanLd::list(const std::function<void()>& open) {
    try {
        open();
    } catch (const DbError& e) {
        issues_->close();
        msg::error(e.message(), this);
    }
}

void TfrmSelQikanLd::FormShow() {
    Ok = false;
    operatorList_->setCurrentText(query::likeOperator());
    columnList_->setCurrentText(QStringLiteral("期刊编号"));
    issues_->setConnection(&app::session().connection());
    list([this] { periodicalstore::openPickerList(*issues_, {}, kFirstRows); });
    if (!widthsSet_ && issues_->isActive()) {
        const std::pair<const char*, int> widths[] = {
            {"期刊编号", 120}, {"期刊名称", 200}, {"标准ISSN", 100}, {"主编信息", 100}, {"期刊价格", 100}, {"期刊刊次", 100},
            {"借出次数", 70},
        };
        for (const QString& col : periodicalstore::pickerColumns()) grid_->setFieldWidth(col, 80);
        for (const auto& [field, width] : widths) grid_->setFieldWidth(QString::fromUtf8(field), width);
        widthsSet_ = true;
    }
    value_->setFocus();
}

void TfrmSelQikanLd::SpeedButton3Click() {
    if (columnList_->currentIndex() < 0 || operatorList_->currentIndex() < 0) return;
    const QString typed = value_->text().trimmed();
    if (typed.isEmpty()) return;
    query::ConditionRow row;
    row.field = {QStringLiteral("期刊资料"), columnList_->currentText(), schema::Kind::Text, query::Line::Text, columnList_->currentText()};
    row.op = operatorList_->currentText();
    row.value = typed;
    list([&] { periodicalstore::openPickerList(*issues_, query::toSql({row}, false, issues_->connection()->dialect()), 0); });
}

void TfrmSelQikanLd::SpeedButton1Click() {
    if (!issues_->isActive() || issues_->isEmpty()) return;
    Ok = true;
    QikanNumber = issues_->text(QStringLiteral("期刊编号"));
    accept();
}

void TfrmSelQikanLd::SpeedButton2Click() {
    Ok = false;
    reject();
}

bool TfrmSelQikanLd::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpeedButton1Click();
            return true;
        }
    }
    return FormDialog::eventFilter(watched, e);
}
