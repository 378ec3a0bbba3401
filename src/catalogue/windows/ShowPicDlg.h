#pragma once
// "放大": a picture (a cover, a reader's photo) shown enlarged; the caller sets the picture and
// shows the window modally.

#include <QDialog>

class QLabel;
class QPixmap;

class TfrmShowPic : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowPic(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);

private:
    QLabel* picture_;  // Image1, stretched over the window
};
