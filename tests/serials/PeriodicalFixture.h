#pragma once
// Periodical issues for the tests of the serials windows: a fresh program folder with its
// database, issues inserted as a catalogue holds them, and a few look-ups of what was stored.

#include <QString>
#include <QVariant>

#include "core/App.h"
#include "core/Db.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "support/TestHome.h"

namespace fixture {

inline const Connection& db() { return app::session().connection(); }

struct Issue {
    QString number, title;
    QString cls = QStringLiteral("TP312");
    QString state = QStringLiteral("在馆");
    int copies = 1, left = 1;
    qint64 priceCents = 1000;
    QString issue = QStringLiteral("2024年第1期");
    QString pinyin;
};

inline int add(const Issue& i) {
    return db()
        .insert("insert into [期刊资料] ([期刊编号],[期刊名称],[中图分类],[在馆状态],[馆藏总量],[馆内剩余],[期刊价格],[期刊刊次],[拼音],"
                "[主编信息],[出版社名]) values (?,?,?,?,?,?,?,?,?,'主编','出版社')",
                {i.number, i.title, i.cls, i.state, i.copies, i.left, QVariant::fromValue(Money::fromCents(i.priceCents)), i.issue,
                 i.pinyin.isEmpty() ? QVariant(QString()) : QVariant(i.pinyin)})
        .toInt();
}

inline int count(const QString& sqlWhere = QStringLiteral("1=1"), const Params& params = {}) {
    return db().scalar("select count(*) from [期刊资料] where " + sqlWhere, params).toInt();
}

inline QVariant column(const QString& number, const QString& col) {
    return db().scalar("select [" + col + "] from [期刊资料] where [期刊编号]=?", {number});
}

inline qint64 counter() { return db().scalar("select [期刊编号值] from [系统信息]").toLongLong(); }

// A fresh program folder with its database, the operator logged in, copies counted per row
// (OneToOne 1) unless `oneToOne` says otherwise.
struct Library {
    TestHome home;
    explicit Library(int oneToOne = 1) {
        home.createDm();
        app::session().logIn(QStringLiteral("馆员甲"), Rights::all());
        app::settings().valuesForTest().OneToOne = oneToOne;
    }
};

}  // namespace fixture
