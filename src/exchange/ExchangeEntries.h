#pragma once
// The exchange subsystem's entries of the main window (导入Excel数据, 导入Marc_图书数据, 导出数据到Marc)
// and its look-ups behind the book entry window.

namespace exchange {
void registerEntries();
}
