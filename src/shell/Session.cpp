/*
 * Builds a Rights that holds every flag the schema lists.
 */
#include "shell/Session.h"

#include "shell/Schema.h"

Rights Rights::all() {
    Rights r;
    for (const auto& f : schema::rightFlags()) r.grant(f);
    return r;
}
