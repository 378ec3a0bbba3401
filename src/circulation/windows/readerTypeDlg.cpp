/*
 * Shows the 读者类型 table in a grid with the type name, twelve book and periodical rule columns and
 * 无限制. The operator can add, change or delete types, or choose one in picking mode. Adding and
 * changing go through the TfrmAddRdType window, and a ChangeFollower on the session connection
 * refreshes the grid when reader types change. FormShow opens the table, so the buttons do nothing
 * before it runs; Ok records whether a type was chosen.
 */
#include "circulation/windows/readerTypeDlg.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "circulation/windows/addRdTypeDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/ChangeFollower.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

namespace {
// The twelve rule columns, each with its grid title "书籍|…" or "期刊|…".
const char* const kRules[][2] = {
    {"书籍借出册数", "书籍\n借出册数"}, {"书籍借出天数", "书籍\n借出天数"}, {"书籍续借次数", "书籍\n续借次数"},
    {"书籍续借天数", "书籍\n续借天数"}, {"书籍每日租金", "书籍\n每日租金"}, {"书籍超期罚款", "书籍\n超期罚款"},
    {"杂志借出册数", "期刊\n借出册数"}, {"杂志借出天数", "期刊\n借出天数"}, {"期刊续借次数", "期刊\n续借次数"},
    {"期刊续借天数", "期刊\n续借天数"}, {"期刊每日租金", "期刊\n每日租金"}, {"期刊超期罚款", "期刊\n超期罚款"},
};
}  // namespace

Tfrmreadertype::Tfrmreadertype(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmreadertype"));
    setWindowTitle(QStringLiteral("读者类型设置"));
    resize(900, 420);
    types_ = new DataSet(this);
    // The follower reports ReaderType changes to typesChanged; it starts following only once
    // FormShow passes it the connection.
    follower_ = new ChangeFollower(this, changes::Kind::ReaderType, [this](const changes::Change& c) { typesChanged(c); });
    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(types_);
    QStringList columns{QStringLiteral("类型名称")};
    for (const auto& r : kRules) {
        columns << QString::fromUtf8(r[0]);
        grid_->setTitle(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]));
    }
    columns << QStringLiteral("无限制");
    grid_->setColumns(columns);
    // Enter chooses a type only in picking mode, that is, only when setPicking has shown the
    // choose button.
    dlgkit::choosesOnReturn(grid_, [this] {
        if (!chooseButton_->isHidden()) Button1Click();
    });

    addButton_ = dlgkit::button("Button2", QStringLiteral("增加读者类型(&A)"), this, &Tfrmreadertype::Button2Click);
    editButton_ = dlgkit::button("Button4", QStringLiteral("修改读者类型(&E)"), this, &Tfrmreadertype::Button4Click);
    deleteButton_ = dlgkit::button("Button5", QStringLiteral("删除读者类型(&D)"), this, &Tfrmreadertype::Button5Click);
    chooseButton_ = dlgkit::button("Button1", QStringLiteral("选中读者类型(&S)"), this, &Tfrmreadertype::Button1Click);
    closeButton_ = dlgkit::button("Button6", QStringLiteral("退出类型操作(&Q)"), this, &Tfrmreadertype::Button6Click);
    auto* main = new QVBoxLayout(this);
    main->addWidget(grid_, 1);
    main->addLayout(dlgkit::buttonRow({addButton_, editButton_, deleteButton_, chooseButton_, closeButton_}));
}

void Tfrmreadertype::setPicking(bool on) { chooseButton_->setVisible(on); }

QString Tfrmreadertype::chosenName() const {
    // Returns an empty name when the table is closed or has no current row.
    if (!types_->isActive() || types_->recNo() < 0) return {};
    return types_->text(QStringLiteral("类型名称"));
}

void Tfrmreadertype::typesChanged(const changes::Change& change) {
    // No refresh while the table is closed or a row is being edited, so a refresh never runs over
    // an edit in progress.
    if (!types_->isActive() || types_->isEditing()) return;
    try {
        types_->refresh();
        // A type added or changed becomes the current row.
        if (change.action != changes::Action::Removed && !change.ids.isEmpty())
            types_->locate(QStringLiteral("ID"), change.ids.first());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmreadertype::FormShow() {
    Ok = false;
    Connection& c = app::session().connection();
    types_->setConnection(&c);
    follower_->follow(c);
    try {
        types_->openTable(QStringLiteral("读者类型"), {}, {}, QStringLiteral("ID"));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    grid_->setFocus();
}

void Tfrmreadertype::openEntry(const QString& caption, const QVariant& id) {
    // created is true when no entry window existed before instance() made one, and present
    // receives it.
    const bool created = !windows::existing<TfrmAddRdType>();
    TfrmAddRdType* w = windows::instance<TfrmAddRdType>();
    try {
        // A valid id edits that type; the empty QVariant from Button2Click starts a new one.
        if (id.isValid()) w->startEdit(id);
        else w->startNew();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    windows::present(w, created, {}, [w, caption] { w->setWindowTitle(caption); });
}

void Tfrmreadertype::Button2Click() {
    if (!types_->isActive()) return;
    openEntry(QStringLiteral("添加读者类型"), {});
}

void Tfrmreadertype::Button4Click() {
    if (!types_->isActive() || types_->isEmpty()) return;
    openEntry(QStringLiteral("修改读者类型"), types_->value(QStringLiteral("ID")));
}

void Tfrmreadertype::Button5Click() {
    if (!types_->isActive() || types_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前读者类型？"), this)) return;
    try {
        types_->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmreadertype::Button1Click() {
    // Ok is set before accept, so a caller that reads Ok after the dialog closes sees the choice.
    Ok = true;
    accept();
}

void Tfrmreadertype::Button6Click() {
    Ok = false;
    reject();
}
