#include "circulation/CirculationEntries.h"

#include "circulation/CounterEntries.h"

namespace circulation {

void registerEntries() {
    registerCounterEntries();
}

}  // namespace circulation
