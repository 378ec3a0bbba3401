#pragma once
// The data module: opens the settings file and the database connections in their dialect,
// and purges expired reservations at start-up. The settings it reads are kept in
// app::settings().

#include <QObject>
#include <QString>

#include "shell/Db.h"
#include "shell/storage/SchemaSql.h"

class QComboBox;

class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject* parent = nullptr);  // runs DataModuleCreate
    ~Tdm() override;

    // Runs once: settings, connections, purge of expired reservations. Failures are reported
    // as error dialogs and start-up goes on.
    void DataModuleCreate();

    Connection ADOConnection1;  // the main database
    Connection ADOConnection2;  // the reference catalogue (masternew), only with Lhb = 1

    // The dialect's date delimiter and whether the database is the embedded file.
    QString DateQuote;
    bool IsJetDatabase = false;
    const Dialect& dialect() const { return ADOConnection1.dialect(); }

    // Fills a drop-down with the values of one of the nine dictionary tables (NULLs skipped).
    // Throws DbError for a name that is not a dictionary or a database error.
    void FillComboFromDictionary(QComboBox* combo, const QString& dictionary);

    // Sets the books of reservations that ended before today back to "在馆" and deletes those
    // reservations, together or not at all. Returns false when it failed (nothing changed).
    bool purgeExpiredReservations();

    // The rows a new database (or a table the upgrade creates) gets from the settings: the
    // first operator's password, the web front end's first user's password.
    static schema::SeedOptions seedOptions();

private:
    void openMain();
};

extern Tdm* dm;
