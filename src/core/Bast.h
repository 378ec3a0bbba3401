#pragma once
// The small non-visual helper placed on list and entry windows; the windows use only Split.

#include <QObject>
#include <QStringList>

class Connection;

class TBast : public QObject {
    Q_OBJECT
public:
    enum TDBObject { pAccess, pMSSQL };

    explicit TBast(QObject* parent = nullptr);

    const Connection* AdoConnection = nullptr;

    TDBObject DBObject() const { return db_; }
    void setDBObject(TDBObject d);
    QString dateQuote() const { return dateQuote_; }
    QString stringQuote() const { return stringQuote_; }

    // Splits `text` at each occurrence of `delimiter`; an empty text gives an empty list,
    // a delimiter at either end gives an empty entry there.
    static QStringList Split(const QString& text, QChar delimiter);

private:
    TDBObject db_ = pAccess;
    QString dateQuote_;
    QString stringQuote_;
};
