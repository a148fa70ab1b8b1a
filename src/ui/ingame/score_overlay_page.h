#pragma once
// One of the six scoreboard overlays of the in-game page stack, with the
// options page of its end screen when it has one: the options draw after
// the board, take input first, and answer the stack's question.

#include <memory>

#include "ui/ingame/score_board_page.h"
#include "ui/ingame/score_options_page.h"

class cScoreOverlayPage : public cScoreBoardPage {
public:
    // optionsLayout: none for the board in play.
    cScoreOverlayPage(int kind, const char* layout, const char* optionsLayout, cIngameSubPage* owner);
    ~cScoreOverlayPage() override;

    void draw(cUiDrawContext* context) override;
    int handleEvent(const sUiEvent& event) override;
    void update(float seconds) override;
    void show() override;
    void hide() override;
    int query() override;
    std::int32_t legendFlags() override;

    cScoreOptionsPage* optionsPage() const { return m_options.get(); }

private:
    std::unique_ptr<cScoreOptionsPage> m_options;
};
