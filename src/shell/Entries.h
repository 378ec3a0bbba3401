#pragma once
// The openers of the main window's entries (menu entries, tool buttons, function keys), by
// the entry's name ("actBookMan"), and the windows created at start-up. Each subsystem fills
// a table of the entries whose windows it owns and registers it when the program starts:
//
//   auto table = std::make_shared<entries::Table>();
//   table->add(QStringLiteral("actBookMan"), [] { windows::open<Tfrmbook>(); });
//   table->addStartupWindow(entries::StartupSlot::Tfrmbook, [] { windows::instance<Tfrmbook>(); });
//   registry::add<entries::Table>(table);
//
// The main window asks here when an entry is clicked (the table registered last answers
// first), and an entry nobody registered tells the librarian the function is not there yet.

#include <QHash>
#include <QString>
#include <functional>
#include <map>

namespace entries {

using Opener = std::function<void()>;

// The windows created when the program starts, after the login and main windows, in this
// order; each subsystem adds its own at their places.
enum class StartupSlot {
    Tfrmbook, TfrmAddBook, TfrmqiKan, TfrmAddqikan, TfrmYinXiang, TfrmAddYx, TfrmYinXiangType, TfrmAddYxType,
    Tfrmreader, TfrmAddreader, TfrmbookType, TfrmAddBookType, Tfrmchubanshe, TfrmAddCbs, Tfrmreadertype,
    TfrmAddRdType, Tfrmbooktypesl, Tfmselectitem, TfrmSelBookLd, TfrmSelBook, TfrmSelReader, TfrmZhaoxiang,
    TfrmSelQikanLd, TfrmSelWebBook, TfrmFindTySel, TfrmbookYb, TfrmqikanMulu, TfrmAddQikanMulu, TfrmShowPic,
    TfrmSelBookYc, TfrmSelShubiao, Tfrmselqkyc,
};

// The entries of one subsystem (or of a test) and its start-up windows.
class Table {
public:
    // Registers (or replaces) the opener of an entry.
    void add(const QString& name, Opener open) { openers_.insert(name, std::move(open)); }
    void addStartupWindow(StartupSlot slot, std::function<void()> create) { startup_[slot] = std::move(create); }

    // The opener of `name`, empty when this table lacks it.
    Opener opener(const QString& name) const { return openers_.value(name); }
    const std::map<StartupSlot, std::function<void()>>& startupWindows() const { return startup_; }

private:
    QHash<QString, Opener> openers_;
    std::map<StartupSlot, std::function<void()>> startup_;
};

// Whether a registered table has the entry.
bool has(const QString& name);
// Runs the entry's opener; false when nobody registered it.
bool open(const QString& name);

// Creates the start-up windows of the registered tables in slot order.
void createStartupWindows();

}  // namespace entries
