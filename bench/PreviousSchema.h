#pragma once
// The large library is made as the previous version of the program made its file, so that the
// program's upgrade of it can be timed: the file the current program creates, with every part
// the schema description dates after that version taken out again (tables, columns, indexes,
// substring indexes), the indexes retired since put back, and the title index that version
// had. Generic over the schema description, so it stays right when the schema's version rises.

#include <QString>

namespace previousschema {

// The schema version of the files libraries hold now, made by the program before this one.
constexpr int kVersion = 7;

// Turns a file the current program has just created (no rows but its seeds) into the file
// of version kVersion.
void downgrade(const QString& path);

// Builds the title index of version kVersion over the rows written meanwhile (three-character
// pieces of 书籍名称, FTS5's trigram tokenizer) with the triggers that kept it.
void fillTitleIndex(const QString& path);

}  // namespace previousschema
