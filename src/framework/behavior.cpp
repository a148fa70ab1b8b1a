/*
 * Removes an instance from the registry in the base destructor, after derived destructors have
 * run; attribute packets are ignored by default.
 */
#include "framework/behavior.h"

#include "framework/instance_registry.h"

CBehavior::~CBehavior() { InstanceRegistryRemove(this); }

void CBehavior::HandleAttributes(const AttributePacket&) {}
