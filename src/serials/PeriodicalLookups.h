#pragma once
// The outside look-ups of the periodical entry window (its group "特色功能：输入ISSN号自动通过互联网
// 查找期刊信息"): the book-data service by ISSN or title and the national library's web
// catalogue. Whoever builds them implements Handlers and registers it in the registry
// (core/Registry.h) at start-up; the window asks the registry for it:
//
//   registry::add<periodicallookups::Handlers>(std::make_shared<PeriodicalLookupHandlers>());
//   // the window:
//   if (periodicallookups::Handlers* h = registry::get<periodicallookups::Handlers>()) ...
//
// Until handlers are registered (or for an action they do not handle) the window tells the
// librarian that the function is not there yet. A handler writes into the window's record
// (TfrmAddqikan::record()), never posts it, and reads and moves the boxes through the window.

class TfrmAddqikan;

namespace periodicallookups {

enum class Action {
    Search,  // SpeedButton3 开始互联网检索, and Enter in either search box
};

class Handlers {
public:
    virtual ~Handlers() = default;
    // Each showing of the window, after its own steps (the national library's session).
    virtual void shown(TfrmAddqikan& window) { (void)window; }
    virtual bool handles(Action a) const = 0;
    virtual void run(Action a, TfrmAddqikan& window) = 0;
    // The window closes; a search still running stops.
    virtual void closing(TfrmAddqikan& window) { (void)window; }
};

}  // namespace periodicallookups
