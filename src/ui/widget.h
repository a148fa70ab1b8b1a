#pragma once
// The base of every widget and page: the focus word, the notification path
// up to the page, and the six widget state names that component and font-set
// sections use as keys.

#include <cstdint>

#include "ui/ui_event_queue.h"

class cUiDrawContext;

// Widget states; every per-state table is indexed by them.
enum eUiState : std::int32_t {
    kUiStateNormal = 0,
    kUiStateHighlight = 1,
    kUiStateHighlightAlt = 2,
    kUiStateDisabled = 3,
    kUiStateDisHighlight = 4,
    kUiStatePressing = 5,
    kUiStateCount = 6,
    kUiStateNone = 6,
};

// Left, top, right, bottom in UI screen units.
struct sUiRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

// Legend bits a focused widget asks the in-game legend line for.
enum eUiLegend : std::int32_t {
    kUiLegendSelect = 0x02,
    kUiLegendCancel = 0x04,
    kUiLegendBack = 0x08,
    kUiLegendMove = 0x10,
    kUiLegendChange = 0x20,
};

class cWidget {
public:
    explicit cWidget(cWidget* parent) : m_parent(parent) {}
    virtual ~cWidget() = default;
    cWidget(const cWidget&) = delete;
    cWidget& operator=(const cWidget&) = delete;

    // 0 when the widget used the event, non-zero so the page may navigate.
    virtual int handleEvent(const sUiEvent& event) = 0;
    // Builds and releases drawing resources; containers pass them on.
    virtual void show() {}
    virtual void hide() {}
    virtual int acceptsFocus() = 0;
    virtual void update(float seconds) = 0;
    virtual void draw(cUiDrawContext* context) = 0;
    // Sent upward by a child; pages override it for their codes.
    virtual int notify(std::int32_t code, std::int32_t value);
    virtual void getRect(sUiRect* rect) = 0;
    virtual std::int32_t legendFlags() { return 0; }
    virtual void onFocus() = 0;
    virtual void onUnfocus() = 0;

    // The only ways the focus word changes.
    static void activate(cWidget* widget);
    static void deactivate(cWidget* widget);
    static int isFocused(const cWidget* widget) { return widget->m_focused; }
    static cWidget* getParent(const cWidget* widget) { return widget->m_parent; }

private:
    cWidget* m_parent;
    std::int32_t m_focused = 0;
};

// "normal" .. "pressing" for 0..5; null for any other index.
const char* UiStateName(int state);
// The first state whose name matches exactly, 6 when none does.
int UiStateFromName(const char* text);
