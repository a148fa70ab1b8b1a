#pragma once
// One list of a scoreboard: its rows (name, score, kills) in score order,
// highest first, then kills; a row equal to others goes after them. The
// source owns its rows; the list box only shows them (the page fills the
// list once it is built).

#include <memory>
#include <string>
#include <vector>

#include "ui/ui_list_item.h"
#include "ui/ui_list_source.h"

class cScoreRow : public cUiListItem {
public:
    cScoreRow(int player, std::string name, int score, int kills, int deaths)
        : m_player(player), m_name(std::move(name)), m_score(score), m_kills(kills), m_deaths(deaths) {}
    void onAttached() override;

    int player() const { return m_player; }
    const std::string& name() const { return m_name; }
    int score() const { return m_score; }
    int kills() const { return m_kills; }
    int deaths() const { return m_deaths; }
    // a goes before b: a higher score, or an equal score and more kills.
    static bool before(const cScoreRow& a, const cScoreRow& b);

private:
    int m_player;
    std::string m_name;
    int m_score;
    int m_kills;
    int m_deaths;
};

class cScoreList : public cUiListSource {
public:
    cScoreList();
    ~cScoreList() override;

    // The new row at its place; a selected row is selected in the list box.
    void add(int player, const std::string& name, int score, int kills, int deaths, bool selected);
    void clear();
    int count() const { return static_cast<int>(m_rows.size()); }
    // In list order.
    const cScoreRow& row(int i) const { return *m_rows[static_cast<std::size_t>(i)]; }
    int selectedRow() const { return m_selected; }

private:
    std::vector<std::unique_ptr<cScoreRow>> m_rows;
    int m_selected = -1;
};
