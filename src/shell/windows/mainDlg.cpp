/*
 * Builds the library program's main window from static tables: eleven menus, the entries with the
 * right flag each needs, the skins, the function keys, the top buttons and a pop-up menu. The
 * constructor runs buildMenus, which makes one QAction per entry. It then runs buildPanels, which
 * hangs buttons on those actions, and connectEntries, which gives the window's own entries
 * handlers and routes every other entry to entries::open. Buttons and pop-up items only follow
 * their actions, so the enabled state set by applyRights reaches everything that leads to an
 * entry. showForOperator applies settings and rights and shows the window; closeEvent asks
 * TfrmExit first.
 */
#include "shell/windows/mainDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Day.h"
#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/Pictures.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/BackupStore.h"
#include "shell/Entries.h"
#include "shell/Messages.h"
#include "shell/SkinEngine.h"
#include "shell/Windows.h"
#include "shell/windows/exitDlg.h"

Tfrmmain* frmmain = nullptr;

namespace {

// A menu's object name, used as the key in menus_ and in kEntries, and its caption on the bar.
struct MenuDef {
    const char* name;
    const char* caption;
};

// The eleven menus, left to right.
const MenuDef kMenus[] = {
    {"menuSysSet", "【系统设置】"},  {"menuSysMan", "【系统管理】"},   {"menuBasic", "【基本操作】"},
    {"menuQuery", "【系统查询】"},   {"menuToday", "【今日信息】"},    {"menuRanking", "【排行统计】"},
    {"menuBarcode", "【条码打印】"}, {"menuMaintain", "【系统维护】"}, {"menuSms", "【短信管理】"},
    {"menuSkin", "【选择皮肤】"},    {"menuHelp", "【帮助】"},
};

// Right flags of 管理员 (schema::rightFlags()).
constexpr const char* kSet = "系统设置";
constexpr const char* kBookLoan = "书籍借还";
constexpr const char* kBooks = "书籍管理";
constexpr const char* kQuery = "系统查询";
constexpr const char* kStats = "统计分析";
constexpr const char* kPrint = "报表打印";
constexpr const char* kReaders = "读者管理";
constexpr const char* kPeriodicals = "期刊管理";
constexpr const char* kMedia = "资料管理";
constexpr const char* kPeriodicalLoan = "期刊借还";
constexpr const char* kMediaLoan = "资料借还";
constexpr const char* kAddBook = "添加图书";
constexpr const char* kAddPeriodical = "添加期刊";
constexpr const char* kAddReader = "添加读者";
constexpr const char* kDeposit = "读者续费";  // the box "充扣押金"
constexpr const char* kRefund = "读者退卡";
constexpr const char* kLoss = "读者挂失";
constexpr const char* kCancelCard = "读者注销";
constexpr const char* kBookOff = "书籍注销";
constexpr const char* kPeriodicalOff = "期刊注销";
constexpr const char* kLostFine = "丢失罚款";
constexpr const char* kCleanUp = "旧数据清理";
constexpr const char* kSmsSend = "短信发送";
constexpr const char* kSmsSet = "短信设置";
constexpr const char* kSmsCharge = "短信充值";
// The empty flag, given to entries such as 退出本系统 and the skins; applyRights passes it to
// Rights::has like every other flag.
constexpr const char* kAnyone = "";

// One entry: the name of a kMenus menu ("" keeps it off the menu bar), an optional submenu
// caption, the action's object name, its caption and the right flag it needs.
struct EntryDef {
    const char* menu;
    const char* submenu;
    const char* name;
    const char* caption;
    const char* right;
};

// Every entry of the main window with the right flag it needs: the one table of rights.
// Top buttons, picture buttons, function keys and the pop-up menu follow their entry.
const EntryDef kEntries[] = {
    {"menuSysSet", "", "actSysSet", "系统参数设置", kSet},
    {"menuSysSet", "", "actSetNumLength", "编号宽度设置", kSet},
    {"menuSysSet", "", "actSetZd", "数据字典设置", kSet},
    {"menuSysSet", "", "actReaderType", "读者类型设置", kSet},
    {"menuSysSet", "", "actBookType", "图书类型设置", kSet},
    {"menuSysSet", "", "actYinXiangType", "音像制品、电子资料、物品分类", kSet},
    {"menuSysSet", "", "actChubanshe", "出版社内容设置", kSet},
    {"menuSysSet", "", "actLibraryName", "图书馆名称设置", kSet},
    {"menuSysSet", "", "actYyDay", "预约天数设置", kSet},
    {"menuSysSet", "", "actSetMan", "图书管理员设置", kSet},
    {"menuSysSet", "", "actClearAll", "高级操作", kSet},
    {"menuSysSet", "", "actGongGao", "网站公告栏设置", kSet},
    {"menuSysSet", "", "actExit", "退出本系统", kAnyone},

    {"menuSysMan", "", "actBookMan", "书籍资料管理", kBooks},
    {"menuSysMan", "", "actBookZxMan", "书籍注销管理", kBookOff},
    {"menuSysMan", "", "actBookFFMan", "书籍发放管理", kBooks},
    {"menuSysMan", "", "actFkMan", "书籍丢失罚款管理", kLostFine},
    {"menuSysMan", "", "actBookYb", "书籍预编管理", kBooks},
    {"menuSysMan", "", "actCreateJh", "生成借还流通记录", kBookLoan},
    {"menuSysMan", "", "actReaderMan", "读者资料管理", kReaders},
    {"menuSysMan", "", "actReaderCzMan", "读者充扣押金管理", kDeposit},
    {"menuSysMan", "", "actQikanMan", "期刊资料管理", kPeriodicals},
    {"menuSysMan", "", "actQikanZxMan", "期刊注销管理", kPeriodicalOff},
    {"menuSysMan", "", "actYinXiangMan", "音像制品、电子资料、物品管理", kMedia},
    {"menuSysMan", "", "actDr", "导入Excel数据", kBooks},
    {"menuSysMan", "", "actDrMarc", "导入Marc_图书数据", kBooks},
    {"menuSysMan", "", "actDrMarcQk", "导入Marc_期刊数据", kPeriodicals},
    {"menuSysMan", "", "actDaochuMarc", "导出数据到Marc", kBooks},
    {"menuSysMan", "", "actShowYd", "查看读者预定", kBookLoan},

    {"menuBasic", "", "actBookLend", "书籍借阅", kBookLoan},
    {"menuBasic", "", "actBookXuLend", "书籍续借", kBookLoan},
    {"menuBasic", "", "actBookReturn", "书籍归还", kBookLoan},
    {"menuBasic", "", "actQikanLend", "期刊借阅", kPeriodicalLoan},
    {"menuBasic", "", "actQikanXuLend", "期刊续借", kPeriodicalLoan},
    {"menuBasic", "", "actQikanReturn", "期刊归还", kPeriodicalLoan},
    {"menuBasic", "", "actYinXiangLend", "音像物品借阅", kMediaLoan},
    {"menuBasic", "", "actYinXiangReturn", "音像物品归还", kMediaLoan},
    {"menuBasic", "", "actAddBook", "新增书籍", kAddBook},
    {"menuBasic", "", "actAddQikan", "新增期刊", kAddPeriodical},
    {"menuBasic", "", "actAddReader", "新增读者", kAddReader},
    {"menuBasic", "", "actReaderCz", "充扣押金", kDeposit},
    {"menuBasic", "", "actReaderGs", "读者挂失", kLoss},
    {"menuBasic", "", "actReaderZx", "读者注销", kCancelCard},
    {"menuBasic", "", "actReaderTk", "读者退卡", kRefund},
    {"menuBasic", "", "actBookZx", "书籍注销", kBookOff},
    {"menuBasic", "", "actQikanZx", "期刊注销", kPeriodicalOff},
    {"menuBasic", "", "actBookFF", "书籍发放", kBooks},
    {"menuBasic", "", "actAddFk", "丢失罚款", kLostFine},

    {"menuQuery", "", "actBookFind", "书籍资料查询", kQuery},
    {"menuQuery", "", "actBookLendFind", "书籍借阅查询", kQuery},
    {"menuQuery", "", "actBookReturnFind", "书籍归还查询", kQuery},
    {"menuQuery", "", "actShowCq", "书籍未还超期查询", kQuery},
    {"menuQuery", "", "actQikanFind", "期刊资料查询", kQuery},
    {"menuQuery", "", "actQikanLendFind", "期刊借阅查询", kQuery},
    {"menuQuery", "", "actQikanReturnFind", "期刊归还查询", kQuery},
    {"menuQuery", "", "actShowQkCq", "期刊未还超期查询", kQuery},
    {"menuQuery", "", "actYinXiangFind", "音像制品、电子资料、物品查询", kQuery},
    {"menuQuery", "", "actYinXiangLendFind", "音像制品、电子资料、物品借出查询", kQuery},
    {"menuQuery", "", "actYinXiangReturnFind", "音像制品、电子资料、物品归还查询", kQuery},
    {"menuQuery", "", "actReaderFind", "读者资料查询", kQuery},
    {"menuQuery", "", "actReaderCzFind", "读者充押扣金查询", kQuery},
    {"menuQuery", "", "actReaderExpired", "读者借阅证到期查询", kQuery},
    {"menuQuery", "", "actBookZxFind", "书籍注销查询", kQuery},
    {"menuQuery", "", "actQikanZxFind", "期刊注销查询", kQuery},
    {"menuQuery", "", "actBookFFFind", "书籍发放查询", kQuery},

    {"menuToday", "", "actTodayBooks", "今日入库书籍", kQuery},
    {"menuToday", "", "actTodayQikan", "今日入库期刊", kQuery},
    {"menuToday", "", "actTodayReaders", "今日登记读者", kQuery},
    {"menuToday", "", "actTodayBookLend", "今日借出图书", kQuery},
    {"menuToday", "", "actTodayBookReturn", "今日归还图书", kQuery},
    {"menuToday", "", "actTodayQikanLend", "今日借出期刊", kQuery},
    {"menuToday", "", "actTodayQikanReturn", "今日归还期刊", kQuery},

    {"menuRanking", "", "actLiutong", "流通率、借阅率统计", kStats},
    {"menuRanking", "", "actBookSort", "书籍借出次数排行榜", kStats},
    {"menuRanking", "", "actQikanSort", "期刊借出次数排行榜", kStats},
    {"menuRanking", "", "actReaderSort", "读者借阅排行榜", kStats},
    {"menuRanking", "", "actReaderSortType", "读者类型借阅排行榜", kStats},
    {"menuRanking", "", "actReaderSortDep", "读者部门借阅排行榜", kStats},
    {"menuRanking", "", "actBookZL", "书籍分类统计", kStats},
    {"menuRanking", "", "actBookHuizong", "书籍汇总统计", kStats},
    {"menuRanking", "书籍资料分类统计", "actBookFenlei1", "按书籍名称统计", kStats},
    {"menuRanking", "书籍资料分类统计", "actBookFenlei2", "按作者信息统计", kStats},
    {"menuRanking", "书籍资料分类统计", "actBookFenlei3", "按图书分类统计", kStats},
    {"menuRanking", "书籍资料分类统计", "actBookFenlei4", "按出版社名统计", kStats},
    {"menuRanking", "书籍资料分类统计", "actBookFenlei5", "按存放位置统计", kStats},
    {"menuRanking", "书籍资料分类统计", "actBookFenlei6", "按书籍开本统计", kStats},
    {"menuRanking", "书籍资料分类统计", "actBookFenlei7", "按所属语种统计", kStats},
    {"menuRanking", "书籍资料分类统计", "actBookFenlei8", "按印刷版面统计", kStats},
    {"menuRanking", "期刊资料分类统计", "actQikanFenlei1", "按期刊名称统计", kStats},
    {"menuRanking", "期刊资料分类统计", "actQikanFenlei2", "按主编信息统计", kStats},
    {"menuRanking", "期刊资料分类统计", "actQikanFenlei3", "按期刊分类统计", kStats},
    {"menuRanking", "期刊资料分类统计", "actQikanFenlei4", "按出版社名统计", kStats},
    {"menuRanking", "期刊资料分类统计", "actQikanFenlei5", "按存放位置统计", kStats},
    {"menuRanking", "期刊资料分类统计", "actQikanFenlei6", "按期刊刊期统计", kStats},
    {"menuRanking", "期刊资料分类统计", "actQikanFenlei7", "按期刊开本统计", kStats},
    {"menuRanking", "期刊资料分类统计", "actQikanFenlei8", "按所属语种统计", kStats},
    {"menuRanking", "读者资料分类统计", "actReaderFenlei1", "按读者性别统计", kStats},
    {"menuRanking", "读者资料分类统计", "actReaderFenlei2", "按读者类型统计", kStats},
    {"menuRanking", "读者资料分类统计", "actReaderFenlei3", "按单位部门统计", kStats},
    {"menuRanking", "", "actYinXiangFenlei", "音像制品、电子出版物分类统计", kStats},
    {"menuRanking", "", "actFaKuan", "租金罚款统计分析", kStats},

    {"menuBarcode", "", "actAllBook", "打印书籍条形码、书标", kPrint},
    {"menuBarcode", "", "actAllQikan", "打印期刊资料条形码", kPrint},
    {"menuBarcode", "", "actAllReader", "打印读者资料条形码、读者借阅证", kPrint},
    {"menuBarcode", "", "actPSelf", "自定义条形码打印", kPrint},

    {"menuMaintain", "", "actBackup", "备份数据库", kSet},
    {"menuMaintain", "", "actRestore", "还原数据库", kSet},
    {"menuMaintain", "", "actClear", "旧数据清理", kCleanUp},
    {"menuMaintain", "", "actModiPass", "管理员密码修改", kAnyone},
    {"menuMaintain", "", "actDaiLi", "代理服务器上网设置", kSet},
    {"menuMaintain", "", "actBackground", "更改背景图片", kAnyone},
    {"menuMaintain", "", "actCamera", "视频照相", kReaders},
    {"menuMaintain", "", "actNotepad", "记事本", kAnyone},
    {"menuMaintain", "", "actCalc", "计算器", kAnyone},
    {"menuMaintain", "", "N177", "升级", kSet},

    {"menuSms", "", "actDuanXin", "短信发送", kSmsSend},
    {"menuSms", "", "actDuanXinServer", "短信帐号设置", kSmsSet},
    {"menuSms", "", "actDuanxinEditpass", "短信密码修改", kSmsSet},
    {"menuSms", "", "actDuanxinCz", "短信充值", kSmsCharge},

    {"menuSkin", "", "actSkin1", "办公模式", kAnyone},
    {"menuSkin", "", "actSkin2", "春", kAnyone},
    {"menuSkin", "", "actSkin3", "夏", kAnyone},
    {"menuSkin", "", "actSkin4", "秋", kAnyone},
    {"menuSkin", "", "actSkin5", "冬", kAnyone},
    {"menuSkin", "", "actSkin6", "橄榄绿", kAnyone},
    {"menuSkin", "", "actSkin7", "橘红色", kAnyone},
    {"menuSkin", "", "actSkinNone", "不用皮肤", kAnyone},

    {"menuHelp", "", "actHelp", "软件使用手册", kAnyone},
    {"menuHelp", "", "N178", "升级程序", kSet},

    // Outside the menu bar: the top button 今日数据.
    {"", "", "actToday", "今日数据", kQuery},
};

// The skin files of the 【选择皮肤】 entries.
const std::pair<const char*, const char*> kSkins[] = {
    {"actSkin1", "DiamondBlue.ssk"}, {"actSkin2", "mdd_spring.ssk"},  {"actSkin3", "mdd_summer.ssk"},
    {"actSkin4", "mdd_autum.ssk"},   {"actSkin5", "mdd_winter.ssk"},  {"actSkin6", "SportsGreen.ssk"},
    {"actSkin7", "SportsOrange.ssk"},
};

// F1 to F12 and the twelve picture buttons, in order.
const char* const kFunctionEntries[] = {
    "actBookLend", "actBookXuLend", "actBookReturn", "actQikanLend", "actQikanXuLend", "actQikanReturn",
    "actAddBook",  "actAddQikan",   "actAddReader",  "actBookZx",    "actQikanZx",     "actAddFk",
};

// The sixteen top buttons: caption and the entry each clicks ("" for the pop-up menu).
const std::pair<const char*, const char*> kTopButtons[] = {
    {"书籍管理", "actBookMan"},    {"期刊管理", "actQikanMan"},     {"读者管理", "actReaderMan"},
    {"书籍查询", "actBookFind"},   {"读者查询", "actReaderFind"},   {"借阅查询", "actBookLendFind"},
    {"归还查询", "actBookReturnFind"}, {"超期查询", "actShowCq"},   {"充扣押金", "actReaderCz"},
    {"读者挂失", "actReaderGs"},   {"读者注销", "actReaderZx"},     {"今日数据", "actToday"},
    {"资金汇总", "actFaKuan"},     {"借阅排行", ""},                {"视频照相", "actCamera"},
    {"退出软件", "actExit"},
};

// The pop-up menu of 借阅排行.
const std::pair<const char*, const char*> kPopup[] = {
    {"书籍借阅排行榜", "actBookSort"},       {"期刊借阅排行榜", "actQikanSort"},
    {"读者借阅排行榜", "actReaderSort"},     {"读者类型借阅排行榜", "actReaderSortType"},
    {"读者部门借阅排行榜", "actReaderSortDep"},
};

// The tables hold UTF-8 literals; this turns each into a QString.
QString u(const char* s) { return QString::fromUtf8(s); }

// A button that clicks an entry and is enabled with it.
void follow(QAbstractButton* b, QAction* a) {
    // A click triggers the action only while it is enabled. From here on the button's enabled
    // state tracks the action, starting from its present state.
    QObject::connect(b, &QAbstractButton::clicked, a, [a] {
        if (a->isEnabled()) a->trigger();
    });
    QObject::connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    b->setEnabled(a->isEnabled());
}

}  // namespace

