#include "exchange/storage/ReferenceStore.h"

#include "core/DataSet.h"

namespace referencestore {

namespace {

QString column(Criterion c) {
    switch (c) {
    case Criterion::BarCode: return QStringLiteral("BarCode");
    case Criterion::TitleFirst: return QStringLiteral("TitleFirst");
    case Criterion::Title: return QStringLiteral("Title");
    case Criterion::Isbn: return QStringLiteral("ISBN");
    }
    return QStringLiteral("BarCode");
}

}  // namespace

void openBooks(DataSet& ds, Criterion c, const QString& text, bool fuzzy) {
    const QString where = fuzzy ? QStringLiteral("] like ?") : QStringLiteral("]=?");
    ds.open(QStringLiteral("select * from [masterdb] where [") + column(c) + where,
            {fuzzy ? QStringLiteral("%") + text + QStringLiteral("%") : text});
}

}  // namespace referencestore
