/*
 * Works on operators by reading the whole 管理员 table and comparing trimmed names in C++, not in
 * SQL. named() gathers the rows of one name for verify and changePassword. The last two functions
 * compare a row being edited with the other rows.
 */
#include "core/storage/OperatorStore.h"

#include "core/Changes.h"
#include "core/Db.h"
#include "core/Schema.h"
#include "core/rules/PasswordHash.h"

namespace operatorstore {

namespace {

// ID and stored password of every operator whose name is `name` without the blanks around
// either, in ID order.
QVector<Row> named(const Connection& c, const QString& name) {
    QVector<Row> out;
    const QString wanted = name.trimmed();
    for (const Row& r : c.rows(QStringLiteral("select [ID],[用户名],[密码] from [管理员] order by [ID]")))
        if (asText(r[1]).trimmed() == wanted) out << Row{r[0], r[2]};
    return out;
}

bool sameRow(const QVariant& id, const QVariant& exceptId) {
    // An invalid or null exceptId (a new row) excludes nothing. Otherwise rows compare by ID as
    // 64-bit integers.
    return exceptId.isValid() && !exceptId.isNull() && id.toLongLong() == exceptId.toLongLong();
}

}  // namespace

QString storedPassword(const QString& typed) { return password::hash(typed.trimmed()); }

bool verify(const Connection& c, const QString& name, const QString& password) {
    for (const Row& r : named(c, name))
        if (password::verify(password.trimmed(), asText(r[1]))) return true;
    return false;
}

PasswordChange changePassword(const Connection& c, const QString& name, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation) {
    if (!verify(c, name, oldPassword)) return PasswordChange::WrongOldPassword;
    if (newPassword.trimmed().isEmpty()) return PasswordChange::EmptyNewPassword;
    if (newPassword.trimmed() != confirmation.trimmed()) return PasswordChange::Mismatch;
    // Every check runs before the transaction opens, so a refusal writes nothing. All rows of the
    // name then get the same hash and are committed together.
    Transaction tx(c);
    const QString hash = storedPassword(newPassword);
    for (const Row& r : named(c, name)) changes::write(c, QStringLiteral("update [管理员] set [密码]=? where [ID]=?"), {hash, r[0]});
    tx.commit();
    return PasswordChange::Changed;
}

QString nameDifferingOnlyByBlanks(const Connection& c, const QString& name, const QVariant& exceptId) {
    for (const Row& r : c.rows(QStringLiteral("select [ID],[用户名] from [管理员] order by [ID]"))) {
        const QString other = asText(r[1]);
        // A name exactly equal to `name` is not reported, only one that differs in its surrounding
        // blanks, such as "admin " against "admin".
        if (!sameRow(r[0], exceptId) && other != name && other.trimmed() == name.trimmed()) return other;
    }
    return {};
}

bool othersHoldRight(const Connection& c, const QString& flag, const QVariant& exceptId) {
    // An unknown flag returns false before any SQL is built, so only listed flags reach
    // Dialect::ident.
    if (!schema::rightFlags().contains(flag)) return false;
    for (const Row& r :
         c.rows(QStringLiteral("select [ID] from [管理员] where %1<>0").arg(Dialect::ident(flag))))
        if (!sameRow(r[0], exceptId)) return true;
    return false;
}

}  // namespace operatorstore