// Built once from kEntries on first use and shared by buildMenus, connectEntries and applyRights,
// so all three walk the entries in table order.
const QVector<MainEntry>& Tfrmmain::entries() {
    static const QVector<MainEntry> list = [] {
        QVector<MainEntry> v;
        for (const auto& e : kEntries) v.push_back({u(e.menu), u(e.submenu), u(e.name), u(e.caption), u(e.right)});
        return v;
    }();
    return list;
}

// Maps each grouping-statistics entry to the column it groups by. For example, actBookFenlei4
// groups by 出版社名, and actYinXiangFenlei groups by 名称.
const QHash<QString, QString>& Tfrmmain::groupStatistics() {
    static const QHash<QString, QString> columns = {
        {QStringLiteral("actBookFenlei1"), QStringLiteral("书籍名称")},
        {QStringLiteral("actBookFenlei2"), QStringLiteral("作者信息")},
        {QStringLiteral("actBookFenlei3"), QStringLiteral("分类名称")},
        {QStringLiteral("actBookFenlei4"), QStringLiteral("出版社名")},
        {QStringLiteral("actBookFenlei5"), QStringLiteral("存放位置")},
        {QStringLiteral("actBookFenlei6"), QStringLiteral("书籍开本")},
        {QStringLiteral("actBookFenlei7"), QStringLiteral("所属语种")},
        {QStringLiteral("actBookFenlei8"), QStringLiteral("印刷版面")},
        {QStringLiteral("actQikanFenlei1"), QStringLiteral("期刊名称")},
        {QStringLiteral("actQikanFenlei2"), QStringLiteral("主编信息")},
        {QStringLiteral("actQikanFenlei3"), QStringLiteral("分类名称")},
        {QStringLiteral("actQikanFenlei4"), QStringLiteral("出版社名")},
        {QStringLiteral("actQikanFenlei5"), QStringLiteral("存放位置")},
        {QStringLiteral("actQikanFenlei6"), QStringLiteral("期刊刊期")},
        {QStringLiteral("actQikanFenlei7"), QStringLiteral("期刊开本")},
        {QStringLiteral("actQikanFenlei8"), QStringLiteral("所属语种")},
        {QStringLiteral("actReaderFenlei1"), QStringLiteral("读者性别")},
        {QStringLiteral("actReaderFenlei2"), QStringLiteral("读者类型")},
        {QStringLiteral("actReaderFenlei3"), QStringLiteral("单位部门")},
        {QStringLiteral("actYinXiangFenlei"), QStringLiteral("名称")},
    };
    return columns;
}

