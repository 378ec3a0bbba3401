#pragma once
// Every "提示" box, question and error dialog of the program goes through here, so that
// tests can read the exact text and answer questions without a window blocking them.

#include <QString>
#include <functional>

class QWidget;

namespace msg {

enum class Kind {
    Information,  // "提示", information icon (success)
    Warning,      // "提示", warning icon (refusals)
    Question,     // "提示", Yes/No
    Error,        // error dialog of the application (error icon, OK)
    Plain,        // simple message dialog under the application title (no icon, OK)
};

struct Shown {
    Kind kind;
    QString caption;
    QString text;
    bool warningIcon = false;  // a question under the warning icon instead of the "?"
    bool okCancel = false;     // a question with OK and Cancel instead of Yes and No
    bool informationIcon = false;  // a question under the information icon instead of the "?"
    bool stopIcon = false;         // a question under the stop (error) icon instead of the "?"
};

// Shows the message; returns true for Yes (questions) and true otherwise.
using Handler = std::function<bool(const Shown&)>;

// The caption of the "提示" boxes.
QString caption();

void info(const QString& text, QWidget* parent = nullptr);
void warn(const QString& text, QWidget* parent = nullptr);
bool ask(const QString& text, QWidget* parent = nullptr);
// A question whose answer defaults to No (for deletions).
bool askNo(const QString& text, QWidget* parent = nullptr);
// The same questions under the warning icon, for what cannot be undone.
bool askWarn(const QString& text, QWidget* parent = nullptr);
bool askWarnNo(const QString& text, QWidget* parent = nullptr);
// A question under the information icon (a success that asks how to go on), Yes the default.
bool askInfo(const QString& text, QWidget* parent = nullptr);
// Under the information icon, No the default (the second question before a deletion).
bool askInfoNo(const QString& text, QWidget* parent = nullptr);
// Under the stop icon, No the default (the last question before a deletion).
bool askStopNo(const QString& text, QWidget* parent = nullptr);
// A question with OK and Cancel under the warning icon, Cancel the default; true for OK.
bool askOkCancel(const QString& text, QWidget* parent = nullptr);
void error(const QString& text, QWidget* parent = nullptr);
// The class library's simple message dialog: the text under the application title, no icon.
void plain(const QString& text, QWidget* parent = nullptr);

// The same boxes under another caption than "提示" (for example "警告", "删除确认", "举例").
void infoAs(const QString& caption, const QString& text, QWidget* parent = nullptr);
void warnAs(const QString& caption, const QString& text, QWidget* parent = nullptr);
bool askAs(const QString& caption, const QString& text, QWidget* parent = nullptr);
bool askNoAs(const QString& caption, const QString& text, QWidget* parent = nullptr);
// An error dialog (error icon, OK) under its own caption.
void errorAs(const QString& caption, const QString& text, QWidget* parent = nullptr);

// Replaces how messages are shown; an empty handler restores the real message boxes.
// Returns the previous handler.
Handler setHandler(Handler h);

}  // namespace msg
