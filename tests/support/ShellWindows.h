#pragma once
// The login and main windows of a test run: creates the data module (when missing), the
// login window and the main window into their globals, and logs in when asked.

#include <QString>

class TestHome;

class ShellWindows {
public:
    // Logs in as "admin" with the default password unless `login` is false.
    explicit ShellWindows(TestHome& home, bool login = true);
    ~ShellWindows();
    ShellWindows(const ShellWindows&) = delete;
    ShellWindows& operator=(const ShellWindows&) = delete;

    // Types name and password into the login window and clicks 登录.
    bool login(const QString& name, const QString& password);
};
