/*
 * Builds the column titles of the reader grids and applies the reader footers to a grid. Each list
 * joins its own head to the shared tail. Each is kept in a function-local static that is built on
 * the first call and returned by reference, so callers may keep the reference.
 */
#include "circulation/windows/ReaderGrids.h"

#include "core/App.h"
#include "core/Settings.h"
#include "shell/ListGrid.h"

namespace readergrids {

namespace {
QStringList withAll(const QStringList& head, const QStringList& tail) { return head + tail; }
// The shared tail keeps the dates, the contacts, 借阅次数 and 无限制 in one order in both lists.
const QStringList kTail = {QStringLiteral("出生日期"), QStringLiteral("办证日期"), QStringLiteral("截止日期"),
                           QStringLiteral("联系电话"), QStringLiteral("电子邮件"), QStringLiteral("联系地址"),
                           QStringLiteral("借阅次数"), QStringLiteral("无限制")};
}  // namespace

const QStringList& listColumns() {
    static const QStringList c = withAll({QStringLiteral("选中"), QStringLiteral("读者状态"), QStringLiteral("读者编号"),
                                          QStringLiteral("读者姓名"), QStringLiteral("读者性别"), QStringLiteral("读者类型"),
                                          QStringLiteral("单位部门"), QStringLiteral("押金金额"), QStringLiteral("身份证号")},
                                         kTail);
    return c;
}

const QStringList& findColumns() {
    static const QStringList c = withAll({QStringLiteral("读者状态"), QStringLiteral("读者编号"), QStringLiteral("读者姓名"),
                                          QStringLiteral("读者性别"), QStringLiteral("读者类型"), QStringLiteral("单位部门"),
                                          QStringLiteral("押金金额")},
                                         kTail);
    return c;
}

// The picker gets the very same list object as findColumns, so a change to one changes the other.
const QStringList& pickerColumns() { return findColumns(); }

void titleDepartment(ListGrid* grid) { grid->setTitle(QStringLiteral("单位部门"), app::settings()->BranchGroupLabel); }

// Footers name their columns by title, and both lists contain every title named here. 押金金额 is
// summed with 2 decimals, and 借阅次数 with the grid's default.
void showReaderColumns(ListGrid* grid, const QStringList& columns) {
    grid->setColumns(columns);
    grid->setFooterText(QStringLiteral("读者状态"), QStringLiteral("合计"));
    grid->setFooterCount(QStringLiteral("读者编号"));
    grid->setMoneyFormat(QStringLiteral("押金金额"), QStringLiteral("￥"));
    grid->setFooterSum(QStringLiteral("押金金额"), 2);
    grid->setFooterSum(QStringLiteral("借阅次数"));
    titleDepartment(grid);
}

}  // namespace readergrids
