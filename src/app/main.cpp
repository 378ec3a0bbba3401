#include "catalogue/CatalogueEntries.h"
#include "circulation/CirculationEntries.h"
#include "exchange/ExchangeEntries.h"
#include "serials/SerialsEntries.h"
#include "shell/ProgramMain.h"

int main(int argc, char** argv) {
    // Each subsystem tells the main window which of its entries open which windows.
    catalogue::registerEntries();
    circulation::registerEntries();
    exchange::registerEntries();
    serials::registerEntries();
    return ProgramMain(argc, argv);
}
