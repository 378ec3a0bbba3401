/*
 * Runs the form for one table-of-contents entry: a DataSet bound by a FieldBinder to five line
 * edits and a memo, on the one window instance that openNew and openEdit reuse. Each opener
 * connects the dataset to the session, lets contentsstore put it in insert or edit state, and then
 * presents the form with the caption for that mode. SpeedButton6Click reads the caption back as
 * the mode. A save checks three required boxes, stores the boxes into the dataset and posts it; in
 * add mode it can start again on a new entry of the same issue. However the form closes, done
 * cancels an entry left unsaved.
 */
#include "serials/windows/addqikanmuluDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "serials/storage/ContentsStore.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

QString TfrmAddQikanMulu::addCaption() { return QStringLiteral("添加期刊目录"); }
QString TfrmAddQikanMulu::editCaption() { return QStringLiteral("修改期刊目录"); }

TfrmAddQikanMulu::TfrmAddQikanMulu(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddQikanMulu"));
    setWindowTitle(addCaption());
    entry_ = new DataSet(this);
    binder_ = new FieldBinder(entry_, this);

    auto* group = new QGroupBox(QStringLiteral("目录信息"));
    auto* form = new QGridLayout(group);
    // Each row holds an object name, the bound column and the member to fill. The column text is
    // also the label, so the order here is the order of the grid rows.
    const std::tuple<const char*, const char*, QLineEdit**> boxes[] = {
        {"DBEdit2", "期刊名称", &nameEdit_}, {"DBEdit10", "期刊刊次", &issueEdit_}, {"DBEdit1", "标题", &titleEdit_},
        {"DBEdit3", "关键词", &keywordsEdit_}, {"DBEdit4", "作者", &authorEdit_},
    };
    int row = 0;
    for (const auto& [name, column, edit] : boxes) {
        *edit = ui::named<QLineEdit>(nullptr, name);
        binder_->bind(*edit, QString::fromUtf8(column));
        form->addWidget(new QLabel(QString::fromUtf8(column) + QStringLiteral("：")), row, 0);
        form->addWidget(*edit, row++, 1);
    }
    remarkEdit_ = ui::named<QPlainTextEdit>(nullptr, "DBMemo1");
    remarkEdit_->setTabChangesFocus(true);
    binder_->bind(remarkEdit_, QStringLiteral("备注"));
    form->addWidget(new QLabel(QStringLiteral("备注：")), row, 0, Qt::AlignTop);
    form->addWidget(remarkEdit_, row, 1);
    // Enter moves on to the next box; in the author's box it saves.
    const QList<QLineEdit*> chain{nameEdit_, issueEdit_, titleEdit_, keywordsEdit_, authorEdit_};
    // Each box passes focus to the next one on Enter. The loop stops one short because the last
    // box, the author's, saves instead.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QLineEdit* next = chain[i + 1];
        connect(chain[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    }
    connect(authorEdit_, &QLineEdit::returnPressed, this, &TfrmAddQikanMulu::SpeedButton6Click);

    auto button = [this](const char* name, const QString& text, QStyle::StandardPixmap icon, void (TfrmAddQikanMulu::*slot)()) {
        auto* b = ui::named<QToolButton>(nullptr, name, text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto* main = new QVBoxLayout(this);
    main->addWidget(group, 1);
    main->addLayout(dlgkit::buttonRow({button("SpeedButton6", QStringLiteral("保存信息"), QStyle::SP_DialogSaveButton,
                                              &TfrmAddQikanMulu::SpeedButton6Click),
                                       button("SpeedButton8", QStringLiteral("取消退出"), QStyle::SP_DialogCancelButton,
                                              &TfrmAddQikanMulu::SpeedButton8Click)}));
    resize(460, 330);
}

bool TfrmAddQikanMulu::openNew(const QString& name, const QString& issue, QWidget* parent) {
    // `created` records whether the window existed before instance() made it, and present is told
    // this. stored_ is reset so the return value counts only the saves of this opening.
    const bool created = !windows::existing<TfrmAddQikanMulu>();
    TfrmAddQikanMulu* w = windows::instance<TfrmAddQikanMulu>();
    w->stored_ = 0;
    try {
        // The connection is set again on each opening so the dataset follows the session. If this
        // throws, the error is shown under `parent` and false returns before anything is
        // presented.
        w->entry_->setConnection(&app::session().connection());
        contentsstore::startNew(*w->entry_, name, issue);
    } catch (const DbError& e) {
        msg::error(e.message(), parent);
        return false;
    }
    // SpeedButton6Click compares the caption set in this callback, so here it must be the add
    // caption.
    windows::present(w, created, {}, [w] { w->setWindowTitle(addCaption()); });
    // This is read after present returns, so it counts every save made while the form was open.
    // For example, two entries added and then a cancel give 2, and the call returns true.
    return w->stored_ > 0;
}

bool TfrmAddQikanMulu::openEdit(const QVariant& id, QWidget* parent) {
    const bool created = !windows::existing<TfrmAddQikanMulu>();
    TfrmAddQikanMulu* w = windows::instance<TfrmAddQikanMulu>();
    w->stored_ = 0;
    try {
        w->entry_->setConnection(&app::session().connection());
        contentsstore::startEdit(*w->entry_, id);
    } catch (const DbError& e) {
        msg::error(e.message(), parent);
        return false;
    }
    windows::present(w, created, {}, [w] { w->setWindowTitle(editCaption()); });
    return w->stored_ > 0;
}

// The boxes show the values that contentsstore put into the dataset before the form appeared.
void TfrmAddQikanMulu::FormShow() {
    binder_->load();
    nameEdit_->setFocus();
}

void TfrmAddQikanMulu::SpeedButton6Click() {
    // If no entry is in insert or edit state, there is nothing to save.
    if (!entry_->isEditing()) return;
    // The boxes as typed: a box of blanks is not empty.
    const std::pair<QLineEdit*, const char*> required[] = {
        {nameEdit_, "请输入期刊名称！"}, {issueEdit_, "请输入期刊刊次！"}, {titleEdit_, "请输入期刊标题！"}};
    // The boxes are checked in the order 名称, 刊次, 标题. The first empty one gets the warning and the
    // focus, and nothing is stored.
    for (const auto& [edit, refusal] : required) {
        if (!edit->text().isEmpty()) continue;
        msg::warn(QString::fromUtf8(refusal), this);
        edit->setFocus();
        return;
    }
    // The issue is taken from the typed boxes before posting, so the next entry can start on the
    // same 期刊名称 and 刊次.
    const QString name = nameEdit_->text();
    const QString issue = issueEdit_->text();
    try {
        // The boxes go into the dataset, then post writes it. On a DbError the form stays open
        // with the typed text, so the user can correct it and save again.
        binder_->store();
        entry_->post();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // This counts only after a successful post.
    ++stored_;
    // Any caption other than the add caption is treated as edit mode: a message, then the form
    // closes.
    if (windowTitle() != addCaption()) {
        msg::info(QStringLiteral("期刊目录修改成功！"), this);
        accept();
        return;
    }
    // Declining closes the form with accept. stored_ keeps its count for the opener's return
    // value.
    if (!msg::askWarn(QStringLiteral("期刊目录添加成功！是否继续添加？"), this)) {
        accept();
        return;
    }
    try {
        // A new entry is started with the carried 期刊名称 and 刊次. If that throws, the error is shown
        // and the form closes with reject.
        contentsstore::startNew(*entry_, name, issue);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        reject();
        return;
    }
    // Reloading shows the carried issue in the boxes for the next article.
    binder_->load();
    nameEdit_->setFocus();
}

void TfrmAddQikanMulu::SpeedButton8Click() { reject(); }

// Accept, reject and the save paths all pass through here.
void TfrmAddQikanMulu::done(int r) {
    // However the form closes, an entry not saved is dropped.
    if (entry_->isEditing()) entry_->cancel();
    FormDialog::done(r);
}
