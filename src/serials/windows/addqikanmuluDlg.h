#pragma once
// "添加期刊目录" / "修改期刊目录": one entry of a table of contents (期刊目录) of its own: the
// issue (期刊名称, 期刊刊次), the article's title, keywords, author and a remark. The caption is
// the mode. After an entry is added the form offers the next article of the same issue, with
// the issue carried over. Enter moves from box to box and saves from the author's box.

#include <QString>
#include <QVariant>

#include "shell/DlgKit.h"

class DataSet;
class FieldBinder;
class QLineEdit;
class QPlainTextEdit;

class TfrmAddQikanMulu : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAddQikanMulu(QWidget* parent = nullptr);

    static QString addCaption();   // "添加期刊目录"
    static QString editCaption();  // "修改期刊目录"
    // Opens the form modally on a new entry of the issue `name`/`issue` (null texts: none), or on
    // the entry `id`. Returns true when it stored an entry; a database error is shown and nothing
    // opens.
    static bool openNew(const QString& name, const QString& issue, QWidget* parent = nullptr);
    static bool openEdit(const QVariant& id, QWidget* parent = nullptr);

    // The entry edited (a dataset on 期刊目录).
    DataSet* record() const { return entry_; }
    int storedCount() const { return stored_; }

    void FormShow() override;
    void SpeedButton6Click();  // save
    void SpeedButton8Click();  // cancel

protected:
    void done(int r) override;

private:
    DataSet* entry_;
    FieldBinder* binder_;
    QLineEdit* nameEdit_;     // DBEdit2 期刊名称
    QLineEdit* issueEdit_;    // DBEdit10 期刊刊次
    QLineEdit* titleEdit_;    // DBEdit1 标题
    QLineEdit* keywordsEdit_; // DBEdit3 关键词
    QLineEdit* authorEdit_;   // DBEdit4 作者
    QPlainTextEdit* remarkEdit_;  // DBMemo1 备注
    int stored_ = 0;
};
