// Every window the main window's entries open, on a 1024×768 screen with the program's font:
// with the frame a window manager draws around it, the window can be made small enough to lie
// inside the screen's available area. A window whose least size leaves no room for the frame
// is left past the screen's edge by every window manager, whatever the program does.
#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "catalogue/CatalogueEntries.h"
#include "circulation/CirculationEntries.h"
#include "core/Registry.h"
#include "exchange/ExchangeEntries.h"
#include "serials/SerialsEntries.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/windows/mainDlg.h"
#include "support/Screen1024.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

namespace {

// The frame of a window manager: borders and a title bar as wide as common ones draw them
// (openbox draws 1 pixel at the sides, 20 above and 5 below).
const QMargins kManagerFrame(4, 30, 4, 4);

// What is wrong with the window's least size in its frame; empty when it fits the area.
QString shortfall(QWidget* w) {
    if (w->layout()) w->layout()->activate();
    const QSize least = w->minimumSize().grownBy(kManagerFrame);
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (least.width() <= room.width() && least.height() <= room.height()) return {};
    return QStringLiteral("%1: at least %2×%3 with its frame").arg(w->windowTitle()).arg(least.width()).arg(least.height());
}

}  // namespace

class TestAllWindowsFit : public QObject {
    Q_OBJECT

private slots:
    void everyWindowLeavesRoomForItsFrame() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
        TestHome home;
        home.createDm();
        ShellWindows shell(home);
        catalogue::registerEntries();
        circulation::registerEntries();
        exchange::registerEntries();
        serials::registerEntries();
        QStringList faults;
        QSet<QString> seen;
        const auto check = [&](QWidget* w) {
            seen << w->windowTitle();
            const QString fault = shortfall(w);
            if (!fault.isEmpty()) faults << fault;
        };
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            check(d);
            d->reject();
        }));
        for (const MainEntry& e : Tfrmmain::entries()) {
            QSet<QWidget*> shown;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) shown << w;
            if (!entries::open(e.name)) continue;  // the main window's own commands (skins, notepad, ...)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !shown.contains(w)) {
                    check(w);
                    w->hide();
                }
        }
        QVERIFY2(seen.size() > 80, qPrintable(QString::number(seen.size())));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }
};

SCREEN1024_TEST_MAIN(TestAllWindowsFit)
#include "test_allwindowsfit.moc"
