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

// Creates `path` as an empty file that only its owner may read and write (with its folder),
// unless it exists. The database, the settings file and backups hold operator hashes and
// server passwords; the writers keep the mode of the file they find. False when the file
// neither exists nor could be created.
bool createPrivateFile(const QString& path);

}  // namespace paths
