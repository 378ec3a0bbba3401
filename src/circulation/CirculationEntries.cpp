#include "circulation/CirculationEntries.h"

namespace circulation {

void registerEntries() {}

}  // namespace circulation
