/*
 * Builds the vote texts and decides who can be voted on. VoteSubjectText() turns a kind and target
 * into a name, which the caller hands to VoteResultText() to be set into a localised line above
 * the counts.
 */
#include "ui/ingame/vote_texts.h"

#include "core/loc_text.h"
#include "ui/online/net_settings.h"

std::uint16_t ChoosablePlayersMask(std::uint16_t otherPlayers) {
    // Clears bit 0, the host's: 0x0007 becomes 0x0006.
    return static_cast<std::uint16_t>(otherPlayers & ~1u);
}

bool PlayerVoteAllowed(int playerCount, bool host) { return playerCount > 2 || (playerCount == 2 && host); }

std::string SubstituteCounts(const std::string& pattern, unsigned first, unsigned second) {
    std::string out;
    out.reserve(pattern.size() + 8);
    int used = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // With counts 3 and 1, "%u yes, %u no" gives "3 yes, 1 no"; a "%" at the very end is
        // copied as it is.
        if (used < 2 && pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'u') {
            out += std::to_string(used == 0 ? first : second);
            ++used;
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

std::string VoteSubjectText(int kind, std::int32_t target) {
    switch (kind) {
        case 0: return LocText(GetMapName(target).c_str());
        case 1: return LocText(GetGameTypeNameOfSetting(target));
        case 2: {
            const char* name = GetPlayerNameByIndex(target);
            return name ? name : "";
        }
        default: return "";
    }
}

std::string VoteResultText(int kind, const char* caller, const std::string& subject, int votesFor,
                           int votesAgainst) {
    const char* key = kind == 0 ? "vote%1map%2" : kind == 1 ? "vote%1gamemode%2" : kind == 2 ? "vote%1kick%2" : nullptr;
    std::string line;
    if (key) LocFormat2(line, LocText(key).c_str(), caller ? caller : "", subject.c_str());
    // A negative count shows as 0; cast straight to unsigned it would become a huge number.
    const auto count = [](int n) { return static_cast<unsigned>(n < 0 ? 0 : n); };
    return line + "\n\n" + SubstituteCounts(LocText("%uyes%uno"), count(votesFor), count(votesAgainst));
}
