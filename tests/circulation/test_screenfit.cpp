// Every counter, statistics and list window opened from the main window on a 1024×768 screen:
// it lies inside the screen's available area and the controls a librarian needs are on it; a
// modal window comes above the counters that stay on top; a chart has room to be read.
#include <QAbstractBarSeries>
#include <QAbstractItemView>
#include <QApplication>
#include <QChart>
#include <QDialog>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QValueAxis>
#include <QWindow>

#include "catalogue/CatalogueEntries.h"
#include "circulation/CirculationEntries.h"
#include "core/App.h"
#include "core/Db.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "shell/Entries.h"
#include "shell/Messages.h"
#include "shell/StatChart.h"
#include "shell/Windows.h"
#include "shell/windows/mainDlg.h"
#include "support/FindChild.h"
#include "support/Screen1024.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

namespace {

QWidget* shownWindow(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().contains(title)) return w;
    return nullptr;
}

// Where the window falls short on the screen; empty when it fits and every named control is
// shown inside it.
QString shortcomings(QWidget* w, const QStringList& controls) {
    QStringList out;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (!w->isMaximized() && !area.contains(w->frameGeometry()))
        out << QStringLiteral("frame %1,%2 %3x%4 outside the screen")
                   .arg(w->frameGeometry().x())
                   .arg(w->frameGeometry().y())
                   .arg(w->frameGeometry().width())
                   .arg(w->frameGeometry().height());
    if (w->width() > area.width() || w->height() > area.height())
        out << QStringLiteral("larger than the screen: %1x%2 (least %3x%4)").arg(w->width()).arg(w->height()).arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height());
    for (const QString& name : controls) {
        auto* c = w->findChild<QWidget*>(name);
        if (!c || !c->isVisible() || !w->rect().contains(QRect(c->mapTo(w, QPoint(0, 0)), c->size())))
            out << name + QStringLiteral(" not shown");
    }
    return out.join(QStringLiteral("; "));
}

// Opens a window that should show maximised, restores it, and tells where it falls short:
// not maximised, or its restored frame off the available area. The frame counted is a normal
// window's, seen on one painted before (as the login window is): a window manager may draw a
// maximised window without the borders of a normal one. Offscreen a maximised window keeps a
// normal frame, so a full-screen main window, drawn without any, stands for such a one here.
QString faultWhenRestored(const std::function<void()>& open) {
    QDialog normalWindow;
    normalWindow.show();
    if (!QTest::qWaitForWindowExposed(&normalWindow)) return QStringLiteral("no normal window");
    normalWindow.repaint();
    const QMargins frame = normalWindow.windowHandle()->frameMargins();
    normalWindow.hide();
    frmmain->showFullScreen();
    if (!QTest::qWaitForWindowExposed(frmmain)) return QStringLiteral("no main window");

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QString fault = QStringLiteral("not opened");
    registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
        fault = d->isMaximized() ? QString() : QStringLiteral("not maximised ");
        d->showNormal();
        QCoreApplication::processEvents();
        const QRect restored = d->geometry().marginsAdded(frame);
        if (!area.contains(restored))
            fault += QStringLiteral("restored frame %1,%2 %3x%4").arg(restored.x()).arg(restored.y()).arg(restored.width()).arg(restored.height());
        d->reject();
    }));
    open();
    return frame.isNull() ? QStringLiteral("no frame seen") : fault;
}

}  // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;
    ShellWindows* shell = nullptr;

