#pragma once
// The About box.

#include <QDialog>

class QLabel;
class QPushButton;

class TFormAbout final : public QDialog {
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Authorship = nullptr;
    QLabel* Contact = nullptr;
    QPushButton* OKButton = nullptr;

    // Where the next showing puts the box, in screen coordinates. The first
    // showing centres it on the screen instead.
    void PlaceAt(int left, int top);

    void FormActivate();
    void OKButtonKeyPress(QChar key);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool FPositionSpent = false;
    QPoint FPlace;
};
