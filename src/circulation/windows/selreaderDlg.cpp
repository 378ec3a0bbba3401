/*
 * Lets the librarian search the readers by one field and pick a row, handing back the 读者编号.
 * FormShow loads every reader ordered by number and resets the choice; 查询, or Enter in the value
 * box, reopens the list through readerstore::openPickerSearch with the field, comparison and
 * value; 选中, or Enter on the grid, stores the number and accepts. pick() is the caller's entry
 * point: it reuses one instance and copies the number into the caller's box.
 */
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
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/DlgKit.h"

TfrmSelReader::TfrmSelReader(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmSelReader"));
    setWindowTitle(QStringLiteral("选择读者"));
    resize(760, 320);
    readers_ = new DataSet(this);
    readers_->setObjectName(QStringLiteral("ADOQuery1"));

    field_ = ui::named<QComboBox>(this, "ComboBox1");
    field_->addItems(readerstore::pickerFields());
    comparison_ = ui::named<QComboBox>(this, "ComboBox2");
    // The chosen text itself, not its index, is what openPickerSearch receives.
    comparison_->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("模糊匹配")});
    value_ = ui::named<QLineEdit>(this, "Edit1");
    auto tool = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    searchButton_ = tool("SpeedButton3", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    chooseButton_ = tool("SpeedButton1", QStringLiteral("选中"), QStyle::SP_DialogApplyButton);
    cancelButton_ = tool("SpeedButton2", QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    connect(searchButton_, &QToolButton::clicked, this, &TfrmSelReader::SpeedButton3Click);
    connect(chooseButton_, &QToolButton::clicked, this, &TfrmSelReader::SpeedButton1Click);
    connect(cancelButton_, &QToolButton::clicked, this, &TfrmSelReader::SpeedButton2Click);
    connect(value_, &QLineEdit::returnPressed, this, &TfrmSelReader::SpeedButton3Click);

    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(readers_);
    readergrids::showReaderColumns(grid_, readergrids::pickerColumns());
    dlgkit::choosesOnReturn(grid_, [this] { SpeedButton1Click(); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询字段")));
    bar->addWidget(field_);
    bar->addWidget(comparison_);
    bar->addWidget(value_, 1);
    bar->addWidget(searchButton_);
    bar->addWidget(chooseButton_);
    bar->addWidget(cancelButton_);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(grid_, 1);
}

void TfrmSelReader::FormShow() {
    // Reset on every show so a choice left from an earlier use is not read as a new one; each
    // search then starts as a fuzzy match on 读者编号.
    Ok = false;
    comparison_->setCurrentText(QStringLiteral("模糊匹配"));
    field_->setCurrentText(QStringLiteral("读者编号"));
    try {
        readers_->setConnection(&app::session().connection());
        readerstore::openAllByNumber(*readers_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    value_->setFocus();
}

void TfrmSelReader::SpeedButton3Click() {
    const QString value = value_->text().trimmed();
    // With no field, no comparison or a value that is blank after trimming, nothing is searched
    // and the current rows stay.
    if (field_->currentIndex() < 0 || comparison_->currentIndex() < 0 || value.isEmpty()) return;
    try {
        readerstore::openPickerSearch(*readers_, field_->currentText(), comparison_->currentText(), value);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmSelReader::SpeedButton1Click() {
    // Choosing needs an open, non-empty list with a current row; otherwise the window stays open
    // and Ok stays false.
    if (!readers_->isActive() || readers_->isEmpty() || readers_->recNo() < 0) return;
    Ok = true;
    ReaderNumber = readers_->text(QStringLiteral("读者编号"));
    accept();
}

void TfrmSelReader::SpeedButton2Click() {
    Ok = false;
    reject();
}

bool TfrmSelReader::pick(QLineEdit* box) {
    // One shared picker instance, placed at the screen point of box's bottom-left corner: a box
    // whose top-left is at (200, 100) with height 24 puts the picker at (200, 124).
    auto* w = windows::instance<TfrmSelReader>();
    if (box) w->move(box->mapToGlobal(QPoint(0, box->height())));
    windows::execModal(w);
    // The box is filled only on a choice, so a cancel keeps whatever the librarian had typed.
    if (w->Ok && box) box->setText(w->ReaderNumber);
    return w->Ok;
}
