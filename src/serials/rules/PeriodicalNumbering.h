#pragma once
// The numbers of periodical issues, usable without any window: the entry window and the
// periodical MARC import call them. They come from the shell's one numbering rule (Numbering,
// the periodical counter of 系统信息): getNum proposes the number the counter stands at, incNum
// raises the counter after a row was stored — in the row's transaction, so the stored issue
// and the raised counter stay or go together.

#include <QString>

class Connection;

namespace periodicalnumbering {

// 系统信息.期刊编号宽度. Throws DbError when the rule cannot be read.
int getNumLength(const Connection& c);
// The next issue number: 期刊前置字符 + 期刊编号值 padded with "0" + 期刊后置字符, the width
// counted in GBK bytes (a Chinese character counts two), never cut; the counter is not raised.
// Throws DbError (a counter that is no number included).
QString getNum(const Connection& c);
// Raises 期刊编号值 by one, inside the caller's transaction when one is open. Throws DbError.
void incNum(const Connection& c);

}  // namespace periodicalnumbering
