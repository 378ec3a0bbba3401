#pragma once
// The program's entry: sets up the application, creates the data module and the windows
// that live for the whole run, and runs the event loop.

class QApplication;
class QDialog;

// Title, font and the Chinese texts of Qt's standard buttons.
void setupApplication(QApplication& app);
// Creates `dm` and then the start-up windows in their fixed order.
void createStartupObjects();
int ProgramMain(int argc, char** argv);

// The empty window "Form1" that nothing opens.
extern QDialog* Form1;
