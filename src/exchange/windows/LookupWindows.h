#pragma once
// What the entry windows' look-ups show: the result picker over a look-up's records and the
// progress window of a search.

#include <QPointer>
#include <QString>

#include "exchange/rules/LookupRecord.h"

class TfrmDaoChu;

namespace lookupwindows {

// The result picker: one item per record (pickerRow), shown only with more than one; one
// record is chosen without showing it. The index of the chosen record, or -1 (no records, the
// picker cancelled).
int chooseRecord(const lookup::Records& records);

// The progress window of one search at a time: opening shows a new one in place of the last,
// closing (or the end of this object) frees it.
class SearchProgress {
public:
    ~SearchProgress() { close(); }
    // Shows `window` (TfrmDaoChu or a window derived from it), already started; owns it.
    void open(TfrmDaoChu* window);
    // Shows a new TfrmDaoChu with `text` and a bar of 100 steps.
    void open(const QString& text);
    // Moves the bar to `percent` and, when given, shows `text`.
    void step(int percent, const QString& text);
    void close();

private:
    QPointer<TfrmDaoChu> window_;
};

}  // namespace lookupwindows
