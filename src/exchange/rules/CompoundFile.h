#pragma once
// The container of an .xls (a compound document: a small file system of sectors) checked
// before the file is handed to the .xls reader, which trusts it: the header, the sector
// allocation table and its extension, the directory and the chain of the workbook stream must
// lie within the file, name only sectors that exist and run into no loop.

#include <QIODevice>

namespace compoundfile {

enum class Fault {
    None,             // sound, with a workbook stream
    Header,           // no compound document header, or one with impossible values
    AllocationTable,  // the sectors of the allocation table (or its extension) are not in the file
    Directory,        // the directory's chain or one of its entries is broken
    NoWorkbook,       // sound, but no stream "Workbook" or "Book": another kind of document
    WorkbookChain,    // the workbook stream's sectors leave the file, loop or end too early
};

// Reads the structure of the document in `file` (open for reading, positioned anywhere).
Fault check(QIODevice& file);

}  // namespace compoundfile
