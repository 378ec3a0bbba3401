#pragma once
// The free barcode labels (table barcode): every statement on it besides the list itself,
// which the window opens as a dataset of the table.

#include <functional>

#include "core/Db.h"

struct FreeBarcodeRun;

namespace barcodestore {

// The rows the table holds.
int count(const Connection& c);
// Appends the run's labels (条形码, 上方标题, 下方描述) in one transaction: all or none.
// `progress` (optional) hears the number of rows written now and then. Throws DbError.
void append(const Connection& c, const FreeBarcodeRun& run, const std::function<void(int written)>& progress = {});
// Deletes every row.
void clear(const Connection& c);

}  // namespace barcodestore
