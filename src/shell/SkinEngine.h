#pragma once
// The program's one skin engine: a skin is a Qt style sheet file under skin/. Windows are
// handed to the engine once; it gives each the current skin and keeps it up to date when the
// skin changes. Widgets (and windows) whose "Tag" property is 9999 keep their own look.
//
// Skin files style only marked widgets: the engine sets the property skin="on" on every
// widget of a handed-over window except those with Tag 9999 and their children, and the
// files select with [skin="on"].

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class SkinEngine : public QObject {
    Q_OBJECT
public:
    explicit SkinEngine(QObject* parent = nullptr);

    // The skin file (a path); reading happens when the engine is activated.
    void setSkinFile(const QString& path);
    QString skinFile() const { return file_; }

    void setActive(bool on);
    bool active() const { return active_; }

    // Hands a window to the engine; a window already held is ignored.
    void addForm(QWidget* w);
    bool holds(const QWidget* w) const;

    // The style sheet currently given to the windows (empty when inactive).
    QString styleSheet() const { return active_ ? sheet_ : QString(); }

    // The skin file of the [skin] s setting ("无" = none), as a path; empty for none.
    static QString skinPath(const QString& name);

    // The skin property every styled widget carries.
    static const char* property() { return "skin"; }
    static bool keepsOwnLook(const QWidget* w);

private:
    void apply(QWidget* w) const;

    QString file_;
    QString sheet_;
    bool active_ = false;
    QList<QPointer<QWidget>> forms_;
};

namespace app {
// The skin engine of the run, which every window is handed to when it is first opened.
SkinEngine& skin();
}  // namespace app
