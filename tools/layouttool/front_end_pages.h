#pragma once
// Our page files of the online front end in layouttool's text form: the
// log-on page and its error page, the network warning, the two-option
// prompt, the session list with its three sub-pages, and the pages that
// stand in for the set-up pages. Every page draws with the demo atlas
// ("uiatlas") and the UI font ("uifont").

#include <string>
#include <vector>

namespace layouttool {

struct PageText {
    std::string name;  // the file name, "SessionList.layout"
    std::string text;
};

const std::vector<PageText>& FrontEndPageTexts();
// The text of one page by file name; empty when there is none.
std::string FrontEndPageText(const std::string& name);

}  // namespace layouttool
