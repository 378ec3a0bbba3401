#include "exchange/ExchangeEntries.h"

#include <memory>

#include "core/Registry.h"
#include "exchange/windows/BookEntryLookups.h"

namespace exchange {

void registerEntries() { registry::add<booklookup::Handlers>(std::make_shared<ExchangeLookups>()); }

}  // namespace exchange
