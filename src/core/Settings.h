#pragma once
// Every setting the program keeps for the run, in one place: the values of the settings file
// (set_ini/init_ini.ini, read when the data module starts and when the login window shows)
// and the switches of the database (参数设置 and 系统信息, read when the login window shows).
// Windows read them through app::settings(); each value has one save path here, which writes
// its store and the value kept for the run together, or neither.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class Connection;
class QSettings;

// The values, named after their keys or after the names the windows use for them.
struct SettingValues {
    // The settings file, read when the data module starts.
    int Tc = 1;          // [SetUserInfo] tc: 1 = neutral banner, no help or skin menus
    int Lhb = 0;         // [setnet] lhb: the reference catalogue on SQL Server
    int Hh = 1;          // [setnet] hh
    int Ss = 1;          // [setnet] ss
    int Dl = 0;          // [setnet] dl: use the proxy
    QString DlIp, DlSort, DlName, DlPass;
    int Chongfu = 0;     // [setnet] chongfu: ask before lending a book read before
    int Auto = 0;        // [setnet] auto
    int OneLend = 1;     // [setnet] onelend: 1 = lend at each scan
    int Fenleishu = 0;   // [setnet] fenleishu: class digits taken for 分类
    int Net = 0;         // [setnet] net: 0 = embedded database, 1 = SQL Server
    QString Backup;      // [setnet] backup: the folder of the exit backups
    QString SoftType = QStringLiteral("学校");  // [setnet] softtype: 学校 or 单位
    QString BranchGroupLabel = QStringLiteral("学生班级");
    QString StatisticsMode = QStringLiteral("52716");  // [pw] pass: "0" = counts only
    QString ServerName, ServerUser, ServerPassword, ServerCatalogue;  // [setnet] sn, sa, pw, dn
    QString Z3950Host, Z3950Port, Z3950Database, Z3950User, Z3950Password;  // [z3950]

    // The settings file, read when the login window shows.
    QString PicturePath;  // [picturepath] pathstr: the background picture under photo/
    int ComPost = 0;      // [SetCard] ComPost
    bool IsOpenCard = false;  // [OpenCard] IsOpenCard

    // The database, read when the login window shows.
    QString LibraryName;
    QString ShowOverdue = QStringLiteral("否");
    int OneToOne = 1;     // 1 = one row per copy, 0 = counted copies
    int ValidPeriod = 0;  // card validity in years
    int ReturnMode = 1;   // 1 = all loans listed, 0 = reader then books, 2 = return at each scan
    QString KindColumns = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN");
};

// What the system parameters window saves at once.
struct SystemParameters {
    QString bookFine, periodicalFine;  // written only into a new 参数设置 row
    int validYears = 0;
    int pageSize = 100;
    QString showOverdue;
    QString kindColumns;  // already checked
    bool oneToOne = true;
    int returnMode = 1;
    bool hh = false;
    int ss = 1;
    bool chongfu = false;
    bool autoNumber = false;
    bool school = true;
    bool oneLend = true;
    int fenleishu = 0;
    QString backup;
};

class Settings {
public:
    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    const SettingValues* operator->() const { return &v_; }
    const SettingValues& values() const { return v_; }
    // The values themselves, for tests that set up a run; the program writes through the
    // save paths below.
    SettingValues& valuesForTest() { return v_; }

    // Opens the settings file; false when it exists but cannot be read.
    bool openFile(const QString& path);
    bool isFileOpen() const { return ini_ != nullptr; }
    void closeFile();

    // One key of the settings file; a missing or malformed value gives `def`.
    int iniInt(const QString& section, const QString& key, int def) const;
    QString iniText(const QString& section, const QString& key, const QString& def = {}) const;
    bool hasIniKey(const QString& section, const QString& key) const;

    struct IniValue {
        QString section, key;
        QVariant value;
    };
    // What the librarian is told when the settings file could not be written.
    static QString notWrittenMessage();

    // Writes keys of the settings file together: true when the file took them all; otherwise
    // the file and the values of the run stay as they were.
    bool writeIni(const QList<IniValue>& values);

    // Where the database's part of a save runs: `work` gets a connection to the database the
    // save's connection is open on (that connection itself, or one of a worker's own on its
    // thread) and runs there; the call returns when it has ended and throws what it threw.
    using DatabaseRun = std::function<void(const std::function<void(const Connection&)>& work)>;

    // The values of the data module's start (see SettingValues).
    void readStartValues();
    // The values the login window reads when it shows: the file's and the database's.
    void readLoginValues(const Connection* c);

    // Save paths: each writes its store and the value kept for the run; false when the
    // settings file could not be written (nothing changed then). Database errors throw.
    bool saveProxy(bool on, const QString& ip, const QString& port, const QString& user, const QString& password);
    bool savePicturePath(const QString& name);
    bool saveSkin(const QString& file);
    bool saveOpenCard(bool on);
    // 参数设置 and the settings file. The switches the window refreshes at once (return mode,
    // title columns, the counter switches, the backup folder) take their new values; 显示超期,
    // 一对一 and 有效期 take effect at the next start. The row is written in one transaction with
    // the kept titles of the books counted anew by new title columns (a long step in a large
    // library: bookfiguresstore::countsTitlesAnew), run through `run` (on `c` when empty); the
    // settings file is written before it and put back as it was when it fails.
    bool saveSystemParameters(const Connection& c, const SystemParameters& p, const DatabaseRun& run = {});

private:
    // writeIni(), keeping in `before` what the keys held (invalid: none) for putBack().
    bool writeIniKeeping(const QList<IniValue>& values, QList<QVariant>& before);
    void putBack(const QList<IniValue>& values, const QList<QVariant>& before);

    std::unique_ptr<QSettings> ini_;
    SettingValues v_;
};