private slots:
    void init() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
        home = new TestHome;
        home->createDm();
        shell = new ShellWindows(*home);
        catalogue::registerEntries();
        circulation::registerEntries();
    }
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
        delete shell;
        shell = nullptr;
        delete home;
        home = nullptr;
    }

    void windowsFitTheScreen_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("书籍借阅") << "actBookLend" << "书籍借阅" << QStringList{"Edit1", "Edit7", "Edit9", "ListView1"};
        QTest::newRow("书籍归还") << "actBookReturn" << "书籍归还" << QStringList{"Edit1", "Edit7", "ListView1", "Label6", "Label15", "Button2"};
        QTest::newRow("书籍续借") << "actBookXuLend" << "书籍续借" << QStringList{"Edit1", "ListView1"};
        QTest::newRow("书籍发放") << "actBookFF" << "书籍发放" << QStringList{"Edit1", "Edit5"};
        QTest::newRow("书籍未还超期查询") << "actShowCq" << "书籍未还超期查询" << QStringList{};
        QTest::newRow("书籍借阅排行榜") << "actBookSort" << "书籍借阅排行榜" << QStringList{};
        QTest::newRow("读者借阅排行榜") << "actReaderSort" << "读者借阅排行榜" << QStringList{};
        QTest::newRow("读者类型借阅排行榜") << "actReaderSortType" << "读者类型借阅排行榜" << QStringList{};
        QTest::newRow("读者部门借阅排行榜") << "actReaderSortDep" << "读者部门借阅排行榜" << QStringList{};
        QTest::newRow("书籍条码书标打印") << "actAllBook" << "书籍条码书标打印" << QStringList{};
        QTest::newRow("书籍资料管理") << "actBookMan" << "书籍资料管理" << QStringList{};
        QTest::newRow("书籍资料查询") << "actBookFind" << "书籍资料查询" << QStringList{};
        QTest::newRow("今日入库书籍") << "actTodayBooks" << "入库书籍" << QStringList{};
        QTest::newRow("书籍丢失罚款管理") << "actFkMan" << "罚款" << QStringList{};
    }
    void windowsFitTheScreen() {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(QStringList, controls);
        QString modalFault = QStringLiteral("not opened");
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            modalFault = d->windowTitle().contains(title) ? shortcomings(d, controls) : QStringLiteral("opened ") + d->windowTitle();
            d->reject();
        }));
        QVERIFY(entries::open(entry));
        if (QWidget* w = shownWindow(title)) {
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QCOMPARE(shortcomings(w, controls), QString());
        } else {
            QCOMPARE(modalFault, QString());
        }
    }

    // The windows that open maximised, restored by the librarian: their frame stays inside the
    // available area.
    void restoredWindowsKeepTheirFrameOnScreen_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("读者资料管理") << "actReaderMan";
        QTest::newRow("书籍发放管理") << "actBookFFMan";
        QTest::newRow("书籍发放查询") << "actBookFFFind";
        QTest::newRow("书籍归还查询") << "actBookReturnFind";
        QTest::newRow("今日归还图书") << "actTodayBookReturn";
        QTest::newRow("书籍资料管理") << "actBookMan";
    }
    void restoredWindowsKeepTheirFrameOnScreen() {
        QFETCH(QString, entry);
        QCOMPARE(faultWhenRestored([&] { QVERIFY(entries::open(entry)); }), QString());
    }

    // So does a window maximised before it is shown that is larger than the screen.
    void largeMaximisedWindowRestoresInside() {
        struct Large : QDialog {
            Large() { resize(1100, 800); }
        };
        QCOMPARE(faultWhenRestored([] {
                     windows::open<Large>({}, [](Large* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
                 }),
                 QString());
    }

    // Any window the librarian restores from maximised is fitted into the available area once
    // the desktop has framed it as a normal window (the frame counted before may have been
    // narrower, as a fixed-size dialog's is): one whose normal geometry is larger than the
    // screen lies inside the area after its first painting as a restored window.
    void restoredWindowIsFittedOnceFramed() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QDialog w;
        w.setGeometry(10, 10, 1100, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showMaximized();
        QTRY_VERIFY(area.contains(w.geometry()));
        w.showNormal();
        QTest::qWait(100);  // the restored geometry arrives as an event of the platform
        QTRY_VERIFY(area.contains(w.geometry().marginsAdded(w.windowHandle()->frameMargins())));
    }

    // The return window's overdue days and fine columns are in view, and its deduction button
    // takes the keyboard focus.
    void returnWindowShowsItsChargeColumns() {
        QVERIFY(entries::open("actBookReturn"));
        QWidget* w = shownWindow("书籍归还");
        QVERIFY(w);
        auto* list = child<QTreeWidget>(*w, "ListView1");
        for (int column : {10, 11})
            QVERIFY2(list->header()->sectionViewportPosition(column) + list->header()->sectionSize(column) <= list->viewport()->width(),
                     qPrintable(list->headerItem()->text(column)));
        QVERIFY(child<QPushButton>(*w, "Button2")->focusPolicy() & Qt::TabFocus);
    }

    // A modal window or a message box opened while a counter is shown comes above the counter,
    // which stays on top of the other windows: the counter leaves the top while it is blocked
    // (a window manager would otherwise keep it over the modal window, out of sight) and is
    // back on top after.
    void modalWindowsComeAboveTheCounters_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::newRow("书籍借阅") << "actBookLend" << "书籍借阅";
        QTest::newRow("书籍续借") << "actBookXuLend" << "书籍续借";
        QTest::newRow("书籍归还") << "actBookReturn" << "书籍归还";
        QTest::newRow("书籍未还超期查询") << "actShowCq" << "书籍未还超期查询";
    }
    void modalWindowsComeAboveTheCounters() {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QVERIFY(entries::open(entry));
        QWidget* counter = shownWindow(title);
        QVERIFY(counter);
        const auto onTop = [counter] { return bool(counter->windowHandle()->flags() & Qt::WindowStaysOnTopHint); };
        QVERIFY(onTop());
        bool underModal = false;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            underModal = QApplication::activeModalWidget() == d && !onTop();
            d->reject();
        }));
        QVERIFY(entries::open("actBookMan"));
        QVERIFY(underModal);
        QVERIFY(onTop());

        // A real box of the message facade, shown by the counter itself.
        const msg::Handler recorder = msg::setHandler({});
        underModal = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            underModal = qobject_cast<QMessageBox*>(box) && !onTop();
            if (box) box->close();
        });
        msg::warn(QStringLiteral("请先输入读者编号！"), counter);
        msg::setHandler(recorder);
        QVERIFY(underModal);
        QVERIFY(onTop());
    }

    // 书籍借阅排行榜 at 1024×768, opened as the main window opens it: its chart has room for
    // the value axis's labels (ticks at least a label's height apart, so none is cut to "…")
    // and writes each bar's value, with ten and with thirty slanted titles and a few loans each;
    // every title is written readable under its bar (its first characters, not "…" alone),
    // inside the chart and clear of the others.
    void rankingChartIsReadable_data() {
        QTest::addColumn<int>("books");
        QTest::newRow("10") << 10;
        QTest::newRow("30") << 30;
    }
    void rankingChartIsReadable() {
        QFETCH(int, books);
        for (int i = 1; i <= books; ++i)
            app::session().connection().exec(
                "insert into [书籍资料] ([书籍编号],[书籍名称],[借出次数]) values (?,?,?)",
                {QStringLiteral("R%1").arg(i), QStringLiteral("中国古代文学作品选读第%1卷").arg(i), i % 8 + 1});
        QString fault = QStringLiteral("not opened");
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            child<QLineEdit>(*d, "Edit1")->setText(QString::number(books));
            child<QPushButton>(*d, "BitBtn1")->click();
            auto* chart = d->findChild<StatChart*>();
            QCoreApplication::processEvents();
            chart->chart()->layout()->activate();
            auto* counts = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Vertical).value(0));
            auto* bars = qobject_cast<QAbstractBarSeries*>(chart->chart()->series().value(0));
            const double apart = chart->chart()->plotArea().height() / (counts->tickCount() - 1);
            const int labelHeight = QFontMetrics(counts->labelsFont()).height();
            fault.clear();
            if (apart < labelHeight) fault += QStringLiteral("ticks %1 px apart, labels %2 px high; ").arg(apart).arg(labelHeight);
            if (!bars->isLabelsVisible()) fault += QStringLiteral("bars without values; ");
            const QList<QGraphicsSimpleTextItem*> names = chart->slantedNames();
            if (names.size() != books) fault += QStringLiteral("%1 names written; ").arg(names.size());
            QList<QPolygonF> written;
            for (int i = 0; i < names.size(); ++i) {
                const QPolygonF shape = names[i]->mapToScene(names[i]->boundingRect());
                // Its start and the volume's number that tells it from the others.
                const QString text = names[i]->text().remove(QChar(0x200B)), title = chart->labels().value(i);
                if (!names[i]->isVisible() || !text.startsWith(QStringLiteral("中国古代")) || !text.endsWith(title.mid(title.indexOf(QStringLiteral("第")))))
                    fault += QStringLiteral("name %1 \"%2\" not written; ").arg(i + 1).arg(text);
                if (!chart->chart()->sceneBoundingRect().contains(shape.boundingRect())) fault += QStringLiteral("name %1 outside the chart; ").arg(i + 1);
                if (!written.isEmpty() && written.last().intersects(shape)) fault += QStringLiteral("name %1 on name %2; ").arg(i + 1).arg(i);
                written << shape;
            }
            d->reject();
        }));
        QVERIFY(entries::open("actBookSort"));
        QCOMPARE(fault, QString());
    }

    // The reader picker opened under the lending window's number box stays on the screen.
    void readerPickerStaysOnTheScreen() {
        QVERIFY(entries::open("actBookLend"));
        QWidget* w = shownWindow("书籍借阅");
        QVERIFY(w);
        QString fault = QStringLiteral("not opened");
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            fault = shortcomings(d, {"DBGridEh1"});
            d->reject();
        }));
        child<QToolButton>(*w, "SpeedButton8")->click();
        QCOMPARE(fault, QString());
    }
};

SCREEN1024_TEST_MAIN(TestScreenFit)
#include "test_screenfit.moc"
