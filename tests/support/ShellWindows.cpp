/*
 * Creates the startup windows for a test and shows the login window; logs in by filling its name
 * and password fields and clicking its image, and destroys the windows again on destruction.
 */
#include "support/ShellWindows.h"

#include <QComboBox>
#include <QLineEdit>

#include "shell/ProgramMain.h"
#include "shell/dmdal.h"
#include "shell/windows/loginDlg.h"
#include "shell/windows/mainDlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

ShellWindows::ShellWindows(TestHome& home, bool doLogin) {
    // A data module made earlier is kept; only a missing one is created.
    if (!dm) home.createDm();
    createStartupObjects();
    frmlogin->show();
    if (doLogin) login(QStringLiteral("admin"), QStringLiteral("52716"));
}

ShellWindows::~ShellWindows() { destroyStartupObjects(); }

bool ShellWindows::login(const QString& name, const QString& password) {
    child<QComboBox>(*frmlogin, QStringLiteral("ComboBox1"))->setEditText(name);
    child<QLineEdit>(*frmlogin, QStringLiteral("Edit1"))->setText(password);
    return frmlogin->Image1Click();
}
