/*
 * Runs the schema upgrade on the session's connection with the data module's seed options under a
 * wait cursor, then creates both picture folders. Every failure is gathered in one outcome and
 * reported together.
 */
#include "shell/UpgradeCommand.h"

#include <QApplication>
#include <QCursor>
#include <QDir>

#include "core/App.h"
#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "core/storage/UpgradeStore.h"
#include "shell/Messages.h"

void N177Click(QWidget* parent) {
    const schemastore::SeedOptions seeds = DataModule::seedOptions();
    upgradestore::Outcome o;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Without a connection the upgrade is skipped and counted as a failure; the folders are
        // still made.
        if (app::session().hasConnection()) o = upgradestore::run(app::session().connection(), seeds);
        else o.failed << QStringLiteral("数据库没有连接");
        QApplication::restoreOverrideCursor();
    }
    for (const char* folder : {"bookpic/x", "bookpic/c"}) {
        const QString path = paths::file(QString::fromLatin1(folder));
        if (!QDir().mkpath(path)) o.failed << QStringLiteral("文件夹【%1】无法创建").arg(QDir::toNativeSeparators(path));
    }
    if (o.succeeded()) msg::info(QStringLiteral("升级成功！"), parent);
    else msg::error(QStringLiteral("升级没有全部完成，以下项目没有成功：\n") + o.failed.join(QLatin1Char('\n')), parent);
}
