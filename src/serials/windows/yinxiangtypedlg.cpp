/*
 * Reuses the TfrmbookType class editor on the audio-visual class table and adds a pick action:
 * adding and editing go through TfrmAddYxType, picking sets Ok and accepts, and the caller then
 * reads selectedCode() and selectedName().
 */
#include "serials/windows/yinxiangtypedlg.h"

#include <QTreeWidget>

#include "catalogue/windows/CategoryTreeWidget.h"
#include "serials/windows/addyxtypeDlg.h"
#include "shell/Windows.h"

TfrmYinXiangType::TfrmYinXiangType(QWidget* parent)
    : TfrmbookType(booktypestore::ClassTable::AudioVisual, true, parent) {
    setObjectName(QStringLiteral("frmYinXiangType"));
    setWindowTitle(QStringLiteral("音像制品、电子出版物分类"));
}

void TfrmYinXiangType::FormShow() {
    // Ok is reset on each showing, so a pick made at an earlier opening does not count for this
    // one.
    Ok = false;
    TfrmbookType::FormShow();
}

TfrmAddBookType* TfrmYinXiangType::openClassDialog(const QString& caption, const QString& code, const QString& name) {
    // The caption and the current code and name are set in the setup callback of windows::open.
    return windows::open<TfrmAddYxType>({}, [&](TfrmAddYxType* w) {
        w->setWindowTitle(caption);
        w->setTexts(code, name);
    });
}

void TfrmYinXiangType::pickClick() {
    Ok = true;
    accept();
}

QString TfrmYinXiangType::selectedCode() const {
    const QTreeWidgetItem* item = categorytree::selected(tree());
    // With no node selected both accessors return an empty string.
    return item ? categorytree::split(item->text(0)).code : QString();
}

QString TfrmYinXiangType::selectedName() const {
    const QTreeWidgetItem* item = categorytree::selected(tree());
    return item ? categorytree::split(item->text(0)).name : QString();
}
