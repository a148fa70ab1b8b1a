/*
 * Keeps scoreboard rows sorted as they are added and mirrors them into the list box when there is
 * one. The list box works with raw pointers to rows owned by m_rows, so the two are changed in
 * step.
 */
#include "ui/ingame/score_list.h"

#include <algorithm>

#include "ui/list_box_widget.h"

void cScoreRow::onAttached() {
    setCellText(0, m_name);
    setCellText(1, std::to_string(m_score));
    setCellText(2, std::to_string(m_kills));
}

// Equal rows give false both ways, the strict ordering that std::upper_bound requires.
bool cScoreRow::before(const cScoreRow& a, const cScoreRow& b) {
    if (a.m_score != b.m_score) return a.m_score > b.m_score;
    return a.m_kills > b.m_kills;
}

cScoreList::cScoreList() : cUiListSource(3) {
    setColumnWidth(0, 180);
    setColumnWidth(1, 30);
    setColumnWidth(2, 28);
    setColumnAlignment(0, 0);
    setColumnAlignment(1, 1);
    setColumnAlignment(2, 1);
}

cScoreList::~cScoreList() { clear(); }

void cScoreList::add(int player, const std::string& name, int score, int kills, int deaths, bool selected) {
    auto row = std::make_unique<cScoreRow>(player, name, score, kills, deaths);
    // upper_bound finds the place after all equal rows, so ties keep the order in which they were
    // added.
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row,
                                     [](const auto& a, const auto& b) { return cScoreRow::before(*a, *b); });
    const int index = static_cast<int>(at - m_rows.begin());
    cScoreRow* added = row.get();
    m_rows.insert(at, std::move(row));
    // An insertion at or above the selected row pushes it down: with row 2 selected, adding at 1
    // makes it 3.
    if (m_selected >= index) ++m_selected;
    if (selected) m_selected = index;
    if (cListBoxWidget* box = listBox()) {
        box->insertItem(added, index);
        if (m_selected >= 0) box->select(m_selected);
    }
}

void cScoreList::clear() {
    // The box lets go of its items before the rows they point to are freed.
    if (cListBoxWidget* box = listBox()) box->clearItems();
    m_rows.clear();
    m_selected = -1;
}