// Order matters: buildPanels looks up the actions made by buildMenus, and connectEntries needs
// both. The two choosers are stored as callables; their handlers check them before use and treat
// an empty result as cancelled.
Tfrmmain::Tfrmmain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmmain"));
    setWindowTitle(QStringLiteral("图书馆管理系统"));
    resize(1024, 700);
    buildMenus();
    buildPanels();
    connectEntries();
    // Other windows get the screen position of the background's top-left corner through this
    // provider.
    windows::setCornerProvider([this] { return backgroundCorner(); });
    pictureChooser = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("更改背景图片"), paths::file(QStringLiteral("photo")),
                                            QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.gif)"));
    };
    backupChooser = [this](const QString& folder, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("备份数据库"), folder + QLatin1Char('/') + proposed, filter);
    };
}

void Tfrmmain::buildMenus() {
    // Menus are created in kMenus order, which is their order on the bar.
    for (const auto& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(u(m.caption));
        menu->setObjectName(u(m.name));
        menus_.insert(u(m.name), menu);
    }
    QHash<QString, QMenu*> submenus;
    for (const auto& e : entries()) {
        auto* a = new QAction(e.caption, this);
        a->setObjectName(e.name);
        actions_.insert(e.name, a);
        if (e.menu.isEmpty()) {
            addAction(a);  // reachable by its button only
            continue;
        }
        // menus_.value gives null for an unknown name, so every non-empty menu field in kEntries
        // must name a kMenus entry.
        QMenu* target = menus_.value(e.menu);
        if (!e.submenu.isEmpty()) {
            // Submenus are keyed by menu and caption, so the same caption under two menus makes
            // two submenus. The first entry with a caption creates that submenu at its place in
            // the menu.
            const QString key = e.menu + QLatin1Char('/') + e.submenu;
            if (!submenus.contains(key)) {
                QMenu* sub = target->addMenu(e.submenu);
                sub->setObjectName(e.submenu);
                submenus.insert(key, sub);
            }
            target = submenus.value(key);
        }
        target->addAction(a);
    }
    // Dividers between the groups of the longer menus.
    auto divideBefore = [this](const char* name) {
        QAction* a = entry(u(name));
        for (QMenu* m : std::as_const(menus_))
            if (m->actions().contains(a)) m->insertSeparator(a);
    };
    for (const char* n : {"actExit", "actReaderMan", "actQikanMan", "actDr", "actQikanLend", "actYinXiangLend",
                          "actAddBook", "actReaderCz", "actBookZx", "actQikanFind", "actYinXiangFind", "actReaderFind",
                          "actBookZL", "actFaKuan", "actPSelf", "actClear", "actNotepad", "N177", "actSkinNone", "N178"})
        divideBefore(n);

    entry(QStringLiteral("actBookYb"))->setVisible(false);  // kept, but nothing shows it

    // kFunctionEntries[i] gets key F(i+1): Qt::Key_F1 + 0 is F1 and + 11 is F12. WindowShortcut
    // makes the keys work only while this window is active.
    for (int i = 0; i < 12; ++i) {
        QAction* a = entry(u(kFunctionEntries[i]));
        a->setShortcut(QKeySequence(Qt::Key_F1 + i));
        a->setShortcutContext(Qt::WindowShortcut);
    }
}

