#include "catalogue/windows/chubansheDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "catalogue/windows/AddCbsDlg.h"
#include "core/DataSet.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"

namespace {
const QString kTable = QStringLiteral("出版社");
const QString kOrder = QStringLiteral("[ISBN]");
}  // namespace

Tfrmchubanshe::Tfrmchubanshe(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmchubanshe"));
    setWindowTitle(QStringLiteral("出版社设置"));
    setFixedSize(528, 463);

    ADOQuery1 = new DataSet(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = ui::named<ListGrid>(nullptr, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setColumns({QStringLiteral("ISBN"), QStringLiteral("出版社名称"), QStringLiteral("出版地")});
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (pickButton->isVisibleTo(this)) Button1Click();
    });

    isbnSearch = ui::named<QLineEdit>(nullptr, "Edit1");
    nameSearch = ui::named<QLineEdit>(nullptr, "Edit2");
    connect(isbnSearch, &QLineEdit::textChanged, this, [this](const QString& t) { filter(QStringLiteral("ISBN"), t); });
    connect(nameSearch, &QLineEdit::textChanged, this, [this](const QString& t) { filter(QStringLiteral("出版社名称"), t); });
    auto* search = new QGroupBox(QStringLiteral("查询"));
    auto* searchRow = new QHBoxLayout(search);
    searchRow->addWidget(new QLabel(QStringLiteral("ISBN：")));
    searchRow->addWidget(isbnSearch);
    searchRow->addWidget(new QLabel(QStringLiteral("出版社名称：")));
    searchRow->addWidget(nameSearch);

    pickButton = dlgkit::button("Button1", QStringLiteral("选中出版社(&S)"), this, &Tfrmchubanshe::Button1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dlgkit::button("Button2", QStringLiteral("增加出版社(&A)"), this, &Tfrmchubanshe::Button2Click));
    buttons->addWidget(dlgkit::button("Button4", QStringLiteral("修改出版社(&E)"), this, &Tfrmchubanshe::Button4Click));
    buttons->addWidget(dlgkit::button("Button5", QStringLiteral("删除出版社(&D)"), this, &Tfrmchubanshe::Button5Click));
    buttons->addWidget(pickButton);
    buttons->addWidget(dlgkit::button("Button6", QStringLiteral("退出操作  (&Q)"), this, &Tfrmchubanshe::Button6Click));

    auto* main = new QVBoxLayout(this);
    main->addWidget(DBGridEh1, 1);
    main->addWidget(search);
    main->addLayout(buttons);
}

void Tfrmchubanshe::setPicking(bool on) { pickButton->setVisible(on); }
bool Tfrmchubanshe::isPicking() const { return pickButton->isVisibleTo(this); }

void Tfrmchubanshe::FormShow() {
    Ok = false;
    ADOQuery1->setConnection(&dm->ADOConnection1);
    {
        const QSignalBlocker a(isbnSearch), b(nameSearch);
        isbnSearch->clear();
        nameSearch->clear();
    }
    filter({}, {});
    if (!widthsSet_ && ADOQuery1->isActive()) {
        DBGridEh1->setFieldWidth(QStringLiteral("ISBN"), 110);
        DBGridEh1->setFieldWidth(QStringLiteral("出版社名称"), 220);
        widthsSet_ = true;
    }
    isbnSearch->setFocus();
}

void Tfrmchubanshe::filter(const QString& column, const QString& text) {
    // Each box filters alone: the last one changed decides the list.
    try {
        if (column.isEmpty()) ADOQuery1->openTable(kTable, {}, {}, kOrder);
        else ADOQuery1->openTable(kTable, QStringLiteral("[%1] like ?").arg(column), {QLatin1Char('%') + text + QLatin1Char('%')}, kOrder);
    } catch (const DbError& e) {
        ADOQuery1->close();
        msg::error(e.message(), this);
    }
}

void Tfrmchubanshe::Button2Click() {
    if (!ADOQuery1->isActive()) return;
    ADOQuery1->append();
    windows::open<TfrmAddCbs>({}, [this](TfrmAddCbs* w) { w->bindTo(ADOQuery1); });
}

void Tfrmchubanshe::Button4Click() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    ADOQuery1->edit();
    windows::open<TfrmAddCbs>({}, [this](TfrmAddCbs* w) { w->bindTo(ADOQuery1); });
}

void Tfrmchubanshe::Button5Click() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前出版社？"), this)) return;
    try {
        ADOQuery1->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmchubanshe::Button1Click() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;  // nothing to choose
    Ok = true;
    accept();
}

void Tfrmchubanshe::Button6Click() {
    Ok = false;
    reject();
}

QString Tfrmchubanshe::chosenName() const {
    return ADOQuery1->isActive() && !ADOQuery1->isEmpty() ? ADOQuery1->text(QStringLiteral("出版社名称")) : QString();
}

QString Tfrmchubanshe::chosenPlace() const {
    return ADOQuery1->isActive() && !ADOQuery1->isEmpty() ? ADOQuery1->text(QStringLiteral("出版地")) : QString();
}
