/*
 * Makes a door in its closed state from a door description; the dynamic_cast turns any other kind
 * into null.
 */
#include "actors/ActorContext.h"

#include "actors/DoorDesc.h"
#include "actors/DoorState.h"

std::unique_ptr<PortalDoor> ActorContext::MakeDoor(const std::string& descriptionName, int flag) {
    auto* description = dynamic_cast<DoorDesc*>(Assets().GetDescription(descriptionName));
    if (description == nullptr)
        return nullptr;
    return std::make_unique<DoorState>(description, DoorState::kClosed, flag);
}
