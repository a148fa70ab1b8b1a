#pragma once
// The abstract page: children in drawing order (earlier ones lie behind),
// show, hide, update and draw passed on to them, and a rectangle that
// covers them, symmetric about the screen's centre x 320. The children are
// not owned; the concrete page destroys the ones it made.

#include <vector>

#include "ui/widget.h"

class cPageContainer : public cWidget {
public:
    static constexpr float kCentreX = 320.0f;

    explicit cPageContainer(cWidget* parent) : cWidget(parent) {}

    void show() override;
    void hide() override;
    void update(float seconds) override;
    void draw(cUiDrawContext* context) override;
    void getRect(sUiRect* rect) override;
    // The page's own work of a frame, before its children update.
    virtual void updateSelf(float) {}

    void addChild(cWidget* widget) { m_children.push_back(widget); }
    void addChildFront(cWidget* widget) { m_children.insert(m_children.begin(), widget); }
    void reserveChildren(int count);
    const std::vector<cWidget*>& children() const { return m_children; }
    auto childrenBegin() const { return m_children.begin(); }
    auto childrenEnd() const { return m_children.end(); }

private:
    std::vector<cWidget*> m_children;
};
