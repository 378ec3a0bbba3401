#include "circulation/windows/CounterPickers.h"

#include <QLineEdit>
#include <functional>

#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "circulation/storage/CounterStore.h"
#include "circulation/windows/IdCard.h"
#include "circulation/windows/selreaderDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/Windows.h"

namespace counterpickers {

namespace {

// Pickers are created at start-up and not handed to the skin engine by their callers.
constexpr windows::OpenOptions kPicker{windows::Show::Modal, windows::Place::Default, false};

// The screen point just below a box: its left edge, its bottom edge.
QPoint below(QWidget* box) { return box->mapToGlobal(QPoint(0, box->height())); }

// The rows of a part read before the result picker shows, a screenful and more; the rest is
// read in steps while it is open.
constexpr int kFirstRows = 100;

// The result picker over the book rows `open` fills its dataset with (a dataset kept with the
// picker), placed just below `box`: the chosen book's key, or nothing. A reading still under
// way ends with the picker.
std::optional<qint64> chooseAmong(const std::function<void(DataSet&)>& open, QWidget* box) {
    auto* w = windows::instance<TfrmSelBook>();
    auto* rows = w->findChild<DataSet*>(QStringLiteral("counterCandidates"));
    if (!rows) {
        rows = new DataSet(w);
        rows->setObjectName(QStringLiteral("counterCandidates"));
        QObject::connect(rows, &DataSet::readFailed, w, [w](const QString& message) { msg::error(message, w); });
    }
    rows->setConnection(&app::session().connection());
    open(*rows);
    w->setDataSource(rows);
    windows::open<TfrmSelBook>(kPicker, [box](TfrmSelBook* p) { p->move(below(box)); });
    std::optional<qint64> chosen;
    if (w->Ok && rows->recNo() >= 0) chosen = rows->value(QStringLiteral("ID")).toLongLong();
    rows->close();
    return chosen;
}

}  // namespace

std::optional<QString> pickReader(QLineEdit* box) {
    if (!TfrmSelReader::pick(box)) return std::nullopt;
    return box->text();
}

std::optional<QString> readIdCard(QWidget* parent) {
    const auto card = idcard::ReadIdCard(parent);
    if (!card) return std::nullopt;
    return card->idNumber.trimmed();
}

std::optional<QString> pickBook(QWidget* box) {
    auto* w = windows::open<TfrmSelBookLd>(kPicker, [box](TfrmSelBookLd* p) { p->move(below(box)); });
    if (!w->Ok) return std::nullopt;
    return w->BookNumber;
}

int chooseBook(const QVector<counter::Item>& items, QWidget* box) {
    if (items.isEmpty()) return -1;
    QVector<qint64> ids;
    for (const counter::Item& it : items) ids << it.id;
    const std::optional<qint64> chosen = chooseAmong([&ids](DataSet& rows) {
        rows.setReadInSteps(0);
        counterstore::openBooksById(rows, ids);
    }, box);
    return chosen ? int(ids.indexOf(*chosen)) : -1;
}

std::optional<qint64> chooseBookOfIsbnPart(const QString& part, QWidget* box) {
    return chooseAmong([&part](DataSet& rows) {
        rows.setReadInSteps(kFirstRows);
        counterstore::openItemsByIsbnPart(rows, counter::books(), part);
    }, box);
}

}  // namespace counterpickers
