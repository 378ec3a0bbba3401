#pragma once
// The openers of the main window's entries (menu entries, tool buttons, function keys), by
// the entry's name ("actBookMan"). Each subsystem registers the entries whose windows it owns
// when the program starts; the main window asks here when an entry is clicked, and an entry
// nobody registered tells the librarian the function is not there yet.

#include <QString>
#include <functional>

namespace entries {

using Opener = std::function<void()>;

// Registers (or replaces) the opener of an entry.
void add(const QString& name, Opener open);
bool has(const QString& name);
// Runs the entry's opener; false when nobody registered it.
bool open(const QString& name);

// The windows created when the program starts, after the login and main windows, in this
// order; each subsystem adds its own at their places.
enum class StartupSlot {
    Tfrmbook, TfrmAddBook, TfrmqiKan, TfrmAddqikan, TfrmYinXiang, TfrmAddYx, TfrmYinXiangType, TfrmAddYxType,
    Tfrmreader, TfrmAddreader, TfrmbookType, TfrmAddBookType, Tfrmchubanshe, TfrmAddCbs, Tfrmreadertype,
    TfrmAddRdType, Tfrmbooktypesl, Tfmselectitem, TfrmSelBookLd, TfrmSelBook, TfrmSelReader, TfrmZhaoxiang,
    TfrmSelQikanLd, TfrmSelWebBook, TfrmFindTySel, TfrmbookYb, TfrmqikanMulu, TfrmAddQikanMulu, TfrmShowPic,
    TfrmSelBookYc, TfrmSelShubiao, Tfrmselqkyc,
};
void addStartupWindow(StartupSlot slot, std::function<void()> create);
// Creates the registered start-up windows in slot order.
void createStartupWindows();

}  // namespace entries
