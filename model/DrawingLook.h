#pragma once

#include <exception>
#include <functional>

// A drawing of a page that the user can end between two of its elements: while a scope lives on
// a thread, the page drawing of that thread calls its Look after each element (an export of a
// script looks at the stop window there). No exception crosses the drawing, which would leave
// the painter's saved states behind: what Look raises ends the drawing at that element, and
// RaiseFailure raises it again once the painter is done.
class TDrawingLook {
public:
    explicit TDrawingLook(std::function<void()> Look);
    ~TDrawingLook();
    TDrawingLook(const TDrawingLook&) = delete;
    TDrawingLook& operator=(const TDrawingLook&) = delete;

    // For the page drawing, after each element: false once the drawing is to end.
    static bool GoOn();
    void RaiseFailure() const;

private:
    std::function<void()> fLook;
    std::exception_ptr fFailure;
    TDrawingLook* fOuter;
};
