#pragma once
// The withdrawal register 书籍注销 (ItemWithdrawalStore.h for the moves): a withdrawn book's row
// moves out of 书籍资料 into the register with the day, the reason, a remark and the operator,
// keeping its ID in 书籍索引 so that its open loans stay as they are, and moves back when the
// book is put on the shelf again, its open loans following it.

#include "catalogue/storage/ItemWithdrawalStore.h"

namespace withdrawalstore {

namespace iws = itemwithdrawalstore;

using Note = iws::Note;
using Outcome = iws::Outcome;
using Restored = iws::Restored;
using Batch = iws::Batch;

// The columns a move copies by name: every column of 书籍资料 but its key and its mark.
inline const QStringList& bookColumns() {
    static const QStringList cols = iws::copiedColumns(iws::books());
    return cols;
}

inline int withdraw(const Connection& c, int bookId, const Note& note) { return iws::withdraw(c, iws::books(), bookId, note); }
inline int withdrawAll(const Connection& c, const QVector<int>& bookIds, const Note& note,
                       const std::function<void(int done)>& step = {}) {
    return iws::withdrawAll(c, iws::books(), bookIds, note, step);
}
inline Restored restore(const Connection& c, int registerId, const Day& today, int oneToOne) {
    return iws::restore(c, iws::books(), registerId, today, oneToOne);
}
inline Batch restoreAll(const Connection& c, const QVector<int>& registerIds, const Day& today, int oneToOne,
                        const std::function<void(int done)>& step = {}) {
    return iws::restoreAll(c, iws::books(), registerIds, today, oneToOne, step);
}
inline int deleteAll(const Connection& c) { return iws::deleteAll(c, iws::books()); }
inline void openRegister(DataSet& ds, const query::SqlCondition& where = {}) { iws::open(ds, iws::books(), where); }
inline void findInRegister(DataSet& ds, const QString& text) { iws::find(ds, iws::books(), text); }

}  // namespace withdrawalstore
