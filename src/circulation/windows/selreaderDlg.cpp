#include "circulation/windows/selreaderDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/storage/ReaderStore.h"
#include "circulation/windows/ReaderGrids.h"
#include "core/DataSet.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"

TfrmSelReader::TfrmSelReader(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmSelReader"));
    setWindowTitle(QStringLiteral("选择读者"));
    resize(760, 320);
    ADOQuery1 = new DataSet(dm ? &dm->ADOConnection1 : nullptr, this);

    ComboBox1 = ui::named<QComboBox>(this, "ComboBox1");
    ComboBox1->addItems(readerstore::pickerFields());
    ComboBox2 = ui::named<QComboBox>(this, "ComboBox2");
    ComboBox2->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("模糊匹配")});
    Edit1 = ui::named<QLineEdit>(this, "Edit1");
    auto tool = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    SpeedButton3 = tool("SpeedButton3", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    SpeedButton1 = tool("SpeedButton1", QStringLiteral("选中"), QStyle::SP_DialogApplyButton);
    SpeedButton2 = tool("SpeedButton2", QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmSelReader::SpeedButton3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmSelReader::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmSelReader::SpeedButton2Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmSelReader::SpeedButton3Click);

    DBGridEh1 = ui::named<ListGrid>(this, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    readergrids::showReaderColumns(DBGridEh1, readergrids::pickerColumns());
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmSelReader::SpeedButton1Click);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询字段")));
    bar->addWidget(ComboBox1);
    bar->addWidget(ComboBox2);
    bar->addWidget(Edit1, 1);
    bar->addWidget(SpeedButton3);
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(DBGridEh1, 1);
}

void TfrmSelReader::FormShow() {
    Ok = false;
    ComboBox2->setCurrentText(QStringLiteral("模糊匹配"));
    ComboBox1->setCurrentText(QStringLiteral("读者编号"));
    try {
        readerstore::openAllByNumber(*ADOQuery1);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    Edit1->setFocus();
}

void TfrmSelReader::SpeedButton3Click() {
    const QString value = Edit1->text().trimmed();
    if (ComboBox1->currentIndex() < 0 || ComboBox2->currentIndex() < 0 || value.isEmpty()) return;
    try {
        readerstore::openPickerSearch(*ADOQuery1, ComboBox1->currentText(), ComboBox2->currentText(), value);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmSelReader::SpeedButton1Click() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty() || ADOQuery1->recNo() < 0) return;
    Ok = true;
    ReaderNumber = ADOQuery1->text(QStringLiteral("读者编号"));
    accept();
}

void TfrmSelReader::SpeedButton2Click() {
    Ok = false;
    reject();
}

bool TfrmSelReader::pick(QLineEdit* box) {
    auto* w = windows::instance<TfrmSelReader>();
    if (box) w->move(box->mapToGlobal(QPoint(0, box->height())));
    windows::execModal(w);
    if (w->Ok && box) box->setText(w->ReaderNumber);
    return w->Ok;
}
