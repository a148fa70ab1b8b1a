#pragma once
// What the level object classes share in reading their attributes: record
// ids, the records a class asks the database for, the words it reads
// ahead of the others, and the message lists it holds.

#include "god/god_id.h"
#include "levelobjects/trigger/message_list.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

class AttributeIterator;
struct AttributePacket;

// A record id attribute: its first eight bytes, none when it is shorter.
GodID AttributeGodID(const AttributeIterator& it);
// Asks the database for the record of the type, unless the id is none.
void RequestAttributeRecord(GodID id, int type);
// The words of the class section's attributes that others depend on, read
// before them: each number's word (the last of several) into its place;
// a place keeps its value when its number is missing or short.
void ReadLeadingWords(const AttributePacket& packet, const char* section,
                      std::initializer_list<std::pair<std::uint32_t, std::int32_t*>> words);
// The message list of the attribute in place of the one held, which is
// freed; none when the payload holds no list.
void ReplaceMessageList(const AttributeIterator& it, MessageList** held);
// Frees the held message list.
void FreeMessageList(MessageList** held);
