#pragma once
// The in-game warning page with a Cancel choice, shown as overlay 9 of the
// in-game page stack. (Placeholder: the page stack does not exist yet; the
// page keeps its owner and text so its callers behave as they will.)

class cWarningOwner {
public:
    virtual ~cWarningOwner() = default;
    // Whether this owner lets another take the page over.
    virtual bool allowWarningTakeOver() const { return false; }
};

class cCancelWarningScreen {
public:
    static bool isAvailable();
    static bool isShownFor(const cWarningOwner* owner);
    // Shown for any owner.
    static bool isOpen();
    static bool show(const cWarningOwner* owner);
    static void hide(const cWarningOwner* owner);
    static void setText(const char* text, const cWarningOwner* owner);

    // Placeholder controls.
    static void setAvailable(bool available);
    static const char* text();
};
