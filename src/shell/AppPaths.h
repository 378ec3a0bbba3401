#pragma once
// The program folder: LIBRARY_HOME when set, else the folder of the executable. Every path
// of the program (settings, database, layouts, pictures) is relative to it.

#include <QString>

namespace paths {

QString programFolder();
// programFolder() + "/" + relative, with "\" written as "/".
QString file(const QString& relative);
// The settings file set_ini/init_ini.ini.
QString iniFile();

// True when `name` is a bare file name that stays inside its folder: no "/", "\", ".."
// and not empty. Names built from typed or downloaded text are checked with it.
bool isSafeFileName(const QString& name);

}  // namespace paths
