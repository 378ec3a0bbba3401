/*
 * Drives one wait window through the start's database work. Its title and text are switched
 * between upgrade and upkeep whenever a new step begins.
 */
#include "shell/StartProgress.h"

namespace {

const QString kUpgradeTitle = QStringLiteral("数据库升级");
const QString kUpgradeText = QStringLiteral("正在升级数据库，请稍候……");
const QString kUpkeepTitle = QStringLiteral("更新检索索引和统计数据");
const QString kUpkeepText = QStringLiteral("正在更新检索索引和统计数据，请稍候……");

}  // namespace

StartProgress::StartProgress() : window_(kUpgradeTitle, kUpgradeText, nullptr, QStringLiteral("frmUpgrade")) {}

void StartProgress::upgrade(const QString& step) {
    // An empty step only advances the window and keeps the title of the work under way.
    if (!step.isEmpty()) window_.setWork(kUpgradeTitle, kUpgradeText);
    window_.step(step);
}

void StartProgress::upkeep(const QString& step) {
    if (!step.isEmpty()) window_.setWork(kUpkeepTitle, kUpkeepText);
    window_.step(step);
}
