/*
 * Implements the register window shared by the withdrawal kinds. rows_ holds the kind's register,
 * opened through itemwithdrawalstore and shown in a ListGrid in which only the kind's editable
 * columns can be written. Subclasses build the tool bar with addTool, addSeparator and endBar and
 * pass the management-only widgets; setManagement then shows or hides those and switches grid
 * editing. Each command that acts on or replaces the rows first calls postPending. That writes a
 * change typed into the grid, or stops the command when the database refuses the change.
 */
#include "catalogue/windows/WithdrawalRegisterDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/storage/ItemWithdrawalStore.h"
#include "catalogue/windows/SelBookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

WithdrawalRegisterDlg::WithdrawalRegisterDlg(Kind kind, QWidget* parent) : FormDialog(parent), kind_(std::move(kind)) {
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 640);

    rows_ = new DataSet(this);
    rows_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(rows_);
    grid_->setColumns(kind_.columns);
    grid_->setTitle(QStringLiteral("备注"), QStringLiteral("注销备注"));
    // Columns outside the kind's editable list stay read-only in the model even in management
    // mode; setManagement only switches editing for the grid as a whole.
    for (const QString& f : kind_.columns)
        if (!kind_.editable.contains(f)) grid_->dataModel()->setReadOnlyField(f);

    bar_ = new QHBoxLayout;
    bar_->setSpacing(2);

    searchText_ = ui::named<QLineEdit>(nullptr, "Edit1");
    searchText_->setMaximumWidth(260);
    connect(searchText_, &QLineEdit::returnPressed, this, &WithdrawalRegisterDlg::SpeedButton1Click);
    QToolButton* search = bookpicker::pictureButton("SpeedButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, this);
    connect(search, &QToolButton::clicked, this, &WithdrawalRegisterDlg::SpeedButton1Click);
    auto* searchRow = new QHBoxLayout;
    if (!kind_.searchLead.isEmpty()) searchRow->addWidget(new QLabel(kind_.searchLead));
    searchRow->addWidget(new QLabel(kind_.searchCaption));
    searchRow->addWidget(searchText_);
    searchRow->addWidget(search);
    searchRow->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar_);
    main->addLayout(searchRow);
    main->addWidget(grid_, 1);
}

QToolButton* WithdrawalRegisterDlg::addTool(const char* name, const QString& text, QStyle::StandardPixmap icon,
                                            const std::function<void()>& run) {
    QToolButton* b = bookpicker::pictureButton(name, text, icon, this);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    connect(b, &QToolButton::clicked, this, run);
    bar_->addWidget(b);
    return b;
}

QWidget* WithdrawalRegisterDlg::addSeparator() {
    auto* f = new QFrame;
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    bar_->addWidget(f);
    return f;
}

void WithdrawalRegisterDlg::endBar() {
    addSeparator();
    // endBar belongs last. It adds the closing tool and then the stretch that keeps the tools at
    // the left, so a tool added afterwards would land to the right of the stretch.
    addTool("ToolButton11", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, [this] { reject(); });
    bar_->addStretch();
}

bool WithdrawalRegisterDlg::postPending() {
    // With no edit under way there is nothing to write, and the command goes on.
    if (!rows_->isEditing()) return true;
    return guarded([&] { rows_->post(); });
}

void WithdrawalRegisterDlg::done(int r) {
    // A change typed into the grid is written when the window closes; one the database refuses
    // was shown and is dropped.
    if (!postPending()) rows_->cancel();
    FormDialog::done(r);
}

void WithdrawalRegisterDlg::setManagement(bool on) {
    management_ = on;
    // Only the widgets handed to setManagementOnly beforehand are shown or hidden here.
    for (QWidget* w : managementOnly_) w->setVisible(on);
    grid_->setEditable(on);
    managementChanged();
}

void WithdrawalRegisterDlg::FormShow() {
    rows_->setConnection(&app::session().connection());
    searchText_->clear();
    showAll();
}

void WithdrawalRegisterDlg::showAll() {
    if (!postPending()) return;
    guarded([&] { itemwithdrawalstore::open(*rows_, *kind_.reg); });
}

void WithdrawalRegisterDlg::SpeedButton1Click() {
    if (!postPending()) return;
    const QString text = searchText_->text();  // as typed
    // Blank text gives a warning instead of a search; the untrimmed text is what goes to find.
    if (text.trimmed().isEmpty()) {
        msg::warn(kind_.searchEmpty, this);
        searchText_->setFocus();
        return;
    }
    // The exact number first; else a title holding the text.
    guarded([&] { itemwithdrawalstore::find(*rows_, *kind_.reg, text); });
}

void WithdrawalRegisterDlg::withdrawMore() {
    if (!postPending()) return;
    kind_.openEntry();
    // The register is reloaded once openEntry returns, so rows withdrawn in that window appear in
    // the list.
    showAll();
}

void WithdrawalRegisterDlg::restoreCurrent() {
    // The restore needs an open, non-empty register and no pending grid edit that the database
    // refuses.
    if (!postPending() || !rows_->isActive() || rows_->isEmpty()) return;
    if (!msg::askNo(kind_.restoreConfirm, this)) return;
    const int id = rows_->integer(QStringLiteral("ID"));
    itemwithdrawalstore::Restored r;
    // A DbError from restore has already been shown by guarded, and the command ends there.
    if (!guarded([&] {
            r = itemwithdrawalstore::restore(app::session().connection(), *kind_.reg, id, Day::today(), app::settings()->OneToOne);
        }))
        return;
    // The outcome picks the message. NumberTaken reports r.number through the kind's text and
    // leaves the rows as they are, while Gone and Restored first refresh the rows.
    switch (r.outcome) {
    case itemwithdrawalstore::Outcome::NumberTaken: msg::error(numberTaken(r.number), this); return;
    case itemwithdrawalstore::Outcome::Gone:
        guarded([&] { rows_->refresh(); });
        msg::warn(QStringLiteral("此注销记录已经不存在！"), this);
        return;
    case itemwithdrawalstore::Outcome::Restored:
        guarded([&] { rows_->refresh(); });
        msg::info(kind_.restored, this);
        return;
    }
}

void WithdrawalRegisterDlg::deleteCurrent() {
    if (!postPending() || !rows_->isActive() || rows_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前记录？"), this)) return;
    guarded([&] { rows_->remove(); });
}

void WithdrawalRegisterDlg::advancedQuery() {
    if (!postPending()) return;
    // TfrmFind is set up on the register's withdrawn table with the kind's text fields and 注销日期.
    // Only when it ends with Ok is the register reopened with its Condition.
    TfrmFind* f = windows::open<TfrmFind>({}, [this](TfrmFind* w) {
        w->setFields(kind_.reg->withdrawn, kind_.findFields, {}, {QStringLiteral("注销日期")});
        w->setWindowTitle(kind_.findTitle);
    });
    if (!f->Ok) return;
    guarded([&] { itemwithdrawalstore::open(*rows_, *kind_.reg, f->Condition); });
}

void WithdrawalRegisterDlg::chooseGridColumns() { chooseColumns(grid_, {}); }

void WithdrawalRegisterDlg::exportRows() {
    // Export and print run only after a pending edit is written, so the grid matches what is
    // stored.
    if (postPending()) gridexport::exportGrid(grid_, gridexport::Format::Excel, this);
}

void WithdrawalRegisterDlg::printRows() {
    if (postPending()) printGrid(grid_, kind_.reportTitle, this);
}
