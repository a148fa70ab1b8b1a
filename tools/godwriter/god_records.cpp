/*
 * Builds the bodies of game object records and, on top of them, whole record trees. A reference
 * entry and the record it points to are made separately and meet only through their id, so both
 * sides must form it from the same key. Ids of inner records come from the parent's key or id plus
 * a suffix or index, which makes them repeatable for the same input. Nothing is shared between
 * calls.
 */
#include "godwriter/god_records.h"

namespace GodBodies {

GodBytes Value(std::uint32_t value) { return GodBody().U32(value); }

GodBytes FloatValue(float value) { return GodBody().F32(value); }

GodBytes String(const std::string& text) { return GodBody().Text(text); }

GodBytes Refs(const std::vector<Ref>& refs) {
    GodBody body;
    for (const Ref& r : refs) body.Ref(r.kind, r.id, r.lowBits);
    return body;
}

// Each row of three floats is filled up with a zero word, so the body is 16 words long.
GodBytes NamedPoint(const float rows[4][3]) {
    GodBody body;
    for (int r = 0; r < 4; ++r) body.F32(rows[r][0]).F32(rows[r][1]).F32(rows[r][2]).U32(0);
    return body;
}

// A count, then three words per entry: two of the id and one value. Two entries make 1 + 2 * 3 = 7
// words.
GodBytes ContainerSet(const std::vector<std::pair<GodID, std::uint32_t>>& subAliases) {
    GodBody body;
    body.U32(static_cast<std::uint32_t>(subAliases.size()));
    for (const auto& [id, value] : subAliases) body.Id(id).U32(value);
    return body;
}

GodBytes UniformSet(const std::vector<GodID>& subAliases) {
    GodBody body;
    body.U32(static_cast<std::uint32_t>(subAliases.size()));
    for (const GodID& id : subAliases) body.Id(id);
    return body;
}

// The array size in the parameter is not checked by the compiler; the caller must supply nine
// words.
GodBytes StreamAliasSet(const std::uint32_t words[9]) {
    GodBody body;
    for (int i = 0; i < 9; ++i) body.U32(words[i]);
    return body;
}

GodBytes PerformanceList(const std::vector<GodID>& definitions) { return UniformSet(definitions); }

}  // namespace GodBodies

