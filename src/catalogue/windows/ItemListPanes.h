#pragma once
// The panes the catalogue lists (books, periodical issues) show under their grid alike: the
// statistics bar of the whole filter, read away from the interface thread so the page shows
// first, and the current item's borrowers and loan history, read once per row change and only
// for the tab shown.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "catalogue/storage/ItemListStore.h"

class Connection;
class DataSet;
class ListGrid;
class ListQuery;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QEvent;
class QWidget;
class StatsFetcher;

namespace itemlistview {

// The statistics bar (Panel4): 总行数 (Label4), 馆藏总量 (Label17), 借出数量 (Label9), 剩余数量
// (Label12), with `titles` 书籍种类 (Label14), and the total value (Label7), which the bar
// holds after `valueCaption` or the window places itself (valueFigure()) when that is empty.
// The figures of the last listing stay, greyed, until the new ones come. A list that follows
// changes of its items (shell/ChangeFollower.h) reads them again through the same request.
// The figures are read only once `page` (the list's grid) has drawn the listing's page, so that
// their reading never takes the processors the page is found and read with; an earlier
// request's reading stops at once. A page that cannot be drawn (its window hidden or not on the
// screen) lets them be read at the next turn of the event loop, and so does a page left undrawn
// half a second after the listing.
class StatsBar : public QObject {
public:
    StatsBar(const itemliststore::ListTable& table, bool titles, const QString& valueCaption, ListGrid* page, QWidget* window);
    ~StatsBar() override;

    QFrame* bar() const { return bar_; }
    QLabel* valueFigure() const { return value_; }

    // Reads the figures of `items` (a filter of the table, never keepKeys' keys) and shows them
    // when they come; a newer request supersedes this one. A failure is reported to the window.
    void request(const Connection& c, const itemliststore::Filter& items, bool oneToOne, const QString& kindColumns = {});
    // The last request again, on `c` (items of the list were added, changed or removed); nothing
    // before the first one.
    void requestAgain(const Connection& c);
    // Stops the request running (the window closed); the figures stay as they are.
    void cancel();
    // True from a request until its figures (or its failure) are shown or it is cancelled.
    bool pending() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const itemliststore::Stats& s);
    void setWaiting(bool waiting);
    // Hands the request waiting for the page (`serial`, unless a newer one came) to the fetcher.
    void begin(quint64 serial);
    bool pageCanBeDrawn() const;

    const itemliststore::ListTable& table_;
    QWidget* window_;
    QFrame* bar_;
    QLabel *rows_, *copies_, *lent_, *remaining_, *titles_ = nullptr, *value_;
    std::unique_ptr<StatsFetcher> fetcher_;
    struct Request {
        itemliststore::Filter items;
        bool oneToOne = false;
        QString kindColumns;
    };
    std::optional<Request> last_;
    QWidget* pageView_;                    // the viewport of the list's grid
    const Connection* waiting_ = nullptr;  // the request waits for the page to be drawn, on this connection
    quint64 serial_ = 0;                   // the newest request
};

// The current item's tabs (PageControl1): 借阅人信息 (DBGridEh2 on ADOQuery4) and 借阅历史
// (DBGridEh3 on ADOQuery5). They follow the current row of `page`: the tab shown is read once
// for the row the list settles on (after a page step or a new listing, not at each of the
// page's signals); the other is read when it is shown.
class ItemTabs : public QObject {
public:
    ItemTabs(const itemliststore::ListTable& table, DataSet* page, QWidget* window);

    QTabWidget* tabs() const { return tabs_; }
    DataSet* borrowers() const { return borrowers_; }
    DataSet* history() const { return history_; }
    void setConnection(const Connection* c);
    // Off: the tabs stay closed (a list that shows counts only).
    void setEnabled(bool on);

private:
    void rowChanged();
    void update();

    const itemliststore::ListTable& table_;
    DataSet* page_;
    DataSet* borrowers_;
    DataSet* history_;
    ListGrid* borrowerGrid_;
    QTabWidget* tabs_;
    QTimer* settle_;
    bool enabled_ = true;
    bool borrowerColumnsSet_ = false;
    int borrowersOf_ = 0, historyOf_ = 0;     // the item each tab was read for
};

// The pages of a list: its ListQuery on `page` (made for the session's connection when first
// asked for, shown by `grid`), the page label (page/pages) and the four buttons of the paging
// bar, which work only over more than one page.
class Pager {
public:
    Pager(DataSet* page, ListGrid* grid, QLabel* label, QList<QPushButton*> buttons);
    ~Pager();

    ListQuery& query();
    bool made() const { return query_ != nullptr; }
    // Forgets the pages (another database): the next query() makes them anew.
    void reset();
    int pageSize() const;
    int currentPage() const;
    int pageCount() const;
    // After a listing of `totalRows`: the buttons and the label.
    void listed(int totalRows);
    void showPage();
    // A page step with the wait cursor; a failure is reported to `window`. True when it was made.
    bool go(QWidget* window, const std::function<void(ListQuery&)>& move);

private:
    DataSet* page_;
    ListGrid* grid_;
    QLabel* label_;
    QList<QPushButton*> buttons_;
    std::unique_ptr<ListQuery> query_;
};

}  // namespace itemlistview
