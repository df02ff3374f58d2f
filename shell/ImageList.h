#pragma once

#include <QIcon>
#include <QString>

#include <vector>

class QAbstractButton;

// A window's pictures, addressed by index the way its buttons and tree nodes pick them. A button
// remembers the index it shows, so that the window can tell which picture is up.
class TImageList {
public:
    TImageList() = default;
    explicit TImageList(std::vector<QIcon> Icons) : fIcons(std::move(Icons)) {}

    int Count() const { return int(fIcons.size()); }
    // An empty icon outside the list.
    QIcon Icon(int Index) const;
    void Show(QAbstractButton& Button, int Index) const;
    // The index a button shows; -1 when it shows none of a list.
    static int ShownIndex(const QAbstractButton& Button);

private:
    std::vector<QIcon> fIcons;
};
