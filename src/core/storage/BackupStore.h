#pragma once
// Backups of the main database. The embedded database is copied with SQLite's VACUUM INTO
// (a consistent copy of the open database, never a copy of the file underneath it); a SQL
// Server catalogue with a BACKUP statement into a file of the server.

#include <QString>

#include "core/Day.h"

class Connection;

namespace backupstore {

// The extension of a backup: ".db" for the embedded database, ".BAK" for SQL Server.
QString extension(const Connection& c);
// The exit backup's file: folder + "/" + day (yyyy-MM-dd) + extension.
QString exitFile(const Connection& c, const QString& folder, const Day& day);

// The SQL Server backup statement of `catalogue` (the file name is its one bound value);
// empty for a name that cannot be bracketed.
QString sqlServerStatement(const QString& catalogue);

// Copies the open database into `target`, replacing a file of that name only once the new
// copy is complete. `catalogue` names the SQL Server catalogue. Throws DbError, also when
// another run is writing a copy of the same name. An embedded-database copy first removes what
// killed copies left in the target's folder (part files and their journals).
void copyTo(const Connection& c, const QString& target, const QString& catalogue);

// Makes the backup folder when it is missing; true when it exists and takes files.
bool makeFolder(const QString& folder);

// The backup on exit into the backup folder of the settings; false when it failed, with
// the reason in `why`.
bool exitBackup(QString* why = nullptr);

// The message of a failed backup from the menu.
QString failureMessage();
// The message of a failed exit backup: the program stays open to try again.
QString exitFailureMessage(const QString& why);

}  // namespace backupstore
