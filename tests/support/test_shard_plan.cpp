/*
 * Shares tests out greedily by cost. ReadTestTimes fills a map of seconds by test name, and
 * DealTests prices each name from it, sorts the prices from dearest to cheapest and gives each
 * test to the shard with the smallest sum so far. No shard number enters the dealing, so separate
 * processes with equal input reach equal owners.
 */
#include "support/test_shard_plan.h"

#include <algorithm>
#include <numeric>
#include <sstream>

bool ReadTestTimes(std::istream& in, TestTimes& times, std::string& error) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name)) continue;
        double seconds = -1;
        std::string rest;
        if (!(fields >> seconds) || seconds < 0 || (fields >> rest)) {
            error = "line " + std::to_string(number) + ": expected \"Suite.Name seconds\"";
            return false;
        }
        times[name] = seconds;
    }
    return true;
}

std::vector<int> DealTests(const std::vector<std::string>& names, const TestTimes& times, int shards) {
    std::vector<double> known;
    for (const auto& [name, seconds] : times) known.push_back(seconds);
    double guess = 1.0;
    if (!known.empty()) {
        // Only the middle place needs sorting. An even count gives the upper middle: 1, 2, 3, 9
        // gives 3.
        std::nth_element(known.begin(), known.begin() + known.size() / 2, known.end());
        guess = known[known.size() / 2];
    }
    std::vector<double> cost(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto it = times.find(names[i]);
        cost[i] = it != times.end() ? it->second : guess;
    }
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal costs keep the list's order and each process deals them alike.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
    std::vector<double> load(static_cast<std::size_t>(std::max(shards, 1)), 0.0);
    std::vector<int> owner(names.size(), 0);
    for (std::size_t i : order) {
        const auto least = std::min_element(load.begin(), load.end());
        *least += cost[i];
        owner[i] = static_cast<int>(least - load.begin());
    }
    return owner;
}
