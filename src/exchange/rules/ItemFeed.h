#pragma once
// Items made by one function and taken in order by another. A rule that makes items (the rows of
// a file, read and converted) and works on them (the rows written) hands the making to a feed:
// without one, each item is made when it is taken, on the caller's thread; its caller may give
// one that makes them ahead on a worker while the rule works on the ones before
// (exchange/workers/ReadAhead.h). The rule so needs no worker, and runs the same either way.

#include <functional>

namespace itemfeed {

// Fills the next item; false after the last.
template <class Item>
using Make = std::function<bool(Item&)>;
// Hands over the next item; false after the last.
template <class Item>
using Take = std::function<bool(Item&)>;
// Turns a run's maker into its taker. Whatever the maker uses stays in use until the taker is
// destroyed.
template <class Item>
using Feed = std::function<Take<Item>(Make<Item>)>;

}  // namespace itemfeed
