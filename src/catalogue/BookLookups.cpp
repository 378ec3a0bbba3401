/*
 * Holds the registered look-up handlers in one function-local shared pointer; handlers() hands it
 * out raw, null until set.
 */
#include "catalogue/BookLookups.h"

namespace booklookup {

namespace {
std::shared_ptr<Handlers>& current() {
    static std::shared_ptr<Handlers> h;
    return h;
}
}  // namespace

void setHandlers(std::shared_ptr<Handlers> h) { current() = std::move(h); }
Handlers* handlers() { return current().get(); }

}  // namespace booklookup
