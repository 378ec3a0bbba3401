#pragma once
// Display formats of the catalogue's statistics and register grids: money as "￥1,234.50",
// shares as "12.50%" (the grid's own formats, so that its print shows them too), date columns
// edited in a date box. Rows keep the tint of every list (odd record numbers).

#include <QStringList>

class ListGrid;

namespace gridformats {

struct Formats {
    QStringList yuan;     // money fields
    QStringList percent;  // share fields
    QStringList dates;    // date fields edited with a date box (yyyy-MM-dd)
};

void apply(ListGrid* grid, const Formats& formats);

}  // namespace gridformats