// Lays out a fixed-height top panel, a middle row with a fixed-width side panel and a stretching
// background, and a status line. The banner and the side picture are plain children behind the
// buttons and are sized by eventFilter.
void Tfrmmain::buildPanels() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top: banner with the sixteen buttons.
    topPanel = new QFrame(central);
    topPanel->setObjectName(QStringLiteral("Panel1"));
    topPanel->setFixedHeight(70);
    topBanner = new QLabel(topPanel);
    topBanner->setObjectName(QStringLiteral("Image2"));
    topBanner->setScaledContents(true);
    topBanner->setPixmap(QPixmap(pictures::path(pictures::mainBanner())));
    auto* top = new QHBoxLayout(topPanel);
    top->setContentsMargins(4, 2, 4, 2);
    top->setSpacing(0);
    const QString topStyle = QStringLiteral(
        "QToolButton { background: transparent; border: none; color: #ffffff; font-size: 12px; padding: 1px; }"
        "QToolButton:hover { background: rgba(255,255,255,60); border-radius: 4px; }"
        "QToolButton:disabled { color: #9fb3c8; }");
    // n runs from 1 to 16 and sets both the object name and the icon topButton(n).
    int n = 0;
    for (const auto& [caption, target] : kTopButtons) {
        auto* b = new QToolButton(topPanel);
        b->setObjectName(QStringLiteral("TopButton%1").arg(++n));
        b->setProperty("Tag", 9999);
        b->setText(u(caption));
        b->setIcon(QIcon(pictures::path(pictures::topButton(n))));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Wide screens give each button its natural width; at 1024 pixels all sixteen still fit.
        b->setMinimumWidth(56);
        b->setStyleSheet(topStyle);
        b->setCursor(Qt::PointingHandCursor);
        top->addWidget(b);
        topButtons_ << b;
        // 借阅排行 has an empty target, so it follows no action here; the pop-up below drives it.
        if (*target) follow(b, entry(u(target)));
    }
    top->addStretch();
    // The banner is not in the layout; lowering it keeps it behind the buttons.
    topBanner->lower();

    // 借阅排行: the pop-up menu under the button.
    rankingMenu = new QMenu(this);
    rankingMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // Index 13 is the fourteenth button, 借阅排行, by kTopButtons' order; that table and this index
    // must change together.
    QToolButton* ranking = topButtons_[13];
    QList<QAction*> rankingEntries;
    int p = 0;
    for (const auto& [caption, target] : kPopup) {
        QAction* to = entry(u(target));
        auto* a = rankingMenu->addAction(u(caption));
        a->setObjectName(QStringLiteral("PopupItem%1").arg(++p));
        // Each pop-up item triggers its entry only while the entry is enabled, and copies the
        // entry's enabled state.
        connect(a, &QAction::triggered, to, [to] {
            if (to->isEnabled()) to->trigger();
        });
        connect(to, &QAction::changed, a, [a, to] { a->setEnabled(to->isEnabled()); });
        rankingEntries << to;
        connect(to, &QAction::changed, ranking, [ranking, rankingEntries] {
            bool any = false;
            for (QAction* e : rankingEntries) any = any || e->isEnabled();
            ranking->setEnabled(any);
        });
    }
    // The menu opens just under the button's bottom-left corner.
    connect(ranking, &QToolButton::clicked, this, [this, ranking] {
        rankingMenu->popup(ranking->mapToGlobal(QPoint(0, ranking->height())));
    });

    // Middle: the picture buttons on the left, the background picture beside them.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    sidePanel = new QFrame(central);
    sidePanel->setObjectName(QStringLiteral("Panel2"));
    sidePanel->setFixedWidth(196);
    sidePicture = new QLabel(sidePanel);
    sidePicture->setObjectName(QStringLiteral("Image3"));
    sidePicture->setScaledContents(true);
    sidePicture->setPixmap(QPixmap(pictures::path(pictures::sidePicture())));
    auto* left = new QVBoxLayout(sidePanel);
    left->setContentsMargins(14, 10, 14, 10);
    left->setSpacing(2);
    const QString picStyle = QStringLiteral(
        "QToolButton { background: rgba(255,255,255,150); border: 1px solid #9cb8d6; border-radius: 5px;"
        " color: #17375e; font-size: 13px; text-align: left; padding: 2px 6px; }"
        "QToolButton:hover { background: #ffffff; }"
        "QToolButton:disabled { color: #9aa7b4; background: rgba(255,255,255,70); }");
    // Before i = 3, 6 and 9 a gap of 12 is added, which splits the twelve buttons into four groups
    // of three.
    for (int i = 0; i < 12; ++i) {
        if (i > 0 && i % 3 == 0) left->addSpacing(12);
        QAction* a = entry(u(kFunctionEntries[i]));
        auto* b = new QToolButton(sidePanel);
        b->setObjectName(QStringLiteral("PicButton%1").arg(i + 1));
        b->setProperty("Tag", 9999);
        // The caption is the action's text plus its key, so the first button reads 书籍借阅  F1.
        b->setText(a->text() + QStringLiteral("  F%1").arg(i + 1));
        b->setIcon(QIcon(pictures::path(pictures::pictureButton(i + 1))));
        b->setIconSize(QSize(28, 28));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(38);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(picStyle);
        left->addWidget(b);
        pictureButtons_ << b;
        follow(b, a);
    }
    left->addStretch();
    sidePicture->lower();

    backgroundPanel = new QFrame(central);
    backgroundPanel->setObjectName(QStringLiteral("Panel5"));
    auto* client = new QVBoxLayout(backgroundPanel);
    client->setContentsMargins(0, 0, 0, 0);
    background = new QLabel(backgroundPanel);
    background->setObjectName(QStringLiteral("Image1"));
    background->setScaledContents(true);
    background->setMinimumSize(1, 1);
    // The Ignored size policy lets the scaled picture shrink and grow with the panel instead of
    // forcing the window to the pixmap's size.
    background->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    client->addWidget(background);
    middle->addWidget(sidePanel);
    middle->addWidget(backgroundPanel, 1);

    // Bottom: the status line.
    statusPanel = new QFrame(central);
    statusPanel->setObjectName(QStringLiteral("Panel4"));
    statusPanel->setFixedHeight(24);
    statusPanel->setFrameShape(QFrame::StyledPanel);
    auto* bottom = new QHBoxLayout(statusPanel);
    bottom->setContentsMargins(8, 0, 8, 0);
    operatorLabel = new QLabel(QStringLiteral("操作员：  "), statusPanel);
    operatorLabel->setObjectName(QStringLiteral("Label1"));
    bottom->addWidget(operatorLabel);
    bottom->addStretch();

    outer->addWidget(topPanel);
    outer->addLayout(middle, 1);
    outer->addWidget(statusPanel);
    setCentralWidget(central);
    topPanel->installEventFilter(this);
    sidePanel->installEventFilter(this);
}

