#pragma once
// The look-ups of the book entry window: the ISBN look-up, the outside book-information
// services, the cover-picture search and the reference catalogue. They belong to the exchange
// subsystem, which lies above the catalogue, so the entry window reaches them through this
// interface: the exchange subsystem implements Handlers and registers it in the registry
// (core/Registry.h) at start-up; the window asks the registry for it.
//
//   class ExchangeLookups : public booklookup::Handlers { ... };
//   registry::add<booklookup::Handlers>(std::make_shared<ExchangeLookups>());
//   // the window:
//   if (booklookup::Handlers* h = registry::get<booklookup::Handlers>()) ...
//
// Until handlers are registered (or for an action they do not handle) the window's look-up
// controls tell the librarian that the function is not there yet.

class TfrmAddBook;

namespace booklookup {

enum class Action {
    Isbn,                // SpeedButton8, and Enter in the ISBN box Edit2 with a text
    BookInfo1,           // Button12
    BookInfo2,           // Button13
    BookInfo3,           // Button14
    CoverSearch,         // SpeedButton15
    NextCover,           // SpeedButton9 换一幅图
    CoverAgain,          // SpeedButton12 重搜图片
    ReferenceCatalogue,  // Button4 澜瀚版, SpeedButton13
};

class Handlers {
public:
    virtual ~Handlers() = default;
    // Each showing of the window, after its own steps (the national library's session).
    virtual void shown(TfrmAddBook& window) { (void)window; }
    virtual bool handles(Action a) const = 0;
    // Runs the look-up on the window's edited row (TfrmAddBook::dataSet()).
    virtual void run(Action a, TfrmAddBook& window) = 0;
};

}  // namespace booklookup
