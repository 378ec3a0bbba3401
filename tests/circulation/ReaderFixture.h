#pragma once
// Rows and modal windows for the reader tests: readers, loans and returns on the test's
// database, and a script of what each modal window does when it opens.

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

#include "core/App.h"
#include "core/Db.h"
#include "core/Session.h"
#include "shell/Windows.h"
#include "support/ImageBytes.h"

namespace fixture {

inline const Connection& db() { return app::session().connection(); }

// A reader with the columns given (column → value) besides number and name.
inline void addReader(const QString& number, const QString& name, const QVariantMap& more = {}) {
    QStringList cols{QStringLiteral("[读者编号]"), QStringLiteral("[读者姓名]"), QStringLiteral("[读者类型]")};
    Params values{number, name, QStringLiteral("普通读者")};
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        if (it.key() == QStringLiteral("读者类型")) {
            values[2] = it.value();
            continue;
        }
        cols << QLatin1Char('[') + it.key() + QLatin1Char(']');
        values << it.value();
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    db().exec(QStringLiteral("insert into [读者资料] (%1) values (%2)").arg(cols.join(','), marks.join(',')), values);
}

// A row of one of the six loan and return tables for `reader` (item 1).
inline void addLoanRow(const QString& table, const QString& reader) {
    const QString item = table.startsWith(QStringLiteral("书籍")) ? QStringLiteral("书籍索引")
                         : table.startsWith(QStringLiteral("期刊")) ? QStringLiteral("期刊索引")
                                                                     : QStringLiteral("音像索引");
    db().exec(QStringLiteral("insert into [%1] ([读者索引],[%2],[借阅日期]) values (?,1,'2026-12-01')").arg(table, item), {reader});
}

// A small JPEG picture, as a photo file or the Image column holds it.
inline QByteArray jpeg(const QColor& colour = Qt::blue) { return imageBytes("JPG", colour, {20, 30}); }

inline int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
inline QString text(const QString& sql, const Params& p = {}) { return asText(db().scalar(sql, p)); }

inline const QStringList& loanTables() {
    static const QStringList t = {QStringLiteral("书籍借阅清单"), QStringLiteral("书籍归还清单"), QStringLiteral("期刊借阅清单"),
                                  QStringLiteral("期刊归还清单"), QStringLiteral("音像借阅清单"), QStringLiteral("音像归还清单")};
    return t;
}

// What the modal windows do, in the order they open; a window without a step is rejected.
// Steps may open further modal windows (they take the next steps).
class ModalScript {
public:
    ModalScript() {
        old_ = windows::setModalRunner([this](QDialog* d) {
            opened << d->windowTitle();
            if (steps.isEmpty()) {
                d->reject();
                return;
            }
            auto step = steps.takeFirst();
            step(d);
        });
    }
    ~ModalScript() { windows::setModalRunner(old_); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    QList<std::function<void(QDialog*)>> steps;
    QStringList opened;  // captions of the windows opened

private:
    windows::ModalRunner old_;
};

}  // namespace fixture