// Handles only resize events of the two panels, and passes every event on to QMainWindow's filter.
bool Tfrmmain::eventFilter(QObject* o, QEvent* e) {
    // The banner and the side picture fill their panels.
    if (e->type() == QEvent::Resize) {
        if (o == topPanel) topBanner->setGeometry(topPanel->rect());
        else if (o == sidePanel) sidePicture->setGeometry(sidePanel->rect());
    }
    return QMainWindow::eventFilter(o, e);
}

// Connects a handler to an entry and records the name, so that connectEntries does not also route
// it to entries::open. Each call adds one more connection: calling on twice for a name runs both
// handlers.
void Tfrmmain::on(const QString& name, std::function<void()> f) {
    QAction* a = entry(name);
    Q_ASSERT(a);
    connect(a, &QAction::triggered, this, [f = std::move(f)] { f(); });
    connected_.insert(name);
}

// An entry counts as connected if this window handles it or a subsystem has registered it with
// entries.
bool Tfrmmain::isConnected(const QString& name) const { return connected_.contains(name) || entries::has(name); }

// The main window's own entries are handled here; every other entry opens what a subsystem
// registered for it, or says that the function is not there yet.
void Tfrmmain::connectEntries() {
    // close() goes through closeEvent, so 退出本系统 asks the same exit question as closing the window.
    on(QStringLiteral("actExit"), [this] { close(); });
    on(QStringLiteral("actBackup"), [this] { backupFromMenu(); });
    on(QStringLiteral("actRestore"), [this] { restoreFromMenu(); });
    on(QStringLiteral("actBackground"), [this] {
        const QString file = pictureChooser ? pictureChooser() : QString();
        if (!file.isEmpty()) changeBackground(file);
    });
    on(QStringLiteral("actNotepad"), [this] {
        startTool(QStringLiteral("notepad"),
                  {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("mousepad"),
                   QStringLiteral("kate"), QStringLiteral("xed"), QStringLiteral("pluma"), QStringLiteral("leafpad"),
                   QStringLiteral("featherpad"), QStringLiteral("xedit")},
                  QStringLiteral("记事本"));
    });
    on(QStringLiteral("actCalc"), [this] {
        startTool(QStringLiteral("calculator"),
                  {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                   QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")},
                  QStringLiteral("计算器"));
    });
    on(QStringLiteral("actHelp"), [] {
        const QString help = paths::file(QStringLiteral("help.doc"));
        if (!QFile::exists(help)) {
            msg::warn(QStringLiteral("没有找到软件使用手册（help.doc）！"));
            return;
        }
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
            msg::warn(QStringLiteral("没有可以打开软件使用手册（help.doc）的程序！"));
    });
    // Each skin entry saves and applies its file; 不用皮肤 passes 无, which selectSkin treats as no
    // skin.
    for (const auto& [name, file] : kSkins) {
        const QString f = u(file);
        on(u(name), [this, f] { selectSkin(f); });
    }
    on(QStringLiteral("actSkinNone"), [this] { selectSkin(QStringLiteral("无")); });

    // Every entry without a handler above calls entries::open when it is triggered, not when it is
    // connected, so registrations made after construction still count.
    for (const auto& e : entries()) {
        if (connected_.contains(e.name)) continue;
        const QString name = e.name;
        connect(entry(name), &QAction::triggered, this, [this, name] {
            if (!entries::open(name)) msg::info(QStringLiteral("该功能尚未提供！"), this);
        });
    }
}

// Given in global screen coordinates and read on each call, so it follows moves and resizes of the
// window.
QPoint Tfrmmain::backgroundCorner() const { return background->mapToGlobal(QPoint(0, 0)); }

// When Tc is 1, the 帮助 and 选择皮肤 menus and the status line are hidden. The title falls back to
// 图书馆管理系统 when no library name is set.
void Tfrmmain::prepareForOperator(int tc, const QString& libraryName, const Rights& rights) {
    const bool neutral = tc == 1;
    menu(QStringLiteral("menuHelp"))->menuAction()->setVisible(!neutral);
    menu(QStringLiteral("menuSkin"))->menuAction()->setVisible(!neutral);
    statusPanel->setVisible(!neutral);
    setWindowTitle(libraryName.isEmpty() ? QStringLiteral("图书馆管理系统") : libraryName);
    applyRights(rights);
}

void Tfrmmain::applyRights(const Rights& rights) {
    // Each action's enabled state comes from its own flag; buttons and pop-up items follow it
    // through their connections.
    for (const auto& e : entries()) entry(e.name)->setEnabled(rights.has(e.right));
}

void Tfrmmain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only non-spontaneous shows reload the background and the operator; restoring from minimised
    // does not.
    if (!e->spontaneous()) FormShow();
}

