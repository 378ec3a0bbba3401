#pragma once
// Grid layout files under database/: each list window's layout x lives as database/x.txt
// between runs and as its working file database/xls.txt while the program runs. A layout
// holds the grid's columns in order with their visibility and width, one column a line:
// field name, "1" or "0", width, separated by tabs (UTF-8).

#include <QString>
#include <QStringList>
#include <QVector>

namespace gridlayouts {

QString layoutFile(const QString& name);   // program folder + "/database/" + name + ".txt"
QString workingFile(const QString& name);  // program folder + "/database/" + name + "ls.txt"

// The ten layouts moved back at the end of the run, in their order.
const QStringList& movedAtExit();

// Renames every working file of movedAtExit() back to its layout name; a rename that fails
// (for example because the layout file exists) is ignored.
void moveWorkingFilesBack();

// One column of a grid as a layout keeps it.
struct ColumnState {
    QString field;
    QString title;
    bool visible = true;
    int width = 0;
};
using Columns = QVector<ColumnState>;

// Reads a layout file; false (and `out` untouched) when it is missing or holds no column.
bool read(const QString& file, Columns& out);
// Writes the columns to `file` (replacing it); false when it cannot be written.
bool write(const QString& file, const Columns& columns);

// `current` rearranged by a saved layout: the saved columns first, in their order, with their
// visibility and width; columns the layout does not name keep their state and follow.
// Saved names that are no column of the grid are dropped.
Columns merged(const Columns& current, const Columns& saved);

// The step of a list window's show: when database/<name>.txt exists, returns its columns in
// `out` and renames it to the working name. False when there was no layout file.
bool takeOnShow(const QString& name, Columns& out);
// After the column chooser's OK: the working file is replaced by the grid's columns.
bool saveWorking(const QString& name, const Columns& columns);

}  // namespace gridlayouts
