#include "serials/SerialsEntries.h"

namespace serials {

void registerEntries() {}

}  // namespace serials
