#pragma once
// The data module without a screen: opens the settings file and the database connections in
// their dialect, brings the embedded database to its schema and purges expired reservations.
// What went wrong comes back as the messages to show, in order; the program's data module
// (shell/dmdal.h) shows them. The main connection is the session's (Session::connection).

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/Db.h"
#include "core/storage/SchemaStore.h"

class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(QObject* parent = nullptr);
    ~DataModule() override;

    // Runs once: settings, connections, purge of expired reservations. Returns the error
    // messages of what failed; start-up goes on after each.
    QStringList open();

    Connection ADOConnection1;  // the main database
    Connection ADOConnection2;  // the reference catalogue (masternew), only with Lhb = 1

    // The dialect's date delimiter and whether the database is the embedded file.
    QString DateQuote;
    // The date delimiter of the database the setting [setnet] net chooses: "'" for the embedded
    // file (0) and for SQL Server (1), empty otherwise.
    static QString dateQuoteFor(int net);
    bool IsJetDatabase = false;
    const Dialect& dialect() const { return ADOConnection1.dialect(); }

    // Sets the books of reservations that ended before today back to "在馆" and deletes those
    // reservations, together or not at all. Returns false when it failed (nothing changed).
    bool purgeExpiredReservations();

    // The rows a new database (or a table the upgrade creates) gets from the settings: the
    // first operator's password, the web front end's first user's password.
    static schemastore::SeedOptions seedOptions();

    // Hear the steps of an upgrade of the embedded database at open(), and those of the upkeep
    // of its derived data with nothing upgraded (schemastore::ensureSchema); none by default.
    schemastore::Progress upgradeProgress;
    schemastore::Progress upkeepProgress;

private:
    void openMain();
};
