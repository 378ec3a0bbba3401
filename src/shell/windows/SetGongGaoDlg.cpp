/*
 * Edits the bulletins of the 公告栏 table on top of RowEditDialog, which brings the row list, the six
 * buttons and the dataset ds_. This class adds the title and body editors bound to 标题 and 内容 and
 * lays them beside the list. It checks a row through completeRow and reloads the dataset in
 * afterPost.
 */
#include "shell/windows/SetGongGaoDlg.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "core/DataSet.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmSetGongGao::TfrmSetGongGao(QWidget* parent)
    : RowEditDialog({QStringLiteral("添加(&A)"), QStringLiteral("修改(&E)"), QStringLiteral("删除(&D)"),
                     QStringLiteral("保存(&B)"), QStringLiteral("取消(&Q)"), QStringLiteral("退出(&Q)")},
                    QStringLiteral("公告栏"), QStringLiteral("[日期] desc"),
                    {QStringLiteral("标题"), QStringLiteral("日期")}, QStringLiteral("是否确定删除当前公告？"), 0, parent) {
    setObjectName(QStringLiteral("frmSetGongGao"));
    setWindowTitle(QStringLiteral("网站公告栏设置"));

    // Both editors are made without a parent; they get one when the layouts below are set on the
    // dialog.
    bulletinTitle = ui::named<QLineEdit>(nullptr, "DBEdit1");
    bulletinBody = ui::named<QPlainTextEdit>(nullptr, "DBMemo1");
    bulletinBody->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bulletinBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bulletinBody->setLineWrapMode(QPlainTextEdit::NoWrap);
    binder_->bind(bulletinTitle, QStringLiteral("标题"));
    binder_->bind(bulletinBody, QStringLiteral("内容"));
    editors_ = {bulletinTitle, bulletinBody};

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("标题")), 0, 0);
    fields->addWidget(bulletinTitle, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("内容")), 1, 0, Qt::AlignTop);
    fields->addWidget(bulletinBody, 1, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(rowList, 2);
    body->addLayout(fields, 3);
    auto* main = new QVBoxLayout(this);
    main->addLayout(body);
    main->addLayout(dlgkit::buttonRow({add_, modify_, delete_, save_, cancel_, close_}));
    resize(760, 420);
}

bool TfrmSetGongGao::completeRow() {
    // Trimmed, so a title of blanks counts as empty. The title is checked before the body, so with
    // both empty only the title warning shows.
    if (ds_->text(QStringLiteral("标题")).trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入标题！"), this);
        bulletinTitle->setFocus();
        return false;
    }
    if (ds_->text(QStringLiteral("内容")).trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入内容！"), this);
        bulletinBody->setFocus();
        return false;
    }
    // Stamped on every completed row, edits included, so with the list ordered by date descending
    // an edited bulletin also moves to the top.
    ds_->setValue(QStringLiteral("日期"), QDateTime::currentDateTime());
    return true;
}

void TfrmSetGongGao::afterPost() {
    ds_->refresh();  // newest first: the saved bulletin moves to the top
}
