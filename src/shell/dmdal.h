#pragma once
// The data module: reads the settings file, opens the database connections in their dialect,
// caches the settings every window reads, and purges expired reservations at start-up.

#include <QObject>
#include <QString>
#include <memory>

#include "shell/Db.h"

class QComboBox;
class QSettings;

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
    Connection ADOConnection3;  // never connected

    // Settings, read once from the settings file (see readSettings for keys and defaults).
    QString DateQuote;
    bool IsJetDatabase = false;
    int Tc = 1;
    int Lhb = 0;
    int Hh = 1;
    int Ss = 1;
    QString StatisticsMode = QStringLiteral("52716");
    int Dl = 0;
    QString DlIp, DlSort, DlName, DlPass;
    int Chongfu = 0;
    int Auto = 0;
    int OneLend = 1;
    QString Backup;
    QString SoftType = QStringLiteral("学校");
    QString BranchGroupLabel = QStringLiteral("学生班级");
    int Fenleishu = 0;
    int Net = 0;
    QString Z3950Host, Z3950Port, Z3950Database, Z3950User, Z3950Password;
    // SQL Server connection settings ([setnet] sn, sa, pw, dn).
    QString ServerName, ServerUser, ServerPassword, ServerCatalogue;

    // The settings file, open for the whole run (nullptr when it could not be opened).
    QSettings* ini() const { return ini_.get(); }
    const Dialect& dialect() const { return ADOConnection1.dialect(); }

    // Fills a drop-down with the values of one of the nine dictionary tables (NULLs skipped).
    // Throws DbError for a name that is not a dictionary or a database error.
    void FillComboFromDictionary(QComboBox* combo, const QString& dictionary);

    // Sets the books of reservations that ended before today back to "在馆" and deletes those
    // reservations, together or not at all. Returns false when it failed (nothing changed).
    bool purgeExpiredReservations();

    // Reads an integer key; a missing or malformed value gives `def`.
    int iniInt(const QString& section, const QString& key, int def) const;
    QString iniText(const QString& section, const QString& key, const QString& def = {}) const;
    void iniWrite(const QString& section, const QString& key, const QVariant& value);

private:
    void readSettings();
    void openMain();

    std::unique_ptr<QSettings> ini_;
};

extern Tdm* dm;
