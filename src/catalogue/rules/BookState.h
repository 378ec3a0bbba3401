#pragma once
// Whether a book is out, under the two ways the library counts its copies (参数设置.一对一):
// one row per copy, whose 在馆状态 tells; or copies counted in 藏书总量 and 馆内剩余.

#include <QString>
#include <QVariant>

namespace bookstate {

// One copy per row: out unless its 在馆状态 is "在馆". Counted copies: out when 馆内剩余
// differs from 藏书总量 (some copy is lent or handed out); an empty counter differs from a
// filled one.
bool isOut(bool oneToOne, const QString& state, const QVariant& remaining, const QVariant& total);

}  // namespace bookstate
