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
//
// The look-ups run asynchronously: run() starts one and returns; the window keeps painting
// and the look-up reports back through the window's look-up functions (TfrmAddBook: the ISBN
// and title boxes, the chosen source, the status line, the cover, lookupEnded).

class TfrmAddBook;

namespace booklookup {

enum class Action {
    Isbn,                // SpeedButton8, and Enter in the ISBN box Edit2 with a text
    Title,               // SpeedButton16 点击搜书名, and Enter in the title box Edit12
    BookInfo1,           // Button12: the outside API's book request for the ISBN box
    BookInfo2,           // Button13: the same (the answer is taken apart with the request)
    BookInfo3,           // Button14: the outside API's picture of CurrentIsbn
    CoverSearch,         // SpeedButton15
    NextCover,           // SpeedButton9 换一幅图
    CoverAgain,          // SpeedButton12 重搜图片
    FindCover,           // Button1 搜索图片: the cover search of CurrentIsbn
    LoadCover,           // Button2 获取图片: bookpic/ + CurrentIsbn + ".jpg" shown and stored
    ReferenceCatalogue,  // Button4 澜瀚版, SpeedButton13
    BackupChosen,        // RadioButton3 备服务器 clicked: a session of the national library's web catalogue
};

// The sources of the ISBN and title searches (the radio buttons of the look-up group).
enum class Source {
    Main,     // RadioButton6 主服务器
    Backup,   // RadioButton3 备服务器
    English,  // RadioButton4 英文图书
    Z3950,    // Z39.50, shown when a Z39.50 server is set
};

// What becomes of the window's boxes and focus when a look-up ends.
enum class Ending {
    Untouched,      // nothing: the title search, a cancelled picker, a database error
    IsbnRefused,    // focus the ISBN box
    TitleRefused,   // focus the title box
    Filled,         // clear the ISBN box, focus the book number, show the row's cover
    Kept,           // the ISBN box keeps its text; focus the book number
};

class Handlers {
public:
    virtual ~Handlers() = default;
    // Each showing of the window, after its own steps (the national library's session).
    virtual void shown(TfrmAddBook& window) { (void)window; }
    // The window is closing: a look-up still running stops and writes nothing more.
    virtual void closing(TfrmAddBook& window) { (void)window; }
    virtual bool handles(Action a) const = 0;
    // Starts the look-up on the window's edited row (TfrmAddBook::dataSet()).
    virtual void run(Action a, TfrmAddBook& window) = 0;
};

}  // namespace booklookup
