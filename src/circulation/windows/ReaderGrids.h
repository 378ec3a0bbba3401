#pragma once
// The columns and footers of the grids that list readers (the reader list, the reader query
// and the reader picker): 读者状态 with "合计", the count under 读者编号, the sums of 押金金额
// and 借阅次数, and the department column titled after the kind of library.

#include <QStringList>

class ListGrid;

namespace readergrids {

const QStringList& listColumns();    // the reader list (with 选中 and 身份证号)
const QStringList& findColumns();    // the reader query
const QStringList& pickerColumns();  // the reader picker

// Shows `columns` on `grid` with the reader footers; 单位部门 is titled BranchGroupLabel.
void showReaderColumns(ListGrid* grid, const QStringList& columns);
// The department title again (after the settings were read).
void titleDepartment(ListGrid* grid);

}  // namespace readergrids
