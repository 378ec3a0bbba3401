#pragma once
// A list window's rows following the announcements of their connection (core/Changes.h): when
// records of a kind the list shows change, the rows are read again by their own statement.
// A visible window reads them once after the event that announced the changes (a return of
// three books is one read); a hidden window only notes it and reads them when it is shown
// again, so an action at the counter costs nothing for a list nobody looks at.
//
//   follower_ = new ChangeFollower(this, rows_, [](const changes::Change& c) { return c.kind == changes::Kind::Loan; });
//   // after each new statement on rows_:
//   follower_->opened();
//   // at the end of FormShow:
//   follower_->shown();

#include <QObject>
#include <QPointer>
#include <functional>

#include "core/Changes.h"

class DataSet;
class QWidget;

class ChangeFollower : public QObject {
    Q_OBJECT
public:
    using Concerns = std::function<bool(const changes::Change&)>;
    ChangeFollower(QWidget* window, DataSet* rows, Concerns concerns);

    // The rows were opened on a new statement: they follow their connection's announcements,
    // and a read still waiting is not needed any more.
    void opened();
    // The window was shown: the rows are read again when they changed while it was hidden.
    void shown();

private:
    void changed(const changes::Change& change);
    void reread();

    QWidget* window_;
    DataSet* rows_;
    Concerns concerns_;
    QPointer<ChangeNotifier> followed_;
    QMetaObject::Connection subscription_;
    bool pending_ = false;  // a read waits for the event loop
    bool stale_ = false;    // changed while the window was hidden
};
