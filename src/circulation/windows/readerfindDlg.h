#pragma once
// The reader query: the reader list without its maintenance commands, photo and loans. The
// main window opens it as "读者资料查询" (the last result kept), "读者借阅证到期查询" and
// "【yyyy-mm-dd】 办证读者" (with their results loaded first).

#include "circulation/windows/ReaderList.h"

class Tfrmreaderfind : public ReaderListWindow {
    Q_OBJECT
public:
    explicit Tfrmreaderfind(QWidget* parent = nullptr);

    void FormShow() override;
};
