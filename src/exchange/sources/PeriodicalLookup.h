#pragma once
// The look-ups of the periodical entry window without its screen. The window implements
// PeriodicalHost and calls search() from its search button (and Enter in either box):
//
//   "搜ISSN号", "主服务器"   the book-data service by ISSN (getqk)
//   "搜ISSN号", "备服务器"   the national library's web catalogue (the page fetch, by ISSN)
//   "搜期刊名", either       the book-data service by title (getqkname)
//
// The boxes are checked first (PeriodicalRules.h; a refusal is a warning and the box gets the
// focus); an ISSN typed without "-" is written back into its box with one. The service
// reports "未找到记录！" or "无法连接到服务器，请检查网络，或者选用其他服务器！" (warnings); the
// national library "未找到匹配记录！请尝试连接其他服务器！" (information). One record is written into
// the row at once, several go through the result picker first. Every search ends with the
// progress window closed and one call of PeriodicalHost::finished; a search while one runs is
// refused.

#include <QObject>
#include <QPointer>

#include "exchange/sources/Fetcher.h"

class DataSet;

namespace lookup {

enum class PeriodicalEnding {
    Untouched,     // nothing: a failure, nothing found, the picker cancelled
    IssnRefused,   // focus the ISSN box
    TitleRefused,  // focus the title box
    IssnFilled,    // clear the ISSN box, focus the number box
    TitleFilled,   // clear the title box, focus the number box
};

class PeriodicalHost {
public:
    virtual ~PeriodicalHost() = default;
    // The edited row: a dataset on 期刊资料 in insert or edit state.
    virtual DataSet& row() = 0;
    // The ISSN box gets the text that is searched.
    virtual void setIssnBox(const QString& text) = 0;
    // The result picker: the index chosen, or -1.
    virtual int chooseRecord(const Records& records) = 0;
    // The progress window (TfrmDaoChu): opened with a text (bar at 10), its bar and text, closed.
    virtual void progressOpen(const QString& text) = 0;
    virtual void progressStep(int percent, const QString& text) = 0;
    virtual void progressClose() = 0;
    virtual void finished(PeriodicalEnding e) = 0;

    // Messages ("提示"): the information box, a warning, the error dialog. By default through
    // msg::; the look-up itself opens no box.
    virtual void info(const QString& text);
    virtual void warn(const QString& text);
    virtual void error(const QString& text);
};

class PeriodicalLookup : public QObject {
    Q_OBJECT
public:
    explicit PeriodicalLookup(PeriodicalHost& host, FetchManager& sources = manager(), QObject* parent = nullptr);
    ~PeriodicalLookup() override;

    struct Options {
        bool byIssn = true;      // "搜ISSN号" (else "搜期刊名")
        bool mainServer = true;  // "主服务器" (else "备服务器")
    };
    // The search button: the boxes' texts as typed. False, and nothing done, while a search runs.
    bool search(const QString& issnBox, const QString& titleBox, const Options& options);
    bool isRunning() const { return fetcher_ != nullptr; }
    // The catalogue session handed to the national library's look-up (the frame's GT_Session).
    void setCatalogueSession(const QString& session) { session_ = session; }

private:
    void fetch(Source s, const Request& r, const QString& progressText, PeriodicalEnding filled);
    void done(const Outcome& o, bool catalogue, PeriodicalEnding filled);
    void closeProgress();

    PeriodicalHost& host_;
    FetchManager& sources_;
    QPointer<Fetcher> fetcher_;
    Records records_;
    QString session_;
    bool progressOpen_ = false;
};

}  // namespace lookup
