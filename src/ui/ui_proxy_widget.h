#pragma once
// The page layer: the one widget at the root of the running UI, a stack of
// at most four pages of which the top one takes the input and the focus.
// Every page updates each frame; the pages below the top are drawn dimmed
// unless only the top is to be drawn. The layer never frees a page.

#include <cstdint>

#include "ui/widget.h"

class cUiProxyWidget : public cWidget {
public:
    static constexpr int kMaxPages = 4;

    cUiProxyWidget() : cWidget(nullptr) {}

    int handleEvent(const sUiEvent& event) override;
    int acceptsFocus() override { return 1; }
    void update(float seconds) override;
    void draw(cUiDrawContext* context) override;
    // Writes nothing while the stack is empty.
    void getRect(sUiRect* rect) override;
    void onFocus() override;
    void onUnfocus() override;

    // False (nothing changes) when the stack is full or the page is null.
    bool push(cWidget* page);
    void remove(cWidget* page);
    int contains(const cWidget* page) const;
    cWidget* top() const { return m_count ? m_pages[m_count - 1] : nullptr; }
    int count() const { return m_count; }
    void setTopOnly(int flag) { m_topOnly = flag; }

private:
    cWidget* m_pages[kMaxPages] = {};
    int m_count = 0;
    std::int32_t m_topOnly = 0;
};

void SetUiProxyWidget(cUiProxyWidget* layer);
cUiProxyWidget* GetUiProxyWidget();
