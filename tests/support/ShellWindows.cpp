#include "support/ShellWindows.h"

#include <QComboBox>
#include <QLineEdit>

#include "shell/ProgramMain.h"
#include "shell/dmdal.h"
#include "shell/windows/loginDlg.h"
#include "shell/windows/mainDlg.h"
#include "support/TestHome.h"

ShellWindows::ShellWindows(TestHome& home, bool doLogin) {
    if (!dm) home.createDm();
    createStartupObjects();
    frmlogin->show();
    if (doLogin) login(QStringLiteral("admin"), QStringLiteral("52716"));
}

ShellWindows::~ShellWindows() { destroyStartupObjects(); }

bool ShellWindows::login(const QString& name, const QString& password) {
    frmlogin->userName->setEditText(name);
    frmlogin->password->setText(password);
    return frmlogin->Image1Click();
}
