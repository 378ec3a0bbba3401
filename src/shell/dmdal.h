#pragma once
// The program's data module: the data module of the core (core/DataModule.h), whose start-up
// messages it shows as error boxes. The settings it reads are kept in app::settings(); its
// main connection is the session's.

#include "core/DataModule.h"

class Tdm : public DataModule {
    Q_OBJECT
public:
    explicit Tdm(QObject* parent = nullptr);  // runs DataModuleCreate
    ~Tdm() override;

    // Runs once: settings, connections, purge of expired reservations. Failures are reported
    // as error dialogs and start-up goes on.
    void DataModuleCreate();
};

extern Tdm* dm;