void Tfrmmain::loadBackground() {
    const QString name = app::settings()->PicturePath;
    QPixmap p;
    // The stored name is used only when it passes isSafeFileName. If it fails that check, or fails
    // to load, the default picture is shown.
    if (!name.isEmpty() && paths::isSafeFileName(name)) p.load(pictures::path(name));
    // Without a picture of its own the window shows the installed background.
    if (p.isNull()) p.load(pictures::path(pictures::defaultBackground()));
    background->setPixmap(p);
}

void Tfrmmain::FormShow() {
    // DateQuote is recomputed from the Net setting on every show.
    DateQuote = DataModule::dateQuoteFor(app::settings()->Net);
    loadBackground();
    operatorLabel->setText(QStringLiteral("操作员：  ") + app::session().OperatorName);
    // When ShowOverdue is 是, the overdue query opens at once, but only for an operator whose
    // rights enable it.
    if (app::settings()->ShowOverdue == QStringLiteral("是")) {
        QAction* a = entry(QStringLiteral("actShowCq"));
        if (a->isEnabled()) a->trigger();
    }
}

// Copies the chosen picture into the pictures folder under backgroundName, saves that name in the
// settings, then shows the picture. On any failure it returns false, and the folder, the setting
// and the window stay as they were.
bool Tfrmmain::changeBackground(const QString& file) {
    const QImage img(file);
    const QString chosen = QFileInfo(file).fileName();
    if (img.isNull() || !paths::isSafeFileName(chosen)) {
        msg::warn(QStringLiteral("无法打开这个图片文件！"));
        return false;
    }
    Settings& settings = app::settings();
    const QString before = settings->PicturePath;
    // The program's own pictures keep theirs: a chosen login.png is kept as 背景-login.png.
    const QString name = pictures::backgroundName(chosen);
    const QString target = pictures::path(name);
    // Choosing the very file that is already at the target skips the copy and only saves the name.
    const bool copy = QFileInfo(file).absoluteFilePath() != QFileInfo(target).absoluteFilePath();
    // The copy waits beside its place until the settings file has taken the new name: a
    // setting that cannot be written leaves the folder and the window as they were.
    const QString part = target + QStringLiteral(".part");
    if (copy) {
        QDir().mkpath(QFileInfo(target).absolutePath());
        // A .part left over from an earlier attempt is removed first, because QFile::copy does not
        // overwrite an existing file.
        QFile::remove(part);
        if (!QFile::copy(file, part)) {
            QFile::remove(part);
            msg::warn(QStringLiteral("背景图片无法保存到 photo 文件夹！"));
            return false;
        }
    }
    if (!settings.savePicturePath(name)) {
        QFile::remove(part);
        msg::error(Settings::notWrittenMessage());
        return false;
    }
    // The old target is removed first because QFile::rename does not overwrite. If either the
    // removal or the rename fails, the setting is set back to the earlier name.
    if (copy && ((QFile::exists(target) && !QFile::remove(target)) || !QFile::rename(part, target))) {
        QFile::remove(part);
        settings.savePicturePath(before);
        msg::warn(QStringLiteral("背景图片无法保存到 photo 文件夹！"));
        return false;
    }
    // The image already loaded is shown, so the copied file is not read again.
    background->setPixmap(QPixmap::fromImage(img));
    return true;
}