namespace GodRecords {

GodRecordTree Value(GodID id, std::uint32_t value) { return GodRecordTree(id, GodBodies::Value(value)); }

GodRecordTree FloatValue(GodID id, float value) { return GodRecordTree(id, GodBodies::FloatValue(value)); }

GodRecordTree String(GodID id, const std::string& text) { return GodRecordTree(id, GodBodies::String(text)); }

// Only points at the target. A caller that wants the target inside this record has to nest it.
GodRecordTree Ref(GodID id, GodID target) { return GodRecordTree(id, GodBodies::Refs({{1, target}})); }

GodRecordTree Text(GodID id, const std::vector<TextLanguage>& languages) {
    std::vector<GodBodies::Ref> refs;
    std::vector<GodRecordTree> strings;
    for (const TextLanguage& l : languages) {
        // The language's kind both tags the reference and sets the string's id. With id 0x10:0x20
        // and kind 1 the string gets 0x9E3779A9:0x21. Equal kinds in one text would give equal
        // ids, and kind 0 gives the id of the text itself.
        GodID stringId{id.first ^ (0x9E3779B9u * l.kind), id.second + l.kind};
        refs.push_back({l.kind, stringId});
        strings.push_back(String(stringId, l.text));
    }
    GodRecordTree text(id, GodBodies::Refs(refs));
    for (GodRecordTree& s : strings) text.Nest(std::move(s));
    return text;
}

// Nests container, list and entries. In the uniform form the list refers straight to the alias
// references and the values are ignored; otherwise each entry record holds a reference of kind 1
// to its alias reference and one of kind 2 to its value.
GodRecordTree AliasContainer(const std::string& key, const std::vector<SubAlias>& subAliases, bool uniform) {
    GodID listId = GodKey(key + "+List");
    GodRecordTree container(GodKey(key), GodBodies::Refs({{1, listId}}));
    std::vector<GodBodies::Ref> entries;
    GodRecordTree list(listId, {});
    for (std::size_t i = 0; i < subAliases.size(); ++i) {
        std::string n = std::to_string(i);
        GodID refId = GodKey(key + "+Ref+" + n);
        if (uniform) {
            entries.push_back({1, refId});
            list.Nest(Ref(refId, subAliases[i].alias));
            continue;
        }
        GodID entryId = GodKey(key + "+Entry+" + n);
        GodID valueId = GodKey(key + "+Value+" + n);
        entries.push_back({1, entryId});
        GodRecordTree entry(entryId, GodBodies::Refs({{1, refId}, {2, valueId}}));
        entry.Nest(Ref(refId, subAliases[i].alias));
        entry.Nest(Value(valueId, subAliases[i].value));
        list.Nest(std::move(entry));
    }
    // The entries are known only after the loop, and the body must be set before the list is moved
    // into the container.
    list.body = GodBodies::Refs(entries);
    container.Nest(std::move(list));
    return container;
}

// Ids follow the position and not the surface, so a repeated surface still gets its own record.
// Negative values keep their bits: -1 is written as 0xFFFFFFFF.
GodRecordTree SurfaceList(const std::string& key, const std::vector<std::int32_t>& surfaces) {
    std::vector<GodBodies::Ref> refs;
    GodRecordTree list(GodKey(key), {});
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        GodID valueId = GodKey(key + "+Surface+" + std::to_string(i));
        refs.push_back({1, valueId});
        list.Nest(Value(valueId, static_cast<std::uint32_t>(surfaces[i])));
    }
    list.body = GodBodies::Refs(refs);
    return list;
}

namespace {

// Takes the key of the value, but the record returned is the reference to it, named with +Ref.
// Parents must therefore list the +Ref id.
GodRecordTree WordRef(const std::string& key, std::uint32_t value) {
    GodRecordTree ref = Ref(GodKey(key + "+Ref"), GodKey(key));
    ref.Nest(Value(GodKey(key), value));
    return ref;
}

}  // namespace

GodRecordTree ParticleEventTable(const std::string& key, const std::vector<ParticleEventRowDesc>& rows) {
    std::vector<GodBodies::Ref> refs;
    for (std::size_t i = 0; i < rows.size(); ++i) refs.push_back({1, GodKey(key + "+Row" + std::to_string(i))});
    GodRecordTree table(GodKey(key), GodBodies::Refs(refs));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string r = key + "+Row" + std::to_string(i);
        // These two ids must match the records nested below: WordRef adds the +Ref to the value's
        // key itself, while the list's reference is named in full.
        GodRecordTree row(GodKey(r), GodBodies::Refs({{1, GodKey(r + "+Value+Ref")}, {2, GodKey(r + "+List+Ref")}}));
        row.Nest(WordRef(r + "+Value", static_cast<std::uint32_t>(rows[i].surface)));
        GodRecordTree listRef = Ref(GodKey(r + "+List+Ref"), GodKey(r + "+List"));
        std::vector<GodBodies::Ref> ids;
        for (std::size_t k = 0; k < rows[i].particles.size(); ++k)
            ids.push_back({1, GodKey(r + "+Id" + std::to_string(k) + "+Ref")});
        // A row without particles still gets its list, with no entries.
        GodRecordTree list(GodKey(r + "+List"), GodBodies::Refs(ids));
        for (std::size_t k = 0; k < rows[i].particles.size(); ++k)
            list.Nest(WordRef(r + "+Id" + std::to_string(k), rows[i].particles[k]));
        // Trees are joined from the inside out, since each one is moved into its parent and must
        // be complete by then.
        listRef.Nest(std::move(list));
        row.Nest(std::move(listRef));
        table.Nest(std::move(row));
    }
    return table;
}

}  // namespace GodRecords
