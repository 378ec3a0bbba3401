#pragma once
// A program folder with a library of periodical issues for the benchmarks: about 2,000 titles of
// 30 to 200 issues each (Chinese titles, publishers and classes, prices, copies, states), readers
// of the seeded type (5 issues for 15 days) whose cards have no end, open loans and returns of
// random issues. Made on the first use into its folder
// (under /tmp, about half a minute) and kept for later runs: change the folder's name whenever
// the generated data changes.

#include <QString>

namespace periodicallibrary {

struct Size {
    int issues = 200000;
    int readers = 5000;
    int loans = 12000;
    int returns = 60000;
    int pageSize = 100;              // 分页记录
    bool stockFollowsLoans = false;  // 馆内剩余 and 在馆状态 set from the open loans
};

// Points LIBRARY_HOME at `folder`, making the library there when missing, and creates the data
// module on it. The caller deletes `dm`.
void openDataModule(const QString& folder, const Size& size);

}  // namespace periodicallibrary
