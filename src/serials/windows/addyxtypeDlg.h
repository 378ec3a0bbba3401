#pragma once
// "添加修改音像制品类型": the number and name of one audio-visual type, for the type editor.
// Neither may hold a "*", which separates them in the tree and its cache file.

#include "catalogue/windows/AddBookTypeDlg.h"

class TfrmAddYxType : public TfrmAddBookType {
    Q_OBJECT
public:
    explicit TfrmAddYxType(QWidget* parent = nullptr);
};
