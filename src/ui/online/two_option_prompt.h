#pragma once
// The one page that asks the player a question with two answers: the
// caller gives a title, a prompt, the two answer texts and the callbacks of
// the answers (both required) and of Back (optional); the prompt pushes
// itself over whatever is shown and takes itself off before an answer's
// callback runs.

#include <string>

#include "ui/named_layout_page.h"
#include "ui/ui_text_source.h"

class cTwoOptionPrompt : public cNamedLayoutPage {
public:
    explicit cTwoOptionPrompt(const char* layoutName);

    std::int32_t legendFlags() override;

    // False (nothing shown) without a prompt or an answer callback, or while
    // the prompt is shown already.
    bool ask(const std::string& title, const std::string& prompt, const std::string& firstText, cUiHandler* first,
             const std::string& secondText, cUiHandler* second, cUiHandler* back);

    const cUiTextSource& titleText() const { return m_title; }
    const cUiTextSource& promptText() const { return m_prompt; }
    const cUiTextSource& firstText() const { return m_firstText; }
    const cUiTextSource& secondText() const { return m_secondText; }

    int answerFirst();
    int answerSecond();
    int answerBack();

private:
    int firstEnabled();
    int secondEnabled();
    int backEnabled();
    int answer(cUiHandler* callback);

    cUiCallback<cTwoOptionPrompt> m_option1;
    cUiCallback<cTwoOptionPrompt> m_option2;
    cUiCallback<cTwoOptionPrompt> m_back;
    cUiTextSource m_title;
    cUiTextSource m_prompt;
    cUiTextSource m_firstText;
    cUiTextSource m_secondText;
    cUiHandler* m_first = nullptr;
    cUiHandler* m_second = nullptr;
    cUiHandler* m_backCallback = nullptr;
};

void CreateTwoOptionPrompt();
void CreateIngameTwoOptionPrompt();
void DestroyTwoOptionPrompt();
cTwoOptionPrompt* GetTwoOptionPrompt();
bool ShowTwoOptionPrompt(const std::string& title, const std::string& prompt, const std::string& firstText,
                         cUiHandler* first, const std::string& secondText, cUiHandler* second, cUiHandler* back);
bool CloseTwoOptionPrompt();
