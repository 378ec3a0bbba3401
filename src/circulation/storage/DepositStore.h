#pragma once
// Deposit movements (读者充押金) and the reader's balance (读者资料.押金金额): a movement and
// the balance change are written together or not at all, and a reader is announced changed
// (core/Changes.h) after the commit.

#include <QDate>
#include <QString>

#include "core/Money.h"

class Connection;
class DataSet;

namespace depositstore {

struct Movement {
    QString reader, name, type;
    Money amount;  // signed: + top-up, − deduction
    QDate date;
    QString operatorName;
    QString remark;
};

// Records the movement and adds its amount to the reader's balance, in one transaction.
// Returns false (nothing written) when the reader no longer exists.
bool record(const Connection& c, const Movement& m);

// The movements, newest first: all of them, or those of a condition of the one-condition
// search (without "where", with its bound values). The dataset can delete them.
void openMovements(DataSet& ds, const QString& condition = {}, const QVariantList& params = {});

}  // namespace depositstore
