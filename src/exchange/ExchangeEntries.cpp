#include "exchange/ExchangeEntries.h"

namespace exchange {

void registerEntries() {}

}  // namespace exchange
