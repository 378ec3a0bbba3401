#pragma once
// The program's data module: the data module of the core (core/DataModule.h), whose start-up
// messages it shows as error boxes, and the filling of drop-downs from the dictionaries.
// The settings it reads are kept in app::settings(); its main connection is the session's.

#include "core/DataModule.h"

class QComboBox;

class Tdm : public DataModule {
    Q_OBJECT
public:
    explicit Tdm(QObject* parent = nullptr);  // runs DataModuleCreate
    ~Tdm() override;

    // Runs once: settings, connections, purge of expired reservations. Failures are reported
    // as error dialogs and start-up goes on.
    void DataModuleCreate();

    // Fills a drop-down with the values of one of the nine dictionary tables (NULLs skipped),
    // keeping the text the box shows and without signals. Throws DbError for a name that is not a dictionary or a database error.
    void FillComboFromDictionary(QComboBox* combo, const QString& dictionary);
};

extern Tdm* dm;
