#pragma once
// "音像制品、电子出版物分类": the editor of the audio-visual types (音像制品类型), which writes
// excel/treeyx.txt whenever it closes, and the picker of a type for the item window
// ("选中当前类型" or a double-click sets Ok).

#include "catalogue/windows/bookTypeDlg.h"

class TfrmYinXiangType : public TfrmbookType {
    Q_OBJECT
public:
    explicit TfrmYinXiangType(QWidget* parent = nullptr);

    void FormShow() override;
    // The selected node's text split at "*", for the caller that picked it.
    QString selectedCode() const;
    QString selectedName() const;

    bool Ok = false;  // set by "选中当前类型"

protected:
    TfrmAddBookType* openClassDialog(const QString& caption, const QString& code, const QString& name) override;
    void pickClick() override;
};
