/*
 * Lists publishers in a grid over a DataSet and lets the librarian search, add, edit, delete and,
 * in picking mode, choose one. FormShow binds the DataSet and a ChangeFollower to the session's
 * connection, clears both search boxes and lists every publisher. Each keystroke in a box then
 * requeries by that box alone. Adding and editing go through the entry window, and the follower
 * refreshes the list when publisher changes arrive. After Ok, the caller reads chosenName and
 * chosenPlace from the current row.
 */
#include "catalogue/windows/chubansheDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "catalogue/storage/PublisherStore.h"
#include "catalogue/windows/AddCbsDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/ChangeFollower.h"
#include "shell/DlgKit.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

Tfrmchubanshe::Tfrmchubanshe(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmchubanshe"));
    setWindowTitle(QStringLiteral("出版社设置"));
    setFixedSize(528, 463);

    publishers_ = new DataSet(this);
    publishers_->setObjectName(QStringLiteral("ADOQuery1"));
    // The follower calls publishersChanged for publisher changes; it is given the connection to
    // follow in FormShow.
    follower_ = new ChangeFollower(this, changes::Kind::Publisher, [this](const changes::Change& c) { publishersChanged(c); });
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(publishers_);
    grid_->setColumns({QStringLiteral("ISBN"), QStringLiteral("出版社名称"), QStringLiteral("出版地")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setStretchLastSection(true);
    dlgkit::choosesOnReturn(grid_, [this] {
        // Return chooses only in picking mode; with the pick button hidden it does nothing.
        if (pickButton_->isVisibleTo(this)) Button1Click();
    });

    isbnSearch_ = ui::named<QLineEdit>(nullptr, "Edit1");
    nameSearch_ = ui::named<QLineEdit>(nullptr, "Edit2");
    connect(isbnSearch_, &QLineEdit::textChanged, this, [this](const QString& t) { filter(false, true, t); });
    connect(nameSearch_, &QLineEdit::textChanged, this, [this](const QString& t) { filter(false, false, t); });
    auto* search = new QGroupBox(QStringLiteral("查询"));
    auto* searchRow = new QHBoxLayout(search);
    searchRow->addWidget(new QLabel(QStringLiteral("ISBN：")));
    searchRow->addWidget(isbnSearch_);
    searchRow->addWidget(new QLabel(QStringLiteral("出版社名称：")));
    searchRow->addWidget(nameSearch_);

    pickButton_ = dlgkit::button("Button1", QStringLiteral("选中出版社(&S)"), this, &Tfrmchubanshe::Button1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dlgkit::button("Button2", QStringLiteral("增加出版社(&A)"), this, &Tfrmchubanshe::Button2Click));
    buttons->addWidget(dlgkit::button("Button4", QStringLiteral("修改出版社(&E)"), this, &Tfrmchubanshe::Button4Click));
    buttons->addWidget(dlgkit::button("Button5", QStringLiteral("删除出版社(&D)"), this, &Tfrmchubanshe::Button5Click));
    buttons->addWidget(pickButton_);
    buttons->addWidget(dlgkit::button("Button6", QStringLiteral("退出操作  (&Q)"), this, &Tfrmchubanshe::Button6Click));

    auto* main = new QVBoxLayout(this);
    main->addWidget(grid_, 1);
    main->addWidget(search);
    main->addLayout(buttons);
}

void Tfrmchubanshe::setPicking(bool on) { pickButton_->setVisible(on); }
// isVisibleTo answers relative to the dialog, so the mode reads correctly even while the dialog
// itself is hidden, when isVisible would be false.
bool Tfrmchubanshe::isPicking() const { return pickButton_->isVisibleTo(this); }

void Tfrmchubanshe::FormShow() {
    Ok = false;
    const Connection& c = app::session().connection();
    publishers_->setConnection(&c);
    follower_->follow(c);
    {
        // Signals are blocked so clearing the boxes does not fire two filtered queries just before
        // the full list is loaded below.
        const QSignalBlocker a(isbnSearch_), b(nameSearch_);
        isbnSearch_->clear();
        nameSearch_->clear();
    }
    filter(true, false, {});
    // Widths are set on the first show whose query opened; widthsSet_ keeps later shows from
    // setting them again.
    if (!widthsSet_ && publishers_->isActive()) {
        grid_->setFieldWidth(QStringLiteral("ISBN"), 110);
        grid_->setFieldWidth(QStringLiteral("出版社名称"), 220);
        widthsSet_ = true;
    }
    isbnSearch_->setFocus();
}

void Tfrmchubanshe::filter(bool all, bool byIsbn, const QString& text) {
    // Each box filters alone: the last one changed decides the list.
    try {
        if (all) publisherstore::openAll(*publishers_);
        else publisherstore::openMatching(*publishers_, byIsbn ? publisherstore::SearchBy::Isbn : publisherstore::SearchBy::Name, text);
    } catch (const DbError& e) {
        // Closing on failure leaves the list inactive, and every button that acts on it checks
        // isActive first.
        publishers_->close();
        msg::error(e.message(), this);
    }
}

void Tfrmchubanshe::publishersChanged(const changes::Change& change) {
    // Nothing happens when the list is closed or a row is being edited; such a change is only
    // picked up by a later refresh or the next FormShow.
    if (!publishers_->isActive() || publishers_->isEditing()) return;
    try {
        // The refresh keeps the current filter. For an addition or change, the first changed ID
        // then becomes the current row; a removal just refreshes.
        publishers_->refresh();
        // A publisher added or changed becomes the current row.
        if (change.action != changes::Action::Removed && !change.ids.isEmpty())
            publishers_->locate(QStringLiteral("ID"), change.ids.first());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmchubanshe::openEntry(const QVariant& id) {
    TfrmAddCbs* w = windows::instance<TfrmAddCbs>();
    try {
        // The entry window loads its record before it is shown; when loading fails the message
        // appears and the window is not opened.
        if (id.isValid()) w->startEdit(id);
        else w->startNew();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    windows::open<TfrmAddCbs>();
}

void Tfrmchubanshe::Button2Click() {
    // Adding needs an open list, the same guard the other buttons use, even though a new publisher
    // does not depend on a row.
    if (!publishers_->isActive()) return;
    openEntry({});
}

void Tfrmchubanshe::Button4Click() {
    if (!publishers_->isActive() || publishers_->isEmpty()) return;
    // The current row's ID is passed, so the entry window works on that publisher's own record.
    openEntry(publishers_->value(QStringLiteral("ID")));
}

void Tfrmchubanshe::Button5Click() {
    if (!publishers_->isActive() || publishers_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前出版社？"), this)) return;
    // The Quiet guard lives to the end of the method, covering the catch too, so this window's own
    // delete does not trigger publishersChanged.
    const ChangeFollower::Quiet quiet(*follower_);  // the row leaves the list with the delete
    try {
        publishers_->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmchubanshe::Button1Click() {
    if (!publishers_->isActive() || publishers_->isEmpty()) return;  // nothing to choose
    Ok = true;
    // Ok is set before accept so the caller, reading it after the modal call returns, sees that a
    // publisher was chosen.
    accept();
}

void Tfrmchubanshe::Button6Click() {
    Ok = false;
    reject();
}

QString Tfrmchubanshe::chosenName() const {
    // Both getters give an empty string when the list is closed or empty, so a caller can read
    // them safely after any outcome.
    return publishers_->isActive() && !publishers_->isEmpty() ? publishers_->text(QStringLiteral("出版社名称")) : QString();
}

QString Tfrmchubanshe::chosenPlace() const {
    return publishers_->isActive() && !publishers_->isEmpty() ? publishers_->text(QStringLiteral("出版地")) : QString();
}