// The choice is saved first, and nothing changes if it cannot be written. The engine is switched
// off before a new skin file is set, and 无 leaves it off.
void Tfrmmain::selectSkin(const QString& file) {
    if (!app::settings().saveSkin(file)) {
        msg::error(Settings::notWrittenMessage());
        return;
    }
    SkinEngine& se = app::skin();
    se.setActive(false);
    if (file == QStringLiteral("无")) return;
    se.setSkinFile(SkinEngine::skinPath(file));
    se.setActive(true);
}

// A command under [tools] in the settings takes priority and is split like a shell line into a
// program and its arguments. Example: "gedit --new-window" gives program gedit and one argument.
// Otherwise the first candidate found on PATH runs with no arguments.
void Tfrmmain::startTool(const QString& key, const QStringList& candidates, const QString& what) {
    QString command = app::settings().iniText(QStringLiteral("tools"), key).trimmed();
    QStringList args;
    if (!command.isEmpty()) {
        args = QProcess::splitCommand(command);
        command = args.isEmpty() ? QString() : args.takeFirst();
    } else {
        for (const auto& c : candidates) {
            command = QStandardPaths::findExecutable(c);
            if (!command.isEmpty()) break;
        }
    }
    if (command.isEmpty() || !QProcess::startDetached(command, args))
        msg::warn(QStringLiteral("没有找到%1程序！请在设置文件的 [tools] %2 中指定。").arg(what, key));
}

