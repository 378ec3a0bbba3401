/*
 * Edits the bulletin rows of 公告栏, listed newest first by 日期, with a title line and a content box
 * beside the grid. Each editor is bound to its field, and completeRow checks a row and stamps its
 * date. afterPost reloads the list so that the new order shows.
 */
#include "shell/SetGongGaoDlg.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "shell/DataSet.h"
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

    DBEdit1 = ui::named<QLineEdit>(nullptr, "DBEdit1");
    DBMemo1 = ui::named<QPlainTextEdit>(nullptr, "DBMemo1");
    // With no wrapping and both scroll bars always shown, each content line keeps its typed
    // breaks.
    DBMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    binder_->bind(DBEdit1, QStringLiteral("标题"));
    binder_->bind(DBMemo1, QStringLiteral("内容"));
    editors_ = {DBEdit1, DBMemo1};

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("标题")), 0, 0);
    fields->addWidget(DBEdit1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("内容")), 1, 0, Qt::AlignTop);
    fields->addWidget(DBMemo1, 1, 1);
    auto* body = new QHBoxLayout;
    // The stretches 2 and 3 give the grid two fifths of the width and the fields three fifths.
    body->addWidget(DBGridEh1, 2);
    body->addLayout(fields, 3);
    auto* main = new QVBoxLayout(this);
    main->addLayout(body);
    main->addLayout(dlgkit::buttonRow({add_, modify_, delete_, save_, cancel_, close_}));
    resize(760, 420);
}

bool TfrmSetGongGao::completeRow() {
    // A title of only spaces counts as empty. The warning puts the focus back in the editor at
    // fault, and false leaves the row uncompleted.
    if (ds_->text(QStringLiteral("标题")).trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入标题！"), this);
        DBEdit1->setFocus();
        return false;
    }
    if (ds_->text(QStringLiteral("内容")).trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入内容！"), this);
        DBMemo1->setFocus();
        return false;
    }
    // The date comes from the clock when the row is completed and is never typed. Under the [日期]
    // desc order, the row therefore sorts first.
    ds_->setValue(QStringLiteral("日期"), QDateTime::currentDateTime());
    return true;
}

void TfrmSetGongGao::afterPost() {
    ds_->refresh();  // newest first: the saved bulletin moves to the top
}
