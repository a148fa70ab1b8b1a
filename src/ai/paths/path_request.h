#pragma once
// A path record of the AI controller: the request header, the A* request
// and its 100-entry path. Filled by the path requests and walked by path
// following; serial -1 marks a record without a search.

#include "ai/paths/astar_search.h"

#include <cstdint>

constexpr int kPathRequestEntries = 100;

struct PathRequest {
    std::int32_t serial = -1;
    std::int32_t cursor = 0;  // next entry to reach, walked from the highest down to 0
    RwV3d segmentDir{0.0f, 0.0f, 0.0f};
    RwV3d startPoint{0.0f, 0.0f, 0.0f};
    RwV3d endPoint{0.0f, 0.0f, 0.0f};
    float searchRadius = 0.0f;
    std::uint8_t searchFlag = 0;
    std::uint8_t coverPath = 0;
    std::uint8_t finalPoint = 0;
    std::uint8_t skipEarlyEnd = 0;
    float arrivalThreshold = 0.0f;
    RwV3d nextPoint{0.0f, 0.0f, 0.0f};
    RwV3d prevPoint{0.0f, 0.0f, 0.0f};
    EntityHandle endEntity = 0;
    std::uint32_t costType = 0;
    std::uint32_t heuristicType = 0;
    std::uint32_t filterType = 0;
    std::uint32_t completionKind = 0;
    AStarRequest astar;
    std::int16_t path[kPathRequestEntries] = {};

    PathRequest() {
        astar.pathCapacity = kPathRequestEntries;
        astar.path = path;
        astar.startPos = &startPoint;
        astar.endPos = &endPoint;
    }
    // The path pointer follows the record it belongs to.
    PathRequest(const PathRequest& other) { *this = other; }
    PathRequest& operator=(const PathRequest& other);
};

inline PathRequest& PathRequest::operator=(const PathRequest& other) {
    if (this == &other) return *this;
    serial = other.serial;
    cursor = other.cursor;
    segmentDir = other.segmentDir;
    startPoint = other.startPoint;
    endPoint = other.endPoint;
    searchRadius = other.searchRadius;
    searchFlag = other.searchFlag;
    coverPath = other.coverPath;
    finalPoint = other.finalPoint;
    skipEarlyEnd = other.skipEarlyEnd;
    arrivalThreshold = other.arrivalThreshold;
    nextPoint = other.nextPoint;
    prevPoint = other.prevPoint;
    endEntity = other.endEntity;
    costType = other.costType;
    heuristicType = other.heuristicType;
    filterType = other.filterType;
    completionKind = other.completionKind;
    astar = other.astar;
    for (int i = 0; i < kPathRequestEntries; ++i) path[i] = other.path[i];
    astar.path = path;
    astar.startPos = &startPoint;
    astar.endPos = &endPoint;
    return *this;
}
