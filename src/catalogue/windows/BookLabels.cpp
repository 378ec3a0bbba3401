/*
 * Lists the label layouts by caption and base name and wires them to the print and design
 * commands. printChoices and designChoices are both built from kListLayouts, so the Nth print
 * entry and the Nth design entry name the same layout. previewChoices is a separate, shorter list
 * used by the label window. Each list is built on its first call and kept in a function-local
 * static. fillMenus adds one action per entry, which calls printLabels or designLabels with that
 * entry's base name on the given list.
 */
#include "catalogue/windows/BookLabels.h"

#include <QAction>
#include <QMenu>
#include <initializer_list>
#include <utility>

#include "catalogue/storage/BookStore.h"
#include "catalogue/windows/SelShubiaoDlg.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/windows/ReportDesigner.h"
#include "shell/windows/yulandlg.h"

namespace booklabels {

namespace {

// Captions are read as UTF-8 and base names as Latin-1.
QVector<Choice> choices(std::initializer_list<std::pair<const char*, const char*>> list) {
    QVector<Choice> out;
    for (const auto& [caption, base] : list) out.push_back({QString::fromUtf8(caption), QString::fromLatin1(base)});
    return out;
}

// The book list's layouts: the print entry, the design entry and the layout's base name.
struct ListLayout {
    const char* print;
    const char* design;
    const char* base;
};
// The table has eight rows, which gives the menu entries PrintLabel1..8 and DesignLabel1..8.
const ListLayout kListLayouts[] = {
    {"打印书标--方案1--分类号/种次号/书籍编号 三行", "设计书标--方案1--分类号/种次号/书籍编号 三行", "suoshuhao"},
    {"打印书标--只打印分类号/种次号", "设计书标--分类号/种次号", "suoshuhao1"},
    {"打印书标--方案2--分类号/种次号/书籍编号_A", "设计书标--方案2--分类号/种次号/书籍编号_A", "fenlei_bianhao"},
    {"打印书标--方案2--分类号/种次号/书籍编号_B", "设计书标--方案2--分类号/种次号/书籍编号_B", "fenlei_bianhao_b"},
    {"打印书标--方案2--分类号/种次号/书籍编号_C", "设计书标--方案2--分类号/种次号/书籍编号_C", "fenlei_bianhao_c"},
    {"打印书标--方案3--分类号/种次号/书籍名称", "设计书标--方案3--分类号/种次号/书籍名称", "fenlei_name"},
    {"打印书标--方案4--分类号/种次号/存放位置", "设计书标--方案4--分类号/种次号/存放位置", "fenlei_zdy"},
    {"打印书籍条形码", "设计书籍条形码", "bookCode"},
};

// `caption` is a pointer to a member and picks which caption column to use; for example,
// &ListLayout::print pairs each print caption with its layout's base name.
QVector<Choice> listChoices(const char* ListLayout::*caption) {
    QVector<Choice> out;
    for (const ListLayout& l : kListLayouts) out.push_back({QString::fromUtf8(l.*caption), QString::fromLatin1(l.base)});
    return out;
}

}  // namespace

const QVector<Choice>& printChoices() {
    static const QVector<Choice> c = listChoices(&ListLayout::print);
    return c;
}

const QVector<Choice>& designChoices() {
    static const QVector<Choice> c = listChoices(&ListLayout::design);
    return c;
}

const QVector<Choice>& previewChoices() {
    static const QVector<Choice> c = choices({
        {"预览书籍条形码", "bookCode"},
        {"预览书标方案1--分类号/种次号/书籍编号 三行", "suoshuhao"},
        {"预览书标方案2--分类号/种次号/书籍编号", "fenlei_bianhao"},
        {"预览书标方案3--分类号/种次号/书籍名称", "fenlei_name"},
        {"预览书标自定义方案", "fenlei_zdy"},
    });
    return c;
}

// This is an index into previewChoices(): 1 is "预览书标方案1".
int previewDefault() { return 1; }

void DataSetBookRows::showNumberRange(const QString& from, const QString& to) {
    bookstore::openNumberRange(*ds_, columns_, from, to);
}

bool printLabels(BookRows& list, const QString& base, QWidget* parent) {
    auto* chooser = windows::instance<TfrmSelShubiao>();
    // The chooser is one shared instance. It is given the list only for the modal run and then
    // detached, so it keeps no pointer to the list after this call returns.
    chooser->setList(&list);
    windows::execModal(chooser);
    chooser->setList(nullptr);
    // If the chooser is cancelled, nothing is shown and the result is false.
    if (!chooser->Ok) return false;
    const report::DataSetRows rows(list.labelRows());
    return previewReportFile(base, &rows, {}, parent);
}

void designLabels(BookRows& list, const QString& base, QWidget* parent) {
    const report::DataSetRows rows(list.labelRows());
    designReport(base, &rows, parent);
}

void fillMenus(QMenu* print, QMenu* design, BookRows* list, QWidget* parent) {
    // The actions capture `list` and `parent` as raw pointers, so the list must stay alive for as
    // long as the menus can trigger.
    const auto fill = [list, parent](QMenu* menu, const QVector<Choice>& entries, const char* prefix, auto command) {
        for (int i = 0; i < entries.size(); ++i) {
            QAction* a = menu->addAction(entries[i].caption);
            a->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i + 1));
            const QString base = entries[i].base;
            // The connection's context is the menu, so it is dropped when the menu is destroyed.
            QObject::connect(a, &QAction::triggered, menu, [list, parent, base, command] { command(*list, base, parent); });
        }
    };
    // A lambda wraps printLabels and discards its bool result. designLabels already returns void,
    // so it is passed directly.
    fill(print, printChoices(), "PrintLabel", [](BookRows& l, const QString& b, QWidget* p) { printLabels(l, b, p); });
    fill(design, designChoices(), "DesignLabel", &designLabels);
}

}  // namespace booklabels
