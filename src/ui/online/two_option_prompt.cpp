/*
 * Keeps one prompt object and lays it over the current page to ask a question with two answers.
 * One of the create functions has to run first; ShowTwoOptionPrompt then hands the texts and
 * callbacks to ask, which stores them and pushes the page on the proxy layer. A pressed answer
 * goes through answer, which takes the page off and then invokes the callback. The callbacks are
 * borrowed pointers, so they have to stay alive as long as the prompt can use them.
 */
#include "ui/online/two_option_prompt.h"

#include <memory>

#include "core/host_log.h"
#include "ui/ui_proxy_widget.h"

namespace {

// File scope: the one prompt of the front end or of the in-game menus, replaced by each.
std::unique_ptr<cTwoOptionPrompt> g_prompt;

void Replace(const char* layout) {
    // The old prompt is destroyed before the new one is built; the assignment alone would build
    // first and destroy afterwards.
    g_prompt.reset();
    g_prompt = std::make_unique<cTwoOptionPrompt>(layout);
}

}  // namespace

cTwoOptionPrompt::cTwoOptionPrompt(const char* layoutName)
    : cNamedLayoutPage(layoutName, nullptr),
      m_option1(this, &cTwoOptionPrompt::answerFirst, &cTwoOptionPrompt::firstEnabled),
      m_option2(this, &cTwoOptionPrompt::answerSecond, &cTwoOptionPrompt::secondEnabled),
      m_back(this, &cTwoOptionPrompt::answerBack, &cTwoOptionPrompt::backEnabled) {
    bind("Title", &m_title);
    bind("Prompt", &m_prompt);
    bind("Option1Text", &m_firstText);
    bind("Option2Text", &m_secondText);
    bind("Option1", &m_option1);
    bind("Option2", &m_option2);
    bind("Back", &m_back);
    BuildPageNow(this);
}

bool cTwoOptionPrompt::ask(const std::string& title, const std::string& prompt, const std::string& firstText,
                           cUiHandler* first, const std::string& secondText, cUiHandler* second, cUiHandler* back) {
    cUiProxyWidget* layer = GetUiProxyWidget();
    if (!first || !second) {
        HostLog("ui: a two-option prompt without both answers is refused\n");
        return false;
    }
    // Refused before a field changes, so a second question cannot replace the texts and callbacks
    // of the one on the screen.
    if (layer && layer->contains(this)) return false;
    m_first = first;
    m_second = second;
    m_backCallback = back;
    if (!setTitle(title)) m_title.setText(title);
    m_prompt.setText(prompt);
    m_firstText.setText(firstText);
    m_secondText.setText(secondText);
    // Without a layer the fields above are already set, but nothing is shown and the result is
    // false.
    return layer && layer->push(this);
}

int cTwoOptionPrompt::answer(cUiHandler* callback) {
    // Taken off before the callback runs, so the callback can ask the next question: with the
    // prompt still on the layer, ask would return false.
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->remove(this);
    return callback ? callback->invoke() : 0;
}

int cTwoOptionPrompt::answerFirst() { return answer(m_first); }
int cTwoOptionPrompt::answerSecond() { return answer(m_second); }
// With no Back callback the press does nothing and the prompt stays up.
int cTwoOptionPrompt::answerBack() { return m_backCallback ? answer(m_backCallback) : 0; }
int cTwoOptionPrompt::firstEnabled() { return m_first ? m_first->isEnabled() : 0; }
int cTwoOptionPrompt::secondEnabled() { return m_second ? m_second->isEnabled() : 0; }
int cTwoOptionPrompt::backEnabled() { return m_backCallback ? m_backCallback->isEnabled() : 0; }

// The results are sums of bits: 2 is there in every case, Back adds 8, and 16 is added only when
// both answers are enabled. Both answers with Back give 2 + 8 + 16 = 26; one enabled answer
// without Back gives 2.
std::int32_t cTwoOptionPrompt::legendFlags() {
    const bool back = backEnabled() != 0;
    if (firstEnabled() && secondEnabled()) return back ? 26 : 18;
    return back ? 10 : 2;
}

void CreateTwoOptionPrompt() { Replace("GenericTwoPromptScreen.layout"); }
void CreateIngameTwoOptionPrompt() { Replace("GenericTwoPromptIngameScreen.layout"); }
void DestroyTwoOptionPrompt() { g_prompt.reset(); }
cTwoOptionPrompt* GetTwoOptionPrompt() { return g_prompt.get(); }

bool ShowTwoOptionPrompt(const std::string& title, const std::string& prompt, const std::string& firstText,
                         cUiHandler* first, const std::string& secondText, cUiHandler* second, cUiHandler* back) {
    if (!g_prompt) {
        HostLog("ui: no two-option prompt to ask with\n");
        return false;
    }
    return g_prompt->ask(title, prompt, firstText, first, secondText, second, back);
}

// Takes the prompt off without invoking a callback, so the one who asked is not told. A second
// call finds the prompt gone from the layer and returns false.
bool CloseTwoOptionPrompt() {
    cUiProxyWidget* layer = GetUiProxyWidget();
    if (!g_prompt || !layer || !layer->contains(g_prompt.get())) return false;
    layer->remove(g_prompt.get());
    return true;
}
