/*
 * Makes the page object for a registry id, picking the concrete class by a switch. Each call
 * allocates a new page and keeps no pointer to it, so it is the caller's to own, and an id without
 * a case gives null.
 */
#include "ui/online/setup_pages.h"

#include "ui/online/agreement_pages.h"
#include "ui/online/create_session_page.h"
#include "ui/online/find_session_page.h"
#include "ui/online/instant_action_pages.h"
#include "ui/online/options_group.h"
#include "ui/online/player_setup_pages.h"

cOnlinePage* CreateSetupPage(int id) {
    switch (id) {
        case 0: return new cCreateSessionPage();
        case 1: return new cFindSessionPage();
        case 2: return new cInstantActionPage();
        case 3: return new cInstantActionDetailsPage();
        case 4: return new cMessagePage();
        case 5: return new cOptionsPage();
        case 6: return new cPlayOnlinePage();
        case 9: return new cEulaPage();
        case 10: return new cGameSpyConnectPage();
        case 11: return new cPlayerSetupPage();
        default: return nullptr;
    }
}