// Does nothing without a connection. It proposes today's date in the backup folder, then appends
// backupstore's extension to the name the librarian picks.
void Tfrmmain::backupFromMenu() {
    if (!app::session().hasConnection()) return;
    const Connection& c = app::session().connection();
    const QString folder = paths::file(QStringLiteral("backup"));
    QDir().mkpath(folder);
    const QString ext = backupstore::extension(c);
    const QString name = backupChooser ? backupChooser(folder, Day::today().toString(),
                                                       QStringLiteral("*") + ext)
                                       : QString();
    if (name.isEmpty()) return;
    const QString target = name + ext;
    try {
        backupstore::copyTo(c, target, app::settings()->ServerCatalogue);
        msg::warn(QStringLiteral("备份文件成功！文件路径为：") + target);
    } catch (const DbError&) {
        msg::error(backupstore::failureMessage());
    }
}

void Tfrmmain::restoreFromMenu() {
    msg::info(QStringLiteral("请使用《数据库还原工具》,在安装图书管理软件的文件夹下，还原时请关闭图书管理软件！"));
}

// Opens TfrmExit and acts on its choice: 取消退出 keeps the program open, 备份退出 backs up first, and any
// other choice lets the close go ahead.
bool Tfrmmain::FormCloseQuery() {
    const QString choice = windows::open<TfrmExit>()->ExitChoice;
    if (choice == QStringLiteral("取消退出")) return false;
    if (choice == QStringLiteral("备份退出")) {
        // A failed backup keeps the program open: the librarian may mend the folder and try
        // again, or leave with 直接退出.
        QString why;
        if (!backupstore::exitBackup(&why)) {
            msg::error(backupstore::exitFailureMessage(why), this);
            return false;
        }
    }
    return true;
}

void Tfrmmain::closeEvent(QCloseEvent* e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    e->accept();
    // exited is emitted only after the close has been accepted.
    emit exited();
}

// Settings and the operator's rights are applied before the window is shown, so the entries
// already carry their enabled state when it appears.
void Tfrmmain::showForOperator() {
    const SettingValues& v = app::settings().values();
    prepareForOperator(v.Tc, v.LibraryName, app::session().OperatorRights);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    showMaximized();
    activateWindow();  // the function keys work at once
}
