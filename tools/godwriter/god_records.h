#pragma once
// The bodies of the database's record types, and whole record trees as
// level data carries them (a record followed by what it requests).

#include "godwriter/god_writer.h"

// Bodies of the record types.
namespace GodBodies {

struct Ref {
    std::uint32_t kind;
    GodID id;
    std::uint32_t lowBits = 0;
};

GodBytes Value(std::uint32_t value);
GodBytes FloatValue(float value);
GodBytes String(const std::string& text);
GodBytes Refs(const std::vector<Ref>& refs);
// Rows right, up, at, position; the fourth word of each row is written as 0.
GodBytes NamedPoint(const float rows[4][3]);
// Asset-set bodies: weighted, sequence and index aliases (id, value pairs),
// uniform aliases (ids), stream aliases (nine words).
GodBytes ContainerSet(const std::vector<std::pair<GodID, std::uint32_t>>& subAliases);
GodBytes UniformSet(const std::vector<GodID>& subAliases);
GodBytes StreamAliasSet(const std::uint32_t words[9]);
GodBytes PerformanceList(const std::vector<GodID>& definitions);

}  // namespace GodBodies

// Whole record trees, as level data carries them.
namespace GodRecords {

GodRecordTree Value(GodID id, std::uint32_t value);
GodRecordTree FloatValue(GodID id, float value);
GodRecordTree String(GodID id, const std::string& text);
// A deferred reference naming target.
GodRecordTree Ref(GodID id, GodID target);

struct TextLanguage {
    std::uint32_t kind;  // 1 to 15, each a language
    std::string text;
};
// A text with one string per language; the strings follow it.
GodRecordTree Text(GodID id, const std::vector<TextLanguage>& languages);

struct SubAlias {
    GodID alias;
    std::uint32_t value;  // weight, start time or key (unused by uniform aliases)
};
// A sound alias container of type 27, 28, 29 or 30 as level records: the
// container, its list, one entry per sub-alias with its alias reference
// and value. Ids are made from the key.
GodRecordTree AliasContainer(const std::string& key, const std::vector<SubAlias>& subAliases, bool uniform);

// A surface list naming its surface numbers (the values follow it).
GodRecordTree SurfaceList(const std::string& key, const std::vector<std::int32_t>& surfaces);

// A particle event table (type 55) of one kind of impact: per row a surface
// key and a list (type 57) of particle definition ids, each row, its key
// and its list in records of their own (ids made from the key).
struct ParticleEventRowDesc {
    std::int32_t surface;
    std::vector<std::uint32_t> particles;
};
GodRecordTree ParticleEventTable(const std::string& key, const std::vector<ParticleEventRowDesc>& rows);

}  // namespace GodRecords
