/*
 * Every picker shows the information "该功能尚未提供！" over the given widget and yields no result: an
 * empty optional, or -1 from chooseBook, which never reads its list.
 */
#include "circulation/CounterPickers.h"

#include "shell/Messages.h"

namespace counterpickers {

namespace {
void notThereYet(QWidget* w) { msg::info(QStringLiteral("该功能尚未提供！"), w); }
}  // namespace

std::optional<QString> pickReader(QWidget* box) {
    notThereYet(box);
    return std::nullopt;
}

std::optional<QString> readIdCard(QWidget* parent) {
    notThereYet(parent);
    return std::nullopt;
}

std::optional<QString> pickBook(QWidget* box) {
    notThereYet(box);
    return std::nullopt;
}

int chooseBook(const QVector<counter::Item>&, QWidget* box) {
    notThereYet(box);
    return -1;
}

}  // namespace counterpickers
