#pragma once

#include <QFrame>

class QPainter;
class TPage;
class TQuorima;

// Shows one sheet page on a paint box: at the page's own view, or fitted into the box.
class TFramePage : public QFrame {
    Q_OBJECT

public:
    explicit TFramePage(QWidget* Parent = nullptr);

    TPage* Page() const { return fPage; }
    // Only keeps the page: the next paint of the box shows it.
    void SetPage(TPage* Value);
    // Draws the page into the paint box's area of Canvas. A page that is no longer one of the open
    // project's pages (another project was opened meanwhile) is not drawn.
    void paperPaint(QPainter& Canvas);

    // The paint box, the frame less a margin of 3 pixels on every side.
    QWidget* paper;
    // False: the page at its own view scale; true: fitted into the paint box. Owners set it
    // before they give the frame its page.
    bool fFit = false;

private:
    bool PageIsOpen() const;

    TPage* fPage = nullptr;
    // The application object of the page, kept so that the page need not be asked again.
    TQuorima* fQuorima = nullptr;
};
