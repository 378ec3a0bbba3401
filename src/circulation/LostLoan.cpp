/*
 * Turns a loan list's current row into a LostLoan and passes it to the WriteOff registered in the
 * typed registry. writeOff checks the list first, then the registration, and only then reads the
 * row.
 */
#include "circulation/LostLoan.h"

#include "core/DataSet.h"
#include "core/Registry.h"
#include "shell/Messages.h"

namespace lostloan {

LostLoan fromRow(const DataSet& ds) {
    // A field the list lacks reads as empty text, so lists with fewer columns still convert.
    auto text = [&ds](const char* field) {
        const QString f = QString::fromUtf8(field);
        return ds.hasField(f) ? ds.text(f) : QString();
    };
    LostLoan l;
    l.serial = ds.hasField(QStringLiteral("借阅序号")) ? ds.value(QStringLiteral("借阅序号")).toLongLong() : 0;
    l.bookId = ds.hasField(QStringLiteral("ID")) ? ds.value(QStringLiteral("ID")).toLongLong() : 0;
    l.bookNumber = text("书籍编号");
    l.title = text("书籍名称");
    l.reader = text("读者编号");
    l.name = text("读者姓名");
    l.sex = text("读者性别");
    l.type = text("读者类型");
    l.idNumber = text("身份证号");
    if (ds.hasField(QStringLiteral("书籍价格"))) {
        const QVariant price = ds.value(QStringLiteral("书籍价格"));
        // The price is taken only when the value holds Money; any other type leaves the default.
        if (price.userType() == qMetaTypeId<Money>()) l.price = price.value<Money>();
    }
    return l;
}

bool writeOff(QWidget* parent, const DataSet& loans) {
    // An inactive or empty list returns false without any message.
    if (!loans.isActive() || loans.isEmpty()) return false;
    WriteOff* w = registry::get<WriteOff>();
    if (!w) {
        msg::info(QStringLiteral("该功能尚未提供！"), parent);
        return false;
    }
    return w->writeOffLoan(parent, fromRow(loans));
}

}  // namespace lostloan
