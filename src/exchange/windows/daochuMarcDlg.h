#pragma once
// "导出数据到Marc": writes the book catalogue to a file of CNMARC records: one record per book
// (导出详细数据到MARC) or one per title with its copies (导出汇总数据到MARC). The records are made
// first, then the file is chosen; a cancelled save dialog writes nothing. The closing message
// is plain, or under the warning icon when it names records cut, written with "?" or left out.

#include "exchange/rules/MarcExport.h"
#include "shell/DlgKit.h"

class TfrmDaochuMarc : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmDaochuMarc(QWidget* parent = nullptr);

    void Button1Click();  // 导出详细数据到MARC
    void Button2Click();  // 导出汇总数据到MARC

private:
    void exportAs(marcexport::Mode mode);
};
