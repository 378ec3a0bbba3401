#include "catalogue/CatalogueEntries.h"

namespace catalogue {

void registerEntries() {}

}  // namespace catalogue
