#pragma once
// Grid layout files under database/: each list window's layout x lives as database/x.txt
// between runs and as its working file database/xls.txt while the program runs.

#include <QString>
#include <QStringList>

namespace gridlayouts {

QString layoutFile(const QString& name);   // program folder + "/database/" + name + ".txt"
QString workingFile(const QString& name);  // program folder + "/database/" + name + "ls.txt"

// The ten layouts moved back at the end of the run, in their order.
const QStringList& movedAtExit();

// Renames every working file of movedAtExit() back to its layout name; a rename that fails
// (for example because the layout file exists) is ignored.
void moveWorkingFilesBack();

}  // namespace gridlayouts
