#pragma once
// The program's entry: sets up the application, creates the data module and the windows
// that live for the whole run, and runs the event loop.

class QApplication;

// Title, font and the Chinese texts of Qt's standard buttons.
void setupApplication(QApplication& app);
// Creates `dm` (unless it exists) and then the start-up windows in their fixed order: the
// login and main windows, then those the subsystems registered (entries::Table).
void createStartupObjects();
// Registers the shell's own entries and start-up windows (createStartupObjects does).
void registerEntries();
// Frees the start-up windows (tests; the program keeps them to the end of the run).
void destroyStartupObjects();
int ProgramMain(int argc, char** argv);

