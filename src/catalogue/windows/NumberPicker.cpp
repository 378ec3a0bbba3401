/*
 * A search-and-choose dialog whose table, search columns and list query come from its Kind. The
 * search bar sits in panel_ above the grid. FormShow lists the first kFirstRows rows; a search
 * rebuilds the list from a single condition row. A choice reads the Kind's number column from the
 * grid's current row. Every listing goes through list(), which turns a database error into a
 * closed dataset and a message. Subclasses hook chose() to hand the number on.
 */
#include "catalogue/windows/NumberPicker.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/windows/SelBookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

NumberPicker::NumberPicker(Kind kind, QWidget* parent) : FormDialog(parent), kind_(std::move(kind)) {
    // rows_ has no connection until FormShow sets the session's connection.
    rows_ = new DataSet(this);
    rows_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(rows_);
    dlgkit::choosesOnReturn(grid_, [this] { SpeedButton1Click(); });

    columnList_ = ui::named<QComboBox>(nullptr, "ComboBox1");
    columnList_->addItems(kind_.searchColumns);
    operatorList_ = ui::named<QComboBox>(nullptr, "ComboBox2");
    // The third operator is the like operator that query provides, and FormShow selects it by
    // default.
    operatorList_->addItems({QStringLiteral("="), QStringLiteral("<>"), query::likeOperator()});
    value_ = ui::named<QLineEdit>(nullptr, "Edit1");
    connect(value_, &QLineEdit::returnPressed, this, &NumberPicker::SpeedButton3Click);

    QToolButton* search = bookpicker::pictureButton("SpeedButton3", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, this);
    connect(search, &QToolButton::clicked, this, &NumberPicker::SpeedButton3Click);
    QToolButton* choose = bookpicker::pictureButton("SpeedButton1", kind_.chooseCaption, QStyle::SP_DialogApplyButton, this);
    connect(choose, &QToolButton::clicked, this, &NumberPicker::SpeedButton1Click);
    QToolButton* cancel = bookpicker::pictureButton("SpeedButton2", QStringLiteral("取消"), QStyle::SP_DialogCancelButton, this);
    connect(cancel, &QToolButton::clicked, this, &NumberPicker::SpeedButton2Click);

    panel_ = new QFrame;
    auto* bar = new QHBoxLayout(panel_);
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
    main->addWidget(panel_);
    main->addWidget(grid_, 1);
}

// Closing rows_ on an error makes the grid show nothing rather than the rows of the previous
// listing.
void NumberPicker::list(const std::function<void()>& open) {
    try {
        open();
    } catch (const DbError& e) {
        rows_->close();
        msg::error(e.message(), this);
    }
}

// Ok, the operator and the column are reset at each showing, so a new showing starts from a "like"
// search on the number column.
void NumberPicker::FormShow() {
    Ok = false;
    operatorList_->setCurrentText(query::likeOperator());
    columnList_->setCurrentText(kind_.number);
    rows_->setConnection(&app::session().connection());
    list([this] { kind_.openList(*rows_, {}, kFirstRows); });
    value_->setFocus();
}

void NumberPicker::SpeedButton3Click() {
    // Nothing is listed when no column or operator is selected, or when the text is blank after
    // trimming.
    if (columnList_->currentIndex() < 0 || operatorList_->currentIndex() < 0) return;
    const QString typed = value_->text().trimmed();
    if (typed.isEmpty()) return;
    query::ConditionRow row;
    // The chosen column is described as a text field of kind_.table. For example, column 书籍名称,
    // operator "=" and value "史记" make the single condition passed to toSql. A limit of 0 lists
    // every match.
    row.field = {kind_.table, columnList_->currentText(), schema::Kind::Text, query::Line::Text, columnList_->currentText()};
    row.op = operatorList_->currentText();
    row.value = typed;
    list([&] { kind_.openList(*rows_, query::toSql({row}, false, rows_->connection()->dialect()), 0); });
}

void NumberPicker::SpeedButton1Click() {
    // A closed or empty list gives no choice, and the dialog stays open.
    if (!rows_->isActive() || rows_->isEmpty()) return;
    Ok = true;
    // chosen_ is set before chose() runs, so chosenNumber already holds the number inside the
    // hook.
    chosen_ = rows_->text(kind_.number);
    chose(chosen_);
    accept();
}

void NumberPicker::SpeedButton2Click() {
    // Ok is cleared before closing, so a cancel never reports a choice.
    Ok = false;
    reject();
}
