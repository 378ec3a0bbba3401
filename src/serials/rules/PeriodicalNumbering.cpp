/*
 * Each function builds a fresh Numbering on the periodical counter of the given connection and
 * forwards to it: the width, a peek that does not raise the counter, and an advance.
 */
#include "serials/rules/PeriodicalNumbering.h"

#include "core/rules/Numbering.h"

namespace periodicalnumbering {

namespace {
Numbering issues(const Connection& c) { return Numbering(c, Numbering::Kind::Periodical); }
}  // namespace

int getNumLength(const Connection& c) { return issues(c).width(); }

QString getNum(const Connection& c) { return issues(c).peek(); }

void incNum(const Connection& c) { issues(c).advance(); }

}  // namespace periodicalnumbering
