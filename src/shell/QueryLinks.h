#pragma once
// The loan and return queries a list opens for its current record (a book, a reader) by its
// number. They come with the counter, which registers them in the typed registry when it
// starts (booklinks::Queries for the book list, readerlinks::Queries for the reader list); a
// list shown without the counter has none.

#include <QString>

class QueryLinks {
public:
    virtual ~QueryLinks() = default;
    virtual void openLoans(const QString& number) = 0;    // the loans still out
    virtual void openReturns(const QString& number) = 0;  // the loan history
};
