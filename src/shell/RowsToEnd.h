#pragma once
// The rest of a result still read in steps (DataSet::setReadInSteps), read before a print or an
// export takes every row: the list's own reading goes on between the window's events while a
// panel over the window tells the rows read so far; a click on the panel or one press of Escape
// asks whether to stop (StopQuestion), and 是 gives the print or export up (the list goes on
// reading as before).
//
//     if (rowstoend::read(*rows, this, rowstoend::Purpose::Print)) printGrid(grid, title, this);

class DataSet;
class QWidget;

namespace rowstoend {

enum class Purpose { Print, Export };

// True once every row of `rows` is read (at once when they are); false when the librarian
// stopped, or when the reading failed (which the list tells, DataSet::readFailed).
bool read(DataSet& rows, QWidget* window, Purpose purpose);

}  // namespace rowstoend
