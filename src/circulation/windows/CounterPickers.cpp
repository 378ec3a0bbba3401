#include "circulation/windows/CounterPickers.h"

#include <QLineEdit>

#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "circulation/storage/CounterStore.h"
#include "circulation/windows/IdCard.h"
#include "circulation/windows/selreaderDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/Windows.h"

namespace counterpickers {

namespace {

// Pickers are created at start-up and not handed to the skin engine by their callers.
constexpr windows::OpenOptions kPicker{windows::Show::Modal, windows::Place::Default, false};

// The screen point just below a box: its left edge, its bottom edge.
QPoint below(QWidget* box) { return box->mapToGlobal(QPoint(0, box->height())); }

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
    auto* w = windows::instance<TfrmSelBook>();
    // The candidates, as the result picker lists book rows: a dataset kept with the picker.
    auto* rows = w->findChild<DataSet*>(QStringLiteral("counterCandidates"));
    if (!rows) {
        rows = new DataSet(w);
        rows->setObjectName(QStringLiteral("counterCandidates"));
    }
    rows->setConnection(&app::session().connection());
    QVector<qint64> ids;
    for (const counter::Item& it : items) ids << it.id;
    counterstore::openBooksById(*rows, ids);
    w->setDataSource(rows);
    windows::open<TfrmSelBook>(kPicker, [box](TfrmSelBook* p) { p->move(below(box)); });
    if (!w->Ok || rows->recNo() < 0) return -1;
    const qint64 chosen = rows->value(QStringLiteral("ID")).toLongLong();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].id == chosen) return i;
    return -1;
}

}  // namespace counterpickers
